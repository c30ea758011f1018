#pragma once
// TLibRefresh: one incremental scan. Each file is compared with its TITLES row
// and written only when it is new or its tags or cover changed; the lookup
// tables are patched for the written titles.
#include "AudioData.h"
#include "LibReporter.h"
#include "StopFlag.h"
#include "TagTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <future>
#include <memory>

class TLibCoreManager;

namespace quorvel::library {
struct TReadItem;
struct TWalkStats;
class TUnchangedFiles;
} // namespace quorvel::library

class TLibRefresh {
public:
    // fStop: the manager's stop flag, tested between files besides the
    // refresh's own (KillProcess). fReporter: where progress lines and
    // captions go, on the thread that runs the scan.
    TLibRefresh(TLibCoreManager* fManager, const QString& fLibraryFile,
                const quorvel::TStopFlag* fStop = nullptr, TLibReporter fReporter = {});
    ~TLibRefresh();
    TLibRefresh(const TLibRefresh&) = delete;
    TLibRefresh& operator=(const TLibRefresh&) = delete;

    QString LibraryFile() const { return oLibraryFile; }
    bool IsConnected() const;
    // Reconnects the manager's database object to LibraryFile when needed.
    bool EnsureConnected();

    void ProcessInitiate();
    // Reads one file and brings its row in line.
    void ProcessFile(const QString& fFullPath);
    // The same for a file already read (on a reader thread) with its cover digest.
    void ProcessRecord(const quorvel::library::TReadItem& fItem);
    // Reads a list ahead on worker threads and processes it in order. Files
    // unchanged since the scan that last read them are not read (unless
    // ReadEveryFile): their rows stay as they are.
    // fWalk: what the listing saw of the files, when it noted it.
    void ProcessFiles(const QStringList& fFiles, int fThreads,
                      const quorvel::library::TWalkStats* fWalk = nullptr);
    void ProcessStop();
    void KillProcess() { oStop.Request(); }
    // Reads and compares every file, unchanged on disk or not.
    bool ReadEveryFile = false;

    int Counter() const { return oCounter; }
    TSetEnumTags TagChangedOverall() const { return oTagChangedOverall; }
    // Files written as new rows, as changed rows, and skipped as duplicates.
    int Inserted() const { return oInserted; }
    int Updated() const { return oUpdated; }
    int Unchanged() const { return oUnchanged; }
    // Of the unchanged files, those found so without reading them.
    int NotRead() const { return oNotRead; }
    QStringList Duplicates() const { return oDuplicates; }

private:
    bool stopped() const { return oStop.Requested() || (oExternalStop && oExternalStop->Requested()); }

    TLibCoreManager* oManager;
    QString oLibraryFile;
    quorvel::TStopFlag oStop;
    const quorvel::TStopFlag* oExternalStop;
    TLibReporter oReporter;
    bool oFirstFile = true;
    int oCounter = 0;
    int oInserted = 0, oUpdated = 0, oUnchanged = 0, oNotRead = 0;
    // What the scans remember of the files they read (nullptr when the
    // library has no side database).
    std::unique_ptr<quorvel::library::TUnchangedFiles> oKnown;
    // Counts, reports and lets the caller's events run for a file not read.
    void skipFile(const QString& fPath);
    // Records what was seen of a file read: its row fNdx, or none (-1).
    void rememberRead(const quorvel::library::TReadItem& fItem, qint64 fNdx);
    QStringList oDuplicates;
    TAudioDataRead oStored;
    TAudioDataRead oNewValues;
    TSetEnumTags oTagChangedOverall;
    // Titles written whose full-text entries are still to be replaced (done
    // in batches, and always before the scan ends).
    QList<QPair<qint64, QString>> oFTSPending;
    std::future<bool> oFTSWriting; // the rows handed to the writing thread last
    // When the scan writes every title of the library: by title written, bit
    // 1 no album artists, bit 2 no instruments (as stored).
    QHash<qint64, int> oWithoutValues;
    void flushFTS();
    void waitFTS();
    // While on, the rows the scan inserts do not move the library's titles
    // change counter.
    bool oScanInserts = false;
    void endScanInserts();
    // Files written since the last commit of the write batch. A thousand, as
    // the full import commits: each commit writes again every index page the
    // batch touched (500: 10 % longer scans).
    static constexpr int kFilesPerCommit = 1000;
    int oSinceCommit = 0;
};
