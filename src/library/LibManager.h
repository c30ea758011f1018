#pragma once
// TLibManager: the library scans. The full import (ScanFiles) empties TITLES
// and reads every file of the scan folders again; the incremental scan
// (ScanFiles2) writes only new and changed files.
#include "FolderWalk.h"
#include "LibCoreManager.h"

#include <QStringList>

#include <memory>

class TDBSQLite;
class TTagger;

// What a scan did, for the caller's summary.
struct TScanSummary {
    bool Completed = false; // not interrupted
    int FilesSeen = 0;
    int Inserted = 0;
    int Updated = 0;
    int Unchanged = 0;
    int NotRead = 0; // unchanged on disk since the scan that read them: not read
    QStringList Duplicates;
    // Files met but not taken (name not UTF-8, path too long), also sent to
    // the error log.
    QList<quorvel::library::TNotTaken> NotTaken;
};

class TLibManager : public TLibCoreManager {
public:
    explicit TLibManager(TDBObjectRoot* fDBObj, TDevartLiteDataModule* fFTSModule = nullptr);
    ~TLibManager() override;

    TTagger* Tagger() const { return oTagger.get(); }

    // Full import. Returns true when the library is complete (not interrupted).
    bool ScanFiles(bool fComplete, bool fEmptyTitles, bool fWithMessage);
    // Incremental scan of the scan folders of the settings file.
    bool ScanFiles2(bool fWithMessage);
    const TScanSummary& LastSummary() const { return oSummary; }

    // "Refresh folders from the library", steps after the question: the
    // titles directly in each folder are deleted (with their full-text
    // entries), stray lookups removed, then the scan folders are rescanned.
    // Titles whose files are unchanged since they were read are kept as they
    // are (unless RereadAll), so the rescan need not read those files.
    bool RefreshFolders(const QStringList& fFolders);
    // The folder list of "Refresh folders": "(X n)" suffixes removed, files
    // replaced by their folder, sorted case-sensitively without duplicates.
    static QStringList NormaliseFolderList(const QStringList& fEntries);
    // Files present more than once in TITLES ("path (X n)").
    QStringList Duplicates();
    // Folders of titles, sorted and unique ignoring case.
    static QStringList FoldersOfFiles(const QStringList& fPaths);

    // Number of reader threads (0: by the machine).
    int ReadThreads = 0;
    // The incremental scan and "Refresh folders" read every file again and
    // compare it with its row, even those unchanged on disk since their last
    // reading.
    bool RereadAll = false;
    // Pages of the page cache the indexes of TITLES may fill during a full
    // import into emptied titles, to be kept up to date by the inserts rather
    // than built at the end; -1: half of the connection's cache.
    int ImportIndexPages = -1;

private:
    // Deletes the titles directly in fFolder but those whose files are
    // unchanged since they were read (fKeys: the keys deleted).
    void deleteChangedTitles(TDBSQLite& fLite, const QString& fFolder, QList<qint64>& fKeys);
    // The listing skips paths the library cannot store whole; what it did
    // not take goes to the summary and the error log.
    void limitPaths();
    void reportNotTaken();

    std::unique_ptr<TTagger> oTagger;
    TScanSummary oSummary;
};
