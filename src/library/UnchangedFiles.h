#pragma once
// Which files of a scan are unchanged since the scan that last read them, so
// that their tags need not be read again. A file is unchanged when TITLES
// holds exactly one row for its path, the row written from it, and its size,
// modification time and inode, the pictures of its folder and the picture
// file it names are as they were then. Anything else (a new, changed, moved
// or vanished file, duplicate rows, a library scanned before the states were
// kept) is read as usual.
//
// Whether each kept state still names the one row of its file is known
// without reading TITLES when the library's titles change counter has not
// moved since the states were saved (TitlesChanges.h); otherwise the rows'
// keys and paths are read once and the states that no longer match dropped.
#include "FileStamps.h"
#include "FileStates.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class TDBSQLite;
class TDBTitles;

namespace quorvel::library {

class TUnchangedFiles {
public:
    // fLite: the side database of the library; without it nothing is known
    // (every file is read) and nothing is kept.
    TUnchangedFiles(TDBTitles* fTitles, TDBSQLite* fLite);

    // Finds whether the kept states match the library's rows (reading the
    // rows' keys and paths when that is not known). Done by the first Load
    // when not called before; call it outside a write batch (it may add the
    // change counter to the library).
    void Begin();
    // Learns what is kept of fFiles (their common folder and its subfolders)
    // and stats them (taking the states fWalk holds). Call before any of them
    // is read.
    void Load(const QStringList& fFiles, const TWalkStats* fWalk = nullptr);
    // Whether a file given to Load is unchanged (see above).
    bool Unchanged(const QString& fPath);

    // Keeps the state of a file read for the row fNdx: its state as stated by
    // Load and fPicture, the stamp of the picture file it names taken before
    // its cover was worked out. A file modified too shortly before it was
    // stated is not kept (a change made in the same tick of the file system's
    // clock would go unseen): it is read again next time.
    void Remember(const QString& fPath, qint64 fNdx, const QString& fPictureFile,
                  const TPictureStamp& fPicture);
    // Drops what is kept of a file (read without a row, duplicate rows).
    void Forget(const QString& fPath);
    // Drops what is kept of fPaths at once (before their rows are deleted).
    bool ForgetNow(const QStringList& fPaths);
    // Writes what was learnt; states of files under the loaded folders that
    // were not listed are dropped. The states are marked as matching the
    // library when they did at Begin and the change counter has not moved
    // since.
    bool Save();

    // Seconds between a file's last modification and its reading below which
    // its state is not kept.
    static constexpr qint64 kSettleSeconds = 3;

private:
    QString coversStamp(const QString& fFolder, const TPictureStamp& fPicture);
    const TPictureStamp& folderStamp(const QString& fFolder);

    bool underLoaded(const QString& fPath) const;

    TDBTitles* oTitles;
    TDBSQLite* oLite;
    bool oBegun = false;
    bool oTitlesRead = false; // oKeys holds every row; oKnown every state
    bool oMaySync = false;    // the states may be marked as matching at Save
    std::optional<qint64> oCounterAtBegin, oSyncedBefore;
    QStringList oLoadedFolders;
    QHash<QString, quorvel::filestates::TFileState> oKnown; // as loaded
    QHash<QString, qint64> oKeys;                           // row of each path; -1: several
    QHash<QString, TFileStat> oStats;                       // taken by Load
    qint64 oStatedAtNs = 0;                                 // when Load began
    QHash<QString, TPictureStamp> oFolders;                 // stamps taken by Load
    QHash<QString, TPictureStamp> oPictures;                // picture files checked
    QHash<QString, quorvel::filestates::TFileState> oLearnt;
    QStringList oForget;
};

} // namespace quorvel::library
