#include "CrossTable.h"

#include "DBSQLite.h"
#include "SearchBuffer.h"

#include <QCoreApplication>
#include <QSet>
#include <QElapsedTimer>

namespace quorvel::crosstable {

QStringList SplitMultiValue(const QString& fValue, const QString& fSeparators) {
    static const QString kMark = QStringLiteral("<|>");
    QString v = fValue;
    v.replace(QStringLiteral("\r\n"), kMark);
    v.replace(QLatin1Char('\r'), kMark).replace(QLatin1Char('\n'), kMark);
    for (QChar c : fSeparators)
        v.replace(c, kMark);
    QStringList out;
    QSet<QString> seen;
    for (const QString& part : v.split(kMark)) {
        const QString t = part.trimmed();
        if (!t.isEmpty() && !seen.contains(t)) {
            seen.insert(t);
            out << t;
        }
    }
    return out;
}

namespace {

// Lets the window repaint and take a click on "Cancel" between rows, at most
// every few milliseconds: processing events for each of tens of thousands of
// rows costs more than the rows.
void pump() {
    thread_local QElapsedTimer last;
    if (!QCoreApplication::instance() || (last.isValid() && last.elapsed() < 10))
        return;
    QCoreApplication::processEvents();
    last.start();
}

// Runs the SQLite statement prepared on the generic statement with values
// bound by name; false on failure.
bool memExec(TDBSQLite* fMem, const QVariantList& fValues, const QStringList& fNames) {
    for (int i = 0; i < fNames.size(); ++i)
        fMem->SetQueryParameter(fNames[i], fValues[i]);
    return fMem->EXECQuery(false);
}

bool fill(TDBObjectRoot* fLib, TDBSQLite* fMem, const TCrossTableDef& fDef, const QString& fSeparators,
          const TTextCallback& fProgress, const std::function<bool()>& fAfterValues) {
    // Scratch tables: one row per (title, single value), and the ranked
    // distinct values (rank = rowid, 1..N in text order).
    if (!fMem->EXECQuery(
            QStringLiteral("CREATE TABLE [TMP].[MEM_CROSSTITLE] ([NDX] INTEGER NOT NULL PRIMARY KEY "
                           "AUTOINCREMENT,TITLENDX INTEGER,SNAME TEXT, RANKNDX INTEGER )"),
            true, true))
        return false;
    if (!fMem->EXECQuery(
            QStringLiteral("CREATE TABLE [TMP].[MEM_RANK] ([NDX] INTEGER NOT NULL PRIMARY KEY, SNAME "
                           "TEXT)"),
            true, true))
        return false;

    // Split.
    auto titles = fLib->CreateDataset();
    fLib->PrepareDataset(titles.get(), fDef.SelectSQL, true);
    if (!titles->Active())
        return false;
    const QStringList splitNames{QStringLiteral("TITLENDX"), QStringLiteral("SNAME")};
    fMem->StartTransaction();
    fMem->EXECQuery(
        QStringLiteral("INSERT INTO [TMP].MEM_CROSSTITLE (TITLENDX,SNAME) VALUES (:TITLENDX,:SNAME)"), false,
        false);
    bool ok = true;
    for (titles->First(); ok && !titles->Eof(); titles->Next()) {
        const qint64 title = titles->Fields(0).AsLargeInt();
        const QString value = titles->Fields(1).AsString();
        for (const QString& part : SplitMultiValue(value, fSeparators))
            ok = ok && memExec(fMem, {QVariant(title), QVariant(part)}, splitNames);
        if (fProgress) {
            QString shown = value;
            shown.replace(QStringLiteral("\r\n"), QStringLiteral("<|>"));
            fProgress(fDef.Caption + QStringLiteral(": ") + shown);
            pump();
        }
    }
    titles->Close();
    ok = fMem->CommitQuery() && ok;
    if (!ok)
        return false;

    // Rank.
    if (!fMem->EXECQuery(QStringLiteral("CREATE INDEX TMP.MEMSNAME_NDX ON MEM_CROSSTITLE(SNAME)"), true,
                         true) ||
        !fMem->EXECQuery(QStringLiteral("INSERT INTO [TMP].MEM_RANK (SNAME) SELECT DISTINCT SNAME FROM "
                                        "[TMP].MEM_CROSSTITLE WHERE SNAME IS NOT NULL ORDER BY 1"),
                         true, true) ||
        !fMem->EXECQuery(QStringLiteral("CREATE UNIQUE INDEX TMP.MEMRANK_SNAME ON MEM_RANK(SNAME)"), true,
                         true) ||
        !fMem->EXECQuery(QStringLiteral("UPDATE [TMP].MEM_CROSSTITLE SET RANKNDX = (SELECT R.NDX FROM "
                                        "[TMP].MEM_RANK R WHERE R.SNAME = MEM_CROSSTITLE.SNAME)"),
                         true, true))
        return false;

    // Values, under their rank as key.
    auto ranked = fMem->CreateDataset();
    fMem->PrepareDataset(ranked.get(), QStringLiteral("SELECT NDX, SNAME FROM [TMP].MEM_RANK ORDER BY NDX"),
                         true);
    if (!ranked->Active())
        return false;
    const int count = ranked->RecordCount();
    fLib->EmptyTable(fDef.Table, fDef.Generator);
    auto insert = fLib->CreateQuery(nullptr, false);
    if (!fLib->EXECQuery(insert.get(),
                         QStringLiteral("INSERT INTO ") + fDef.Table + QStringLiteral(" (NDX, ") +
                             fDef.ValueColumn + QStringLiteral(") VALUES (:NDX, :VAL)"),
                         false, false))
        return false;
    // Rows are executed on the statement itself (no commit per row: the
    // statement is not auto-committing) and committed in batches.
    int i = 0;
    qint64 lastKey = 0;
    for (ranked->First(); ok && !ranked->Eof(); ranked->Next()) {
        ++i;
        lastKey = ranked->Fields(0).AsLargeInt();
        const QString name = ranked->Fields(1).AsString();
        fLib->SetQueryParameter(insert.get(), QStringLiteral("NDX"), QVariant(lastKey));
        fLib->SetQueryParameter(insert.get(), QStringLiteral("VAL"), QVariant(name));
        ok = insert->Execute();
        if (i == 1 || i % 500 == 0) {
            ok = fLib->CommitQuery(insert.get()) && ok;
            CallText(fProgress, QLatin1Char('[') + QString::number(i) + QLatin1Char('/') +
                                    QString::number(count) + QStringLiteral("] ") + name);
            pump();
        }
    }
    ranked->Close();
    ok = fLib->CommitQuery(insert.get()) && ok;
    if (!ok)
        return false;
    // Keys drawn later (parents added, the empty label) follow the ranked ones.
    fLib->ResetGenerator(fDef.Generator, lastKey);
    if (fAfterValues && !fAfterValues())
        return false;

    // Links.
    fLib->EmptyTable(fDef.LinkTable);
    auto links = fMem->CreateDataset();
    fMem->PrepareDataset(links.get(),
                         QStringLiteral("SELECT DISTINCT RANKNDX AS ") + fDef.LinkKey +
                             QStringLiteral(",TITLENDX FROM [TMP].MEM_CROSSTITLE WHERE SNAME IS NOT NULL"),
                         true);
    if (!links->Active())
        return false;
    const int linkCount = links->RecordCount();
    // The links go to the engine a thousand at a time, as one text of
    // fixed-width key pairs that one block of procedural SQL cuts and inserts:
    // a statement per link costs several times what the engine's insert does.
    auto linkInsert = fLib->CreateQuery(nullptr, false);
    if (!fLib->EXECQuery(linkInsert.get(),
                         quorvel::library::KeyListBlock(QString(),
                                                        QStringLiteral("INSERT INTO ") + fDef.LinkTable +
                                                            QStringLiteral(" (") + fDef.LinkKey +
                                                            QStringLiteral(",TITLENDX) VALUES (:K,:K2);"),
                                                        true),
                         false, false))
        return false;
    QList<qint64> pending;
    auto flush = [&] {
        if (pending.isEmpty())
            return true;
        int width = 0;
        const QByteArray pairs = quorvel::library::FixedWidthKeys(pending, width);
        pending.clear();
        fLib->SetQueryParameter(linkInsert.get(), QStringLiteral("KEYS"), QVariant(pairs));
        fLib->SetQueryParameter(linkInsert.get(), QStringLiteral("W"), QVariant(width));
        return linkInsert->Execute() && fLib->CommitQuery(linkInsert.get());
    };
    constexpr int kLinksPerBlock = 1000; // 2 keys of at most 11 characters each: 22,000 bytes
    static_assert(kLinksPerBlock * 2 * 11 <= quorvel::library::kKeyListBytes);
    i = 0;
    for (links->First(); ok && !links->Eof(); links->Next()) {
        ++i;
        pending << links->Fields(0).AsLargeInt() << links->Fields(1).AsLargeInt();
        if (i == 1 || i % kLinksPerBlock == 0) {
            if (i % kLinksPerBlock == 0)
                ok = flush();
            CallText(fProgress, QLatin1Char('[') + QString::number(i) + QLatin1Char('/') +
                                    QString::number(linkCount) + QStringLiteral("] "));
            pump();
        }
    }
    ok = ok && flush();
    links->Close();
    return ok;
}

} // namespace

bool Rebuild(TDBObjectRoot* fLibrary, TDBSQLite* fMemory, const TCrossTableDef& fDef,
             const QString& fSeparators, const TTextCallback& fProgress,
             const std::function<bool()>& fAfterValues) {
    if (!fLibrary || !fMemory || !fLibrary->Connected() || !fMemory->Connected())
        return false;
    if (!fMemory->EXECQuery(QStringLiteral("ATTACH DATABASE ':memory:' AS TMP"), true, false))
        return false;
    bool ok = false;
    try {
        ok = fill(fLibrary, fMemory, fDef, fSeparators, fProgress, fAfterValues);
    } catch (...) {
        ok = false;
    }
    if (fMemory->InTransaction())
        fMemory->Rollback();
    CallText(fProgress, QStringLiteral("OK"));
    fMemory->EXECQuery(QStringLiteral("DETACH DATABASE TMP"), true, false);
    return ok;
}

} // namespace quorvel::crosstable
