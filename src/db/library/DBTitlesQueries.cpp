// TDBTitles: statements of the grid, the panels and the searches; look-ups,
// listings and text dumps.
#include "DBTitles.h"

#include "AudioData.h"
#include "DayCount.h"
#include "TitleColumns.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <iterator>
#include <vector>

namespace {

// Builds the list for an SQL IN clause: the keys 3, 7 and 12 give "3,7,12". Numbers need no
// quoting. An empty list gives an empty string, so callers that put the result between parentheses
// need at least one key.
QString joinKeys(const QList<qint64>& fKeys) {
    QStringList parts;
    for (qint64 k : fKeys)
        parts << QString::number(k);
    return parts.join(QLatin1Char(','));
}

// Column names handed in by callers are used as identifiers: keep only plain ones.
bool isColumnName(const QString& fName) {
    // An identifier cannot be passed as a quoted value, so this pattern is what keeps other SQL
    // out of the statements built below. It is static, so it is compiled on the first call and
    // reused.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(fName).hasMatch();
}

// Rebuilds a full path from the two columns a title keeps it in. Both parts are trimmed, so blanks
// stored around them do not end up in the path: "C:/Music " and "a.mp3" give "C:/Music/a.mp3".
QString pathOf(const QString& fDir, const QString& fFile) {
    return fDir.trimmed() + QLatin1Char('/') + fFile.trimmed();
}

} // namespace

// Common head of the title statements. It ends right after the alias T with no trailing blank, so
// whatever is appended must begin with a blank or a line break and must qualify its columns with
// T. The link columns ALBUMNDX and COMPOSITIONNDX are not selected, though conditions may still
// use them.
QString TDBTitles::ColumnList() {
    return QStringLiteral(
        "SELECT T.NDX, T.FILENAME, T.FILEDIR, T.ARTIST, T.ALBUM, T.TRACKNUMBER, T.INSTRUMENTS, T.PERIOD, "
        "T.COMPOSER, T.ALBUMARTIST, T.FYEAR, T.GENRE, T.COMMENT, T.COMPOSITION, T.TITLE, T.FILETYPE, T.ISRC, "
        "T.RATING, T.GROUPING, T.TRACKCOUNT, T.CDNUMBER, T.CDCOUNT, T.PICTUREFILENAME, T.BITRATE, "
        "T.DURATION, "
        "T.PUBLISHER, T.SAMPLERATE, T.DATECREATED, T.DATEMODIFIED, T.TECH, T.CUST1, T.CUST2, T.CUST3, "
        "T.CUST4, "
        "T.CUST5, T.CUST6, T.MD5 FROM TITLES T");
}

QString TDBTitles::SelectAllSQL(const QString&) {
    return ColumnList();
}
QString TDBTitles::SelectAllNoOrder(const QString&) {
    return ColumnList();
}

// Adds no condition and asks for no join: both arguments are ignored, and the flag is written on
// every call so that the caller never reads an unset value.
QString TDBTitles::TitlesWhereSQL(const QString&, const QString&, bool& fuseTableJoin) {
    fuseTableJoin = false;
    return QString();
}

// The text is stored as a finished SQL literal, already trimmed, upper-cased and quoted.
// PrepareSQLFromSearch inserts it as it is, so it must not be quoted a second time. The field
// names are stored unchecked and are filtered there.
void TDBTitles::SetSearchParameters(const QString& fSearchString, const QStringList& fSearchFields) {
    oSearchFields = fSearchFields;
    oSearchString = SQLQuote(fSearchString.trimmed().toUpper());
}

void TDBTitles::PrepareSQLFromSearch() {
    // A blank search is stored as two quotes. The return comes before the clear, so SQLFromSearch
    // then keeps the statement of the previous search.
    if (oSearchString.isEmpty() || oSearchString == QStringLiteral("''"))
        return;
    SQLFromSearch.clear();
    QString head = ColumnList();
    head.replace(QStringLiteral("FROM TITLES T"), QStringLiteral("FROM  TITLES T"));
    SQLFromSearch << head << QStringLiteral(" WHERE");
    QStringList fields;
    for (const QString& f : oSearchFields)
        if (isColumnName(f.trimmed()))
            fields << f.trimmed();
    // Gives one line per field, linked by OR. With the fields TITLE and ARTIST and the text BACH,
    // the lines are "(T.TITLE CONTAINING 'BACH') OR " and "(T.ARTIST CONTAINING 'BACH')"; the last
    // one gets no OR.
    for (int i = 0; i < fields.size(); ++i) {
        QString line = QStringLiteral("(T.") + fields[i] + QStringLiteral(" CONTAINING ") + oSearchString +
                       QLatin1Char(')');
        // Callers may name the field YEAR, but the column is FYEAR. The word boundary leaves
        // longer names that merely start with YEAR alone.
        line.replace(
            QRegularExpression(QStringLiteral("T\\.YEAR\\b"), QRegularExpression::CaseInsensitiveOption),
            QStringLiteral("T.FYEAR"));
        if (i + 1 < fields.size())
            line += QStringLiteral(" OR ");
        SQLFromSearch << line;
    }
}

// The inner join limits the result to titles whose key is in SBUFFER, so foo or foo2 has to fill
// that table before this statement is run.
QString TDBTitles::PrepareSQLFromSearch2() {
    return ColumnList() + kCRLF + QStringLiteral("INNER JOIN SBUFFER ON (T.NDX = SBUFFER.TITLESNDX)");
}

// Translates the rating choice into a condition, which is also handed back without the WHERE.
// RATING is compared as text. "All" takes whatever is not NULL, even an empty rating, while "No0"
// drops NULL, empty and '0', since none of them is greater than '0'. Any other value must match
// exactly: 3 gives (T.RATING = '3').
QString TDBTitles::PrepareSQLFromSearchFavorites(const QString& fFavoriteNdx, QString& fCondition) {
    if (fFavoriteNdx == QStringLiteral("NULL"))
        fCondition = QStringLiteral("(T.RATING IS NULL) OR (T.RATING='')");
    else if (fFavoriteNdx == QStringLiteral("All"))
        fCondition = QStringLiteral("(T.RATING IS NOT NULL)");
    else if (fFavoriteNdx == QStringLiteral("No0"))
        fCondition = QStringLiteral("(T.RATING >") + SQLQuote(QStringLiteral("0")) + QLatin1Char(')');
    else
        fCondition = QStringLiteral("(T.RATING = ") + SQLQuote(fFavoriteNdx) + QLatin1Char(')');
    // No blank is needed after WHERE because each of the conditions above opens with a
    // parenthesis.
    return ColumnList() + QStringLiteral(" WHERE") + fCondition;
}

// Finds the date of the Flast-th newest pair of creation date and album, then selects all titles
// from that date on. With Flast 2 and albums added on 10, 9 and 8 May, the limit is 9 May, and
// anything else created on 9 May comes along. Without a usable date the limit stays today.
QString TDBTitles::RequeryLastEntries(int Flast, QString& fCondition) {
    QDate oldest = QDate::currentDate();
    TDBDataset* ds = oPickDas.get();
    if (ds && Flast > 0) {
        oDBObj->PrepareDataset(ds,
                               QStringLiteral("SELECT FIRST ") + QString::number(Flast) +
                                   QStringLiteral(" DISTINCT T.DATECREATED, T.ALBUM") +
                                   QStringLiteral(" FROM TITLES T ORDER BY T.DATECREATED DESC"),
                               true);
        // The rows run from newest to oldest, so the last one carries the oldest date of the
        // group. Taking just its date part below makes the limit cover that whole day.
        if (ds->Active() && ds->Last() && !ds->IsEmpty()) {
            const QDateTime d = ds->Fields(0).AsDateTime();
            if (d.isValid())
                oldest = d.date();
        }
        ds->Close();
    }
    fCondition = QStringLiteral(" (T.DATECREATED>=") + oDBObj->SQLDate(oldest) + QLatin1Char(')');
    return ColumnList() + QStringLiteral(" WHERE") + fCondition;
}

// Adds the keys of the titles whose TITLE contains the text to SBUFFER. Nothing is removed first,
// so the results of successive calls add up until the table is emptied elsewhere.
void TDBTitles::foo(const QString& fsearch) {
    Exec(QStringLiteral(
             "INSERT INTO SBUFFER (TITLESNDX) SELECT T.NDX FROM TITLES T WHERE (T.TITLE CONTAINING ") +
         SQLQuote(fsearch) + QStringLiteral(");"));
}

// Same as foo, but for a column chosen by the caller. A name that is not a plain identifier ends
// the call without any insert. The name is not trimmed here, so " TITLE" with a leading blank is
// refused.
void TDBTitles::foo2(const QString& aField, const QString& fsearch) {
    if (!isColumnName(aField))
        return;
    Exec(QStringLiteral("INSERT INTO SBUFFER (TITLESNDX) SELECT T.NDX FROM TITLES T WHERE (T.") + aField +
         QStringLiteral(" CONTAINING ") + SQLQuote(fsearch) + QStringLiteral(");"));
}

// The returned dataset is oPickDas, which stays owned by this object: callers must not delete it.
// They must also finish with it before the next call that uses oPickDas, such as
// RequeryLastEntries or FindFirstFileForAlbumOrCompo, because that call replaces its statement.
TDBDataset* TDBTitles::Multi(const QList<qint64>& fndx) {
    if (!oPickDas)
        return nullptr;
    oDBObj->PrepareDataset(oPickDas.get(),
                           ColumnList() + QStringLiteral(" WHERE T.NDX IN (") + joinKeys(fndx) +
                               QLatin1Char(')') + QStringLiteral(" ORDER BY T.CDNUMBER,T.TRACKNUMBER"),
                           true);
    return oPickDas.get();
}

// Here fndx holds album or composition keys, not title keys as in Multi. Any fFixed other than
// etAlbum is taken as composition. Sorting by name, disc and track puts the titles of an album
// together in playing order. The result is oPickDas, with the same limits on its use as in Multi.
TDBDataset* TDBTitles::MultiCompositionsOrAlbums(TEnumTags fFixed, const QList<qint64>& fndx) {
    if (!oPickDas)
        return nullptr;
    const bool album = fFixed == etAlbum;
    oDBObj->PrepareDataset(oPickDas.get(),
                           ColumnList() + QStringLiteral(" WHERE T.") +
                               (album ? QStringLiteral("ALBUMNDX") : QStringLiteral("COMPOSITIONNDX")) +
                               QStringLiteral(" IN (") + joinKeys(fndx) + QLatin1Char(')') +
                               QStringLiteral(" ORDER BY T.") +
                               (album ? QStringLiteral("ALBUM") : QStringLiteral("COMPOSITION")) +
                               QStringLiteral(",T.CDNUMBER,T.TRACKNUMBER"),
                           true);
    return oPickDas.get();
}

// Sorts by the key of the album or composition rather than its name, so two albums that share a
// name do not get their tracks mixed. The column names are passed separated by semicolons, as in
// "ALBUMNDX;CDNUMBER;TRACKNUMBER". RemoveSort is the counterpart.
void TDBTitles::CorrectSort(TDBDataset* fDataset, TEnumTags fFixed) {
    if (!fDataset)
        return;
    oDBObj->SetOrderBy(fDataset,
                       (fFixed == etAlbum ? QStringLiteral("ALBUMNDX") : QStringLiteral("COMPOSITIONNDX")) +
                           QStringLiteral(";CDNUMBER;TRACKNUMBER"));
}

void TDBTitles::RemoveSort(TDBDataset* fDataset) {
    if (fDataset)
        oDBObj->RestoreSQL(fDataset);
}

// Loads the master dataset with the titles that share an MD5 and belong to one album or
// composition. The field name becomes part of a column name, "album" with key 12 giving
// T.ALBUMNDX=12, so just the two known names pass; with any other the master dataset is left as it
// was.
void TDBTitles::SelectManyRecords(qint64 fndx, const QString& fField, const QString& fMD5) {
    const QString field = fField.trimmed().toUpper();
    if (field != QStringLiteral("ALBUM") && field != QStringLiteral("COMPOSITION"))
        return;
    QString head = ColumnList();
    head.replace(QStringLiteral("FROM TITLES T"), QStringLiteral("FROM  TITLES T"));
    PrepareMasterDataset(head + QStringLiteral(" WHERE T.MD5=") + SQLQuote(fMD5) + QStringLiteral(" AND T.") +
                             field + QStringLiteral("NDX=") + QString::number(fndx),
                         true);
}

// Takes A for an album or C for a composition, in either case, and picks the title with the lowest
// NDX. When the result is false, fAudioFilePath has not been touched.
bool TDBTitles::FindFirstFileForAlbumOrCompo(QChar fAlbumORComp, qint64 fndx, QString& fAudioFilePath) {
    if (!oDBObj || !oDBObj->Connected() || !oPickDas)
        return false;
    const QChar c = fAlbumORComp.toUpper();
    if (c != QLatin1Char('A') && c != QLatin1Char('C'))
        return false;
    oDBObj->PrepareDataset(oPickDas.get(),
                           QStringLiteral("SELECT FIRST 1 T.FILEDIR,T.FILENAME FROM TITLES T WHERE ") +
                               (c == QLatin1Char('A') ? QStringLiteral("T.ALBUMNDX = ")
                                                      : QStringLiteral("T.COMPOSITIONNDX = ")) +
                               QString::number(fndx) + QStringLiteral(" ORDER BY NDX"),
                           true);
    bool found = false;
    if (oPickDas->Active() && oPickDas->First() && !oPickDas->Eof()) {
        fAudioFilePath = pathOf(oPickDas->Fields(0).AsString(), oPickDas->Fields(1).AsString());
        found = true;
    }
    oPickDas->Close();
    return found;
}

qint64 TDBTitles::FindNdxFromFile(const QString& fFilename) {
    const QFileInfo fi(fFilename);
    const QVariant v = FirstValue(QStringLiteral("SELECT NDX FROM TITLES T WHERE (T.FILENAME = ") +
                                  SQLQuote(fi.fileName()) + QStringLiteral(") AND ") +
                                  QStringLiteral("(T.FILEDIR = ") + SQLQuote(fi.path()) + QLatin1Char(')'));
    return (v.isValid() && !v.isNull()) ? v.toLongLong() : -1;
}

// Matches the folder exactly as written: titles that lie just in its subfolders do not count. One
// row is enough for the answer, hence FIRST 1.
bool TDBTitles::DirInLib(const QString& fDir) {
    const QVariant v =
        FirstValue(QStringLiteral("SELECT FIRST 1 T.NDX FROM TITLES T WHERE T.FILEDIR=") + SQLQuote(fDir));
    return v.isValid() && !v.isNull();
}

QString TDBTitles::FocusedFileName() {
    TDBDataset* m = MasterDataset();
    if (!m || !m->Active() || m->IsEmpty() || m->Eof())
        return QString();
    return pathOf(m->FieldByName(QStringLiteral("FILEDIR")).AsString(),
                  m->FieldByName(QStringLiteral("FILENAME")).AsString());
}

qint64 TDBTitles::CountRecords() {
    const QVariant v = FirstValue(QStringLiteral("select count(*) from titles;"));
    return v.isValid() ? v.toLongLong() : 0;
}

// Returns how many paths occur more than once, not how many rows are surplus. A path stored three
// times counts as 1 and adds an entry such as "C:/Music/a.mp3 (X 3)". Entries are appended to
// whatever FList already holds.
int TDBTitles::CheckDuplicates(QStringList& FList) {
    TDBDataset* ds = Scratch();
    if (!ds)
        return 0;
    oDBObj->PrepareDataset(
        ds,
        QStringLiteral(
            "SELECT T.FILEDIR || '/' || T.FILENAME as FILEAME, Count(*) AS DUPLICATE FROM TITLES T "
            "Group by T.FILEDIR || '/' || T.FILENAME HAVING Count(*)>1"),
        true);
    int n = 0;
    if (ds->Active())
        for (ds->First(); !ds->Eof(); ds->Next()) {
            FList << ds->Fields(0).AsString().trimmed() + QStringLiteral(" (X ") + ds->Fields(1).AsString() +
                         QLatin1Char(')');
            ++n;
        }
    ds->Close();
    return n;
}

// Appends one record per title to fLibFiles without clearing it. False means the rows could not be
// read; an empty library gives true and adds nothing, so callers can tell the two apart.
bool TDBTitles::ListLibFiles(QList<TFileRec>& fLibFiles) {
    TDBDataset* ds = Scratch();
    if (!ds)
        return false;
    oDBObj->PrepareDataset(
        ds, QStringLiteral("SELECT T.FILEDIR, T.FILENAME, T.NDX , T.DATEMODIFIED FROM TITLES T"), true);
    if (!ds->Active())
        return false;
    int i = 0;
    for (ds->First(); !ds->Eof(); ds->Next(), ++i) {
        TFileRec r;
        r.Path = pathOf(ds->Fields(0).AsString(), ds->Fields(1).AsString());
        r.Ndx = ds->Fields(2).AsLargeInt();
        r.TS = ds->Fields(3).AsFloat();
        // Reports at rows 0, 200, 400 and so on, so 450 titles cause three calls instead of 450.
        if (i % 200 == 0)
            CallText(ShowProgressCallBack, QString::number(i) + QLatin1Char(' ') + r.Path);
        fLibFiles << r;
    }
    ds->Close();
    return true;
}

// Copies the current row into fdata. The row must come from a statement that selects all the
// columns read here, which is why the file and folder look-ups use T.*; the short key look-up
// would not do.
void TDBTitles::RecordFromRow(TDBDataset* fDataset, TAudioDataRead& fdata) {
    auto s = [&](const char* fName) { return fDataset->FieldByName(QLatin1String(fName)).AsString(); };
    // Clears first, because callers reuse one record for several rows and a value from the row
    // before must not survive.
    fdata.blank();
    fdata.FilePath = pathOf(s("FILEDIR"), s("FILENAME"));
    for (const auto& m : quorvel::titles::kTagColumns)
        fdata.Tag(m.Tag) = s(m.Column);
    for (const auto& m : quorvel::titles::kNumberColumns)
        fdata.Tag(m.Tag) = s(m.Column);
    fdata.AudioType = s("FILETYPE");
    fdata.StrDuration = s("DURATION");
    fdata.BitRate = fDataset->FieldByName(QStringLiteral("BITRATE")).AsInteger();
    fdata.SampleRate = fDataset->FieldByName(QStringLiteral("SAMPLERATE")).AsInteger();
    // DATEMODIFIED is stored as a number of days and has to be converted, whereas DATECREATED is
    // read directly as a date and time.
    fdata.DateModified =
        quorvel::FromDayCount(fDataset->FieldByName(QStringLiteral("DATEMODIFIED")).AsFloat());
    fdata.DateCreated = fDataset->FieldByName(QStringLiteral("DATECREATED")).AsDateTime();
}

static const char* const kFileLookupSQL =
    "SELECT T.* FROM TITLES T WHERE (T.FILENAME = :FILENAME) AND (T.FILEDIR = :FILEDIR)";
static const char* const kFolderLookupSQL = "SELECT T.* FROM TITLES T WHERE (T.FILEDIR = :FILEDIR)";

// Drops trailing blanks and nothing else, since SQL ignores them when it compares texts. The names
// matched in memory by getFromFolder then agree with what a database look-up would find: "a.mp3  "
// equals "a.mp3", but " a.mp3" does not.
QString TDBTitles::ComparableText(const QString& fText) {
    qsizetype n = fText.size();
    while (n > 0 && fText.at(n - 1) == QLatin1Char(' '))
        --n;
    return n == fText.size() ? fText : fText.left(n);
}

// Switches GetFromFileName between one query per file and one per folder, and resets everything
// counted for a scan. Call it before the scan starts: a call in the middle would lose the folders
// and keys noted so far.
void TDBTitles::SetFolderLookup(bool fOn) {
    oFolderLookupOn = fOn;
    forgetFolder();
    oFoldersWritten.clear();
    // A library that has no title yet has rows only in the folders the scan
    // writes to: the others need no look-up.
    oEmptyAtStart = false;
    // The value -1 stands for "not known". WroteEveryTitle answers false as long as the starting
    // key has it.
    oKeyAtStart = oFirstNewKey = oLastNewKey = -1;
    oNewKeys = 0;
    if (fOn && oDBObj) {
        auto any = oDBObj->CreateDataset();
        // If the query fails, the library counts as not empty, so the folders are really looked
        // up. The starting key is read just for an empty library, the one case in which
        // WroteEveryTitle uses it.
        any->SetSQL(QStringLiteral("SELECT FIRST 1 T.NDX FROM TITLES T"));
        oEmptyAtStart = any->Open() && any->IsEmpty();
        if (oEmptyAtStart)
            oKeyAtStart = currentKey();
    }
}

// Reads the key generator without advancing it, as a step of 0 returns the current value.
// RDB$DATABASE serves as a table with exactly one row. Returns -1 if no value came back.
qint64 TDBTitles::currentKey() {
    const QVariant v = FirstValue(QStringLiteral("SELECT GEN_ID(") + GeneratorNdxName +
                                  QStringLiteral(", 0) FROM RDB$DATABASE"));
    return v.isValid() && !v.isNull() ? v.toLongLong() : -1;
}

// Tells whether the scan itself drew all keys handed out since it began on an empty library. With
// a start of 100, new keys 101 to 105, five of them, and the generator at 105, the answer is true.
// Had another program drawn 103, the same span would hold four own keys and the answer would be
// false.
bool TDBTitles::WroteEveryTitle() {
    if (!EmptyAtScanStart() || oKeyAtStart < 0)
        return false;
    // Another program writing to the library meanwhile drew keys too.
    const qint64 now = currentKey();
    // Without a new key of its own, the scan can vouch for the library just if the generator has
    // not moved.
    if (oNewKeys == 0)
        return now == oKeyAtStart;
    return oFirstNewKey == oKeyAtStart + 1 && oLastNewKey == now &&
           oLastNewKey - oFirstNewKey + 1 == oNewKeys;
}

// Drops the rows and the seen names together, as both belong to one folder. The dataset is closed
// but kept, so its statement can be used again for the next folder.
void TDBTitles::forgetFolder() {
    oFolderDir.reset(); // read again at the next look-up
    oFolderRows.clear();
    oFolderSeen.clear();
    if (oFolderLookup)
        oFolderLookup->Close();
}

// Returns the number of rows for the file. If there are several, fdata, the key and the MD5 come
// from the last one visited; if there are none, they keep their former values.
int TDBTitles::getFromFolder(const QString& fDir, const QString& fFile, TAudioDataRead& fdata,
                             qint64& fRefcordNDX, QString& fMD5) {
    if (!oFolderLookup)
        oFolderLookup = oDBObj->CreateDataset();
    const QString name = ComparableText(fFile);
    // The rows of a folder are read once, when its first file is looked up: a
    // scan writes only the rows of the files it looks up. A file looked up
    // again (listed twice) may have been written since: read again.
    if (oEmptyAtStart && !oFoldersWritten.contains(fDir)) {
        // No query is needed here, yet the folder and name are noted as if it had been read. Once
        // the folder has been written to, a new name still finds no row in memory, while a
        // repeated name leads to a real read below.
        if (!oFolderDir || *oFolderDir != fDir)
            forgetFolder();
        oFolderDir = fDir;
        oFolderSeen.insert(name);
        return 0;
    }
    // Reads the rows again for another folder, after a reset, or when the name was already looked
    // up. With a.mp3, b.mp3, a.mp3 in one folder, the third look-up causes a second read.
    if (!oFolderDir || *oFolderDir != fDir || oFolderSeen.contains(name)) {
        forgetFolder();
        oFolderLookup->SetKeepPrepared(true);
        if (oFolderLookup->SQL() != QLatin1String(kFolderLookupSQL))
            oDBObj->PrepareDataset(oFolderLookup.get(), QLatin1String(kFolderLookupSQL), false);
        oDBObj->SetParameter(oFolderLookup.get(), QStringLiteral("FILEDIR"), fDir);
        // After a failure oFolderDir is still unset, so the next file of this folder tries the
        // query again.
        if (!oFolderLookup->Open())
            return 0;
        const int nameCol = oFolderLookup->FieldIndex(QStringLiteral("FILENAME"));
        for (int r = 0; r < oFolderLookup->RecordCount(); ++r)
            oFolderRows.insert(ComparableText(oFolderLookup->Value(r, nameCol).toString()), r);
        oFolderDir = fDir;
    }
    // Must follow the read, because forgetFolder empties the set of seen names.
    oFolderSeen.insert(name);
    const QList<int> rows = oFolderRows.values(name);
    int n = 0;
    for (int r : rows) {
        // The rows were indexed from 0, but record numbers start at 1, so row 0 is record 1.
        if (!oFolderLookup->SetRecNo(r + 1))
            continue;
        ++n;
        RecordFromRow(oFolderLookup.get(), fdata);
        fRefcordNDX = oFolderLookup->FieldByName(QStringLiteral("NDX")).AsLargeInt();
        fMD5 = oFolderLookup->FieldByName(QStringLiteral("MD5")).AsString().trimmed();
    }
    return n;
}

// Reads the stored data of the given files and hands it to the callback, one call per matching
// row. A file whose query fails is skipped. False means there is no database or a stop was
// requested, in which case the files before the stop have already been passed on.
bool TDBTitles::ListAndTagLibFiles(const quorvel::TStopFlag* fToStop,
                                   const TRecordCallback& fCB_AudioDataWrite,
                                   const QStringList& fFilesToProcess) {
    if (!oDBObj)
        return false;
    if (!oFileLookup)
        oFileLookup = oDBObj->CreateDataset();
    oDBObj->PrepareDataset(oFileLookup.get(), QLatin1String(kFileLookupSQL), false);
    for (const QString& path : fFilesToProcess) {
        if (fToStop && fToStop->Requested())
            return false;
        const QFileInfo fi(path);
        oDBObj->SetParameter(oFileLookup.get(), QStringLiteral("FILENAME"), fi.fileName());
        oDBObj->SetParameter(oFileLookup.get(), QStringLiteral("FILEDIR"), fi.path());
        oFileLookup->Close();
        if (!oFileLookup->Open())
            continue;
        for (oFileLookup->First(); !oFileLookup->Eof(); oFileLookup->Next()) {
            TAudioDataRead data;
            RecordFromRow(oFileLookup.get(), data);
            // Titles whose file is no longer on disk are passed over. The callback runs while
            // oFileLookup stands on the current row, so it must not call GetFromFileName with
            // folder look-up off: that uses the same dataset and would end this walk.
            if (fCB_AudioDataWrite && QFileInfo::exists(data.FilePath))
                fCB_AudioDataWrite(data, oFileLookup->FieldByName(QStringLiteral("NDX")).AsLargeInt());
        }
        oFileLookup->Close();
    }
    return true;
}

// Shared by the file and the key look-up. Each passes its own dataset, created on first use, and
// fRow is called for every match while the dataset stands on that row. The result is the number of
// matches, and 0 also when the query could not be opened.
int TDBTitles::lookUpFile(std::unique_ptr<TDBDataset>& fLookup, const char* fSQL, const QString& fDir,
                          const QString& fFile, const std::function<void(TDBDataset&)>& fRow) {
    if (!fLookup)
        fLookup = oDBObj->CreateDataset();
    fLookup->SetKeepPrepared(true); // one look-up per file of a scan or an edit
    // Prepares again just when the dataset holds another statement; otherwise new parameters are
    // enough.
    if (fLookup->SQL() != QLatin1String(fSQL))
        oDBObj->PrepareDataset(fLookup.get(), QLatin1String(fSQL), false);
    fLookup->Close();
    oDBObj->SetParameter(fLookup.get(), QStringLiteral("FILENAME"), fFile);
    oDBObj->SetParameter(fLookup.get(), QStringLiteral("FILEDIR"), fDir);
    if (!fLookup->Open())
        return 0;
    int n = 0;
    for (fLookup->First(); !fLookup->Eof(); fLookup->Next()) {
        ++n;
        fRow(*fLookup);
    }
    fLookup->Close();
    return n;
}

// With folder look-up on, the answer comes from the rows held in memory; otherwise the database is
// asked for this file. Both ways return the number of matches, leave the last one in the output
// arguments, and leave those unchanged on 0.
int TDBTitles::GetFromFileName(const QString& fDir, const QString& fFile, TAudioDataRead& fdata,
                               qint64& fRefcordNDX, QString& fMD5) {
    if (!oDBObj)
        return 0;
    if (oFolderLookupOn)
        return getFromFolder(fDir, fFile, fdata, fRefcordNDX, fMD5);
    return lookUpFile(oFileLookup, kFileLookupSQL, fDir, fFile, [&](TDBDataset& fRow) {
        RecordFromRow(&fRow, fdata);
        fRefcordNDX = fRow.FieldByName(QStringLiteral("NDX")).AsLargeInt();
        fMD5 = fRow.FieldByName(QStringLiteral("MD5")).AsString().trimmed();
    });
}

// Writes the titles as tab-separated lines. If the master dataset is already open, its present
// selection is dumped and its position moves to the end; if not, all titles are loaded and it is
// closed again afterwards.
void TDBTitles::DumpToTextFile(QTextStream& fstr, const TTextCallback& fProg) {
    TDBDataset* m = MasterDataset();
    if (!m)
        m = CreateMasterDataset();
    const bool wasOpen = m->Active();
    if (!wasOpen)
        PrepareMasterDataset(ColumnList(), true);
    if (!m->Active())
        return;
    // The order here must match the columns array below. These 27 captions pair with its first 27
    // columns, the next four captions with its last four, and Index and File path frame them,
    // making 33 fields per line.
    const TEnumTags headerTags[] = {
        etTitle,    etTrackNumber, etArtist,    etAlbum,        etTrackCount,  etCDNumber,       etCDCount,
        etYear,     etISRC,        etPublisher, etComposer,     etComposition, etGenre,          etRating,
        etGrouping, etComments,    etEpoque,    etAlbumArtists, etInstruments, ettech,           etcust1,
        etcust2,    etcust3,       etcust4,     etcust5,        etcust6,       etPictureFileName};
    QStringList header{QStringLiteral("Index")};
    for (TEnumTags t : headerTags)
        header << quorvel::TagCaption(t, 1);
    header << QStringLiteral("Audio type") << QStringLiteral("Time") << QStringLiteral("Bit rate")
           << QStringLiteral("Sample rate") << QStringLiteral("File path");
    fstr << header.join(QLatin1Char('\t')) << "\r\n";
    const char* const columns[] = {"TITLE",     "TRACKNUMBER",     "ARTIST",      "ALBUM",       "TRACKCOUNT",
                                   "CDNUMBER",  "CDCOUNT",         "FYEAR",       "ISRC",        "PUBLISHER",
                                   "COMPOSER",  "COMPOSITION",     "GENRE",       "RATING",      "GROUPING",
                                   "COMMENT",   "PERIOD",          "ALBUMARTIST", "INSTRUMENTS", "TECH",
                                   "CUST1",     "CUST2",           "CUST3",       "CUST4",       "CUST5",
                                   "CUST6",     "PICTUREFILENAME", "FILETYPE",    "DURATION",    "BITRATE",
                                   "SAMPLERATE"};
    int n = 0;
    for (m->First(); !m->Eof(); m->Next()) {
        ++n;
        QString line = QString::number(n) + QLatin1Char('\t');
        for (const char* c : columns) {
            QString v = m->FieldByName(QLatin1String(c)).AsString().trimmed();
            const QLatin1String name(c);
            // These texts can span several lines, and a line break would split the row. The pair
            // CR LF is replaced first so that it yields one semicolon, not two.
            if (name == QLatin1String("COMMENT") || name == QLatin1String("ALBUMARTIST") ||
                name == QLatin1String("INSTRUMENTS")) {
                v.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
                v.replace(QLatin1Char('\r'), QLatin1Char(';')).replace(QLatin1Char('\n'), QLatin1Char(';'));
            }
            line += v + QLatin1Char('\t');
        }
        const QString path = pathOf(m->FieldByName(QStringLiteral("FILEDIR")).AsString(),
                                    m->FieldByName(QStringLiteral("FILENAME")).AsString());
        fstr << line << path << "\r\n";
        if (n % 100 == 0)
            CallText(fProg, QLatin1Char('(') + QString::number(n) + QStringLiteral(") ") + path);
    }
    if (!wasOpen)
        m->Close();
}

// Writes the distinct names from ALBUMS, one per line in alphabetical order, so albums sharing a
// name appear once. Progress is reported at the first name and then at every hundredth.
void TDBTitles::DumpAlbumToTextFile(QTextStream& fstr, const TTextCallback& fProg) {
    TDBDataset* ds = Scratch();
    if (!ds)
        return;
    oDBObj->PrepareDataset(ds, QStringLiteral("SELECT DISTINCT ALBUM FROM ALBUMS ORDER BY 1"), true);
    if (!ds->Active())
        return;
    int n = 0;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        ++n;
        const QString album = ds->Fields(0).AsString();
        fstr << album << "\r\n";
        if (n == 1 || n % 100 == 0)
            CallText(fProg, QLatin1Char('(') + QString::number(n) + QStringLiteral(") ") + album);
    }
    ds->Close();
}

namespace {
// The columns of a title's full-text entry, in order; the entry is their
// texts (empty for NULL) joined by blanks.
const char* const kFTSColumns[] = {
    "ARTIST",      "ALBUM", "INSTRUMENTS", "PERIOD",   "COMPOSER", "FYEAR",     "GENRE",      "COMMENT",
    "COMPOSITION", "TITLE", "ALBUMARTIST", "FILETYPE", "GROUPING", "PUBLISHER", "SAMPLERATE", "TECH",
    "CUST1",       "CUST2", "CUST3",       "CUST4",    "CUST5",    "CUST6"};
} // namespace

// Selects the key and, as TXT, the joined text of all titles. COALESCE is essential: in SQL,
// joining a NULL gives NULL, so one missing column would wipe out the whole entry. The closing
// line break lets SQLFTS_Record append its WHERE directly.
QString TDBTitles::SqlDumpToFTS() {
    QString sql = QStringLiteral("SELECT") + kCRLF + QStringLiteral("NDX,") + kCRLF;
    const int last = int(std::size(kFTSColumns)) - 1;
    // The last column is handled after the loop, as it must not be followed by another joining
    // operator and carries the alias.
    for (int i = 0; i < last; ++i)
        sql += QStringLiteral("COALESCE (%1,'')||' '||").arg(QLatin1String(kFTSColumns[i])) + kCRLF;
    sql += QStringLiteral("COALESCE (%1,'') AS TXT").arg(QLatin1String(kFTSColumns[last])) + kCRLF;
    sql += QStringLiteral("FROM TITLES") + kCRLF;
    return sql;
}

QString TDBTitles::FTSText(const TAudioDataRead& fdata) {
    if (oColumnSizes.isEmpty())
        readColumnSizes();
    // What each column of the entry holds: a tag's column, the sample rate
    // or the file type (or nothing).
    enum class TFrom { Tag, SampleRate, FileType, Nothing };
    struct TPart {
        const char* Column;
        TFrom From;
        TEnumTags Tag;
    };
    static const std::vector<TPart> kParts = [] {
        std::vector<TPart> out;
        for (const char* column : kFTSColumns) {
            const QLatin1String c(column);
            TPart part{column, TFrom::Nothing, etTitle};
            if (c == QLatin1String("SAMPLERATE"))
                part.From = TFrom::SampleRate;
            else if (c == QLatin1String("FILETYPE"))
                part.From = TFrom::FileType;
            for (const quorvel::titles::TTagColumn& tc : quorvel::titles::kTagColumns)
                if (part.From == TFrom::Nothing && c == QLatin1String(tc.Column)) {
                    part.From = TFrom::Tag;
                    part.Tag = tc.Tag;
                }
            out.push_back(part);
        }
        return out;
    }();
    QString text;
    text.reserve(512);
    for (const TPart& part : kParts) {
        if (&part != &kParts.front())
            text += QLatin1Char(' ');
        switch (part.From) {
        case TFrom::SampleRate:
            text += QString::number(fdata.SampleRate);
            break;
        case TFrom::FileType:
            text += fitted(columnText(part.Column), fdata.AudioType, QString(), fdata, false);
            break;
        case TFrom::Tag:
            text += fitted(columnText(part.Column), fdata.Tag(part.Tag), QString(), fdata, false);
            break;
        case TFrom::Nothing:
            break;
        }
    }
    return text;
}

QString TDBTitles::SQLFTS_Record(qint64 fndx) {
    return SqlDumpToFTS() + QStringLiteral("WHERE NDX =") + QString::number(fndx);
}

// Reads the entry of a stored title from the database. Field 0 is the key and field 1 the joined
// text; an unknown key gives an empty string.
QString TDBTitles::FTSText(qint64 fndx) {
    TDBDataset* ds = Scratch();
    if (!ds)
        return QString();
    oDBObj->PrepareDataset(ds, SQLFTS_Record(fndx), true);
    QString text;
    if (ds->Active() && ds->First() && !ds->Eof())
        text = ds->Fields(1).AsString();
    ds->Close();
    return text;
}

// An empty picture name is not NULL and is therefore selected too. NDX comes first here, so
// FILEDIR is field 1, while in SQLSelectFilesAndCovers it is field 0: code reading by position
// cannot swap the two.
QString TDBTitles::SQLSelectCovers() {
    return QStringLiteral("SELECT T.NDX, T.FILEDIR, T.FILENAME, T.PICTUREFILENAME FROM TITLES T WHERE "
                          "(T.PICTUREFILENAME IS NOT NULL)");
}

QString TDBTitles::SQLSelectFilesAndCovers() {
    return QStringLiteral(
        "SELECT T.FILEDIR, T.FILENAME, T.PICTUREFILENAME FROM TITLES T WHERE T.PICTUREFILENAME IS NOT NULL");
}
