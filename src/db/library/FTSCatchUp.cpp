// TFTSLite::CatchUp: the full-text index of a library that other clients
// change (a library on a server) follows their changes.
#include "FTSLite.h"

#include "DBDataset.h"
#include "DBObjectRoot.h"
#include "DBSQLite.h"
#include "DBTitles.h"
#include "LogDebug.h"

#include <optional>

namespace {

// The single row with Id 1 sits in the index file itself, so an index file that is deleted and
// created anew has no kept value, and the next CatchUp rebuilds it.
const QString kCreateSync =
    QStringLiteral("CREATE TABLE IF NOT EXISTS LibrarySync (Id INTEGER PRIMARY KEY, Changes INTEGER)");

// What the library holds now.
struct TLibraryState {
    qint64 Titles = 0;
    qint64 MaxKey = 0;
    std::optional<qint64> Changes; // absent: a library without the counter
    qint64 OwnChanges = 0;         // made through this connection
};

// GEN_ID with a step of 0 reads the counter without moving it. When the query with the counter
// fails, the function calls itself once without it; Changes then stays absent, which leaves
// CatchUp only the rebuild.
std::optional<TLibraryState> libraryState(TDBObjectRoot* fDB, bool fWithCounter) {
    auto ds = fDB->CreateDataset();
    ds->SetSQL(fWithCounter
                   ? QStringLiteral("SELECT (SELECT COUNT(*) FROM TITLES), (SELECT MAX(NDX) FROM TITLES), "
                                    "GEN_ID(GEN_TITLECHANGES, 0), "
                                    "RDB$GET_CONTEXT('USER_SESSION', 'QV_OWNCHANGES') FROM RDB$DATABASE")
                   : QStringLiteral("SELECT (SELECT COUNT(*) FROM TITLES), (SELECT MAX(NDX) FROM TITLES) "
                                    "FROM RDB$DATABASE"));
    QString error;
    if (!ds->Open(&error) || ds->IsEmpty()) {
        if (fWithCounter)
            return libraryState(fDB, false);
        quorvel::DebugTrace(QStringLiteral("Full-text catch-up: the titles cannot be counted: ") + error);
        return std::nullopt;
    }
    TLibraryState s;
    s.Titles = ds->Fields(0).AsLargeInt();
    // MAX over an empty table is NULL. The 0 is also what indexState gives for an empty index, so
    // two empty sides compare equal.
    s.MaxKey = ds->Fields(1).IsNull() ? 0 : ds->Fields(1).AsLargeInt();
    if (fWithCounter) {
        s.Changes = ds->Fields(2).AsLargeInt();
        s.OwnChanges = ds->Fields(3).IsNull() ? 0 : ds->Fields(3).AsString().toLongLong();
    }
    ds->Close();
    return s;
}

// Rows and highest key of the index.
std::pair<qint64, qint64> indexState(TDBSQLite* fLite) {
    auto ds = fLite->CreateDataset();
    ds->SetSQL(QStringLiteral("SELECT count(*), coalesce(max(docid), 0) FROM Lib"));
    // -1 stands for an index that cannot be read: it equals no title count, and the test rows >= 0
    // in CatchUp turns it towards a rebuild.
    std::pair<qint64, qint64> r{-1, -1};
    if (ds->Open() && !ds->IsEmpty())
        r = {ds->Fields(0).AsLargeInt(), ds->Fields(1).AsLargeInt()};
    ds->Close();
    return r;
}

// No value comes back when the table cannot be made, has no row or holds NULL. CatchUp treats
// these alike: it is not known what the index matches.
std::optional<qint64> storedChanges(TDBSQLite* fLite) {
    if (!fLite->EXECQuery(kCreateSync, true, true))
        return std::nullopt;
    auto ds = fLite->CreateDataset();
    ds->SetSQL(QStringLiteral("SELECT Changes FROM LibrarySync WHERE Id = 1"));
    std::optional<qint64> r;
    if (ds->Open() && !ds->IsEmpty() && !ds->Fields(0).IsNull())
        r = ds->Fields(0).AsLargeInt();
    ds->Close();
    return r;
}

void storeChanges(TDBSQLite* fLite, std::optional<qint64> fChanges) {
    auto q = fLite->CreateQuery(nullptr, true);
    q->SetSQL(QStringLiteral("INSERT OR REPLACE INTO LibrarySync (Id, Changes) VALUES (1, :CHANGES)"));
    q->SetParam(QStringLiteral("CHANGES"), fChanges ? QVariant(*fChanges) : QVariant());
    QString error;
    if (!q->Execute(&error))
        quorvel::DebugTrace(QStringLiteral("Full-text catch-up: state not kept: ") + error);
}

} // namespace

TFTSLite::TCatchUp TFTSLite::CatchUp(const QString& fSQL) {
    if (!oFIBDBobj || !oFIBDBobj->GetConnected() || !indexOfLibrary())
        return TCatchUp::Failed;
    TDBSQLite* lite = LiteDM();
    const std::optional<TLibraryState> now = libraryState(oFIBDBobj, true);
    if (!now)
        return TCatchUp::Failed;
    const std::optional<qint64> kept = storedChanges(lite);
    // The changes made through this connection are in this index already
    // (written as they were made): they are counted once, here.
    if (now->OwnChanges != 0)
        oFIBDBobj->EXECQuery(QStringLiteral("EXECUTE BLOCK AS DECLARE N INTEGER; BEGIN "
                                            "N = RDB$SET_CONTEXT('USER_SESSION', 'QV_OWNCHANGES', NULL); END"),
                             true, true);
    // With 40 kept and 2 own changes, a counter of 42 means that nobody else changed a title. At
    // 43 there was one change from elsewhere; if it only edited a text, the count and highest key
    // would not show it.
    const bool noOtherChanges = now->Changes && kept && *kept + now->OwnChanges == *now->Changes;
    auto [rows, maxKey] = indexState(lite);
    TCatchUp result = TCatchUp::InStep;
    if (noOtherChanges && rows == now->Titles && maxKey == now->MaxKey) {
        result = TCatchUp::InStep;
    } else if (noOtherChanges && rows >= 0 && maxKey < now->MaxKey) {
        // New titles have higher keys than any the index holds.
        CallText(CB_Progress, QStringLiteral("Full-text index: adding the new titles"));
        // The condition is appended as it stands, so fSQL must end in white space and have no
        // WHERE of its own. With keys up to 120 indexed, only titles from 121 on are read.
        InsertReplaceFTSTable(fSQL + QStringLiteral("WHERE NDX > ") + QString::number(maxKey), false, false);
        result = TCatchUp::Added;
        std::tie(rows, maxKey) = indexState(lite);
        // Titles written out of key order, or removed by a library without
        // the counter: only a rebuild can tell.
        if (rows != now->Titles)
            result = TCatchUp::Rebuilt;
    } else {
        result = TCatchUp::Rebuilt;
    }
    if (result == TCatchUp::Rebuilt) {
        CallText(CB_Progress,
                 QStringLiteral("Full-text index: building it from %1 titles").arg(now->Titles));
        if (!InsertReplaceFTSTable(fSQL, true, false))
            return TCatchUp::Failed;
        CallText(CB_Progress, QStringLiteral("Full-text index: done"));
    }
    // The counter was read before the fill, so a change that arrives meanwhile still shows at the
    // next call. It is also stored for an index in step when own changes moved it: their count was
    // reset above, and 40 kept against 42 would then force a rebuild.
    if (result != TCatchUp::InStep || kept != now->Changes)
        storeChanges(lite, now->Changes);
    return result;
}
