/*
 * Loads and saves per-file scan records in an SQLite side database, along with one counter value
 * that says which state of the library they match. The public functions first create the tables if
 * needed, so none of them depends on another having run. The two loaders report failure as an
 * empty result, which a caller cannot tell from having no records. SaveFileStates puts the
 * counter, the removals and the new records into one transaction, so the counter cannot be stored
 * without the rows it vouches for.
 */
#include "FileStates.h"

#include "DBDataset.h"
#include "DBQuery.h"
#include "DBSQLite.h"
#include "LogDebug.h"

namespace quorvel::filestates {

namespace {

// Path as primary key serves twice: INSERT OR REPLACE finds the old row of a file by it, and
// LoadFileStates reads a folder as a range of it.
const QString kCreate = QStringLiteral("CREATE TABLE IF NOT EXISTS FileStates (Path TEXT PRIMARY KEY, "
                                       "Ndx INTEGER NOT NULL, Size INTEGER NOT NULL, MTime INTEGER NOT NULL, "
                                       "Inode INTEGER NOT NULL, PictureFile TEXT, Covers TEXT)");

// One row at most: the counter value the states were last known to match.
const QString kCreateSync =
    QStringLiteral("CREATE TABLE IF NOT EXISTS FileStatesSync (Id INTEGER PRIMARY KEY "
                   "CHECK (Id = 1), TitlesChanges INTEGER NOT NULL)");

bool ensureTable(TDBSQLite& fLite) {
    return fLite.GetConnected() && fLite.EXECQuery(kCreate, true, true) &&
           fLite.EXECQuery(kCreateSync, true, true);
}

} // namespace

QHash<QString, TFileState> LoadFileStates(TDBSQLite& fLite, const QString& fFolder) {
    QHash<QString, TFileState> states;
    if (!ensureTable(fLite))
        return states;
    auto ds = fLite.CreateDataset();
    const QString select =
        QStringLiteral("SELECT Path, Ndx, Size, MTime, Inode, PictureFile, Covers FROM FileStates");
    if (fFolder.isEmpty()) {
        ds->SetSQL(select);
    } else {
        // The paths below the folder sort between "folder/" and "folder0" ('0'
        // follows '/'): a range of the primary key.
        const QString folder = fFolder.endsWith(QLatin1Char('/')) ? fFolder.chopped(1) : fFolder;
        // For /music the range runs from /music/ up to, but not including, /music0. It takes in
        // /music/a/b.mp3 and leaves out /music2/c.mp3 and /music-old/d.mp3. Unlike a LIKE pattern,
        // it needs no escaping of % or _ in folder names.
        ds->SetSQL(select + QStringLiteral(" WHERE Path >= :LOW AND Path < :HIGH"));
        ds->SetParam(QStringLiteral("LOW"), folder + QLatin1Char('/'));
        ds->SetParam(QStringLiteral("HIGH"), folder + QLatin1Char('0'));
    }
    QString error;
    if (!ds->Open(&error)) {
        quorvel::DebugTrace(QStringLiteral("File states not read: ") + error);
        return states;
    }
    states.reserve(ds->RecordCount());
    for (int r = 0; r < ds->RecordCount(); ++r) {
        TFileState s;
        s.Ndx = ds->Value(r, 1).toLongLong();
        s.Size = ds->Value(r, 2).toLongLong();
        s.MTimeNs = ds->Value(r, 3).toLongLong();
        // SaveFileStates casts the inode to a signed number, so one with its top bit set is
        // negative in the table; the unsigned field needs the same 64 bits back.
        s.Inode = ds->Value(r, 4).toULongLong();
        s.PictureFile = ds->Value(r, 5).toString();
        s.Covers = ds->Value(r, 6).toString();
        states.insert(ds->Value(r, 0).toString(), s);
    }
    ds->Close();
    return states;
}

// No value means that the tables are not available, the query failed or no counter was kept. A
// stored 0 is a real value and differs from these.
std::optional<qint64> LoadSyncedCounter(TDBSQLite& fLite) {
    if (!ensureTable(fLite))
        return std::nullopt;
    auto ds = fLite.CreateDataset();
    ds->SetSQL(QStringLiteral("SELECT TitlesChanges FROM FileStatesSync WHERE Id = 1"));
    if (!ds->Open() || ds->RecordCount() < 1)
        return std::nullopt;
    return ds->Value(0, 0).toLongLong();
}

// Removals run before writes, so a path in both fForget and fStates ends up kept with its new
// state. Rows of paths in neither list stay as they are, and with both empty the call still
// updates the counter.
bool SaveFileStates(TDBSQLite& fLite, const QHash<QString, TFileState>& fStates, const QStringList& fForget,
                    std::optional<qint64> fSynced) {
    if (!ensureTable(fLite))
        return false;
    QString error;
    fLite.StartTransaction();
    auto sync = fLite.CreateQuery(nullptr, false);
    sync->SetAutoCommit(false);
    // TitlesChanges is NOT NULL, so an unknown counter is expressed by having no row. Leaving the
    // old row would let LoadSyncedCounter report a value that no longer holds.
    sync->SetSQL(
        fSynced ? QStringLiteral("INSERT OR REPLACE INTO FileStatesSync (Id, TitlesChanges) VALUES (1, :N)")
                : QStringLiteral("DELETE FROM FileStatesSync"));
    if (fSynced)
        sync->SetParam(QStringLiteral("N"), *fSynced);
    if (!sync->Execute(&error)) {
        fLite.Rollback();
        quorvel::DebugTrace(QStringLiteral("File states not kept: ") + error);
        return false;
    }
    auto forget = fLite.CreateQuery(nullptr, false);
    forget->SetAutoCommit(false);
    forget->SetSQL(QStringLiteral("DELETE FROM FileStates WHERE Path = :PATH"));
    for (const QString& path : fForget) {
        forget->SetParam(QStringLiteral("PATH"), path);
        // Removing a path that has no row is not an error in SQL; only a failed statement ends the
        // call, and the rollback then also restores the previous counter.
        if (!forget->Execute(&error)) {
            fLite.Rollback();
            quorvel::DebugTrace(QStringLiteral("File states not removed: ") + error);
            return false;
        }
    }
    auto write = fLite.CreateQuery(nullptr, false);
    write->SetAutoCommit(false);
    write->SetSQL(QStringLiteral("INSERT OR REPLACE INTO FileStates (Path, Ndx, Size, MTime, Inode, "
                                 "PictureFile, Covers) VALUES (:PATH, :NDX, :SIZE, :MTIME, :INODE, "
                                 ":PICTURE, :COVERS)"));
    for (auto it = fStates.cbegin(); it != fStates.cend(); ++it) {
        write->SetParam(QStringLiteral("PATH"), it.key());
        write->SetParam(QStringLiteral("NDX"), it->Ndx);
        write->SetParam(QStringLiteral("SIZE"), it->Size);
        write->SetParam(QStringLiteral("MTIME"), it->MTimeNs);
        // SQLite integers are signed: the inode's bits are kept as they are.
        write->SetParam(QStringLiteral("INODE"), qint64(it->Inode));
        write->SetParam(QStringLiteral("PICTURE"), it->PictureFile);
        write->SetParam(QStringLiteral("COVERS"), it->Covers);
        if (!write->Execute(&error)) {
            fLite.Rollback();
            quorvel::DebugTrace(QStringLiteral("File states not kept: ") + error);
            return false;
        }
    }
    return fLite.CommitQuery();
}

} // namespace quorvel::filestates
