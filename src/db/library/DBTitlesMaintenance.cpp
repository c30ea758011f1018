// TDBTitles: lookup-rebuild steps (extraction, key columns, empty values,
// indexes) and the update and delete statements.
#include "DBTitles.h"
#include "SearchBuffer.h"

#include <QFileInfo>

namespace {

// Ties a lookup tag to its text column, key column and lookup table. The names go into the SQL
// text as they are, without quoting, so they must be valid identifiers of the database.
struct TKeyColumn {
    TEnumTags Tag;
    const char* Column;    // text column of TITLES
    const char* KeyColumn; // key column of TITLES
    const char* Table;     // lookup table
    // When true, ExtractSQL adds an ORDER BY on the value. Albums and compositions go without it.
    bool Sorted;           // extraction ordered by value
};

// A tag needs one row here to be known to ExtractSQL, ActivateIndex, CleanIndexesWithNullValues,
// HaveEmpty, HaveKeyZero and ChangeKeys. ActivateIndex also expects an index named TITLES_ plus
// the key column. Album artists and instruments have no row: their titles are tied to the lookup
// through link tables (see linkUnassigned), not through a key column of TITLES.
const TKeyColumn kKeyColumns[] = {
    {etArtist, "ARTIST", "ARTISTNDX", "ARTISTS", true},
    {etAlbum, "ALBUM", "ALBUMNDX", "ALBUMS", false},
    {etGenre, "GENRE", "GENRENDX", "GENRES", true},
    {etComposer, "COMPOSER", "COMPOSERNDX", "COMPOSERS", true},
    {etComposition, "COMPOSITION", "COMPOSITIONNDX", "COMPOSITIONS", false},
    {etEpoque, "PERIOD", "PERIODNDX", "PERIODS", true},
    {etGrouping, "GROUPING", "GROUPINGNDX", "GROUPINGS", true},
    {ettech, "TECH", "TECHNDX", "TECHS", true},
    {etcust1, "CUST1", "CUST1NDX", "CUSTS1", true},
    {etcust2, "CUST2", "CUST2NDX", "CUSTS2", true},
    {etcust3, "CUST3", "CUST3NDX", "CUSTS3", true},
};

// Returns a pointer into the static table, so it stays valid and is not to be freed. A tag without
// a row gives nullptr, which the callers must test before they build a statement.
const TKeyColumn* keyColumn(TEnumTags fTag) {
    for (const TKeyColumn& k : kKeyColumns)
        if (k.Tag == fTag)
            return &k;
    return nullptr;
}

// Indexes switched together by ActivateStringIndexes. Those on the key columns, such as
// TITLES_ARTISTNDX, are not listed: ActivateIndex switches them one tag at a time.
const char* const kStringIndexes[] = {
    "TITLES_ALBUM",       "TITLES_ARTIST",  "TITLES_COMPOSER", "TITLES_COMPOSITION", "TITLES_GENRE",
    "TITLES_GROUPING",    "TITLES_PERIOD",  "TITLES_RATING",   "TITLES_TITLE",       "TITLES_PICTUREFILENAME",
    "TITLES_DATECREATED", "TITLES_FILEDIR", "TITLES_TECH",     "TITLES_CUST1",       "TITLES_CUST2",
    "TITLES_CUST3",       "TITLES_MD5"};

// A value counts as empty when it is NULL or holds no text: the test for
// empty values and the statements that set key 0 use this same condition.
QString emptyCondition(const QString& fAlias, const QString& fColumn) {
    // Alias T and column GENRE give ((T.GENRE IS NULL) OR (T.GENRE = '')). The outer parentheses
    // matter: callers append AND conditions, which would otherwise bind to the second half of the
    // OR only.
    const QString c = fAlias.isEmpty() ? fColumn : fAlias + QLatin1Char('.') + fColumn;
    return QStringLiteral("((") + c + QStringLiteral(" IS NULL) OR (") + c + QStringLiteral(" = ''))");
}

} // namespace

// --- Extraction ---

QString TDBTitles::ExtractSQL(TEnumTags fTag) {
    const TKeyColumn* k = keyColumn(fTag);
    if (!k)
        return QString();
    // The lookup table's value column has the same name as the text column of TITLES, so one name
    // serves both sides. For etGenre the statement starts INSERT INTO GENRES(GENRE) SELECT
    // DISTINCT T.GENRE FROM TITLES T. Only the value is inserted; the statement supplies no key.
    const QString c = QLatin1String(k->Column);
    // Empty texts are left out like NULLs: their titles belong to the
    // "( Unassigned )" row, not to a lookup value without text.
    QString sql = QStringLiteral("INSERT INTO ") + QLatin1String(k->Table) + QLatin1Char('(') + c +
                  QStringLiteral(") SELECT DISTINCT T.") + c + QStringLiteral(" FROM TITLES T WHERE (T.") +
                  c + QStringLiteral(" IS NOT NULL) AND (T.") + c + QStringLiteral(" <> '')");
    if (k->Sorted)
        sql += QStringLiteral(" ORDER BY T.") + c;
    return sql;
}

QString TDBTitles::ExtractArtists() {
    return ExtractSQL(etArtist);
}
QString TDBTitles::ExtractAlbums() {
    return ExtractSQL(etAlbum);
}
QString TDBTitles::ExtractComposers() {
    return ExtractSQL(etComposer);
}
QString TDBTitles::ExtractCompositions() {
    return ExtractSQL(etComposition);
}
QString TDBTitles::ExtractGenres() {
    return ExtractSQL(etGenre);
}
QString TDBTitles::ExtractGroupings() {
    return ExtractSQL(etGrouping);
}
QString TDBTitles::ExtractTechs() {
    return ExtractSQL(ettech);
}
QString TDBTitles::ExtractCusts1() {
    return ExtractSQL(etcust1);
}
QString TDBTitles::ExtractCusts2() {
    return ExtractSQL(etcust2);
}
QString TDBTitles::ExtractCusts3() {
    return ExtractSQL(etcust3);
}
QString TDBTitles::ExtractPeriods() {
    return ExtractSQL(etEpoque);
}

// Only the statement's text: the caller runs it and gets each title's key with its unsplit
// ALBUMARTIST text. Titles without a value are left out here and are linked to key 0 by
// HaveEmptyAlbumArtists instead.
QString TDBTitles::SelectAlbumArtists() {
    return QStringLiteral("SELECT T.NDX,T.ALBUMARTIST FROM  TITLES T WHERE (T.ALBUMARTIST IS NOT NULL) AND "
                          "(TRIM(T.ALBUMARTIST) <>'')");
}

// The same pair of key and raw text for instruments; HaveEmptyInstruments takes care of the titles
// left out.
QString TDBTitles::SelectInstruments() {
    return QStringLiteral("SELECT T.NDX,T.INSTRUMENTS FROM  TITLES T WHERE (T.INSTRUMENTS IS NOT NULL) AND "
                          "(TRIM(T.INSTRUMENTS) <>'')");
}

// --- Indexes ---

bool TDBTitles::indexActive(const QString& fIndex) {
    // The system table may hold NULL as well as 0 for an active index, hence the COALESCE. Index
    // names created without quotes are stored there in upper case and compared exactly, so fIndex
    // must be given in upper case.
    return FirstValue(QStringLiteral("SELECT COALESCE(RDB$INDEX_INACTIVE, 0) FROM RDB$INDICES "
                                     "WHERE RDB$INDEX_NAME = :VAL"),
                      fIndex) == QVariant(0);
}

void TDBTitles::ActivateIndex(TEnumTags fTag, bool fOnOff) {
    const TKeyColumn* k = keyColumn(fTag);
    if (!k || !oDBObj)
        return;
    // The index is named after the key column: etArtist gives TITLES_ARTISTNDX, not the text index
    // TITLES_ARTIST of kStringIndexes.
    const QString name = QStringLiteral("TITLES_") + QLatin1String(k->KeyColumn);
    // Activating an active index would build it again from every title (the
    // engine keeps an active index up to date).
    if (!(fOnOff && indexActive(name)))
        oDBObj->ActivateIndex(name, fOnOff, TableName);
    // Logged even when the index was active already and the switch above was skipped.
    Log(QStringLiteral("Index Titles ") + quorvel::TagIdentifier(fTag),
        fOnOff ? QStringLiteral("Activating") : QStringLiteral("Deactivating"), fOnOff ? 0 : 1);
}

void TDBTitles::ActivateStringIndexes(bool fOnOff) {
    if (!oDBObj)
        return;
    // Only activation asks for the present state first; deactivation is passed on for each index.
    // Statements kept by a scan hold TITLES in use, so ReleaseScanStatements has to come before
    // the switch.
    for (const char* name : kStringIndexes) {
        Log(QStringLiteral("Index ") + QLatin1String(name),
            fOnOff ? QStringLiteral("Activating") : QStringLiteral("Deactivating"), fOnOff ? 0 : 1);
        if (!(fOnOff && indexActive(QLatin1String(name))))
            oDBObj->ActivateIndex(QLatin1String(name), fOnOff, TableName);
    }
}

// --- Empty values ---

void TDBTitles::CleanIndexesWithNullValues(TEnumTags fTopic) {
    const TKeyColumn* k = keyColumn(fTopic);
    if (!k)
        return;
    // Takes the key away from titles whose text is empty, whatever it was, 0 included. Run after
    // HaveEmpty for the same tag, it would therefore undo the links to key 0. The "is not null"
    // test spares rows that are already right from a needless new version.
    const QString key = QStringLiteral("T.") + QLatin1String(k->KeyColumn);
    Exec(QStringLiteral("UPDATE TITLES T SET ") + key + QStringLiteral(" = null WHERE ") +
         emptyCondition(QStringLiteral("T"), QLatin1String(k->Column)) + QStringLiteral(" and (") + key +
         QStringLiteral(" is not null)"));
}

// Not a mere question: when empty titles exist, it also points them at key 0. FIRST 1 lets the
// look stop at the first match, and the update is only sent when there is one. With keys NULL, 0
// and 12 on three empty titles, the first and third become 0 and the second is not written.
bool TDBTitles::haveEmpty(const QString& fColumn, const QString& fKeyColumn) {
    const QVariant found = FirstValue(QStringLiteral("SELECT FIRST 1 T.NDX FROM TITLES T WHERE ") +
                                      emptyCondition(QStringLiteral("T"), fColumn));
    if (!found.isValid() || found.isNull())
        return false;
    // Rows already pointing at key 0 are left alone (no new record versions).
    // "Not 0" is spelt so that the key index can serve it: the rows to change
    // are found from both indexes without reading every empty title.
    Exec(QStringLiteral("UPDATE TITLES SET ") + fKeyColumn + QStringLiteral(" = 0 WHERE ") +
         emptyCondition(QString(), fColumn) + QStringLiteral(" AND (") + fKeyColumn +
         QStringLiteral(" IS NULL OR ") + fKeyColumn + QStringLiteral(" < 0 OR ") + fKeyColumn +
         QStringLiteral(" > 0)"));
    // True says that empty titles exist, even if the update had no row left to change.
    return true;
}

// Looks at the key column and changes nothing, whereas HaveEmpty looks at the text and writes
// keys. The two can differ, for instance when a title still has key 0 although its text is filled.
bool TDBTitles::HaveKeyZero(TEnumTags fTag) {
    const TKeyColumn* k = keyColumn(fTag);
    if (!k)
        return false;
    const QVariant found = FirstValue(QStringLiteral("SELECT FIRST 1 T.NDX FROM TITLES T WHERE T.") +
                                      QLatin1String(k->KeyColumn) + QStringLiteral(" = 0"));
    return found.isValid() && !found.isNull();
}

bool TDBTitles::HaveEmpty(TEnumTags fTag) {
    const TKeyColumn* k = keyColumn(fTag);
    // The test of k comes first, so a tag without a key column gives false and no statement is
    // run.
    return k && haveEmpty(QLatin1String(k->Column), QLatin1String(k->KeyColumn));
}

// Like the other wrappers below, this sets key 0 on the titles it finds, as HaveEmpty does.
bool TDBTitles::HaveEmptyArtists() {
    return HaveEmpty(etArtist);
}
bool TDBTitles::HaveEmptyAlbums() {
    return HaveEmpty(etAlbum);
}
bool TDBTitles::HaveEmptyComposers() {
    return HaveEmpty(etComposer);
}
bool TDBTitles::HaveEmptyCompositions() {
    return HaveEmpty(etComposition);
}
bool TDBTitles::HaveEmptyGroupings() {
    return HaveEmpty(etGrouping);
}
bool TDBTitles::HaveEmptyGenres() {
    return HaveEmpty(etGenre);
}
bool TDBTitles::HaveEmptyCustom1() {
    return HaveEmpty(etcust1);
}
bool TDBTitles::HaveEmptyCustom2() {
    return HaveEmpty(etcust2);
}
bool TDBTitles::HaveEmptyCustom3() {
    return HaveEmpty(etcust3);
}
bool TDBTitles::HaveEmptyTechSpecs() {
    return HaveEmpty(ettech);
}
bool TDBTitles::HaveEmptyPeriods() {
    return HaveEmpty(etEpoque);
}

// Unlike haveEmpty, this writes nothing. A list that is given but empty means that there are no
// such titles, and gives false without a query.
bool TDBTitles::haveEmptyTitles(const QString& fColumn, const QList<qint64>* fKeys) {
    if (fKeys)
        return !fKeys->isEmpty();
    const QVariant found = FirstValue(QStringLiteral("SELECT FIRST 1 T.NDX FROM TITLES T WHERE ") +
                                      emptyCondition(QStringLiteral("T"), fColumn));
    return found.isValid() && !found.isNull();
}

bool TDBTitles::linkUnassigned(const QString& fLinkTable, const QString& fLinkKey, const QString& fColumn,
                               const QList<qint64>* fKeys) {
    // Old links to key 0 go first: titles that have since received a value lose theirs, and the
    // insert below does not link a title twice.
    Exec(QStringLiteral("DELETE FROM ") + fLinkTable + QStringLiteral(" WHERE ") + fLinkKey +
         QStringLiteral(" =0"));
    // Without known keys, a single statement finds and links the titles; fColumn is used in this
    // case only.
    if (!fKeys)
        return Exec(QStringLiteral("INSERT INTO ") + fLinkTable + QStringLiteral(" (TITLENDX, ") + fLinkKey +
                    QStringLiteral(") SELECT T.NDX,0 FROM TITLES T WHERE ") +
                    emptyCondition(QStringLiteral("T"), fColumn));
    const bool ok = quorvel::library::ExecuteForKeys(oDBObj,
                                                     QStringLiteral("INSERT INTO ") + fLinkTable +
                                                         QStringLiteral(" (TITLENDX, ") + fLinkKey +
                                                         QStringLiteral(") VALUES (:K, 0);"),
                                                     *fKeys);
    // CommitQuery stands first so that it is called even when the insertion reported a failure;
    // the result is true only if both succeeded.
    return oDBObj->CommitQuery() && ok;
}

bool TDBTitles::HaveEmptyAlbumArtists(const QString& fLabel, const QList<qint64>* fKeys) {
    if (!haveEmptyTitles(QStringLiteral("ALBUMARTIST"), fKeys))
        return false;
    // Row 0 of the lookup table is written before the links that refer to it. UPDATE OR INSERT
    // makes this repeatable: a later run with another label renames the row instead of adding a
    // second one.
    Exec(QStringLiteral("UPDATE OR INSERT INTO ALBUMARTISTS (NDX, ALBUMARTIST) VALUES (0,") +
         SQLQuote(QStringLiteral("( ") + fLabel + QStringLiteral(" )")) + QLatin1Char(')'));
    linkUnassigned(QStringLiteral("ALBUMARTIST_TITLES"), QStringLiteral("ALBUMARTISTNDX"),
                   QStringLiteral("ALBUMARTIST"), fKeys);
    return true;
}

bool TDBTitles::HaveEmptyInstruments(const QString& fLabel, const QList<qint64>* fKeys) {
    if (!haveEmptyTitles(QStringLiteral("INSTRUMENTS"), fKeys))
        return false;
    // A label of Unassigned becomes "( Unassigned )". The same text fills both INSTRUMENT and
    // INSTRUMENTIO.
    const QString label = QStringLiteral("( ") + fLabel + QStringLiteral(" )");
    Exec(QStringLiteral(
             "UPDATE OR INSERT INTO INSTRUMENTS (NDX, INSTRUMENT,CODE,PARENTCODE,INSTRUMENTIO) VALUES (0,") +
         SQLQuote(label) + QLatin1Char(',') + SQLQuote(QStringLiteral("00.00")) + QLatin1Char(',') +
         SQLQuote(QStringLiteral("00")) + QLatin1Char(',') + SQLQuote(label) + QLatin1Char(')'));
    linkUnassigned(QStringLiteral("INSTRUMENT_TITLES"), QStringLiteral("INSTRUMENTNDX"),
                   QStringLiteral("INSTRUMENTS"), fKeys);
    return true;
}

// --- Updates and deletions ---

void TDBTitles::ChangeKeys(TEnumTags fTag, qint64 fNewKey, const QList<qint64>& fRecordNDXs) {
    const TKeyColumn* k = keyColumn(fTag);
    if (!k || !oDBObj)
        return;
    // Each record gets its own update, with the last argument false to leave it uncommitted; the
    // single CommitQuery after the loop ends them together. Only the key column is written: the
    // text column keeps its value, and fNewKey is not checked against the lookup table.
    for (qint64 ndx : fRecordNDXs)
        Exec(QStringLiteral("UPDATE TITLES SET ") + QLatin1String(k->KeyColumn) + QLatin1Char('=') +
                 QString::number(fNewKey) + QStringLiteral(" WHERE NDX=") + QString::number(ndx),
             false);
    oDBObj->CommitQuery();
    // An open master dataset is read again so that it shows the new keys.
    if (MasterDataset() && MasterDataset()->Active())
        oDBObj->Refresh(MasterDataset());
}

void TDBTitles::UpDateDATEMODIFIED(qint64 fndx, double fTS) {
    if (!oDBObj)
        return;
    // The order counts: the query takes its text, then the value of :DATEMODIFIED, then runs and
    // is committed. Passing the double as a parameter avoids writing it out as decimal text. If
    // the first step fails, nothing is bound or committed.
    auto q = oDBObj->CreateQuery(nullptr, false);
    if (!oDBObj->EXECQuery(
            q.get(),
            QStringLiteral("UPDATE TITLES T SET T.DATEMODIFIED = :DATEMODIFIED WHERE (T.NDX = ") +
                QString::number(fndx) + QLatin1Char(')'),
            false, true))
        return;
    oDBObj->SetQueryParameter(q.get(), QStringLiteral("DATEMODIFIED"), QVariant(fTS));
    oDBObj->EXECQuery(q.get(), true);
    oDBObj->CommitQuery(q.get());
}

void TDBTitles::UpdatePictureFilemame(qint64 fndx, const QString& fPictureFilemame) {
    Exec(QStringLiteral("UPDATE TITLES T SET T.PICTUREFILENAME = ") + SQLQuote(fPictureFilemame) +
             QStringLiteral(" WHERE (T.NDX = ") + QString::number(fndx) + QLatin1Char(')'),
         false);
}

void TDBTitles::UpdateRating(const QString& fFilename, const QString& fRating) {
    // TITLES keeps folder and name apart, so the path is split the same way: D:/Music/A/b.mp3
    // gives FILEDIR D:/Music/A, without a trailing slash, and FILENAME b.mp3. Both must match the
    // stored texts.
    const QFileInfo fi(fFilename);
    Exec(QStringLiteral("UPDATE TITLES T SET T.RATING = ") + SQLQuote(fRating) +
         QStringLiteral(" WHERE (T.FILENAME = ") + SQLQuote(fi.fileName()) + QStringLiteral(") AND ") +
         QStringLiteral("(T.FILEDIR = ") + SQLQuote(fi.path()) + QLatin1Char(')'));
    if (MasterDataset() && MasterDataset()->Active())
        oDBObj->Refresh(MasterDataset());
}

void TDBTitles::SQLUpdateAlbumArtist(const QString& fFullname, const QString& fFullnameAndRole) {
    const QString full = SQLQuote(fFullname);
    const QString withRole = SQLQuote(fFullnameAndRole);
    // With X and "X (piano)", each X in the text becomes "X (piano)" followed by a line break,
    // which the server adds through ASCII_CHAR. The NOT condition skips titles that already hold
    // the name with its role; without it a second run would add the role again.
    Exec(QStringLiteral("UPDATE TITLES T SET T.ALBUMARTIST =  REPLACE (T.ALBUMARTIST , ") + full +
         QStringLiteral(" , ") + withRole + QStringLiteral(" || ASCII_CHAR(13) || ASCII_CHAR(10))") +
         QStringLiteral(" WHERE (T.ALBUMARTIST CONTAINING ") + full + QStringLiteral(") AND") +
         QStringLiteral(" (NOT (T.ALBUMARTIST CONTAINING ") + withRole + QStringLiteral("))"));
}

void TDBTitles::DeleteRecord(const QString& fFolderName, QList<qint64>* fNdxs) {
    CallText(ShowProgressCallBack, QStringLiteral("(Remove) ") + fFolderName);
    QString folder = fFolderName;
    // On a portable library the given folder is turned into the relative form before it is
    // compared with FILEDIR. With PortableDriveLetter E: the folder E:/Music/A becomes ../Music/A.
    // Only the first occurrence is replaced, and a folder without the drive is used as it is.
    if (!IsDesktop && !PortableDriveLetter.isEmpty()) {
        const QString drive = PortableDriveLetter + QLatin1Char('/');
        const int at = folder.indexOf(drive);
        if (at >= 0)
            folder.replace(at, drive.size(), QStringLiteral("../"));
    }
    // The keys must be collected before the DELETE, since they cannot be read afterwards. The list
    // is cleared first, so it never mixes in keys from an earlier call.
    if (fNdxs) {
        fNdxs->clear();
        TDBDataset* ds = Scratch();
        if (ds) {
            oDBObj->PrepareDataset(ds,
                                   QStringLiteral("SELECT NDX FROM TITLES WHERE (FILEDIR=") +
                                       SQLQuote(folder) + QLatin1Char(')'),
                                   true);
            if (ds->Active())
                for (ds->First(); !ds->Eof(); ds->Next())
                    fNdxs->append(ds->Fields(0).AsLargeInt());
            ds->Close();
        }
    }
    // The comparison is for equality: rows of subfolders stay, and each subfolder needs its own
    // call.
    Exec(QStringLiteral("DELETE FROM TITLES WHERE (FILEDIR=") + SQLQuote(folder) + QLatin1Char(')'));
}

void TDBTitles::DeleteRecordFromKey(qint64 fndx) {
    Exec(QStringLiteral("DELETE FROM TITLES T WHERE T.NDX=") + QString::number(fndx));
}

void TDBTitles::ChangePathToRelative(const QString& fSource, const QString& fTarget) {
    // With source E:/ and target ../, E:/Music/A becomes ../Music/A. Rows that already begin with
    // two dots are skipped, so a repeated run leaves them alone. REPLACE changes every occurrence
    // of the source, not just one at the start, so fSource should be distinctive.
    Exec(QStringLiteral("UPDATE TITLES SET FILEDIR = REPLACE(FILEDIR,") + SQLQuote(fSource) +
         QLatin1Char(',') + SQLQuote(fTarget) + QLatin1Char(')') +
         QStringLiteral(" WHERE  NOT (SUBSTRING(FILEDIR FROM 1 FOR 2)='..')"));
}

void TDBTitles::PortablePicturesFinal() {
    // PortableDriveLetter must be set beforehand, as the text searched for is the drive plus a
    // slash. With E: the picture E:/a.jpg becomes ../Music/a.jpg; names that are already relative
    // are skipped.
    Exec(QStringLiteral("UPDATE TITLES SET PICTUREFILENAME =REPLACE(PICTUREFILENAME,") +
         SQLQuote(PortableDriveLetter + QLatin1Char('/')) + QLatin1Char(',') +
         SQLQuote(QStringLiteral("../Music/")) + QLatin1Char(')') +
         QStringLiteral(" WHERE  NOT (SUBSTRING(PICTUREFILENAME FROM 1 FOR 2)='..')"));
}
