#include "CoverKeyCache.h"

#include "CoverKey.h"
#include "DBDataset.h"
#include "DBQuery.h"
#include "DBSQLite.h"
#include "LogDebug.h"

#include <QDate>
#include <QSet>

namespace quorvel::covers {

namespace {

constexpr qint64 kKeepDays = 366;

const QString kCreate = QStringLiteral("CREATE TABLE IF NOT EXISTS CoverKeys (Source TEXT PRIMARY KEY, "
                                       "Digest TEXT, Kind TEXT, Used INTEGER NOT NULL)");

bool ensureTable(TDBSQLite& fLite) {
    return fLite.GetConnected() && fLite.EXECQuery(kCreate, true, true);
}

QSet<QString>& LoadedFiles() {
    static QSet<QString> files;
    return files;
}

} // namespace

bool LoadCoverKeyCache(TDBSQLite& fLite) {
    if (LoadedFiles().contains(fLite.DBFileName))
        return true;
    if (!ensureTable(fLite))
        return false;
    auto ds = fLite.CreateDataset();
    ds->SetSQL(QStringLiteral("SELECT Source, Digest, Kind FROM CoverKeys"));
    QString error;
    if (!ds->Open(&error)) {
        quorvel::DebugTrace(QStringLiteral("Cover keys not read: ") + error);
        return false;
    }
    QList<TCoverKeyEntry> entries;
    for (ds->First(); !ds->Eof(); ds->Next())
        entries.append({ds->Fields(0).AsString(), ds->Fields(1).AsString(), ds->Fields(2).AsString()});
    ds->Close();
    RememberCoverKeys(entries);
    LoadedFiles().insert(fLite.DBFileName);
    return true;
}

bool SaveCoverKeyCache(TDBSQLite& fLite) {
    const QList<TCoverKeyEntry> used = TakeUsedCoverKeys();
    if (!ensureTable(fLite))
        return false;
    const qint64 today = QDate::currentDate().toJulianDay();
    auto write = fLite.CreateQuery(nullptr, false);
    write->SetAutoCommit(false);
    write->SetSQL(QStringLiteral("INSERT OR REPLACE INTO CoverKeys (Source, Digest, Kind, Used) VALUES "
                                 "(:SOURCE, :DIGEST, :KIND, :USED)"));
    QString error;
    fLite.StartTransaction();
    for (const TCoverKeyEntry& e : used) {
        write->SetParam(QStringLiteral("SOURCE"), e.Source);
        write->SetParam(QStringLiteral("DIGEST"), e.Digest);
        write->SetParam(QStringLiteral("KIND"), e.Kind);
        write->SetParam(QStringLiteral("USED"), today);
        if (!write->Execute(&error)) {
            fLite.Rollback();
            quorvel::DebugTrace(QStringLiteral("Cover keys not kept: ") + error);
            return false;
        }
    }
    auto prune = fLite.CreateQuery(nullptr, false);
    prune->SetAutoCommit(false);
    prune->SetSQL(QStringLiteral("DELETE FROM CoverKeys WHERE Used < :OLDEST"));
    prune->SetParam(QStringLiteral("OLDEST"), today - kKeepDays);
    if (!prune->Execute(&error)) {
        fLite.Rollback();
        quorvel::DebugTrace(QStringLiteral("Cover keys not pruned: ") + error);
        return false;
    }
    return fLite.CommitQuery();
}

} // namespace quorvel::covers
