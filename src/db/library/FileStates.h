#pragma once
// What a scan saw of each title's file when it last read it: the file's size,
// modification time and inode, and a stamp of the pictures its cover may come
// from. A later scan that finds the same values need not read the file again.
// Kept in the library's side database (beside the full-text index), not in
// TITLES, so that the library file keeps its layout; losing them only costs
// one scan that reads every file.
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class TDBSQLite;

namespace quorvel::filestates {

struct TFileState {
    qint64 Ndx = -1; // the title written from the file
    qint64 Size = -1;
    qint64 MTimeNs = 0; // modification time, nanoseconds since the epoch
    quint64 Inode = 0;
    QString PictureFile; // the picture file the track names (trimmed), may be empty
    QString Covers;      // stamp of the folder's pictures and of that picture file
};

// The states of the files in fFolder and its subfolders, by path; of every
// file when fFolder is empty. Empty when there are none or the side database
// cannot be read.
QHash<QString, TFileState> LoadFileStates(TDBSQLite& fLite, const QString& fFolder);

// The value of the library's titles change counter at which every state
// kept names the one row of its file (none when that is not known).
std::optional<qint64> LoadSyncedCounter(TDBSQLite& fLite);

// Writes fStates (replacing those of the same paths), removes the states of
// fForget and keeps fSynced as the synchronised counter, in one transaction.
bool SaveFileStates(TDBSQLite& fLite, const QHash<QString, TFileState>& fStates, const QStringList& fForget,
                    std::optional<qint64> fSynced);

} // namespace quorvel::filestates
