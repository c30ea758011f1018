#pragma once
// Writes one record's flagged tags into many files, several files at a time.
// Each file still gets the tag layer's safe write (a working copy, flushed to
// the disk, renamed over the file), but the copies are flushed in batches:
// one flush of each disk per batch instead of one per file.
#include "AudioData.h"
#include "StopFlag.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorvel::library {

// How many files are written at a time (at least 1).
int TagWriteThreads();

// What is read again from each file once written.
enum class TTagReadBack { None, Tags, TagsAndCover };

// Called on the calling thread as each file is finished: its position in the
// list, whether it was written, and (when asked for) the file as read back
// after the write, or nullptr when it could not be read. The record lives for
// the call only (it may be moved from).
using TTagWriteDone = std::function<void(int fIndex, bool fWritten, TAudioDataRead* fNow)>;

// Writes fRecord into each of fFiles (a file that does not exist fails).
// Each file written is read again (fReadBack) by a writing thread. When
// fStop is requested no further file is started; the files under way are
// finished (those being written, and those written whose batch waits for
// its flush). A slow fDone holds the writers back rather than piling up
// records. Returns, per position, 1 written, 0 failed, -1 not tried
// (stopped).
QList<int> WriteTagsToFiles(const QStringList& fFiles, const TAudioDataWrite& fRecord, int fThreads,
                            const TTagWriteDone& fDone, const quorvel::TStopFlag* fStop = nullptr,
                            TTagReadBack fReadBack = TTagReadBack::None);

} // namespace quorvel::library
