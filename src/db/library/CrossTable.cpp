/*
 * Turns a text field that holds several values per title into a table of distinct values and a
 * table of links between values and titles. Rebuild splits and ranks the values, either in memory
 * when the definition brings them along or through scratch tables in an attached SQLite database.
 * Both ways give the same ranked list and key pairs, from which fill rewrites the value table,
 * lets the caller's hook run and then rewrites the link table. InsertLinks writes the pairs in
 * blocks and can also be used by itself.
 */
#include "CrossTable.h"

#include "DBSQLite.h"
#include "SearchBuffer.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace quorvel::crosstable {

// Line breaks and separator characters all become one mark, at which the text is split. With the
// separator ";" the value "Rock; Pop\r\nRock" becomes "Rock<|> Pop<|>Rock" and gives Rock, Pop:
// parts are trimmed, empty ones dropped and repeats left out, in order of first appearance. Case
// counts, so "rock" would be a further value.
QStringList SplitMultiValue(const QString& fValue, const QString& fSeparators) {
    static const QString kMark = QStringLiteral("<|>");
    QString v = fValue;
    // The pair goes first, so that a Windows line end becomes one mark and not two.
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

// Links written by one execution of the key-pair block: 2 keys of at most 11
// characters each, 22,000 bytes.
constexpr qsizetype kLinksPerBlock = 1000;

// Runs the SQLite statement prepared on the generic statement with values
// bound by name; false on failure.
bool memExec(TDBSQLite* fMem, const QVariantList& fValues, const QStringList& fNames) {
    // Names and values match by position, so fValues needs at least as many items as fNames.
    for (int i = 0; i < fNames.size(); ++i)
        fMem->SetQueryParameter(fNames[i], fValues[i]);
    return fMem->EXECQuery(false);
}

// The distinct single values in text order with their keys, and the links as
// pairs of keys (value key, title key, value key, title key...).
struct TRanked {
    QList<QPair<qint64, QString>> Values;
    // A flat list of even length: value 2 on titles 7 and 9 is stored as 2, 7, 2, 9.
    QList<qint64> Links;
};

void showTitle(const TCrossTableDef& fDef, const QString& fValue, const TTextCallback& fProgress) {
    if (!fProgress)
        return;
    QString shown = fValue;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("<|>"));
    fProgress(fDef.Caption + QStringLiteral(": ") + shown);
}

// Split and rank through scratch tables in SQLite, from the titles fDef.SelectSQL reads.
bool rankInScratch(TDBObjectRoot* fLib, TDBSQLite* fMem, const TCrossTableDef& fDef,
                   const QString& fSeparators, const TTextCallback& fProgress, TRanked& fRanked) {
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
    // The insert is prepared once here and run by memExec for each part. It sits on the
    // connection's generic statement, so the loop must not run other SQL through that statement.
    fMem->EXECQuery(
        QStringLiteral("INSERT INTO [TMP].MEM_CROSSTITLE (TITLENDX,SNAME) VALUES (:TITLENDX,:SNAME)"), false,
        false);
    bool ok = true;
    for (titles->First(); ok && !titles->Eof(); titles->Next()) {
        // SelectSQL has to give the title key as its first column and the text as its second.
        const qint64 title = titles->Fields(0).AsLargeInt();
        const QString value = titles->Fields(1).AsString();
        for (const QString& part : SplitMultiValue(value, fSeparators))
            ok = ok && memExec(fMem, {QVariant(title), QVariant(part)}, splitNames);
        showTitle(fDef, value, fProgress);
    }
    titles->Close();
    // The commit stands on the left of && so that it also runs after a failed insert and the
    // transaction is ended before the return.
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
    auto ranked = fMem->CreateDataset();
    fMem->PrepareDataset(ranked.get(), QStringLiteral("SELECT NDX, SNAME FROM [TMP].MEM_RANK ORDER BY NDX"),
                         true);
    if (!ranked->Active())
        return false;
    // Read in ascending key order, because fill takes the key of the last value as the highest
    // one.
    for (ranked->First(); !ranked->Eof(); ranked->Next())
        fRanked.Values << qMakePair(ranked->Fields(0).AsLargeInt(), ranked->Fields(1).AsString());
    ranked->Close();
    auto links = fMem->CreateDataset();
    // Splitting already drops repeats within one text; DISTINCT also covers a title that SelectSQL
    // returns more than once.
    fMem->PrepareDataset(links.get(),
                         QStringLiteral("SELECT DISTINCT RANKNDX, TITLENDX FROM [TMP].MEM_CROSSTITLE WHERE "
                                        "SNAME IS NOT NULL"),
                         true);
    if (!links->Active())
        return false;
    for (links->First(); !links->Eof(); links->Next())
        fRanked.Links << links->Fields(0).AsLargeInt() << links->Fields(1).AsLargeInt();
    links->Close();
    return true;
}

// The same from the titles' values given (as TITLES stores them, titles
// without a value left out, in the order of their keys): no table is read.
// The order of the values is that of the scratch tables: their UTF-8 bytes.
bool rankInMemory(const TCrossTableDef& fDef, const QString& fSeparators, const TTextCallback& fProgress,
                  TRanked& fRanked) {
    QList<QPair<qint64, QStringList>> split;
    split.reserve(fDef.Values->size());
    QHash<QString, qint64> keys;
    for (const auto& [title, value] : *fDef.Values) {
        split << qMakePair(title, SplitMultiValue(value, fSeparators));
        // Collects the distinct values only; the 0 is a placeholder until the ranks are known.
        for (const QString& part : std::as_const(split.last().second))
            keys.insert(part, 0);
        showTitle(fDef, value, fProgress);
    }
    QList<QPair<QByteArray, QString>> names;
    names.reserve(keys.size());
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        names << qMakePair(it.key().toUtf8(), it.key());
    // Comparing QStrings would order by UTF-16 units and differ beyond U+FFFF: U+1F600 starts with
    // the unit D83D and would sort before U+FF21, whereas its UTF-8 form starts with F0 and sorts
    // after EF.
    std::sort(names.begin(), names.end(),
              [](const QPair<QByteArray, QString>& a, const QPair<QByteArray, QString>& b) {
                  return a.first < b.first;
              });
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The rank becomes the key. Rock, Jazz and Pop get Jazz 1, Pop 2, Rock 3, and a title 7
        // with Rock and Pop then adds the links 3, 7, 2, 7.
        keys[names[i].second] = i + 1;
        fRanked.Values << qMakePair(qint64(i + 1), names[i].second);
    }
    for (const auto& [title, parts] : std::as_const(split))
        for (const QString& part : parts)
            fRanked.Links << keys.value(part) << title;
    return true;
}

bool fill(TDBObjectRoot* fLib, TDBSQLite* fMem, const TCrossTableDef& fDef, const QString& fSeparators,
          const TTextCallback& fProgress, const std::function<bool()>& fAfterValues) {
    TRanked ranked;
    if (fDef.Values ? !rankInMemory(fDef, fSeparators, fProgress, ranked)
                    : !rankInScratch(fLib, fMem, fDef, fSeparators, fProgress, ranked))
        return false;

    // Values, under their rank as key.
    const qsizetype count = ranked.Values.size();
    // The library's tables are emptied only now, so a failure while splitting or ranking leaves
    // their contents as they were.
    fLib->EmptyTable(fDef.Table, fDef.Generator);
    auto insert = fLib->CreateQuery(nullptr, false);
    if (!fLib->EXECQuery(insert.get(),
                         QStringLiteral("INSERT INTO ") + fDef.Table + QStringLiteral(" (NDX, ") +
                             fDef.ValueColumn + QStringLiteral(") VALUES (:NDX, :VAL)"),
                         false, false))
        return false;
    // Rows are executed on the statement itself (no commit per row: the
    // statement is not auto-committing) and committed in batches.
    bool ok = true;
    qsizetype i = 0;
    qint64 lastKey = 0;
    for (const auto& [key, name] : std::as_const(ranked.Values)) {
        ++i;
        lastKey = key;
        fLib->SetQueryParameter(insert.get(), QStringLiteral("NDX"), QVariant(key));
        fLib->SetQueryParameter(insert.get(), QStringLiteral("VAL"), QVariant(name));
        ok = insert->Execute();
        // With 1,200 values the commits come after rows 1, 500 and 1,000, and the one behind the
        // loop takes the last 200. Committing the first row also shows progress at once.
        if (i == 1 || i % 500 == 0) {
            ok = fLib->CommitQuery(insert.get()) && ok;
            CallText(fProgress, QLatin1Char('[') + QString::number(i) + QLatin1Char('/') +
                                    QString::number(count) + QStringLiteral("] ") + name);
        }
        if (!ok)
            break;
    }
    ok = fLib->CommitQuery(insert.get()) && ok;
    if (!ok)
        return false;
    // Keys drawn later (parents added, the empty label) follow the ranked ones.
    fLib->ResetGenerator(fDef.Generator, lastKey);
    // Runs between values and links: the ranked values are committed and the generator is set, so
    // keys the hook draws do not collide with the ranks.
    if (fAfterValues && !fAfterValues())
        return false;

    // Links, committed a thousand at a time.
    fLib->EmptyTable(fDef.LinkTable);
    const qsizetype linkCount = ranked.Links.size() / 2;
    auto shown = [&](qsizetype fDone) {
        CallText(fProgress, QLatin1Char('[') + QString::number(fDone) + QLatin1Char('/') +
                                QString::number(linkCount) + QStringLiteral("] "));
    };
    if (linkCount > 0)
        shown(1);
    return InsertLinks(fLib, fDef.LinkTable, fDef.LinkKey, ranked.Links, [&](qsizetype fDone) {
        if (!fLib->CommitQuery())
            return false;
        // Pieces of 2,500 links end at 1,000, 2,000 and 2,500. Each is committed, but the last,
        // being no full thousand, shows no text.
        if (fDone % kLinksPerBlock == 0)
            shown(fDone);
        return true;
    });
}

} // namespace

// fPairs holds value key and title key in turn. Nothing is committed here: fEachPiece, called
// after each block with the number of links written so far, is the place to do it.
bool InsertLinks(TDBObjectRoot* fLibrary, const QString& fLinkTable, const QString& fLinkKey,
                 const QList<qint64>& fPairs, const std::function<bool(qsizetype fDone)>& fEachPiece) {
    const qsizetype linkCount = fPairs.size() / 2;
    if (linkCount == 0)
        return true;
    // A statement per link costs several times what the engine's insert does.
    auto insert = fLibrary->CreateQuery(nullptr, false);
    if (!fLibrary->EXECQuery(insert.get(),
                             quorvel::library::KeyListBlock(QString(),
                                                            QStringLiteral("INSERT INTO ") + fLinkTable +
                                                                QStringLiteral(" (") + fLinkKey +
                                                                QStringLiteral(",TITLENDX) VALUES (:K,:K2);"),
                                                            true),
                             false, false))
        return false;
    // Raising kLinksPerBlock beyond what one key list can hold stops the build here instead of
    // failing at run time.
    static_assert(kLinksPerBlock * 2 * 11 <= quorvel::library::kKeyListBytes);
    for (qsizetype first = 0; first < linkCount; first += kLinksPerBlock) {
        // The last block may be shorter. For 2,500 links the third starts at link 2,000 with n =
        // 500, which is mid(4000, 1000), as each link takes two list items.
        const qsizetype n = std::min(kLinksPerBlock, linkCount - first);
        int width = 0;
        const QByteArray pairs = quorvel::library::FixedWidthKeys(fPairs.mid(2 * first, 2 * n), width);
        fLibrary->SetQueryParameter(insert.get(), QStringLiteral("KEYS"), QVariant(pairs));
        // FixedWidthKeys sets the width for this block's keys, so it has to be bound again
        // together with them.
        fLibrary->SetQueryParameter(insert.get(), QStringLiteral("W"), QVariant(width));
        if (!insert->Execute() || (fEachPiece && !fEachPiece(first + n)))
            return false;
    }
    return true;
}

bool Rebuild(TDBObjectRoot* fLibrary, TDBSQLite* fMemory, const TCrossTableDef& fDef,
             const QString& fSeparators, const TTextCallback& fProgress,
             const std::function<bool()>& fAfterValues) {
    if (!fLibrary || !fLibrary->Connected())
        return false;
    // Values given: no scratch database.
    const bool scratch = !fDef.Values;
    // fMemory may be null when the definition brings its values along.
    if (scratch && (!fMemory || !fMemory->Connected()))
        return false;
    if (scratch && !fMemory->EXECQuery(QStringLiteral("ATTACH DATABASE ':memory:' AS TMP"), true, false))
        return false;
    bool ok = false;
    // Exceptions end here so that the scratch database is detached on this path too.
    try {
        ok = fill(fLibrary, fMemory, fDef, fSeparators, fProgress, fAfterValues);
    } catch (...) {
        ok = false;
    }
    // An exception between StartTransaction and CommitQuery leaves the transaction open, and
    // SQLite refuses to detach a database in that state. Detaching also discards the scratch
    // tables, so the next Rebuild can create them again under the same names.
    if (scratch && fMemory->InTransaction())
        fMemory->Rollback();
    CallText(fProgress, QStringLiteral("OK"));
    if (scratch)
        fMemory->EXECQuery(QStringLiteral("DETACH DATABASE TMP"), true, false);
    return ok;
}

} // namespace quorvel::crosstable
