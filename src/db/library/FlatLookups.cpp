/*
 * Builds and runs the SQL for lookup tables that differ only in table, column and alias names,
 * which come from one constant table of definitions. The concrete classes hand their definition to
 * TDBFlatLookup, which derives panel queries, title filters, searches and rebuilds from it. A
 * rebuild fills the lookup from TITLES first and links the titles second, because linking reads
 * the keys of the extracted rows. It runs either in one call, or as extraction, an UPDATE the
 * caller assembles from link assignments, and a finishing step.
 */
#include "FlatLookups.h"

#include "DBTitles.h"

#include <QElapsedTimer>

namespace {

// The strings are pasted into SQL as they stand. The constructors below dereference the result of
// FlatLookupDef, so each tag they ask for must keep its row here.
const TLookupDef kDefs[] = {
    {etArtist, "ARTISTS", "ARTIST", "ARTISTNDX", "AP", "A"},
    {etAlbum, "ALBUMS", "ALBUM", "ALBUMNDX", "ALP", "A"},
    {etComposer, "COMPOSERS", "COMPOSER", "COMPOSERNDX", "COP", "C"},
    {etComposition, "COMPOSITIONS", "COMPOSITION", "COMPOSITIONNDX", "CIP", "C"},
    {etGrouping, "GROUPINGS", "GROUPING", "GROUPINGNDX", "GRP", "G"},
    {ettech, "TECHS", "TECH", "TECHNDX", "TK", "TK"},
    {etcust1, "CUSTS1", "CUST1", "CUST1NDX", "C1", "C1"},
    {etcust2, "CUSTS2", "CUST2", "CUST2NDX", "C2", "C2"},
    {etcust3, "CUSTS3", "CUST3", "CUST3NDX", "C3", "C3"},
};

QString L(const char* fText) {
    return QLatin1String(fText);
}

} // namespace

namespace quorvel::lookups {
const TLookupDef* FlatLookupDef(TEnumTags fTag) {
    for (const TLookupDef& d : kDefs)
        if (d.Tag == fTag)
            return &d;
    return nullptr;
}
} // namespace quorvel::lookups

// Keeps its own copy of fDef. For etArtist the generator name becomes GEN_ARTISTS_ID.
TDBFlatLookup::TDBFlatLookup(TDBObjectRoot* fDBobj, const TLookupDef& fDef)
    : TCustomAudioDBObjects(fDBobj), oDef(fDef) {
    TableName = L(fDef.Table);
    IndexOfField = L(fDef.Column);
    GeneratorNdxName = QStringLiteral("GEN_") + TableName + QStringLiteral("_ID");
}

// No join is requested because the key column is in TITLES itself. For artists, key " 12 " with a
// non-empty caption gives (T.ARTISTNDX = 12); the number is parsed and printed again, so the key's
// own text never enters the SQL. An empty result means no filter could be built.
QString TDBFlatLookup::TitlesWhereSQL(const QString& fKey, const QString& fcaption, bool& fuseTableJoin) {
    fuseTableJoin = false;
    if (fcaption.isEmpty())
        return QString();
    // The key comes from the panel's NDX column; anything else is refused.
    bool ok = false;
    const qint64 key = fKey.trimmed().toLongLong(&ok);
    if (!ok)
        return QString();
    return QStringLiteral("(T.") + L(oDef.TitlesKey) + QStringLiteral(" = ") + QString::number(key) +
           QLatin1Char(')');
}

// fConditions goes in unchanged right after the join, so it must bring its own WHERE and may use
// alias T or the panel alias. The join yields one row per title, hence DISTINCT, and it drops
// values that no title uses. ORDER BY 2 sorts by the value column.
QString TDBFlatLookup::SelectPanelSQL(const QString& fConditions) {
    if (fConditions.trimmed().isEmpty())
        return SelectAllSQL(QStringLiteral("T"));
    const QString a = L(oDef.PanelAlias);
    return QStringLiteral("SELECT DISTINCT ") + a + QStringLiteral(".NDX as NDX, ") + a + QLatin1Char('.') +
           IndexOfField + QStringLiteral(" FROM ") + TableName + QLatin1Char(' ') + a + kCRLF +
           QStringLiteral(" INNER JOIN TITLES T ON (T.") + L(oDef.TitlesKey) + QStringLiteral(" = ") + a +
           QStringLiteral(".NDX)") + kCRLF + fConditions + QStringLiteral(" ORDER BY 2");
}

// Adds the keys of matching titles to whatever SBUFFER already holds; nothing here empties it
// first.
void TDBFlatLookup::foo(const QString& fsearch) {
    const QString a = L(oDef.SearchAlias);
    Exec(QStringLiteral("INSERT INTO SBUFFER (TITLESNDX) SELECT T.NDX FROM TITLES T INNER JOIN ") +
         TableName + QLatin1Char(' ') + a + QStringLiteral(" ON (T.") + L(oDef.TitlesKey) +
         QStringLiteral(" = ") + a + QStringLiteral(".NDX) WHERE (") + a + QLatin1Char('.') + IndexOfField +
         QStringLiteral(" CONTAINING ") + SQLQuote(fsearch) + QStringLiteral(");"));
}

// The subquery must give at most one key per value, or the statement fails; a value missing from
// the lookup sets the key to NULL. Titles with a NULL value are skipped and keep their old key,
// which is why RebuildFromTitles cleans up afterwards.
QString TDBFlatLookup::UpdateTitlesSQL() {
    const QString a = L(oDef.SearchAlias);
    const QString v = IndexOfField;
    return QStringLiteral("UPDATE TITLES T SET T.") + L(oDef.TitlesKey) + QStringLiteral(" = (SELECT ") + a +
           QStringLiteral(".NDX FROM ") + TableName + QLatin1Char(' ') + a + QStringLiteral(" WHERE (T.") +
           v + QStringLiteral(" = ") + a + QLatin1Char('.') + v + QStringLiteral(")) WHERE (T.") + v +
           QStringLiteral(" IS NOT NULL)");
}

bool TDBFlatLookup::ExtractFromTitles(TDBTitles& fTitles) {
    if (!oDBObj)
        return false;
    ClearWithIOFeedBack();
    // The indexes are off only while the rows are inserted, and come back on even when the
    // extraction failed.
    ActiveIndexes(false);
    QElapsedTimer timer;
    timer.start();
    const bool extracted = Exec(fTitles.ExtractSQL(oDef.Tag));
    Log(QStringLiteral("Extract ") + TableName,
        QStringLiteral("%1 s").arg(double(timer.elapsed()) * 0.001, 0, 'f', 3), extracted ? 0 : 3);
    ActiveIndexes(true);
    return extracted;
}

// Gives only the SET part, for a statement that must name TITLES as T. Both NULL and '' count as
// empty here, so, unlike with UpdateTitlesSQL, titles without a value get their key written in the
// same pass.
QString TDBFlatLookup::LinkAssignment(bool fUnassigned) const {
    const QString a = L(oDef.SearchAlias);
    const QString v = IndexOfField;
    const QString t = QStringLiteral("T.") + v;
    return QStringLiteral("T.") + L(oDef.TitlesKey) + QStringLiteral(" = CASE WHEN ((") + t +
           QStringLiteral(" IS NULL) OR (") + t + QStringLiteral(" = '')) THEN ") +
           (fUnassigned ? QStringLiteral("0") : QStringLiteral("NULL")) + QStringLiteral(" ELSE (SELECT ") +
           a + QStringLiteral(".NDX FROM ") + TableName + QLatin1Char(' ') + a + QStringLiteral(" WHERE (") +
           t + QStringLiteral(" = ") + a + QLatin1Char('.') + v + QStringLiteral(")) END");
}

void TDBFlatLookup::FinishRebuild(TDBTitles& fTitles, const QString& fUnassignedLabel) {
    fTitles.ActivateIndex(oDef.Tag, true);
    // Key 0 is what LinkAssignment(true) writes for empty values, so the label row is added only
    // if some title carries it.
    if (!fUnassignedLabel.isEmpty() && fTitles.HaveKeyZero(oDef.Tag))
        AddEmptyLabel(fUnassignedLabel);
}

bool TDBFlatLookup::RebuildFromTitles(TDBTitles& fTitles, const QString& fUnassignedLabel) {
    if (!oDBObj)
        return false;
    const bool extracted = ExtractFromTitles(fTitles);
    QElapsedTimer timer;
    timer.start();
    // A failed extraction skips the link and is logged as a failed link too. The steps after it
    // still run, and their outcome does not change the result.
    const bool linked = extracted && Exec(UpdateTitlesSQL());
    Log(QStringLiteral("Link ") + TableName + QStringLiteral(" to TITLES"),
        QStringLiteral("%1 s").arg(double(timer.elapsed()) * 0.001, 0, 'f', 3), linked ? 0 : 3);
    fTitles.ActivateIndex(oDef.Tag, true);
    fTitles.CleanIndexesWithNullValues(oDef.Tag);
    if (!fUnassignedLabel.isEmpty() && fTitles.HaveEmpty(oDef.Tag))
        AddEmptyLabel(fUnassignedLabel);
    return extracted && linked;
}

TDBArtists::TDBArtists(TDBObjectRoot* fDBobj)
    : TDBFlatLookup(fDBobj, *quorvel::lookups::FlatLookupDef(etArtist)) {}

TDBAlbums::TDBAlbums(TDBObjectRoot* fDBobj)
    : TDBFlatLookup(fDBobj, *quorvel::lookups::FlatLookupDef(etAlbum)) {}

// The output strings change only when a row was found. True means that a row exists; both strings
// may still be empty.
static bool findCover(TDBObjectRoot* fDB, TDBDataset* fDs, const QString& fSQL, QString& fMD5,
                      QString& fPicture) {
    if (!fDB || !fDs || !fDB->Connected())
        return false;
    fDB->PrepareDataset(fDs, fSQL, true);
    bool found = false;
    if (fDs->Active() && fDs->First() && !fDs->Eof()) {
        fMD5 = fDs->Fields(0).AsString().trimmed();
        fPicture = fDs->Fields(1).AsString().trimmed();
        found = true;
    }
    fDs->Close();
    return found;
}

// fAudioFilePath receives the MD5 column, not a path. Without an ORDER BY, the server decides
// which title of the album supplies the row.
bool TDBAlbums::FindCoverForAnAlbum(qint64 fndx, QString& fAudioFilePath, QString& fCoverFilePath) {
    return findCover(
        oDBObj, Scratch(),
        QStringLiteral("SELECT FIRST 1 T.MD5,T.PICTUREFILENAME FROM TITLES T WHERE T.ALBUMNDX = ") +
            QString::number(fndx),
        fAudioFilePath, fCoverFilePath);
}

TDBComposers::TDBComposers(TDBObjectRoot* fDBobj)
    : TDBFlatLookup(fDBobj, *quorvel::lookups::FlatLookupDef(etComposer)) {}

// Ignores the prefix, as the statement uses no alias. SelectPanelSQL also ends up here when it has
// no conditions.
QString TDBComposers::SelectAllSQL(const QString&) {
    return QStringLiteral("SELECT NDX, COMPOSER FROM ") + TableName + QStringLiteral(" ORDER BY 2");
}

TDBCompositions::TDBCompositions(TDBObjectRoot* fDBobj)
    : TDBFlatLookup(fDBobj, *quorvel::lookups::FlatLookupDef(etComposition)) {}

// Here fndx is a composition key, matched against COMPOSITIONNDX.
bool TDBCompositions::FindCoverForAnAlbum(qint64 fndx, QString& fAudioFilePath, QString& fCoverFilePath) {
    return findCover(
        oDBObj, Scratch(),
        QStringLiteral("SELECT FIRST 1 T.MD5,T.PICTUREFILENAME FROM TITLES T WHERE T.COMPOSITIONNDX = ") +
            QString::number(fndx),
        fAudioFilePath, fCoverFilePath);
}

TDBGroupings::TDBGroupings(TDBObjectRoot* fDBobj)
    : TDBFlatLookup(fDBobj, *quorvel::lookups::FlatLookupDef(etGrouping)) {}
TDBTechs::TDBTechs(TDBObjectRoot* fDBobj) : TDBFlatLookup(fDBobj, *quorvel::lookups::FlatLookupDef(ettech)) {}
TDBCusts1::TDBCusts1(TDBObjectRoot* fDBobj)
    : TDBFlatLookup(fDBobj, *quorvel::lookups::FlatLookupDef(etcust1)) {}
TDBCusts2::TDBCusts2(TDBObjectRoot* fDBobj)
    : TDBFlatLookup(fDBobj, *quorvel::lookups::FlatLookupDef(etcust2)) {}
TDBCusts3::TDBCusts3(TDBObjectRoot* fDBobj)
    : TDBFlatLookup(fDBobj, *quorvel::lookups::FlatLookupDef(etcust3)) {}
