/*
 * Runs the maintenance commands of a library through its manager: emptying, re-indexing, removing
 * folders and compacting. Compaction is the centre of it, and Reindex, Empty and Reconstitute end
 * with it. It disconnects, backs the file up, restores it to a second file, checks that copy and
 * only then replaces the library, with local objects that reconnect on the way out of each return.
 * Local and server libraries part ways where files are named, connections counted and the library
 * replaced. Long steps test the manager's stop flag between them, and the reason for a failed
 * compaction is kept in oError.
 */
#include "LibMaintenance.h"

#include "AppFolders.h"

#include "CustomAudioDBObjects.h"
#include "DBFirebirdIBDAC.h"
#include "DBDriver.h"
#include "DBTitles.h"
#include "FTSLite.h"
#include "FileHolders.h"
#include "LibLookups.h"
#include "LibManager.h"
#include "LogDebug.h"
#include "Tagger.h"
#include "Translate.h"
#include "UserMessages.h"
#include "XMLClassic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quorvel::library {

namespace {

// Rows of the first column of fSQL on fDB, as texts.
QStringList column(TDBObjectRoot* fDB, const QString& fSQL) {
    // A query that does not open gives an empty list, the same as one without rows, so callers
    // have to treat an empty list as "unknown".
    QStringList out;
    std::unique_ptr<TDBDataset> ds = fDB->CreateDataset();
    fDB->PrepareDataset(ds.get(), fSQL, true);
    if (ds->Active())
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->Fields(0).AsString().trimmed();
    ds->Close();
    return out;
}

// The lookup tables in the order they are emptied.
const QList<TEnumTags>& clearOrder() {
    // Holds the same tags as kSelectable in LibLookups.cpp; one missing here would keep its rows
    // when the library is emptied.
    static const QList<TEnumTags> order = {etEpoque,      etComposer, etArtist,       etGenre,       etAlbum,
                                           etComposition, etGrouping, etAlbumArtists, etInstruments, ettech,
                                           etcust1,       etcust2,    etcust3};
    return order;
}

} // namespace

TLibMaintenance::TLibMaintenance(TLibManager& fManager) : oManager(fManager) {}

void TLibMaintenance::progress(const QString& fText) const {
    CallText(oManager.Reporter().Progress, fText);
}

void TLibMaintenance::caption(const QString& fText) const {
    CallText(oManager.Reporter().ProgressTitle, fText);
}

QString TLibMaintenance::CacheFolder() { return quorvel::CacheFolder(); }

namespace {
// fLibraryFile's folder and base name + fSuffix; on its server for a server
// library (the services write the server's files).
QString besideLibrary(const QString& fLibraryFile, const QString& fSuffix) {
    if (TDBFirebirdIBDAC::IsRemotePath(fLibraryFile)) {
        const QString path = quorvel::db::PathOnServer(fLibraryFile);
        const QFileInfo lib(path);
        // Keeps what stands before the server's path. With "server:/data/music.fdb" and the path
        // "/data/music.fdb", 22 - 15 leaves the 7 characters "server:", and ".FBK" as suffix gives
        // "server:/data/music.FBK".
        return fLibraryFile.left(fLibraryFile.size() - path.size()) + lib.path() + QLatin1Char('/') +
               lib.completeBaseName() + fSuffix;
    }
    const QFileInfo lib(fLibraryFile);
    // completeBaseName cuts only the last extension: "my.lib.fdb" becomes "my.lib" plus the
    // suffix.
    return lib.absolutePath() + QLatin1Char('/') + lib.completeBaseName() + fSuffix;
}
} // namespace

QString TLibMaintenance::BackupFileOf(const QString& fLibraryFile) {
    if (TDBFirebirdIBDAC::IsRemotePath(fLibraryFile))
        return besideLibrary(fLibraryFile, QStringLiteral(".FBK"));
    // The names are joined without a separator, so CacheFolder has to end with a slash.
    return CacheFolder() + QFileInfo(fLibraryFile).completeBaseName() + QStringLiteral(".FBK");
}

QString TLibMaintenance::RestoreFileOf(const QString& fLibraryFile) {
    // Staying in the library's own folder keeps both files on one file system, which the rename at
    // the end of compact needs.
    return besideLibrary(fLibraryFile, QStringLiteral(".compacting.FDB"));
}

QString TLibMaintenance::LibraryVersion(TDBObjectRoot* fDB) {
    if (!fDB || !fDB->Connected())
        return {};
    const QStringList v = column(fDB, QStringLiteral("SELECT REVVAL FROM REVISIONS WHERE VNAME = 'library'"));
    // value(0) returns an empty string when the list is empty, so a library without this row reads
    // like one with no version.
    return v.value(0);
}

int TLibMaintenance::OtherConnections() const {
    TDBObjectRoot* db = oManager.DBObj();
    if (!db || !db->Connected())
        return -1;
    // Both branches leave out this process, since the program's own connections must not block a
    // compaction.
    const qint64 own = QCoreApplication::applicationPid();
    if (TDBFirebirdIBDAC::IsRemotePath(db->DBFileName)) {
        // The server's own list: the attachments of other processes or
        // other computers (a user who is not the server's administrator
        // sees only his own).
        const QStringList n = column(
            db, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 AND "
                               "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND NOT (MON$REMOTE_PID = %1 AND "
                               "MON$REMOTE_HOST = %2)")
                    .arg(own)
                    .arg(SQLQuote(QSysInfo::machineHostName())));
        // An empty answer fails the conversion and becomes -1, so a failed query is not taken for
        // "nobody connected".
        bool ok = false;
        const int count = n.value(0).toInt(&ok);
        return ok ? count : -1;
    }
    int others = 0;
    for (qint64 pid : ProcessesHoldingFile(db->DBFileName))
        if (pid != own)
            ++others;
    return others;
}

bool TLibMaintenance::CompactDB() {
    // Clears the outcome of the previous run, so LastError and Refused speak of this one only.
    oError.clear();
    oRefused = false;
    const bool ok = compact();
    // Set after success and failure alike, so the panel does not keep showing a compaction that
    // has ended.
    caption(QStringLiteral("Status panel"));
    progress(QStringLiteral("No process pending"));
    return ok;
}

bool TLibMaintenance::compact() {
    if (oManager.StopRequested())
        return false;
    // Backup and restore are called on the Firebird class, so another kind of database object is
    // turned away here with the same message as no connection.
    auto* db = dynamic_cast<TDBFirebirdIBDAC*>(oManager.DBObj());
    if (!db || !oManager.Connected()) {
        oError = quorvel::TrText("No libraries connected");
        return false;
    }
    const QString file = db->DBFileName;
    const bool remote = TDBFirebirdIBDAC::IsRemotePath(file);
    if (!remote && !QFileInfo::exists(file)) {
        oError = QStringLiteral("The library file does not exist: ") + file;
        return false;
    }
    // Zero is the only result that lets the work go on: -1 (cannot be told) refuses just as a
    // positive count does.
    if (const int others = OtherConnections(); others != 0) {
        oError = others < 0
                     ? QStringLiteral("The connections to the library cannot be listed")
                     : quorvel::TrText("Another program is connected to the library: it cannot be compacted "
                                       "now. Close it and try again.");
        oRefused = true;
        quorvel::ShowWarning(oError);
        return false;
    }
    // Counted while still connected; the restored copy is compared with this number further down.
    const qint64 titles = db->RecordsCount(QStringLiteral("TITLES"));
    caption(quorvel::TrText("Compacting library"));
    // Open datasets and prepared statements belong to the connection, so they are released before
    // it is dropped.
    oManager.DbObjectsCloseAll();
    oManager.Titles()->ReleaseScanStatements();
    db->DisConnect();
    // Connected again whatever happens below.
    struct TReconnect {
        // The destructor runs on each return below, after the return value has been worked out, so
        // a failed reconnect is only traced and does not change the result.
        TLibManager& Manager;
        QString File;
        ~TReconnect() {
            if (!Manager.ConnectToLib(File))
                quorvel::DebugTrace(QStringLiteral("Compaction: cannot connect again to ") + File);
        }
    } reconnect{oManager, file};

    // Nothing may keep the file open while it is replaced: neither another
    // program that connected meanwhile nor another connection of this one.
    // (A server refuses the restore over a library in use.)
    if (!remote && !ProcessesHoldingFile(file).isEmpty()) {
        // This check comes after the disconnect and, unlike OtherConnections, does not leave out
        // the own process: a handle still open here would go on using the old file after the
        // rename.
        oError = quorvel::TrText(
            "Another program is connected to the library: it cannot be compacted now. Close it "
            "and try again.");
        oRefused = true;
        quorvel::ShowWarning(oError);
        return false;
    }
    const QString backup = BackupFileOf(file);
    const QString restored = RestoreFileOf(file);
    if (!remote)
        QFile::remove(backup);
    if (oManager.StopRequested()) {
        oError = QStringLiteral("stopped");
        return false;
    }
    const TTextCallback previous = db->CB_Progress;
    db->CB_Progress = oManager.Reporter().Progress;
    // Declared after reconnect and therefore destroyed before it: the former callback is back in
    // place by the time the manager connects again.
    struct TRestoreCallback {
        TDBFirebirdIBDAC* DB;
        TTextCallback Previous;
        ~TRestoreCallback() { DB->CB_Progress = Previous; }
    } restoreCallback{db, previous};

    if (!db->BackUpTo(file, backup, true)) {
        oError = QStringLiteral("Could not back up the library: ") + db->LastError();
        // Drops a partly written backup; the library itself has not been touched at this point.
        QFile::remove(backup);
        return false;
    }
    progress(QStringLiteral("Library compacting: completed!"));
    // Shared exit for failures from here on: it records the reason, reports it, deletes the
    // restored copy and returns false, so callers can return its result directly. The backup is
    // left where it is.
    const auto failRestore = [&](const QString& fWhy) {
        oError = quorvel::TrText("Could not restore the library") + QStringLiteral(": ") + fWhy;
        progress(quorvel::TrText("Could not restore the library"));
        QFile::remove(restored);
        return false;
    };
    if (oManager.StopRequested())
        return failRestore(QStringLiteral("stopped"));
    // Clears away a copy left by an earlier run, so that the check below opens what this run
    // wrote.
    QFile::remove(restored);
    if (!db->BackUpFrom(backup, restored, true))
        return failRestore(db->LastError());
    {
        // The new file must open and hold every title before it replaces the library.
        TDBFirebirdIBDAC check;
        // The check uses a connection of its own with the same login, in a block of its own so
        // that it is gone before the file is moved.
        check.UserName = db->UserName;
        check.Password = db->Password;
        check.PasswordServer = db->PasswordServer;
        check.AppName = db->AppName;
        check.DBFileName = restored;
        if (!check.Connect())
            return failRestore(QStringLiteral("the restored library does not open"));
        const qint64 restoredTitles = check.RecordsCount(QStringLiteral("TITLES"));
        check.DisConnect();
        // Any difference rejects the copy: 5200 titles before and 5199 after leaves the library as
        // it was.
        if (restoredTitles != titles)
            return failRestore(
                QStringLiteral("the restored library holds %1 titles of %2").arg(restoredTitles).arg(titles));
    }
    // Last point where a stop is honoured; from here on the library is being replaced.
    if (oManager.StopRequested())
        return failRestore(QStringLiteral("stopped"));
    if (remote)
        return replaceOnServer(*db, file, backup, restored);
    // After the rename the library has the restored file's permissions, so they are copied from
    // the old file beforehand.
    QFile::setPermissions(restored, QFileInfo(file).permissions());
    // std::rename replaces an existing target on POSIX systems, whereas QFile::rename refuses when
    // the target exists.
    if (std::rename(QFile::encodeName(restored).constData(), QFile::encodeName(file).constData()) != 0)
        return failRestore(QString::fromLocal8Bit(std::strerror(errno)));
    // Deleted only now that the checked file is in place, so until then a second copy of the
    // titles exists.
    QFile::remove(backup);
    return true;
}

bool TLibMaintenance::replaceOnServer(TDBFirebirdIBDAC& fDB, const QString& fFile, const QString& fBackup,
                                      const QString& fRestored) {
    // A server's files cannot be renamed from here: the backup, now known
    // to restore whole, is restored over the library (the server refuses
    // while anyone is connected to it), then the checked copy is dropped.
    // The backup stays beside the library on the server.
    if (!fDB.BackUpFrom(fBackup, fFile, false)) {
        oError = quorvel::TrText("Could not restore the library") + QStringLiteral(": ") + fDB.LastError();
        progress(quorvel::TrText("Could not restore the library"));
    }
    // The checked copy is a database on the server, so it is removed by connecting to it and
    // dropping it. This happens whether or not the restore above succeeded.
    TDBFirebirdIBDAC copy;
    copy.UserName = fDB.UserName;
    copy.Password = fDB.Password;
    copy.PasswordServer = fDB.PasswordServer;
    copy.DBFileName = fRestored;
    if (copy.Connect())
        copy.DropDatabase();
    // Relies on CompactDB having cleared oError at the start: a text in it can only come from the
    // failed restore above.
    return oError.isEmpty();
}

void TLibMaintenance::ClearDataBase() {
    if (!oManager.Connected())
        return;
    // Closes the open tables and scan statements before their rows are deleted.
    oManager.DbObjectsCloseAll();
    oManager.Titles()->ReleaseScanStatements();
    oManager.Titles()->ClearWithIOFeedBack();
    TLibLookups* lookups = oManager.Lookups();
    for (TEnumTags t : clearOrder()) {
        // A stop leaves the tables already handled empty and the later ones filled.
        if (oManager.StopRequested())
            return;
        if (TCustomAudioDBObjects* o = lookups->Object(t)) {
            progress(quorvel::TagCaption(t, quorvel::Language()));
            o->ClearWithIOFeedBack();
        }
        // The link tables are not in the set that Object looks in, so each is emptied along with
        // its value table.
        if (t == etAlbumArtists)
            lookups->AlbumArtistsTitles()->ClearWithIOFeedBack();
        if (t == etInstruments)
            lookups->InstrumentsTitles()->ClearWithIOFeedBack();
    }
    lookups->ForgetCache();
}

bool TLibMaintenance::SynchFTS() {
    TFTSLite* fts = oManager.FTS();
    if (!oManager.Connected() || !fts)
        return false;
    caption(QStringLiteral("FTS"));
    // Connects the full-text database on demand and gives up only if that fails.
    if (!fts->IsFTSConnected() && !fts->ConnectFTSDB())
        return false;
    return fts->InsertReplaceFTSTable(TDBTitles::SqlDumpToFTS(), true, true);
}

int TLibMaintenance::CheckForDuplicates(QStringList& fList) {
    if (!oManager.Connected())
        return 0;
    return oManager.Titles()->CheckDuplicates(fList);
}

int TLibMaintenance::RemoveFolders(const QStringList& fFolders) {
    if (!oManager.Connected())
        return 0;
    oManager.DbObjectsCloseAll();
    TDBTitles* titles = oManager.Titles();
    titles->ShowProgressCallBack = oManager.Reporter().Progress;
    TFTSLite* fts = oManager.FTS();
    // The titles are removed even when there is no full-text object; only the matching full-text
    // step is then skipped.
    if (fts && !fts->IsFTSConnected())
        fts->ConnectFTSDB();
    TDBObjectRoot* db = oManager.DBObj();
    int removed = 0;
    for (const QString& folder : fFolders) {
        // Leaves the loop without returning, so the stray values of the folders already removed
        // are still cleaned up below.
        if (oManager.StopRequested())
            break;
        QList<qint64> keys;
        // DeleteRecord fills keys with the titles it removed; the full-text entries and link rows
        // are then deleted by those keys.
        titles->DeleteRecord(folder, &keys);
        if (keys.isEmpty())
            continue;
        removed += int(keys.size());
        QList<int> ftsKeys;
        QStringList text;
        for (qint64 k : keys) {
            ftsKeys << int(k);
            text << QString::number(k);
        }
        if (fts)
            fts->Delete(ftsKeys);
        // Works in slices of 500 to keep each IN list short: 1200 keys give 500, 500 and 200, as
        // mid stops at the end of the list.
        for (qsizetype i = 0; i < text.size(); i += 500) {
            const QString in = text.mid(i, 500).join(QLatin1Char(','));
            for (const char* table : {"ALBUMARTIST_TITLES", "INSTRUMENT_TITLES"})
                db->EXECQuery(
                    QStringLiteral("DELETE FROM %1 WHERE TITLENDX IN (%2)").arg(QLatin1String(table), in),
                    true, true);
        }
    }
    oManager.DeleteStray(SelectableTags());
    // DeleteStray of TLibLookups skips these two tags unless deferral is on, so their table
    // objects are called directly.
    for (TEnumTags t : {etAlbumArtists, etInstruments})
        if (TCustomAudioDBObjects* o = oManager.LookupObject(t))
            o->DeleteStray();
    // Rows removed directly on the table objects bypass the cache, which could otherwise return
    // keys of deleted values.
    oManager.Lookups()->ForgetCache();
    return removed;
}

bool TLibMaintenance::RemoveDuplicates(const QStringList& fDuplicates) {
    const QStringList folders = TLibManager::NormaliseFolderList(fDuplicates);
    RemoveFolders(folders);
    // The folders' titles are already gone by now; a stop here leaves them out until the next
    // scan.
    if (oManager.StopRequested())
        return false;
    return oManager.ScanFiles2(false);
}

bool TLibMaintenance::Reindex(TSetEnumTags fTags) {
    if (!oManager.Connected())
        return false;
    oManager.DbObjectsCloseAll();
    oManager.ReCrossIndexLibrary(fTags);
    // Without this test CompactDB would reset the last error and the caption although nothing is
    // left to do.
    if (oManager.StopRequested())
        return false;
    return CompactDB();
}

bool TLibMaintenance::Empty() {
    if (!oManager.Connected())
        return false;
    caption(QStringLiteral("Empty"));
    ClearDataBase();
    if (oManager.StopRequested())
        return false;
    return CompactDB();
}

bool TLibMaintenance::Reconstitute(const QStringList& fFolders) {
    if (!oManager.Connected() || fFolders.isEmpty())
        return false;
    // The folders are stored before the scan starts, so they stay in the settings even if the scan
    // then fails or is stopped.
    const QString app = oManager.Tagger()->AppName;
    if (!TXMLClassic::WriteScanPathsToXML(app, fFolders, false))
        return false;
    if (!oManager.ScanFiles(true, true, false))
        return false;
    return CompactDB();
}

} // namespace quorvel::library
