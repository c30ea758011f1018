#pragma once
// Reads the tags of a list of files on worker threads, a bounded number of
// files ahead of the consumer, and hands the records over in list order. The
// consumer (the thread that writes the library) stays in control: it takes
// the next record when it is ready for it and may stop at any time.
#include "AudioData.h"
#include "FileStamps.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quorvel::library {

struct TReadItem {
    int Index = -1;
    QString Path;
    bool Ok = false;
    TAudioDataRead Data;
    QString CoverDigest; // set by the extra work, when given
    QString CoverKind;
    QByteArray CoverPicture;    // the scaled picture of that digest, when kept
    TPictureStamp PictureStamp; // of the picture file the track names, when taken
};

class TTagReadAhead {
public:
    // Extra work done on the worker after a successful read (e.g. the cover digest).
    using TExtra = std::function<void(TReadItem&)>;

    // fBackground: the workers run at a lower scheduling priority, so that
    // the consumer, when it is the slower side, is not slowed further by
    // sharing the cores with them (they still use every idle moment).
    TTagReadAhead(const QStringList& fPaths, bool fWithCover, int fThreads, int fWindow = 64,
                  TExtra fExtra = {}, bool fBackground = false);
    ~TTagReadAhead();
    TTagReadAhead(const TTagReadAhead&) = delete;
    TTagReadAhead& operator=(const TTagReadAhead&) = delete;

    // The next record in list order; false at the end (or after Stop).
    bool Next(TReadItem& fItem);
    // Ends the workers; records not yet taken are dropped.
    void Stop();

private:
    void work(bool fBackground);

    QStringList oPaths;
    bool oWithCover;
    int oWindow;
    TExtra oExtra;
    std::mutex oLock;
    std::condition_variable oReady;               // a record was stored
    std::condition_variable oRoom;                // the consumer took one
    std::vector<std::optional<TReadItem>> oSlots; // ring of oWindow
    int oClaimed = 0;                             // next index to read
    int oTaken = 0;                               // next index to hand out
    bool oStop = false;
    std::vector<std::thread> oThreads;
};

// Reads one file with a format object of the calling thread's own.
bool ReadOneFile(const QString& fPath, TAudioDataRead& fData, bool fWithCover);
// How many files ReadOneFile was asked to read in this process so far.
qint64 FilesReadSoFar();

} // namespace quorvel::library
