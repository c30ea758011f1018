#pragma once
// Writes one record's flagged tags into many files, several files at a time.
// Each file still goes through the tag layer's safe write (a working copy,
// flushed to the disk, renamed over the file); what several threads gain is
// that their flushes wait together instead of one after the other.
#include "AudioData.h"
#include "StopFlag.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorvel::library {

// How many files are written at a time (at least 1).
int TagWriteThreads();

// Called on the calling thread as each file is finished: its position in the
// list, whether it was written, and (when asked for) the file as read back
// after the write, with its cover, or nullptr when it could not be read. The
// record lives for the call only (it may be moved from).
using TTagWriteDone = std::function<void(int fIndex, bool fWritten, TAudioDataRead* fNow)>;

// Writes fRecord into each of fFiles (a file that does not exist fails).
// With fReadBack each file written is read again by the thread that wrote
// it. When fStop is requested no further file is started; the files under
// way are finished. At most a few finished files wait for fDone: a slow
// fDone holds the writers back rather than piling up records. Returns, per
// position, 1 written, 0 failed, -1 not tried (stopped).
QList<int> WriteTagsToFiles(const QStringList& fFiles, const TAudioDataWrite& fRecord, int fThreads,
                            const TTagWriteDone& fDone, const quorvel::TStopFlag* fStop = nullptr,
                            bool fReadBack = false);

} // namespace quorvel::library
