// TDBTitles: construction, the bulk import and single-record writes, cover keys.
#include "DBTitles.h"

#include "AudioData.h"
#include "CoverKey.h"
#include "CoverKeyCache.h"
#include "DBCovers.h"
#include "DayCount.h"
#include "FTSLite.h"
#include "TitleColumns.h"

#include <QFileInfo>

namespace {

// Insert columns in statement order.
const char* const kInsertColumns[] = {"FILENAME",    "FILEDIR",         "ARTIST",      "ALBUM",
                                      "TRACKNUMBER", "INSTRUMENTS",     "PERIOD",      "COMPOSER",
                                      "FYEAR",       "GENRE",           "ALBUMARTIST", "COMMENT",
                                      "COMPOSITION", "TITLE",           "FILETYPE",    "ISRC",
                                      "RATING",      "GROUPING",        "TRACKCOUNT",  "CDNUMBER",
                                      "CDCOUNT",     "PICTUREFILENAME", "BITRATE",     "SAMPLERATE",
                                      "DURATION",    "PUBLISHER",       "DATECREATED", "DATEMODIFIED",
                                      "TECH",        "CUST1",           "CUST2",       "CUST3",
                                      "CUST4",       "CUST5",           "CUST6",       "MD5"};

// The whole text has to be a number that fits an int: " 07 " gives 7, while "3/12", an empty tag
// or an overflow gives 0.
int numberOf(const QString& fText) {
    bool ok = false;
    const int n = fText.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

TDBTitles::TDBTitles(TDBObjectRoot* fDBobj) : TCustomAudioDBObjects(fDBobj) {
    TableName = QStringLiteral("TITLES");
    KeyFieldsName = QStringLiteral("NDX");
    GeneratorNdxName = QStringLiteral("GEN_TITLES_ID");
    if (oDBObj)
        oPickDas = oDBObj->CreateDataset();
}

TDBTitles::~TDBTitles() = default;

QString TDBTitles::InsertSQl(bool fWithUpdate, const QStringList& fExtraColumns) {
    // With fWithUpdate the key is a parameter :NDX that the caller has to bind, as writeRecord
    // does. Without it the statement does not mention NDX.
    return insertText(fWithUpdate, fWithUpdate ? QStringLiteral(" :NDX") : QString(), fExtraColumns);
}

// The insert statement; with fKeyValue (an expression) the key column NDX
// gets it, otherwise it is left to the table's trigger.
QString TDBTitles::insertText(bool fWithUpdate, const QString& fKeyValue, const QStringList& fExtraColumns) {
    // The two lists grow in step, so each column stands opposite its own value. Parameters carry
    // the name of their column, which is how bindRecord and bindKeys find them.
    QStringList columns, params;
    if (!fKeyValue.isEmpty()) {
        columns << QStringLiteral(" NDX");
        params << fKeyValue;
    }
    for (const char* c : kInsertColumns) {
        columns << QLatin1String(c);
        params << QLatin1Char(':') + QLatin1String(c);
    }
    for (const QString& c : fExtraColumns) {
        columns << c;
        params << QLatin1Char(':') + c;
    }
    return (fWithUpdate ? QStringLiteral("UPDATE OR ") : QString()) + QStringLiteral("INSERT INTO TITLES (") +
           columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") + params.join(QLatin1Char(',')) +
           QLatin1Char(')');
}

void TDBTitles::readColumnSizes() {
    oColumnSizes.clear();
    // The cached texts hold limits copied from oColumnSizes, so both have to be emptied together.
    oColumnTexts.clear();
    if (!oPickDas)
        return;
    // FIRST 0 returns no rows; only the column descriptions are wanted. The result set is left
    // open, and closing it is up to the callers.
    oDBObj->PrepareDataset(oPickDas.get(), QStringLiteral("SELECT FIRST 0 * FROM TITLES"), true);
    if (!oPickDas->Active())
        return;
    for (int i = 0; i < oPickDas->FieldCount(); ++i) {
        const TDBField f = oPickDas->Fields(i);
        // Columns without a size are left out, and a missing entry later reads as 0, which fitted
        // takes as no limit.
        if (f.Size() > 0)
            oColumnSizes.insert(f.FieldName().trimmed().toUpper(), f.Size());
    }
}

int TDBTitles::ColumnSize(const QString& fColumn) {
    if (oColumnSizes.isEmpty()) {
        readColumnSizes();
        if (oPickDas)
            oPickDas->Close(); // TITLES stays free for index switches
    }
    return oColumnSizes.value(fColumn.toUpper(), 0);
}

// The limit is copied at the first request for a column. The sizes therefore have to be read
// beforehand: a column asked for too early keeps the limit 0, and so is not cut, until
// readColumnSizes next runs.
const TDBTitles::TColumnText& TDBTitles::columnText(const char* fColumn) {
    auto it = oColumnTexts.find(fColumn);
    if (it == oColumnTexts.end()) {
        const QString name = QLatin1String(fColumn);
        it = oColumnTexts.emplace(fColumn, TColumnText{name, oColumnSizes.value(name, 0)}).first;
    }
    return it->second;
}

QString TDBTitles::fitted(const QString& fColumn, const QString& fValue, const QString& fFilename,
                          const TAudioDataRead& fdata, bool fReport) {
    return fitted(TColumnText{fColumn, oColumnSizes.value(fColumn, 0)}, fValue, fFilename, fdata, fReport);
}

QString TDBTitles::fitted(const TColumnText& fColumnText, const QString& fValue, const QString& fFilename,
                          const TAudioDataRead& fdata, bool fReport) {
    const QString& fColumn = fColumnText.Name;
    const int max = fColumnText.Max;
    // Lengths are counted in UTF-16 units, as QString does, and a limit of 0 lets the value
    // through whole.
    if (max <= 0 || fValue.size() <= max)
        return fValue;
    if (fReport && CallBack_ErrLog)
        CallBack_ErrLog({QStringLiteral("(Tr.") + fdata.Tag(etTrackNumber) + QStringLiteral("CD.") +
                             fdata.Tag(etCDNumber) + QStringLiteral(") ") + fFilename,
                         QStringLiteral("Field ") + fColumn + QStringLiteral(" truncation (length ") +
                             QString::number(fValue.size()) + QStringLiteral(" of max. allowed ") +
                             QString::number(max) + QLatin1Char(')'),
                         fValue});
    // With a limit of 4, "abc" followed by a character of two units has size 5. Cutting at 4 keeps
    // the first half of that character, which the check below removes, leaving "abc".
    QString cut = fValue.left(max);
    // Never leave half of a surrogate pair at the end.
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

// Gives a tag's text with the same cut that bindRecord applies, but reports nothing. A tag without
// an entry in kTagColumns comes back unchanged. The empty record only fills the parameter list,
// since fdata is read for the report alone.
QString TDBTitles::StoredText(TEnumTags fTag, const QString& fValue) {
    static const TAudioDataRead kNoRecord;
    for (const quorvel::titles::TTagColumn& tc : quorvel::titles::kTagColumns)
        if (tc.Tag == fTag)
            return fitted(columnText(tc.Column), fValue, QString(), kNoRecord, false);
    return fValue;
}

namespace {
// A negative key, such as the -1 of a failed IndexOf or Insert, is bound as NULL. Key 0 is bound
// as it is, because it is a real row.
void bindKeys(TDBObjectRoot* fDB, TDBQuery* fQuery, const TDBTitles::TKeyColumns& fKeys) {
    for (const auto& [column, key] : fKeys)
        fDB->SetQueryParameter(fQuery, column, key < 0 ? QVariant() : QVariant(key));
}
} // namespace

bool TDBTitles::bindRecord(TDBQuery* q, const QString& fFilename, const TAudioDataRead& fdata, bool fReportCuts,
                           const TCoverHint* fCover, bool fWithCover) {
    const QFileInfo fi(fFilename);
    auto text = [&](const char* fColumn, const QString& fValue) {
        const TColumnText& c = columnText(fColumn);
        oDBObj->SetQueryParameter(q, c.Name, fitted(c, fValue, fFilename, fdata, fReportCuts));
    };
    auto textOrNull = [&](const char* fColumn, const QString& fValue) {
        const TColumnText& c = columnText(fColumn);
        oDBObj->SetQueryParameterNullTest(q, c.Name, fitted(c, fValue, fFilename, fdata, fReportCuts),
                                          QString());
    };
    auto integer = [&](const char* fColumn, qint64 fValue) {
        oDBObj->SetQueryParameter(q, QLatin1String(fColumn), QVariant(fValue));
    };
    text("FILENAME", fi.fileName());
    text("FILEDIR", fi.path());
    for (const quorvel::titles::TTagColumn& tc : quorvel::titles::kTagColumns)
        textOrNull(tc.Column, fdata.Tag(tc.Tag));
    integer("TRACKNUMBER", numberOf(fdata.Tag(etTrackNumber)));
    integer("TRACKCOUNT", numberOf(fdata.Tag(etTrackCount)));
    integer("CDNUMBER", numberOf(fdata.Tag(etCDNumber)));
    integer("CDCOUNT", numberOf(fdata.Tag(etCDCount)));
    integer("BITRATE", fdata.BitRate);
    integer("SAMPLERATE", fdata.SampleRate);
    text("FILETYPE", fdata.AudioType);
    text("DURATION", fdata.StrDuration);
    oDBObj->SetQueryParameter(q, QStringLiteral("DATECREATED"),
                              fdata.DateCreated.isValid() ? QVariant(fdata.DateCreated) : QVariant());
    oDBObj->SetQueryParameter(q, QStringLiteral("DATEMODIFIED"),
                              QVariant(quorvel::ToDayCount(fdata.DateModified)));
    if (fWithCover)
        text("MD5", ComputeMD5_Insert(fdata, fCover));
    return true;
}

void TDBTitles::ImportDataStart(bool fWithUpdate, const QStringList& fKeyColumns) {
    if (!oDBObj)
        return;
    if (DBCovers) {
        DBCovers->_InsertNoCoverPicture();
        DBCovers->SetBatchMode(true);
    }
    // Counting from 1 puts the first commit of CB_InsertaRecord after record 1000; from 0 it would
    // come after the very first record.
    ImportRecCC = 1;
    // Has to come before the first record is bound, because the text limits are taken from these
    // sizes. ImportDataFinish closes the result set this leaves open.
    readColumnSizes();
    oInsert = oDBObj->CreateQuery(nullptr, false);
    // Each record's key (drawn by the table's trigger) comes back with it.
    oDBObj->EXECQuery(oInsert.get(), InsertSQl(fWithUpdate, fKeyColumns) + QStringLiteral(" RETURNING NDX"),
                      false, false);
}

// Needs ImportDataStart first, and fKeys has to name the same key columns that were given there,
// since the statement's parameters are fixed at that point. ImportDataFinish has to follow, or the
// records after the last commit stay uncommitted.
bool TDBTitles::CB_InsertaRecord(const QString& fFilename, const TAudioDataRead& fdata, const TCoverHint* fCover,
                                 const TKeyColumns* fKeys) {
    if (!oDBObj || !oInsert)
        return false;
    if (fKeys)
        bindKeys(oDBObj, oInsert.get(), *fKeys);
    bindRecord(oInsert.get(), fFilename, fdata, true, fCover);
    QString error;
    const bool ok = oInsert->Execute(&error);
    const QVariantList returned = ok ? oInsert->OutputValues() : QVariantList();
    // Set to -1 when the insert fails, so the key of an earlier record is not mistaken for this
    // one's.
    oLastInsertedKey = returned.isEmpty() || returned.first().isNull() ? -1 : returned.first().toLongLong();
    if (!ok && CallBack_ErrLog)
        CallBack_ErrLog({fFilename, QStringLiteral("Not imported"), error});
    // Failed records count as well, because the counter rises whatever the outcome. The commit
    // therefore follows the number of files handled, not of rows stored.
    if (ImportRecCC % 1000 == 0)
        oDBObj->CommitQuery(oInsert.get());
    ++ImportRecCC;
    return ok;
}

void TDBTitles::ImportDataFinish() {
    // Commits what is left since the last full thousand: of 2300 records, 300 are still open here.
    // It has to precede the reset, which destroys the query.
    if (oDBObj && oInsert)
        oDBObj->CommitQuery(oInsert.get());
    oInsert.reset();
    if (DBCovers)
        DBCovers->SetBatchMode(false);
    if (oPickDas)
        oPickDas->Close();
}

bool TDBTitles::EditARecord(qint64 fRecNdx, const QString& fFilename, const TAudioDataRead& fAudioData,
                            const TKeyColumns& fKeys, const TCoverHint* fCover) {
    return writeRecord(&fRecNdx, fFilename, fAudioData, fKeys, fCover, nullptr);
}

bool TDBTitles::InsertNewRecord(const QString& fFilename, const TAudioDataRead& fAudioData,
                                const TKeyColumns& fKeys, const TCoverHint* fCover, qint64& fNewKey) {
    // Set first, so the caller also sees -1 when writeRecord returns early.
    fNewKey = -1;
    return writeRecord(nullptr, fFilename, fAudioData, fKeys, fCover, &fNewKey);
}

std::unique_ptr<TDBQuery>& TDBTitles::editStatement(const QString& fKind, const TKeyColumns& fKeys,
                                                    QStringList& fKeyColumns) {
    // One statement per kind and set of key columns (a few sets come back
    // all the time).
    fKeyColumns.clear();
    for (const auto& [column, key] : fKeys)
        fKeyColumns << column;
    const QString set = fKind + fKeyColumns.join(QLatin1Char(','));
    if (oEdits.size() >= 32 && !oEdits.count(set))
        oEdits.clear();
    return oEdits[set];
}

// With fRecNdx, the record is replaced or inserted under that key; without,
// it is inserted under the generator's next value, returned in *fNewKey.
bool TDBTitles::writeRecord(const qint64* fRecNdx, const QString& fFilename, const TAudioDataRead& fAudioData,
                            const TKeyColumns& fKeys, const TCoverHint* fCover, qint64* fNewKey) {
    if (!oDBObj)
        return false;
    QStringList keyColumns;
    const QString set = fRecNdx ? QStringLiteral("E:") : QStringLiteral("I:");
    std::unique_ptr<TDBQuery>& edit = editStatement(set, fKeys, keyColumns);
    bool ok = true;
    if (!edit) {
        readColumnSizes();
        edit = oDBObj->CreateQuery(nullptr, false);
        ok = oDBObj->EXECQuery(
            edit.get(),
            fRecNdx ? InsertSQl(true, keyColumns)
                    : insertText(false, QStringLiteral("NEXT VALUE FOR ") + GeneratorNdxName, keyColumns) +
                          QStringLiteral(" RETURNING NDX"),
            false, false);
    }
    TDBQuery* q = edit.get();
    if (ok) {
        if (fRecNdx)
            oDBObj->SetQueryParameter(q, QStringLiteral("NDX"), QVariant(*fRecNdx));
        bindKeys(oDBObj, q, fKeys);
        bindRecord(q, fFilename, fAudioData, false, fCover);
        ok = oDBObj->EXECQuery(q, false);
        if (ok && oFolderLookupOn)
            oFoldersWritten.insert(QFileInfo(fFilename).path());
        if (ok && fNewKey) {
            const QVariantList returned = q->OutputValues();
            ok = !returned.isEmpty() && !returned.first().isNull();
            *fNewKey = ok ? returned.first().toLongLong() : -1;
            if (ok && oFolderLookupOn) {
                if (oFirstNewKey < 0)
                    oFirstNewKey = *fNewKey;
                oLastNewKey = *fNewKey;
                ++oNewKeys;
            }
        }
        ok = oDBObj->CommitQuery(q) && ok;
    }
    if (!ok)
        edit.reset();
    if (oPickDas)
        oPickDas->Close();
    return ok;
}

int TDBTitles::EditRecordOfFile(const QString& fFilename, const TAudioDataRead& fAudioData,
                                const TKeyColumns& fKeys, bool fKeepCover, qint64& fKey, QString& fCoverKey) {
    fKey = -1;
    fCoverKey.clear();
    if (!oDBObj)
        return -1;
    QStringList keyColumns;
    const QString set = fKeepCover ? QStringLiteral("FK:") : QStringLiteral("F:");
    std::unique_ptr<TDBQuery>& edit = editStatement(set, fKeys, keyColumns);
    if (!edit) {
        readColumnSizes();
        // The file's folder and name find the row (they are not rewritten);
        // RETURNING fails when they find several rows, which undoes the
        // statement.
        QStringList assignments;
        for (const char* c : kInsertColumns) {
            const QLatin1String column(c);
            if (column == QLatin1String("FILENAME") || column == QLatin1String("FILEDIR") ||
                (fKeepCover && column == QLatin1String("MD5")))
                continue;
            assignments << column + QStringLiteral(" = :") + column;
        }
        for (const QString& c : std::as_const(keyColumns))
            assignments << c + QStringLiteral(" = :") + c;
        edit = oDBObj->CreateQuery(nullptr, false);
        if (!oDBObj->EXECQuery(edit.get(),
                               QStringLiteral("UPDATE TITLES SET ") + assignments.join(QLatin1Char(',')) +
                                   QStringLiteral(" WHERE FILEDIR = :FILEDIR AND FILENAME = :FILENAME"
                                                  " RETURNING NDX, OLD.MD5"),
                               false, false)) {
            edit.reset();
            return -1;
        }
    }
    TDBQuery* q = edit.get();
    bindKeys(oDBObj, q, fKeys);
    bindRecord(q, fFilename, fAudioData, false, nullptr, !fKeepCover);
    if (!oDBObj->EXECQuery(q, false)) {
        edit.reset();
        return -1;
    }
    const QVariantList returned = q->OutputValues();
    oDBObj->CommitQuery(q);
    if (returned.size() < 2 || returned.first().isNull())
        return 0;
    fKey = returned.first().toLongLong();
    fCoverKey = returned.at(1).toString().trimmed();
    return 1;
}

void TDBTitles::ReleaseScanStatements() {
    oEdits.clear();
    forgetFolder();
    if (oFolderLookup)
        oFolderLookup->ReleasePrepared();
    if (oFileLookup)
        oFileLookup->ReleasePrepared();
}

quorvel::covers::TCoverKeyCache& TDBTitles::coverKeys() {
    // A cache supplied through CoverKeys takes precedence; the private one is created only when a
    // key is first needed without it.
    if (CoverKeys)
        return *CoverKeys;
    if (!oOwnCoverKeys)
        oOwnCoverKeys = std::make_unique<quorvel::covers::TCoverKeyCache>();
    return *oOwnCoverKeys;
}

QString TDBTitles::ComputeResize_ComputeMD5(const TAudioDataRead& fdata, QString& fGraphicType) {
    return quorvel::covers::ComputeResize_ComputeMD5(coverKeys(), fdata, fGraphicType);
}

QString TDBTitles::ComputeMD5_Insert(const TAudioDataRead& fdata, const TCoverHint* fCover) {
    if (!DBCovers)
        return QLatin1String(quorvel::covers::kNoCoverKey);
    // A digest marked as kept is returned without asking COVERS whether it is there, so setting
    // Kept is a promise by the caller.
    if (fCover && fCover->Kept && !fCover->Digest.isEmpty())
        return fCover->Digest;
    if (fCover && !fCover->Digest.isEmpty()) {
        // The digest of the first source that gives a picture: a stored one is
        // what the full computation returns.
        if (fCover->Digest == QLatin1String(quorvel::covers::kNoCoverKey) ||
            DBCovers->CoverExist(fCover->Digest))
            return fCover->Digest;
        // Reached when the digest is not stored yet. If the hint has no bytes or the insert fails,
        // for instance because the digest has been stored meanwhile, the full computation below
        // decides.
        if (!fCover->Picture.Bytes.isEmpty() &&
            DBCovers->Insert(fCover->Digest, fCover->Picture.Kind, fCover->Picture.Bytes))
            return fCover->Digest;
    }
    return quorvel::covers::ComputeMD5_Insert(coverKeys(), fdata, *DBCovers);
}

void TDBTitles::Clear() {
    // The table is emptied first and the index after it. FTS may be null, and an index that is not
    // connected is connected just for this.
    TCustomAudioDBObjects::Clear();
    // Stale index rows would name titles that no longer exist.
    if (FTS && (FTS->IsFTSConnected() || FTS->ConnectFTSDB()))
        FTS->EmptyLibTable(false);
}
