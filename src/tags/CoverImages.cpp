/*
 * Works on cover pictures as encoded bytes: it derives their kind from an extension, MIME text or
 * signature, decodes, scales and re-encodes them with Qt, and picks a picture file for an audio
 * folder. Picture files are loaded through ReadPictureFile, which checks type and size before
 * opening. In the resize path decode, scaled and encode run in turn, and a null image or an empty
 * array carries a failure through to the end, so only the last result needs testing. The cover
 * search works on paths alone and decodes nothing. No state is kept between calls.
 */
#include "CoverImages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>

namespace quorvel {

// The size test is strict: the cap is 32 * 1024 * 1024 = 33554432 bytes, so a file of exactly that
// size is refused and one of 33554431 bytes passes.
bool IsReadablePictureFile(const QString& fPath) {
    if (fPath.trimmed().isEmpty())
        return false;
    const QFileInfo fi(fPath);
    // QFileInfo follows symbolic links; isFile() is false for folders,
    // devices, FIFOs and sockets.
    return fi.exists() && fi.isFile() && fi.size() < kMaxPictureFileSize;
}

QByteArray ReadPictureFile(const QString& fPath) {
    if (!IsReadablePictureFile(fPath))
        return QByteArray();
    QFile f(fPath);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    // Read no more than the cap even if the file grew since it was checked.
    QByteArray data = f.read(kMaxPictureFileSize);
    // Bytes left over mean the file has outgrown the cap since the check. The data is dropped
    // then, because a cut-off picture would be handed on as if it were whole.
    if (!f.atEnd())
        return QByteArray();
    return data;
}

// Accepts the extension with or without its dot: " .JPG" is trimmed and lowered to ".jpg", then
// becomes "jpg". "gif" gives None, so the loaders that go by extension refuse GIF files.
TGraphicType GraphicTypeFromExt(const QString& fExt) {
    QString e = fExt.trimmed().toLower();
    if (e.startsWith(QLatin1Char('.')))
        e.remove(0, 1);
    if (e == QLatin1String("jpg") || e == QLatin1String("jpeg"))
        return TGraphicType::JPEG;
    if (e == QLatin1String("png"))
        return TGraphicType::PNG;
    if (e == QLatin1String("bmp"))
        return TGraphicType::BMP;
    return TGraphicType::None;
}

QString ExtFromGraphicType(TGraphicType fType) {
    switch (fType) {
    case TGraphicType::JPEG:
        return QStringLiteral("jpg");
    case TGraphicType::PNG:
        return QStringLiteral("png");
    case TGraphicType::BMP:
        return QStringLiteral("bmp");
    default:
        return QString();
    }
}

TGraphicType FromMimeToGraphicType(const QString& fMime) {
    const QString m = fMime.trimmed().toLower();
    // In ID3v2 the MIME text "-->" says that the data is a link and not a picture, so there is no
    // image kind to return.
    if (m.startsWith(QLatin1String("-->")))
        return TGraphicType::None;
    if (m == QLatin1String("image/jpeg") || m == QLatin1String("image/jpg") || m == QLatin1String("jpg") ||
        m == QLatin1String("jpeg"))
        return TGraphicType::JPEG;
    if (m == QLatin1String("image/bmp") || m == QLatin1String("bmp"))
        return TGraphicType::BMP;
    if (m == QLatin1String("image/png") || m == QLatin1String("png"))
        return TGraphicType::PNG;
    // Empty and unknown texts also end here. For Other, formatOf names no format, so decode lets
    // Qt find it from the bytes.
    return TGraphicType::Other;
}

QString FromGraphicTypeToMime(TGraphicType fType) {
    switch (fType) {
    case TGraphicType::JPEG:
        // FromMimeToGraphicType accepts this spelling as well as "image/jpeg", so JPEG, like PNG
        // and BMP, survives the way to MIME text and back.
        return QStringLiteral("image/jpg");
    case TGraphicType::PNG:
        return QStringLiteral("image/png");
    case TGraphicType::BMP:
        return QStringLiteral("image/bmp");
    case TGraphicType::GIF:
        return QStringLiteral("image/gif");
    default:
        return QStringLiteral("-->");
    }
}

// Looks at the leading bytes first and asks Qt only when no signature fits. A returned kind tells
// how the data starts, not that the whole picture can be decoded.
TGraphicType GraphicTypeFromBytes(const QByteArray& fBytes) {
    if (fBytes.startsWith("\xFF\xD8\xFF"))
        return TGraphicType::JPEG;
    if (fBytes.startsWith("\x89PNG\r\n\x1A\n"))
        return TGraphicType::PNG;
    if (fBytes.startsWith("BM"))
        return TGraphicType::BMP;
    if (fBytes.startsWith("GIF87a") || fBytes.startsWith("GIF89a"))
        return TGraphicType::GIF;
    if (fBytes.isEmpty())
        return TGraphicType::None;
    // The buffer need not be opened here: QImageReader opens a closed device itself. canRead() is
    // a quick test, so a later decode may still fail.
    QBuffer buf;
    buf.setData(fBytes);
    QImageReader reader(&buf);
    return reader.canRead() ? TGraphicType::Other : TGraphicType::None;
}

static const char* formatOf(TGraphicType fType) {
    switch (fType) {
    case TGraphicType::JPEG:
        return "JPEG";
    case TGraphicType::PNG:
        return "PNG";
    case TGraphicType::BMP:
        return "BMP";
    case TGraphicType::GIF:
        return "GIF";
    default:
        return nullptr; // let the reader find out
    }
}

// Returns a null image on failure. Kind None is refused even if the bytes hold a picture, while a
// wrong kind is tolerated: a PNG passed as JPEG fails the first attempt and loads in the second.
static QImage decode(const QByteArray& fBytes, TGraphicType fType) {
    QImage img;
    if (fBytes.isEmpty() || fType == TGraphicType::None)
        return img;
    if (!img.loadFromData(fBytes, formatOf(fType)))
        img.loadFromData(fBytes); // mislabelled picture: trust its bytes
    return img;
}

static QByteArray encode(const QImage& fImage, TGraphicType fType) {
    QByteArray out;
    if (fImage.isNull())
        return out;
    // The buffer writes straight into out, so out has to be declared first and outlive it.
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    const char* fmt = fType == TGraphicType::JPEG ? "JPEG" : fType == TGraphicType::BMP ? "BMP" : "PNG";
    // JPEG is saved at quality 90; -1 leaves the setting to Qt. After a failed save, out may hold
    // part of a picture, so it is emptied.
    if (!fImage.save(&buf, fmt, fType == TGraphicType::JPEG ? 90 : -1))
        out.clear();
    return out;
}

// The shorter side is computed first, because it needs the longer side's old value. 600 x 400 with
// fMax 300 gives 300 * 400 / 600 = 200, so 300 x 200. Small pictures are enlarged: 100 x 50
// becomes 300 x 150. The double keeps the product from overflowing an int.
void ScaleToMax(int& fW, int& fH, int fMax) {
    if (fW <= 0 || fH <= 0)
        return;
    if (fW >= fH) {
        fH = static_cast<int>(std::lround(static_cast<double>(fMax) * fH / fW));
        fW = fMax;
    } else {
        fW = static_cast<int>(std::lround(static_cast<double>(fMax) * fW / fH));
        fH = fMax;
    }
}

static QImage scaled(const QImage& fImage, int fMax) {
    int w = fImage.width();
    int h = fImage.height();
    ScaleToMax(w, h, fMax);
    // Catches a null image, whose sides are 0, and very narrow ones: 2000 x 1 with fMax 500 gives
    // a height of 0.25, rounded to 0.
    if (w <= 0 || h <= 0)
        return QImage();
    return fImage.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QByteArray ResizeImageBytes(const QByteArray& fBytes, TGraphicType fType, int fMax) {
    if (fMax <= 0)
        return QByteArray();
    // The bytes may be decoded as another format than fType, but encoding goes by fType, so a PNG
    // labelled JPEG comes out as a real JPEG.
    return encode(scaled(decode(fBytes, fType), fMax), fType);
}

// Takes the file name first, so a dot in a folder name does not count: "/a.b/cover" has no
// extension. At most five characters after the last dot are kept, which is enough for "jpeg".
static QString extensionOf(const QString& fFileName) {
    const QString name = QFileInfo(fFileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1, 5).trimmed();
}

QString ResizePictureFile(const QString& fFileName, QByteArray& fStream, int fMax) {
    fStream.clear();
    const QString ext = extensionOf(fFileName);
    // The kind is settled before the file is read, so a file with an unsupported extension is
    // never opened.
    const TGraphicType kind = GraphicTypeFromExt(ext);
    if (kind == TGraphicType::None)
        return QString();
    fStream = ResizeImageBytes(ReadPictureFile(fFileName), kind, fMax);
    return fStream.isEmpty() ? QString() : ext.toLower();
}

TGraphicType LoadPictureFile(const QString& fFileName, QByteArray& fStream, int& fWidth, int& fHeight) {
    fStream.clear();
    fWidth = 0;
    fHeight = 0;
    const TGraphicType kind = GraphicTypeFromExt(extensionOf(fFileName));
    if (kind == TGraphicType::None)
        return kind;
    const QImage img = decode(ReadPictureFile(fFileName), kind);
    // Re-encoding in the kind named by the extension makes the stream agree with the returned kind
    // even when the file is misnamed. Nothing is scaled, so the size of img is also that of the
    // stream.
    fStream = encode(img, kind);
    if (fStream.isEmpty())
        return TGraphicType::None;
    fWidth = img.width();
    fHeight = img.height();
    return kind;
}

bool MeasureImage(TGraphicType fType, const QByteArray& fStream, int& fWidth, int& fHeight) {
    fWidth = 0;
    fHeight = 0;
    QBuffer buf;
    buf.setData(fStream);
    QImageReader reader(&buf, formatOf(fType));
    // The reader can often tell the size without decoding the pixels. A full decode follows only
    // if it cannot, for example because the label is wrong.
    QSize size = fType == TGraphicType::None ? QSize() : reader.size();
    if (size.isEmpty() && fType != TGraphicType::None)
        size = decode(fStream, fType).size();
    if (size.isEmpty())
        return false;
    fWidth = size.width();
    fHeight = size.height();
    return true;
}

// On failure fPicture keeps its old image, unlike the stream and size outputs of the loaders
// above, which are reset first.
bool LoadPictureFromBytes(const QByteArray& fStream, const QString& fExt, QImage& fPicture) {
    const TGraphicType kind = GraphicTypeFromExt(fExt);
    if (kind == TGraphicType::None)
        return false;
    const QImage img = decode(fStream, kind);
    if (img.isNull())
        return false;
    fPicture = img;
    return true;
}

bool FindCoverInFolder(const QString& fFolder, const QString& fAlbum, QString& fPath,
                       const std::function<void(const QString&)>& fOnAmbiguous) {
    const QDir dir(fFolder);
    QStringList files;
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
        const QString ext = fi.suffix().toLower();
        if (ext == QLatin1String("jpeg") || ext == QLatin1String("jpg") || ext == QLatin1String("png"))
            files.append(fi.absoluteFilePath());
    }
    std::sort(files.begin(), files.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    if (files.isEmpty())
        return false;
    if (files.size() == 1) {
        fPath = files.first();
        return true;
    }
    // The files are listed with absolute paths, so the preferred names are compared as absolute
    // paths too.
    const QString prefix = QDir(fFolder).absolutePath() + QLatin1Char('/');
    const QStringList preferred = {QStringLiteral("cover.jpg"),    QStringLiteral("cover.jpeg"),
                                   QStringLiteral("cover.png"),    QStringLiteral("front.jpg"),
                                   QStringLiteral("front.png"),    QStringLiteral("folder.jpg"),
                                   fAlbum + QStringLiteral(".jpg")};
    // The names form the outer loop, so their order decides and not that of the files: with
    // "front.jpg" and "cover.png" in one folder, "cover.png" wins.
    for (const QString& name : preferred)
        for (const QString& f : files)
            if (f.compare(prefix + name, Qt::CaseInsensitive) == 0) {
                fPath = f;
                return true;
            }
    if (fOnAmbiguous)
        fOnAmbiguous(fFolder);
    return false;
}

// "../Music/a.jpg" with the drive "/media/x" becomes "/media/x/Music/a.jpg". A path that does not
// start with "../" is returned as it is.
QString RelativeToAbsolute(const QString& fPath, const QString& fDrive) {
    QString p = fPath;
    if (p.startsWith(QLatin1String("../")))
        p.replace(0, 3, (fDrive.endsWith(QLatin1Char('/')) ? fDrive : fDrive + QLatin1Char('/')));
    return p;
}

QString AbsoluteToRelative(const QString& fPath, const QString& fDrive) {
    // The closing slash keeps "/media/xy/a.jpg" from being taken as lying under "/media/x".
    const QString root = fDrive.endsWith(QLatin1Char('/')) ? fDrive : fDrive + QLatin1Char('/');
    QString p = fPath;
    // With an empty drive the root would be "/" and match every absolute path, hence the first
    // test.
    if (!fDrive.isEmpty() && p.startsWith(root))
        p.replace(0, root.size(), QStringLiteral("../"));
    return p;
}

bool FindBetterCover(const TCoverRecord& fRec, QString& fPath,
                     const std::function<void(const QString&)>& fOnAmbiguous) {
    if (!fRec.IsPortable) {
        // The name has to be tested too: without one, the joined path is only the folder, which
        // may well exist.
        if (QFileInfo::exists(fRec.CoverDir + fRec.CoverName) && !fRec.CoverName.isEmpty())
            return false;
        // A file of the recorded name beside the audio is preferred to a search by the usual
        // names, since the picture may have moved along with its album.
        if (!fRec.CoverName.isEmpty() && QFileInfo(fRec.AudioDir + fRec.CoverName).isFile()) {
            fPath = fRec.AudioDir + fRec.CoverName;
            return true;
        }
        return FindCoverInFolder(fRec.AudioDir, QString(), fPath, fOnAmbiguous);
    }
    // The stored paths are relative to the drive, so they are made absolute for the file tests;
    // whatever goes into fPath is turned back into the stored form.
    const QString recorded = RelativeToAbsolute(fRec.CoverDir + fRec.CoverName, fRec.DriveLetter);
    const QString audioDir = RelativeToAbsolute(fRec.AudioDir, fRec.DriveLetter);
    QString found;
    if (fRec.CoverName.isEmpty() || !QFileInfo::exists(recorded)) {
        if (!fRec.CoverName.isEmpty() && QFileInfo(audioDir + fRec.CoverName).isFile()) {
            fPath = AbsoluteToRelative(fRec.AudioDir + fRec.CoverName, fRec.DriveLetter);
            return true;
        }
        if (!FindCoverInFolder(audioDir, QString(), found, fOnAmbiguous))
            return false;
        fPath = AbsoluteToRelative(found, fRec.DriveLetter);
        return true;
    }
    // The recorded picture exists but is not stored relative to the drive. A picture in the audio
    // folder replaces it if the search finds one; otherwise the record stays.
    if (!fRec.CoverDir.startsWith(QLatin1Char('.'))) {
        if (!FindCoverInFolder(audioDir, QString(), found, fOnAmbiguous))
            return false;
        fPath = AbsoluteToRelative(found, fRec.DriveLetter);
        return true;
    }
    return false;
}

} // namespace quorvel
