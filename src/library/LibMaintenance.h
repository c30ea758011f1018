#pragma once
// TLibMaintenance: the maintenance commands of a connected library, run by
// its library manager: compaction (backup and restore), emptying, the
// full-text synchronisation, the removal of folders and duplicate entries,
// the re-index, the rebuild from scratch and the structure version. Runs on
// the thread that owns the manager (the library worker's); reports through
// the manager's reporter and tests its stop flag.
#include "TagTypes.h"

#include <QString>
#include <QStringList>

class TDBFirebirdIBDAC;
class TDBObjectRoot;
class TLibManager;

namespace quorvel::library {

class TLibMaintenance {
public:
    explicit TLibMaintenance(TLibManager& fManager);

    // Compaction. The library is backed up (with garbage collection) into
    // BackupFileOf, the backup restored into a new file beside the library,
    // which is checked (it opens and holds as many titles) before it is
    // renamed over the library; the backup is deleted after that rename. A
    // failed or stopped compaction leaves the library as it was ("Could not
    // restore the library"). Refused while another program is connected to
    // the library. The manager is connected again in every case.
    bool CompactDB();
    // Why the last compaction failed (empty after a success).
    QString LastError() const { return oError; }
    // The last compaction was refused (another program holds the library) and
    // said so already.
    bool Refused() const { return oRefused; }
    // Connections of other programs to the library (-1: cannot be told).
    int OtherConnections() const;

    // Empties the titles (and their full-text entries) and every lookup table.
    void ClearDataBase();
    // Rebuilds the full-text index from the titles.
    bool SynchFTS();
    // Files present more than once in the titles ("path (X n)").
    int CheckForDuplicates(QStringList& fList);
    // The titles lying directly in each folder (not in its subfolders) are
    // deleted with their full-text entries and links, then the lookup
    // values no title uses any more. The number of titles deleted.
    int RemoveFolders(const QStringList& fFolders);
    // The folders of the duplicated files are emptied of their titles, then
    // the scan folders of the settings file are scanned again (unchanged).
    bool RemoveDuplicates(const QStringList& fDuplicates);
    // "Re-index library": the lookup tables of fTags rebuilt, then compacted.
    bool Reindex(TSetEnumTags fTags);
    // "Empty library": emptied, then compacted.
    bool Empty();
    // "Reconstitute the library": fFolders become the scan folders, the full
    // import runs into emptied titles, then the library is compacted.
    bool Reconstitute(const QStringList& fFolders);

    // The library's structure version (REVISIONS), empty when not connected.
    static QString LibraryVersion(TDBObjectRoot* fDB);
    // The user's cache folder of the program ($XDG_CACHE_HOME/QuorvelLite/, private).
    static QString CacheFolder();
    // The compaction backup of a library: its name with ".FBK", in
    // CacheFolder; beside the library on its server for a server library.
    static QString BackupFileOf(const QString& fLibraryFile);
    // The new file a compaction restores into, beside the library (on its
    // server for a server library).
    static QString RestoreFileOf(const QString& fLibraryFile);

private:
    bool compact();
    bool replaceOnServer(TDBFirebirdIBDAC& fDB, const QString& fFile, const QString& fBackup,
                         const QString& fRestored);
    void progress(const QString& fText) const;
    void caption(const QString& fText) const;

    TLibManager& oManager;
    QString oError;
    bool oRefused = false;
};

} // namespace quorvel::library
