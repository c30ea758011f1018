/*
 * Keeps the tables of genres, periods and instruments, whose values may carry a code in their
 * text, in step with the titles. Genres and instruments share the helpers at the top: these split
 * each value into code, parent code and label, store them, and then add a row for each parent code
 * that has none. Periods get a code and label but no parent. Genres and periods are linked by a
 * key in TITLES, instruments through a link table. In each rebuild the raw values come first, then
 * the codes; the genre and period rebuilds add the row for unassigned titles last.
 */
#include "CodeTables.h"

#include "AlbumArtists.h"
#include "CodeValues.h"
#include "CrossTable.h"
#include "DBTitles.h"

#include <QMap>
#include <QRegularExpression>

using namespace quorvel::codes;

namespace {

const TLookupDef kGenreDef{etGenre, "GENRES", "GENRE", "GENRENDX", "GP", "G"};
const TLookupDef kPeriodDef{etEpoque, "PERIODS", "PERIOD", "PERIODNDX", "PP", "P"};

// The names that differ between the two tree tables, so that one set of statements serves both.
// They go into the SQL unquoted and must be fixed identifiers; IO names the column with the label
// to show.
struct TCodedTable {
    QString Table, Value, IO;
};
const TCodedTable kGenreTable{QStringLiteral("GENRES"), QStringLiteral("GENRE"), QStringLiteral("GENREIO")};
const TCodedTable kInstrumentTable{QStringLiteral("INSTRUMENTS"), QStringLiteral("INSTRUMENT"),
                                   QStringLiteral("INSTRUMENTIO")};

struct TRow {
    qint64 Ndx;
    QString Value;
};

// Reads everything into memory and closes the dataset, so that callers can update the same table
// while they walk the rows. fSQL must select the key first and the value second. A query that does
// not open gives an empty list.
QList<TRow> readRows(TDBObjectRoot* fDB, const QString& fSQL) {
    QList<TRow> rows;
    auto ds = fDB->CreateDataset();
    fDB->PrepareDataset(ds.get(), fSQL, true);
    if (ds->Active())
        for (ds->First(); !ds->Eof(); ds->Next())
            rows.append({ds->Fields(0).AsLargeInt(), ds->Fields(1).AsString()});
    ds->Close();
    return rows;
}

struct TCodes {
    QString Code, Parent, IO;
};

// A value with a code takes its parent from that code and its label from the rest of the text. One
// without gets a code made from its key, so it differs from row to row, and goes under the root
// with its whole text as label.
TCodes codesOf(qint64 fNdx, const QString& fValue) {
    const TCodedValue c = ParseCodedValue(fValue);
    if (c.HasCode)
        return {c.Code, ParentCode(c.Code), DisplayLabel(c.Rest)};
    return {UncodedCode(fNdx), QLatin1String(kRootCode), fValue};
}

// Parents named by coded values whose parent code has no row: one entry per
// missing code (the first label in sorted order), code -> label.
QMap<QString, QString> missingParents(TDBObjectRoot* fDB, const TCodedTable& fT) {
    QMap<QString, QString> parents;
    auto ds = fDB->CreateDataset();
    // The table is joined to itself, each row to the row of its parent; where that side is null
    // the parent is missing. The root code 00 is left out, as it needs no row.
    fDB->PrepareDataset(
        ds.get(),
        QStringLiteral("SELECT DISTINCT I.PARENTCODE, I.") + fT.Value + QStringLiteral(" FROM ") + fT.Table +
            QStringLiteral(" I LEFT OUTER JOIN ") + fT.Table +
            QStringLiteral(" I2 ON (I.PARENTCODE = I2.CODE) WHERE (I2.PARENTCODE IS NULL) AND "
                           "(I.PARENTCODE <> '00') ORDER BY 1, 2"),
        true);
    if (ds->Active())
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const QString code = ds->Fields(0).AsString().trimmed();
            const TCodedValue c = ParseCodedValue(ds->Fields(1).AsString());
            // The rows come sorted by parent code, then value, so the first usable one names the
            // parent and later ones are passed over. Two values under a missing code 03 thus give
            // a single entry.
            if (!c.HasCode || code.isEmpty() || parents.contains(code))
                continue;
            parents.insert(code, ParentLabel(c.Rest));
        }
    ds->Close();
    return parents;
}

// Adds the missing parents under the root, keys from the generator.
bool addMissingParents(TDBObjectRoot* fDB, const TCodedTable& fT) {
    // One pass is enough, because each added parent goes directly under the root and so cannot
    // lack a parent itself.
    const QMap<QString, QString> parents = missingParents(fDB, fT);
    if (parents.isEmpty())
        return true;
    auto q = fDB->CreateQuery(nullptr, false);
    // The statement is set once and then executed for each parent with new parameters. NDX is not
    // among the columns.
    if (!fDB->EXECQuery(q.get(),
                        QStringLiteral("INSERT INTO ") + fT.Table + QStringLiteral(" (") + fT.Value +
                            QStringLiteral(",CODE, PARENTCODE,") + fT.IO +
                            QStringLiteral(") VALUES (:VAL,:CODE, "
                                           ":PARENTCODE,:IO)"),
                        false, false))
        return false;
    bool ok = true;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        // Code 03 with the label Brass is stored as "(03) Brass", the form of a coded value. Both
        // texts are filled in by one call, so a "%1" within a label is left alone.
        fDB->SetQueryParameter(q.get(), QStringLiteral("VAL"),
                               QStringLiteral("(%1) %2").arg(it.key(), it.value()));
        fDB->SetQueryParameter(q.get(), QStringLiteral("CODE"), it.key());
        fDB->SetQueryParameter(q.get(), QStringLiteral("PARENTCODE"), QLatin1String(kRootCode));
        fDB->SetQueryParameterNullTest(q.get(), QStringLiteral("IO"), it.value(), QString());
        // Execute stands first so that one failed row does not stop the others; the failure is
        // still kept in ok.
        ok = q->Execute() && ok;
    }
    // Commits even after a failed row, so the rows that went in are kept although the result is
    // false.
    return fDB->CommitQuery(q.get()) && ok;
}

// Derives CODE, PARENTCODE and the label of the rows of fSQL (NDX, value).
bool deriveCodes(TDBObjectRoot* fDB, const TCodedTable& fT, const QString& fSQL) {
    // The list is taken before the update starts, so changing CODE cannot affect which rows are
    // visited.
    const QList<TRow> rows = readRows(fDB, fSQL);
    auto q = fDB->CreateQuery(nullptr, false);
    if (!fDB->EXECQuery(q.get(),
                        QStringLiteral("UPDATE ") + fT.Table +
                            QStringLiteral(" SET CODE = :CODE, PARENTCODE = "
                                           ":PARENTCODE, ") +
                            fT.IO + QStringLiteral(" = :IO WHERE (NDX = :NDX)"),
                        false, false))
        return false;
    bool ok = true;
    for (const TRow& r : rows) {
        const TCodes c = codesOf(r.Ndx, r.Value);
        fDB->SetQueryParameter(q.get(), QStringLiteral("NDX"), QVariant(r.Ndx));
        fDB->SetQueryParameterNullTest(q.get(), QStringLiteral("CODE"), c.Code, QString());
        fDB->SetQueryParameterNullTest(q.get(), QStringLiteral("PARENTCODE"), c.Parent, QString());
        fDB->SetQueryParameterNullTest(q.get(), QStringLiteral("IO"), c.IO, QString());
        ok = q->Execute() && ok;
    }
    // Committed before the search for missing parents, which reads the PARENTCODE values just
    // written through a dataset of its own.
    ok = fDB->CommitQuery(q.get()) && ok;
    // The parents are added even when an update failed, because the call stands before ok.
    return addMissingParents(fDB, fT) && ok;
}

// Lists every row of a shared code, not just the surplus ones: two rows with 01.02 give two lines,
// each ended by a carriage return. Rows with a null code are neither counted nor listed.
QString duplicateCodes(TDBObjectRoot* fDB, const TCodedTable& fT) {
    QString out;
    for (const TRow& r :
         readRows(fDB, QStringLiteral("SELECT A.NDX, A.") + fT.Value + QStringLiteral(" FROM ") + fT.Table +
                           QStringLiteral(" A Where A.CODE in (SELECT I.CODE FROM ") + fT.Table +
                           QStringLiteral(" I GROUP BY I.CODE HAVING count(I.CODE) > 1)")))
        out += r.Value + QLatin1Char('\r');
    return out;
}

// The order is key, value, code, parent code, label, and the column lists in both AddEmptyLabel
// methods for the tree tables must match it. The label None is stored as "( None )" in both text
// columns.
QString emptyRowValues(const QString& fLabel) {
    const QString label = SQLQuote(QStringLiteral("( ") + fLabel + QStringLiteral(" )"));
    return QStringLiteral("(0,") + label + QStringLiteral(",'00.00','00',") + label + QLatin1Char(')');
}

// Top-level rows (two-character codes) without children and without titles
// of their own.
QString childlessTopLevel(const QString& fTable, const QString& fUsedBy) {
    // G2 is the row that may go and G1 its child; the right join leaves G1 null where there is no
    // child. fUsedBy is a full SELECT that looks for titles of the row and must refer to it as G2.
    return QStringLiteral("DELETE FROM ") + fTable +
           QStringLiteral(" AA WHERE AA.NDX in (SELECT G2.NDX FROM ") + fTable +
           QStringLiteral(" G1 RIGHT OUTER JOIN ") + fTable +
           QStringLiteral(
               " G2 ON (G1.PARENTCODE = G2.CODE) WHERE (CHAR_LENGTH(TRIM(G2.CODE))=2) AND (G1.CODE IS "
               "NULL) AND NOT EXISTS (") +
           fUsedBy + QStringLiteral("))");
}

} // namespace

// ---------------------------------------------------------------- genres

TDBGenres::TDBGenres(TDBObjectRoot* fDBobj) : TDBFlatLookup(fDBobj, kGenreDef) {}

// Works out the codes of all genres again, not just new ones. Row 0 is left out because
// AddEmptyLabel gives it fixed codes that its text does not contain.
void TDBGenres::FillIO() {
    if (oDBObj)
        deriveCodes(oDBObj, kGenreTable, QStringLiteral("SELECT NDX, GENRE FROM GENRES WHERE NDX<>0"));
}

void TDBGenres::FindMissingParent() {
    if (oDBObj)
        addMissingParents(oDBObj, kGenreTable);
}

QString TDBGenres::CheckDuplicateCodes() {
    return oDBObj ? duplicateCodes(oDBObj, kGenreTable) : QString();
}

qint64 TDBGenres::Insert(const QString& fValue) {
    const qint64 key = TDBFlatLookup::Insert(fValue);
    // The base class stores only the value, so the codes, and a parent the new genre may need, are
    // added here. The key is returned whether or not that succeeds.
    FillIO();
    return key;
}

void TDBGenres::AddEmptyLabel(const QString& fLabel) {
    // UPDATE OR INSERT goes by the primary key here, so calling this again with another label
    // rewrites row 0 instead of adding a second one.
    Exec(QStringLiteral("UPDATE OR INSERT INTO GENRES (NDX, GENRE, CODE, PARENTCODE, GENREIO) VALUES ") +
         emptyRowValues(fLabel));
}

void TDBGenres::DeleteStray() {
    // As the common statement (asked as "no title has it"), top-level genres kept.
    Exec(QStringLiteral("DELETE FROM GENRES AA WHERE NOT EXISTS (SELECT 1 FROM TITLES T WHERE T.GENRE = "
                        "AA.GENRE) AND (CHAR_LENGTH(TRIM(AA.CODE))>2)"));
    // Has to run second: when 01 has only the unused child 01.02, the first statement removes
    // 01.02, and only then is 01 childless and can go too.
    Exec(childlessTopLevel(QStringLiteral("GENRES"),
                           QStringLiteral("SELECT 1 FROM TITLES TT WHERE TT.GENRENDX = G2.NDX")));
}

QString TDBGenres::SelectAllSQL(const QString&) {
    // Sorting by code puts a parent just before its children, 01 before 01.02.
    return QStringLiteral("SELECT * FROM GENRES ORDER BY CODE");
}

QString TDBGenres::SelectPanelSQL(const QString& fConditions) {
    if (fConditions.trimmed().isEmpty())
        return SelectAllSQL(QString());
    // The first half finds the genres of the selected titles, the second their parents, so that
    // the tree has a node to hang them on: titles in 01.02 alone still give 01 as well. UNION
    // drops the doubles. fConditions is used in both halves and may only name what both have, such
    // as T and GP.
    return QStringLiteral(
               "SELECT GP.NDX, GP.CODE, GP.PARENTCODE, GP.GENREIO FROM GENRES GP INNER JOIN TITLES T ON "
               "(GP.NDX = T.GENRENDX)") +
           kCRLF + fConditions + QStringLiteral(" UNION ") +
           QStringLiteral(
               "SELECT GP2.NDX, GP2.CODE, GP2.PARENTCODE, GP2.GENREIO FROM GENRES GP INNER JOIN GENRES "
               "GP2 ON (GP.PARENTCODE = GP2.CODE) INNER JOIN TITLES T ON (GP.NDX = T.GENRENDX) ") +
           kCRLF + fConditions + QStringLiteral(" ORDER BY 1");
}

// Three forms of key: "R12" gives (T.GENRENDX=12), "01" a prefix test on the title's own text, and
// "01.02" a test on G.CODE. Only the last needs the join from TitlesTableJoint, and fuseTableJoin
// says so.
QString TDBGenres::TitlesWhereSQL(const QString& fKey, const QString&, bool& fuseTableJoin) {
    fuseTableJoin = false;
    const QString key = fKey.trimmed();
    if (key.isEmpty())
        return QString();
    static const QRegularExpression uncoded(QStringLiteral("^R(\\d+)$"));
    const QRegularExpressionMatch m = uncoded.match(key);
    if (m.hasMatch())
        return QStringLiteral("(T.GENRENDX=") + QString::number(m.captured(1).toLongLong()) +
               QLatin1Char(')');
    // The parenthesis is left open on purpose of the match: the prefix "(01" fits both "(01) ..."
    // and "(01.02) ...", so a top-level genre brings its sub-genres along.
    if (!key.contains(QLatin1Char('.')))
        return QStringLiteral("T.GENRE STARTING WITH ") + SQLQuote(QLatin1Char('(') + key);
    fuseTableJoin = true;
    return QStringLiteral("(G.CODE=") + SQLQuote(key) + QLatin1Char(')');
}

QString TDBGenres::TitlesTableJoint() {
    return QStringLiteral("INNER JOIN GENRES G ON (T.GENRENDX = G.NDX)");
}

// The subselect may yield only one row per title, so GENRE has to be unique in GENRES. A title
// whose genre has no row gets a null key; titles without a genre are not touched.
QString TDBGenres::UpdateTitlesSQL() {
    return QStringLiteral(
        "UPDATE TITLES T SET T.GENRENDX = (SELECT A.NDX FROM GENRES A WHERE (T.GENRE = A.GENRE)) "
        "WHERE (T.GENRE IS NOT NULL)");
}

// Searches the label to show, not the stored value, so typing a code finds nothing unless the
// label contains it.
void TDBGenres::foo(const QString& fsearch) {
    Exec(QStringLiteral(
             "INSERT INTO SBUFFER (TITLESNDX) SELECT T.NDX FROM GENRES G INNER JOIN TITLES T ON (G.NDX = "
             "T.GENRENDX) WHERE (G.GENREIO CONTAINING ") +
         SQLQuote(fsearch) + QStringLiteral(");"));
}

bool TDBGenres::RebuildFromTitles(TDBTitles& fTitles, const QString& fUnassignedLabel) {
    // The key-0 row is added by the base sequence after the codes exist.
    const bool ok = TDBFlatLookup::RebuildFromTitles(fTitles, QString());
    FillIO();
    // The row appears only when a label is given and some title has no genre; otherwise the panel
    // would offer an entry that leads nowhere.
    if (!fUnassignedLabel.isEmpty() && fTitles.HaveEmpty(etGenre))
        AddEmptyLabel(fUnassignedLabel);
    // Tells only how the base rebuild went; a failure while deriving the codes does not show here.
    return ok;
}

void TDBGenres::FinishRebuild(TDBTitles& fTitles, const QString& fUnassignedLabel) {
    // The key-0 row comes after the codes exist.
    TDBFlatLookup::FinishRebuild(fTitles, QString());
    FillIO();
    // Asks for titles with key 0, where RebuildFromTitles asks for empty values.
    if (!fUnassignedLabel.isEmpty() && fTitles.HaveKeyZero(etGenre))
        AddEmptyLabel(fUnassignedLabel);
}

// Shared by the file and the folder search, so both select the same titles. The join is added only
// when the condition needs the alias G.
static QString genreFilesSQL(TDBGenres& fGenres, const QString& fKey, const QString& fcaption,
                             bool fWithName) {
    bool join = false;
    const QString where = fGenres.TitlesWhereSQL(fKey, fcaption, join);
    // An empty key gives no condition, and the WHERE would have nothing after it. The empty result
    // tells the callers to collect nothing.
    if (where.isEmpty())
        return QString();
    return (fWithName ? QStringLiteral("SELECT DISTINCT T.FILEDIR,T.FILENAME FROM TITLES T ")
                      : QStringLiteral("SELECT DISTINCT T.FILEDIR FROM TITLES T ")) +
           (join ? fGenres.TitlesTableJoint() : QString()) + QStringLiteral(" WHERE ") + where;
}

void TDBGenres::FindFilesFromCode(const QString& fKey, const QString& fcaption, QStringList& fFileList) {
    const QString sql = genreFilesSQL(*this, fKey, fcaption, true);
    // The flag has to agree with the one given to genreFilesSQL: true means that the statement
    // also selects FILENAME, which CollectPaths reads as the second field.
    if (!sql.isEmpty())
        quorvel::crosstable::CollectPaths(oDBObj, sql, true, fFileList);
}

void TDBGenres::FindDirectoriesFromCode(const QString& fKey, const QString& fcaption, QStringList& fDirList) {
    const QString sql = genreFilesSQL(*this, fKey, fcaption, false);
    if (!sql.isEmpty())
        quorvel::crosstable::CollectPaths(oDBObj, sql, false, fDirList);
}

// ---------------------------------------------------------------- periods

TDBPeriods::TDBPeriods(TDBObjectRoot* fDBobj) : TDBFlatLookup(fDBobj, kPeriodDef) {}

void TDBPeriods::FillCodeAndIO() {
    if (!oDBObj)
        return;
    // A null PERIODIO marks a row that has not been worked out yet, so a repeated call handles
    // only new periods, unlike FillIO for genres. Row 0 gets its PERIODIO from AddEmptyLabel and
    // is passed over as well.
    const QList<TRow> rows = readRows(oDBObj, QStringLiteral("SELECT P.NDX, P.PERIOD FROM PERIODS P WHERE "
                                                             "P.PERIODIO IS NULL"));
    if (rows.isEmpty())
        return;
    auto q = oDBObj->CreateQuery(nullptr, false);
    if (!oDBObj->EXECQuery(q.get(),
                           QStringLiteral("UPDATE PERIODS SET CODE=:CODE,PERIODIO=:PERIODIO WHERE NDX=:NDX"),
                           false, false))
        return;
    for (const TRow& r : rows) {
        const TPeriodValue p = ParsePeriodValue(r.Value);
        oDBObj->SetQueryParameter(q.get(), QStringLiteral("NDX"), QVariant(r.Ndx));
        oDBObj->SetQueryParameterNullTest(q.get(), QStringLiteral("CODE"), p.Code, QString());
        oDBObj->SetQueryParameter(q.get(), QStringLiteral("PERIODIO"), p.Label);
        q->Execute();
    }
    oDBObj->CommitQuery(q.get());
}

qint64 TDBPeriods::Insert(const QString& fValue) {
    const qint64 key = TDBFlatLookup::Insert(fValue);
    // The new row has no PERIODIO yet, which is how FillCodeAndIO finds it.
    FillCodeAndIO();
    return key;
}

// The label None gives the value "(0)( None )", the code 0 and the shown label "( None )". The
// number in front is part of the value only.
void TDBPeriods::AddEmptyLabel(const QString& fLabel) {
    const QString label = QStringLiteral("( ") + fLabel + QStringLiteral(" )");
    Exec(QStringLiteral("UPDATE OR INSERT INTO PERIODS (NDX, PERIOD, CODE, PERIODIO) VALUES (0,") +
         SQLQuote(QStringLiteral("(0)") + label) + QStringLiteral(",'0',") + SQLQuote(label) +
         QLatin1Char(')'));
}

QString TDBPeriods::SelectAllSQL(const QString&) {
    // Ordered by the full value and not by the label shown, so that a code at its start decides
    // the order.
    return QStringLiteral("SELECT NDX, PERIODIO FROM PERIODS ORDER BY PERIOD");
}

QString TDBPeriods::SelectPanelSQL(const QString& fConditions) {
    if (fConditions.trimmed().isEmpty())
        return SelectAllSQL(QString());
    return QStringLiteral("SELECT DISTINCT PP.NDX AS NDX, PP.PERIODIO FROM PERIODS PP") + kCRLF +
           QStringLiteral("INNER JOIN TITLES T ON (T.PERIODNDX = PP.NDX)") + kCRLF + fConditions +
           QStringLiteral(" ORDER BY PP.PERIOD");
}

QString TDBPeriods::UpdateTitlesSQL() {
    // As with genres, PERIOD has to be unique in PERIODS for the subselect to yield a single key.
    return QStringLiteral("UPDATE TITLES T SET T.PERIODNDX = (SELECT A.NDX FROM PERIODS A WHERE (T.PERIOD = "
                          "A.PERIOD)) WHERE (T.PERIOD IS NOT NULL)");
}

void TDBPeriods::foo(const QString& fsearch) {
    Exec(QStringLiteral(
             "INSERT INTO SBUFFER (TITLESNDX) SELECT T.NDX FROM PERIODS P INNER JOIN TITLES T ON (P.NDX = "
             "T.PERIODNDX) WHERE (P.PERIODIO CONTAINING ") +
         SQLQuote(fsearch) + QLatin1Char(')'));
}

bool TDBPeriods::RebuildFromTitles(TDBTitles& fTitles, const QString& fUnassignedLabel) {
    const bool ok = TDBFlatLookup::RebuildFromTitles(fTitles, QString());
    // Fills in the periods just added by the base rebuild; this has to come before the unassigned
    // row is considered, as for genres.
    FillCodeAndIO();
    if (!fUnassignedLabel.isEmpty() && fTitles.HaveEmpty(etEpoque))
        AddEmptyLabel(fUnassignedLabel);
    return ok;
}

void TDBPeriods::FinishRebuild(TDBTitles& fTitles, const QString& fUnassignedLabel) {
    TDBFlatLookup::FinishRebuild(fTitles, QString());
    FillCodeAndIO();
    if (!fUnassignedLabel.isEmpty() && fTitles.HaveKeyZero(etEpoque))
        AddEmptyLabel(fUnassignedLabel);
}

// ---------------------------------------------------------------- instruments

TDBInstruments::TDBInstruments(TDBObjectRoot* fDBobj) : TCustomAudioDBObjects(fDBobj) {
    TableName = QStringLiteral("INSTRUMENTS");
    IndexOfField = QStringLiteral("INSTRUMENT");
    GeneratorNdxName = QStringLiteral("GEN_INSTRUMENTS_ID");
}

bool TDBInstruments::FillData2(TDBTitles& fTitles, const QString& fSeparators,
                               const QList<QPair<qint64, QString>>* fValues) {
    quorvel::crosstable::TCrossTableDef def;
    def.Caption = QStringLiteral("Instruments");
    def.Table = TableName;
    def.ValueColumn = IndexOfField;
    def.Generator = GeneratorNdxName;
    def.LinkTable = QStringLiteral("INSTRUMENT_TITLES");
    def.LinkKey = QStringLiteral("INSTRUMENTNDX");
    def.SelectSQL = fTitles.SelectInstruments();
    def.Values = fValues;
    TDBObjectRoot* db = oDBObj;
    // The last argument is a step for Rebuild to run, which derives codes, parents and labels for
    // the instruments except row 0 and reports success. It holds a copy of the database pointer
    // instead of this object.
    return quorvel::crosstable::Rebuild(oDBObj, DM_MEM, def, fSeparators, CallBack_Progress, [db]() {
        return deriveCodes(db, kInstrumentTable,
                           QStringLiteral("SELECT NDX,INSTRUMENT FROM INSTRUMENTS WHERE NDX<>0"));
    });
}

// Like the album artists' method, but a new row needs its codes at once and may need a parent row
// too. While links wait in fPendingLinks, fDeleteStray has to be false, or the instruments they
// refer to would be removed as unused.
void TDBInstruments::RefreshColumn(const QString& fNewValue, const QList<qint64>& fRecordNDXs,
                                   bool fDeleteStray, bool fNewTitles, QHash<QString, qint64>* fKnownKeys,
                                   QList<qint64>* fPendingLinks) {
    quorvel::crosstable::TRelinkDef def{TableName, IndexOfField, QStringLiteral("INSTRUMENT_TITLES"),
                                        QStringLiteral("INSTRUMENTNDX"),
                                        QLatin1String(kInstrumentSeparators)};
    bool added = false;
    quorvel::crosstable::Relink(
        oDBObj, def, fNewValue, fRecordNDXs,
        [this, &added](qint64 fKey, const QString& fValue) {
            added = true;
            // The codes are worked out from the key Relink has chosen, since an instrument without
            // a code of its own gets one made from that key.
            const TCodes c = codesOf(fKey, fValue);
            return Exec(
                QStringLiteral(
                    "INSERT INTO INSTRUMENTS(NDX, INSTRUMENT,CODE,PARENTCODE,INSTRUMENTIO) VALUES (") +
                QString::number(fKey) + QLatin1Char(',') + SQLQuote(fValue) + QLatin1Char(',') +
                SQLQuote(c.Code) + QLatin1Char(',') + SQLQuote(c.Parent) + QLatin1Char(',') + SQLQuote(c.IO) +
                QLatin1Char(')'));
        },
        fNewTitles, fKnownKeys, fPendingLinks);
    // Before the search for parents, so that none is added for an instrument about to be removed.
    if (fDeleteStray)
        DeleteStray();
    // Parents go missing only when instruments come or go.
    if (!added && !fDeleteStray)
        return;
    // Missing parents, keys after the highest one.
    const QMap<QString, QString> parents = missingParents(oDBObj, kInstrumentTable);
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        // Read again for each parent, because the previous insert has raised it: with 57 as the
        // highest key, two parents get 58 and 59. An empty table starts at 1.
        const QVariant max = FirstValue(QStringLiteral("select MAX(NDX) FROM INSTRUMENTS"));
        const qint64 key = (max.isValid() && !max.isNull() ? max.toLongLong() : 0) + 1;
        Exec(
            QStringLiteral("INSERT INTO INSTRUMENTS(NDX, INSTRUMENT,CODE,PARENTCODE,INSTRUMENTIO) VALUES (") +
            QString::number(key) + QLatin1Char(',') +
            SQLQuote(QStringLiteral("(%1) %2").arg(it.key(), it.value())) + QLatin1Char(',') +
            SQLQuote(it.key()) + QStringLiteral(",'00',") + SQLQuote(it.value()) + QLatin1Char(')'));
    }
}

QString TDBInstruments::CheckDuplicateCodes() {
    return oDBObj ? duplicateCodes(oDBObj, kInstrumentTable) : QString();
}

void TDBInstruments::AddEmptyLabel(const QString& fLabel) {
    Exec(QStringLiteral(
             "UPDATE OR INSERT INTO INSTRUMENTS (NDX, INSTRUMENT,CODE,PARENTCODE,INSTRUMENTIO) VALUES ") +
         emptyRowValues(fLabel));
}

// The first statement removes unlinked instruments with codes longer than two characters and so
// spares the top level. The second then removes top-level ones that have neither children nor
// links.
void TDBInstruments::DeleteStray() {
    Exec(QStringLiteral(
        "DELETE FROM INSTRUMENTS AB WHERE AB.NDX in (SELECT AA.NDX FROM INSTRUMENTS AA LEFT OUTER "
        "JOIN INSTRUMENT_TITLES TT ON (AA.NDX = TT.INSTRUMENTNDX) WHERE TT.INSTRUMENTNDX IS NULL AND "
        "(CHAR_LENGTH(TRIM(AA.CODE))>2))"));
    Exec(childlessTopLevel(
        QStringLiteral("INSTRUMENTS"),
        QStringLiteral("SELECT 1 FROM INSTRUMENT_TITLES TT WHERE TT.INSTRUMENTNDX = G2.NDX")));
}

QString TDBInstruments::SelectAllSQL(const QString&) {
    return QStringLiteral("SELECT * FROM INSTRUMENTS ORDER BY CODE");
}

QString TDBInstruments::SelectPanelSQL(const QString& fConditions) {
    if (fConditions.trimmed().isEmpty())
        return SelectAllSQL(QString());
    // The same two halves as for genres, reached through the link table: the instruments of the
    // selected titles, and their parents. fConditions stands in both and may name T, INP and INPT.
    return QStringLiteral(
               "SELECT  INP.NDX, INP.CODE,  INP.PARENTCODE,  INP.INSTRUMENTIO FROM INSTRUMENTS INP INNER "
               "JOIN INSTRUMENT_TITLES INPT ON (INP.NDX = INPT.INSTRUMENTNDX) INNER JOIN TITLES T ON "
               "(INPT.TITLENDX = T.NDX)") +
           kCRLF + fConditions + QStringLiteral(" UNION ") +
           QStringLiteral(
               "SELECT INP2.NDX, INP2.CODE, INP2.PARENTCODE, INP2.INSTRUMENTIO FROM INSTRUMENTS INP INNER "
               "JOIN INSTRUMENT_TITLES INPT ON (INP.NDX = INPT.INSTRUMENTNDX) INNER JOIN TITLES T ON "
               "(INPT.TITLENDX = T.NDX) INNER JOIN INSTRUMENTS INP2 ON (INP.PARENTCODE = INP2.CODE)") +
           kCRLF + fConditions + QStringLiteral(" ORDER BY 1");
}

QString TDBInstruments::TitlesWhereSQL(const QString& fKey, const QString&, bool& fuseTableJoin) {
    fuseTableJoin = false;
    const QString key = fKey.trimmed();
    if (key.isEmpty())
        return QString();
    fuseTableJoin = true;
    // A prefix test, so "01" takes in 01 and 01.02 alike, while "01.02" finds just that
    // instrument. The code is in INSTRUMENTS and not in TITLES, so the join is needed for every
    // key, unlike for genres.
    return QStringLiteral("(I.CODE STARTING WITH ") + SQLQuote(key) + QLatin1Char(')');
}

QString TDBInstruments::TitlesTableJoint() {
    return QStringLiteral("INNER JOIN INSTRUMENT_TITLES IT ON (T.NDX = IT.TITLENDX)") +
           QStringLiteral(" INNER JOIN INSTRUMENTS I ON (IT.INSTRUMENTNDX = I.NDX)");
}

// Matches the label, and selects a title once for each of its instruments that fits.
void TDBInstruments::foo(const QString& fsearch) {
    Exec(QStringLiteral(
             "INSERT INTO SBUFFER (TITLESNDX) SELECT T.NDX FROM INSTRUMENTS I INNER JOIN INSTRUMENT_TITLES "
             "IT ON (I.NDX = IT.INSTRUMENTNDX) INNER JOIN TITLES T ON (IT.TITLENDX = T.NDX) WHERE "
             "(I.INSTRUMENTIO CONTAINING ") +
         SQLQuote(fsearch) + QLatin1Char(')'));
}

// Uses the same prefix rule as TitlesWhereSQL, so a top-level code also finds the files of the
// instruments below it. DISTINCT removes the repeats that come from titles with several matching
// instruments.
static QString instrumentFilesSQL(const QString& fKey, bool fWithName) {
    return (fWithName ? QStringLiteral("SELECT DISTINCT T.FILEDIR,T.FILENAME")
                      : QStringLiteral("SELECT DISTINCT T.FILEDIR")) +
           QStringLiteral(
               " FROM INSTRUMENT_TITLES IT INNER JOIN INSTRUMENTS I ON (IT.INSTRUMENTNDX = I.NDX) INNER "
               "JOIN TITLES T ON (IT.TITLENDX = T.NDX) WHERE(I.CODE STARTING WITH ") +
           SQLQuote(fKey) + QLatin1Char(')');
}

void TDBInstruments::FindFilesFromCode(const QString& fKey, QStringList& fFileList) {
    quorvel::crosstable::CollectPaths(oDBObj, instrumentFilesSQL(fKey, true), true, fFileList);
}

void TDBInstruments::FindDirectoriesFromCode(const QString& fKey, QStringList& fDirList) {
    quorvel::crosstable::CollectPaths(oDBObj, instrumentFilesSQL(fKey, false), false, fDirList);
}

TInstrumentsTitles::TInstrumentsTitles(TDBObjectRoot* fDBobj) : TCustomAudioDBObjects(fDBobj) {
    TableName = QStringLiteral("INSTRUMENT_TITLES");
    KeyFieldsName = QStringLiteral("INSTRUMENTNDX;TITLENDX");
}

// Like the album artists' link table, this one gives no condition on titles and asks for no join.
QString TInstrumentsTitles::TitlesWhereSQL(const QString&, const QString&, bool& fuseTableJoin) {
    fuseTableJoin = false;
    return QString();
}
