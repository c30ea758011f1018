/*
 * Stores cover pictures under their digest, looks them up and decodes them, and copies gallery
 * keys into IDS. Writes to COVERS share oQuery, so each method sets its text, commit mode and
 * parameters again before running it. Picture reads and existence checks have a result set each,
 * which lets the existence statement stay prepared during a scan. In batch mode CoverExist and
 * Insert share the set of known digests, and Insert leaves the commit to the caller that writes
 * the titles.
 */
#include "DBCovers.h"

#include "AppFolders.h"
#include "LogDebug.h"
#include "Translate.h"
#include "UserMessages.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>

namespace {
constexpr const char* kNoCoverFile = "NoCover128.png";
constexpr int kIdsCommitEvery = 10000;

// Kinds are compared trimmed and in lower case, so " JPEG " gives "JPG". An unknown kind gives
// null, which callers must test before handing it to Qt.
const char* QtFormatOf(const QString& fKind) {
    const QString k = fKind.trimmed().toLower();
    if (k == QLatin1String("jpg") || k == QLatin1String("jpeg"))
        return "JPG";
    if (k == QLatin1String("png"))
        return "PNG";
    if (k == QLatin1String("bmp"))
        return "BMP";
    return nullptr;
}
} // namespace

TDBCovers::TDBCovers(TDBObjectRoot* fDBobj) : TCustomAudioDBObjects(fDBobj) {
    TableName = QStringLiteral("COVERS");
    KeyFieldsName = QStringLiteral("MD5");
    IndexOfField = QStringLiteral("MD5");
    // Without a connection both stay null, and the methods that need them return false.
    if (oDBObj) {
        oPickDas = oDBObj->CreateDataset();
        oQuery = oDBObj->CreateQuery(nullptr, true);
    }
}

TDBCovers::~TDBCovers() = default;

QString TDBCovers::NoCoverFileName() {
    // A picture in the data folder takes precedence over the installed one. The second path is
    // returned without a check, so the file may be absent.
    const QString own = quorvel::DataFolder(QLatin1String(quorvel::kAppName)) + QLatin1String(kNoCoverFile);
    if (QFileInfo::exists(own))
        return own;
    return quorvel::ShareFolder() + QLatin1String(kNoCoverFile);
}

bool TDBCovers::_InsertNoCoverPicture() {
    if (!oQuery)
        return false;
    const QString fileName = NoCoverFileName();
    QImage image;
    QByteArray bytes;
    if (image.load(fileName, "PNG")) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            bytes.clear();
    }
    // Covers both failures: a picture that did not load never filled bytes, and one that did not
    // encode had them cleared. Encoding again as PNG makes the stored bytes agree with the kind
    // 'png' written below.
    if (bytes.isEmpty()) {
        quorvel::ShowError(quorvel::TrText("Cannot load the picture ") + fileName);
        return false;
    }
    ssql = QStringLiteral("UPDATE or INSERT INTO COVERS (MD5,GT,COVER) VALUES('N/A', 'png', :COVER)");
    oQuery->SetSQL(ssql);
    oQuery->SetAutoCommit(true);
    oQuery->SetParam(QStringLiteral("COVER"), bytes, true);
    QString error;
    if (!oQuery->Execute(&error)) {
        quorvel::ShowError(quorvel::TrText("Cannot store the picture ") + fileName + QLatin1Char('\n') +
                           error);
        return false;
    }
    return true;
}

void TDBCovers::SetBatchMode(bool fOn) {
    oBatch = fOn;
    // Forgotten on switching on as well as off, so a scan does not start with digests remembered
    // before it.
    oKnown.clear();
    if (oExistDas)
        oExistDas->SetKeepPrepared(fOn);
}

bool TDBCovers::CoverExist(const QString& fNDX) {
    // Only hits are remembered. A digest not found is asked for again, because it may be stored in
    // the meantime.
    if (oBatch && oKnown.contains(fNDX))
        return true;
    if (!oDBObj)
        return false;
    // During a scan one prepared statement serves every look-up.
    static const QString kExist = QStringLiteral("SELECT MD5 FROM COVERS WHERE MD5 = :MD5");
    if (!oExistDas)
        oExistDas = oDBObj->CreateDataset();
    oExistDas->SetKeepPrepared(oBatch);
    // Setting the text only when it differs leaves the prepared statement in place from one
    // look-up to the next.
    if (oExistDas->SQL() != kExist)
        oExistDas->SetSQL(kExist);
    oExistDas->SetParam(QStringLiteral("MD5"), fNDX);
    const bool found = oExistDas->Open() && !oExistDas->IsEmpty();
    oExistDas->Close();
    if (found && oBatch)
        oKnown.insert(fNDX);
    return found;
}

bool TDBCovers::Insert(const QString& fNDX, const QString& fGT, const QByteArray& fMemStream) {
    if (fMemStream.isEmpty() || !oQuery)
        return false;
    ssql = QStringLiteral("INSERT INTO COVERS (MD5, GT ,COVER) VALUES(:MD5, :GT, :COVER)");
    oQuery->SetSQL(ssql);
    // In batch mode the cover waits for the caller's commit; TDBTitles commits after every
    // thousandth import record and at the end.
    oQuery->SetAutoCommit(!oBatch);
    oQuery->SetParam(QStringLiteral("MD5"), fNDX);
    oQuery->SetParam(QStringLiteral("GT"), fGT);
    oQuery->SetParam(QStringLiteral("COVER"), fMemStream, true);
    QString error;
    if (!oQuery->Execute(&error)) {
        quorvel::DebugTrace(QStringLiteral("Cover %1 not stored: %2").arg(fNDX, error));
        return false;
    }
    // Remembered only once the insert has succeeded, so a failed cover is not reported as present.
    if (oBatch)
        oKnown.insert(fNDX);
    return true;
}

bool TDBCovers::SelectOne(const QString& fNDX, QString& fGT, QByteArray& fMemStream) {
    // The kind is emptied up front, but fMemStream keeps its former content when nothing is found,
    // so callers have to go by the result.
    fGT.clear();
    if (!oPickDas)
        return false;
    ssql = QStringLiteral("SELECT GT, COVER FROM COVERS WHERE (MD5 = :MD5)");
    oPickDas->SetSQL(ssql);
    oPickDas->SetParam(QStringLiteral("MD5"), fNDX);
    bool found = false;
    if (oPickDas->Open() && !oPickDas->IsEmpty()) {
        fGT = oPickDas->Fields(0).AsString().trimmed();
        fMemStream = oPickDas->Fields(1).AsBytes();
        found = true;
    }
    oPickDas->Close();
    return found;
}

bool TDBCovers::AssignCoverToPicture(const QString& fMD5, QImage& fPicture) {
    QString kind;
    QByteArray bytes;
    if (!SelectOne(fMD5, kind, bytes))
        return false;
    const char* format = QtFormatOf(kind);
    if (!format)
        return false;
    // Decoding goes into a local image, so fPicture is unchanged on failure.
    QImage image;
    if (!image.loadFromData(bytes, format))
        return false;
    fPicture = image;
    return true;
}

bool TDBCovers::FillUpAlbumCompoNDX(TDBDataset* fDataset) {
    if (!fDataset || !oDBObj || !oQuery)
        return false;
    // The loop below moves the caller's current row, so its number is kept here and set again at
    // the end.
    const int current = fDataset->RecNo();
    oQuery->SetSQL(QStringLiteral("DELETE FROM IDS"));
    oQuery->SetAutoCommit(true);
    QString error;
    if (!oQuery->Execute(&error)) {
        quorvel::DebugTrace(QStringLiteral("IDS not emptied: ") + error);
        return false;
    }
    auto upsert = oDBObj->CreateQuery(nullptr, false);
    // A key that occurs several times ends up as one row where NDX is the primary key: 7, 7, 9
    // leaves 7 and 9.
    upsert->SetSQL(QStringLiteral("UPDATE OR INSERT INTO IDS (NDX) VALUES (:NDX)"));
    bool ok = true;
    int count = 0;
    if (fDataset->Active()) {
        for (fDataset->First(); !fDataset->Eof(); fDataset->Next()) {
            const TDBField key = fDataset->Fields(0);
            if (key.IsNull())
                continue;
            upsert->SetParam(QStringLiteral("NDX"), key.AsLargeInt());
            if (!upsert->Execute(&error)) {
                quorvel::DebugTrace(QStringLiteral("IDS: ") + error);
                ok = false;
                break;
            }
            // With 25000 keys, commits happen after 10000 and 20000, and the one after the loop
            // takes the last 5000. That one also runs after a failure, so the keys written before
            // it stay in IDS although the result is false.
            if (++count % kIdsCommitEvery == 0)
                oDBObj->CommitQuery(upsert.get());
        }
        oDBObj->CommitQuery(upsert.get());
        if (current > 0)
            fDataset->SetRecNo(current);
    }
    return ok;
}

QString TDBCovers::TitlesWhereSQL(const QString& fKey, const QString&, bool& fuseTableJoin) {
    fuseTableJoin = false;
    return QStringLiteral("(T.MD5 = ") + SQLQuote(fKey) + QLatin1Char(')');
}

bool TDBCovers::DeleteAll() {
    if (!oQuery)
        return false;
    // Cleared before the delete, otherwise CoverExist would go on reporting removed covers in
    // batch mode. The "N/A" row goes with the rest and returns with _InsertNoCoverPicture, which
    // ImportDataStart calls.
    oKnown.clear();
    oQuery->SetSQL(QStringLiteral("DELETE FROM COVERS"));
    oQuery->SetAutoCommit(true);
    QString error;
    if (!oQuery->Execute(&error)) {
        quorvel::DebugTrace(QStringLiteral("COVERS not emptied: ") + error);
        return false;
    }
    return true;
}
