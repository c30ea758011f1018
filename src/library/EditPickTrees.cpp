/*
 * Builds picker entries from two sources, a data file and rows read from the database.
 * LoadPickTree loads the file into the list type of the tag and hands it, with the caller's rows,
 * to CodeTree or PeriodList, where the file's entries win over library rows with the same code or
 * number. Genres and instruments then pass through linkParents, which turns parent codes into
 * indexes and breaks loops, and parentsFirst, which relies on those loops being gone.
 */
#include "EditPickTrees.h"

#include "AppFolders.h"
#include "CodeLists.h"
#include "DBDataset.h"
#include "DBObjectRoot.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <functional>

namespace quorvel::library {

namespace {

// A blank code and "00" both stand for the root, which gets no entry of its own; entries naming it
// as parent sit at the top level.
bool isRoot(const QString& fCode) {
    return fCode.trimmed().isEmpty() || fCode == QLatin1String("00");
}

// A code of the library's own making for a value without one.
bool isMadeUpCode(const QString& fCode) {
    return fCode.startsWith(QLatin1Char('R'));
}

// Parent indexes from the codes, each walk that comes back to its start cut
// at that entry (it then stands at the top level).
void linkParents(QList<TPickEntry>& fEntries, const QList<QString>& fParentCodes) {
    // The first entry with a code owns it; a parent code that no entry has puts its child at the
    // top level.
    QHash<QString, int> byCode;
    for (int i = 0; i < fEntries.size(); ++i)
        if (!fEntries[i].Code.isEmpty() && !byCode.contains(fEntries[i].Code))
            byCode.insert(fEntries[i].Code, i);
    for (int i = 0; i < fEntries.size(); ++i) {
        const QString& p = fParentCodes[i];
        fEntries[i].Parent = isRoot(p) ? -1 : byCode.value(p, -1);
        if (fEntries[i].Parent == i)
            fEntries[i].Parent = -1;
    }
    for (int i = 0; i < fEntries.size(); ++i) {
        int at = fEntries[i].Parent;
        // A walk can run into a loop that does not contain entry i and would never return to it,
        // so the step count ends it; that loop is cut when i reaches one of its own members. With
        // A under B and B under A, A moves to the top and B stays under A.
        for (int steps = 0; at >= 0 && steps <= fEntries.size(); ++steps) {
            if (at == i) {
                fEntries[i].Parent = -1;
                break;
            }
            at = fEntries[at].Parent;
        }
    }
}

// The entries reordered so that each parent comes before its children
// (depth first, siblings in their order), parent indexes renumbered.
QList<TPickEntry> parentsFirst(const QList<TPickEntry>& fEntries) {
    QList<QList<int>> children(fEntries.size());
    QList<int> tops;
    for (int i = 0; i < fEntries.size(); ++i)
        (fEntries[i].Parent < 0 ? tops : children[fEntries[i].Parent]) << i;
    QList<TPickEntry> out;
    out.reserve(fEntries.size());
    QList<int> newIndex(fEntries.size(), -1);
    // The new index is recorded before the children are visited, since each child reads it for its
    // own Parent. An entry in an uncut loop would be reached from no top and vanish from the
    // result.
    std::function<void(int)> visit = [&](int fAt) {
        newIndex[fAt] = int(out.size());
        TPickEntry e = fEntries[fAt];
        e.Parent = e.Parent < 0 ? -1 : newIndex[e.Parent];
        out << e;
        for (int c : std::as_const(children[fAt]))
            visit(c);
    };
    for (int t : std::as_const(tops))
        visit(t);
    return out;
}

} // namespace

QList<TLibraryCodeRow> LibraryCodeRows(TDBObjectRoot* fDB, TEnumTags fTag) {
    QString sql;
    // Each query gives value, code, parent code and caption in that order, as the rows are read by
    // position; periods have no parent, so a NULL fills the third column.
    switch (fTag) {
    case etGenre:
        sql = QStringLiteral("SELECT GENRE, CODE, PARENTCODE, GENREIO FROM GENRES WHERE NDX <> 0 AND GENRE IS NOT NULL "
                             "ORDER BY CODE");
        break;
    case etInstruments:
        sql = QStringLiteral("SELECT INSTRUMENT, CODE, PARENTCODE, INSTRUMENTIO FROM INSTRUMENTS WHERE NDX <> 0 AND "
                             "INSTRUMENT IS NOT NULL ORDER BY CODE");
        break;
    case etEpoque:
        sql = QStringLiteral("SELECT PERIOD, CODE, CAST(NULL AS VARCHAR(2)), PERIODIO FROM PERIODS WHERE NDX <> 0 AND "
                             "PERIOD IS NOT NULL ORDER BY PERIOD");
        break;
    default:
        return {};
    }
    QList<TLibraryCodeRow> rows;
    if (!fDB)
        return rows;
    auto ds = fDB->CreateDataset();
    ds->SetSQL(sql);
    if (!ds->Open())
        return rows;
    for (ds->First(); !ds->Eof(); ds->Next())
        rows << TLibraryCodeRow{ds->Fields(0).AsString().trimmed(), ds->Fields(1).AsString().trimmed(),
                                ds->Fields(2).AsString().trimmed(), ds->Fields(3).AsString().trimmed()};
    return rows;
}

TPickTree CodeTree(TEnumTags fTag, const TCodeTreeList& fFlavor, const QList<TLibraryCodeRow>& fLibrary) {
    // The coded entries of both, the flavor's first: their values come from
    // the joined list so that a library entry may hang under a flavor one.
    TCodeTreeList all;
    for (const TCodeRec& r : fFlavor.Items)
        if (!isRoot(r.CODE) && all.IndexOfCode(r.CODE) < 0)
            all.AddItem(r.CODE, r.Caption, r.PARENTCODE);
    QList<const TLibraryCodeRow*> uncoded;
    for (const TLibraryCodeRow& r : fLibrary) {
        // A made-up code is treated as no code, so such a row cannot become a parent and is listed
        // by its value alone.
        if (r.Code.isEmpty() || isMadeUpCode(r.Code))
            uncoded << &r;
        else if (!isRoot(r.Code) && all.IndexOfCode(r.Code) < 0)
            all.AddItem(r.Code, r.Caption, r.ParentCode.isEmpty() ? QStringLiteral("00") : r.ParentCode);
    }
    QList<TPickEntry> entries;
    QList<QString> parents;
    for (int i = 0; i < all.Count(); ++i) {
        const TCodeRec& r = all.Items[i];
        // The value of a coded library row is built anew from the joined list; the text in its own
        // Value is not used.
        entries << TPickEntry{r.CODE, r.Caption, fTag == etGenre ? all.TreePathLabel(r.CODE) : all.PickerLine(i)};
        parents << r.PARENTCODE;
    }
    QSet<QString> seen;
    for (const TLibraryCodeRow* r : std::as_const(uncoded))
        if (!seen.contains(r->Value)) {
            seen.insert(r->Value);
            entries << TPickEntry{QString(), r->Value, r->Value};
            parents << QString();
        }
    linkParents(entries, parents);
    return TPickTree{fTag, parentsFirst(entries)};
}

TPickTree PeriodList(const TPeriods& fFlavor, const QList<TLibraryCodeRow>& fLibrary) {
    TPickTree tree{etEpoque, {}};
    QSet<QString> values;
    QSet<int> numbers;
    for (int i = 0; i < fFlavor.Count(); ++i) {
        const QString v = fFlavor.Normalise(i);
        tree.Entries << TPickEntry{QStringLiteral("%1").arg(fFlavor.Items[i].NDX, 2, 10, QLatin1Char('0')),
                                   fFlavor.Items[i].PERIOD, v};
        values.insert(v);
        numbers.insert(fFlavor.Items[i].NDX);
    }
    // A row is dropped when either its text or its number is taken: with a flavor period 3, a row
    // coded "03" is skipped whatever its text. Numbers of library rows are not recorded, so two of
    // them may share one.
    for (const TLibraryCodeRow& r : fLibrary) {
        bool coded = false;
        const int n = r.Code.toInt(&coded);
        if (values.contains(r.Value) || (coded && numbers.contains(n)))
            continue;
        values.insert(r.Value);
        tree.Entries << TPickEntry{coded ? r.Code : QString(), r.Caption.isEmpty() ? r.Value : r.Caption, r.Value};
    }
    return tree;
}

TPickTree LoadPickTree(TEnumTags fTag, const QString& fFlavorFile, const QList<TLibraryCodeRow>& fLibrary) {
    // Without a usable file the list stays empty and the picker holds just the library's rows.
    const bool file = !fFlavorFile.isEmpty() && QFileInfo(fFlavorFile).isFile();
    const QString app = QString::fromLatin1(quorvel::kAppName);
    switch (fTag) {
    case etGenre: {
        TStyles list;
        list.AppName = app;
        if (file)
            list.LoadFromXML(fFlavorFile, QStringLiteral("STYLES//ROW"));
        return CodeTree(fTag, list, fLibrary);
    }
    case etInstruments: {
        TInstruments list;
        list.AppName = app;
        if (file)
            list.LoadFromXML(fFlavorFile, QStringLiteral("INSTRUMENTS//ROW"));
        return CodeTree(fTag, list, fLibrary);
    }
    case etEpoque: {
        TPeriods list;
        list.AppName = app;
        if (file)
            list.LoadFromXML(fFlavorFile, QStringLiteral("PERIODS//ROW"));
        return PeriodList(list, fLibrary);
    }
    default:
        return TPickTree{fTag, {}};
    }
}

} // namespace quorvel::library
