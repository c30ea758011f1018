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

// Writes fRecord into each of fFiles (a file that does not exist fails).
// fDone is called on the calling thread as each file is finished, with its
// position in fFiles and whether it was written. When fStop is requested no
// further file is started; the files under way are finished. Returns, per
// position, 1 written, 0 failed, -1 not tried (stopped).
QList<int> WriteTagsToFiles(const QStringList& fFiles, const TAudioDataWrite& fRecord, int fThreads,
                            const std::function<void(int fIndex, bool fWritten)>& fDone,
                            const quorvel::TStopFlag* fStop = nullptr);

} // namespace quorvel::library
