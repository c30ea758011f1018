#include "CoverKey.h"

#include "AudioData.h"
#include "CoverImages.h"
#include "DBCovers.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace quorvel::covers {

namespace {

constexpr qint64 kMaxPictureFileSize = 32 * 1024 * 1024;

const char* QtFormatOf(const QString& fKind) {
    if (fKind == QLatin1String("jpg"))
        return "JPG";
    if (fKind == QLatin1String("png"))
        return "PNG";
    if (fKind == QLatin1String("bmp"))
        return "BMP";
    return nullptr;
}

QSize ScaledSize(const QSize& fSize, int fMaxSide) {
    const int w = fSize.width();
    const int h = fSize.height();
    if (w >= h)
        return {fMaxSide, std::max(1, static_cast<int>(std::lround(double(fMaxSide) * h / w)))};
    return {std::max(1, static_cast<int>(std::lround(double(fMaxSide) * w / h))), fMaxSide};
}

TCoverPicture Encode(const QImage& fImage, const QString& fKind, int fMaxSide) {
    TCoverPicture result;
    if (fImage.isNull() || fImage.width() <= 0 || fImage.height() <= 0)
        return result;
    const QImage scaled =
        fImage.scaled(ScaledSize(fImage.size(), fMaxSide), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QBuffer buffer(&result.Bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, QtFormatOf(fKind))) {
        result.Bytes.clear();
        return result;
    }
    result.Kind = fKind;
    return result;
}

// The kind the bytes really are, when it is one of the three.
QString SniffKind(const QByteArray& fBytes) {
    QBuffer buffer;
    buffer.setData(fBytes);
    buffer.open(QIODevice::ReadOnly);
    return KindFromExtension(QString::fromLatin1(QImageReader::imageFormat(&buffer)));
}

} // namespace

QString KindFromExtension(const QString& fExtension) {
    const QString ext = fExtension.trimmed().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return QStringLiteral("jpg");
    if (ext == QLatin1String("png") || ext == QLatin1String("bmp"))
        return ext;
    return {};
}

QString CoverDigest(const QByteArray& fBytes) {
    return QString::fromLatin1(QCryptographicHash::hash(fBytes, QCryptographicHash::Md5).toHex().toUpper());
}

TCoverPicture ScalePicture(const QByteArray& fBytes, const QString& fKind, int fMaxSide) {
    const QString kind = KindFromExtension(fKind);
    if (kind.isEmpty() || fBytes.isEmpty() || fMaxSide <= 0)
        return {};
    QImage image;
    if (image.loadFromData(fBytes, QtFormatOf(kind)))
        return Encode(image, kind, fMaxSide);
    const QString actual = SniffKind(fBytes);
    if (!actual.isEmpty() && actual != kind && image.loadFromData(fBytes, QtFormatOf(actual)))
        return Encode(image, actual, fMaxSide);
    // Any other picture the decoders know is encoded in the kind announced.
    if (actual.isEmpty() && image.loadFromData(fBytes))
        return Encode(image, kind, fMaxSide);
    return {};
}

TCoverPicture ScalePictureFile(const QString& fFileName, int fMaxSide) {
    const QFileInfo info(fFileName);
    // Only regular files of a sane size: never a device, FIFO or folder.
    if (fFileName.isEmpty() || !info.isFile() || info.size() > kMaxPictureFileSize)
        return {};
    const QString kind = KindFromExtension(info.suffix());
    if (kind.isEmpty())
        return {};
    QFile file(fFileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ScalePicture(file.readAll(), kind, fMaxSide);
}

QString FindFolderCover(const QString& fFolder, const QString& fAlbum) {
    if (fFolder.isEmpty())
        return {};
    QDir dir(fFolder);
    if (!dir.exists())
        return {};
    QStringList pictures;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString ext = entry.suffix().toLower();
        if (ext == QLatin1String("jpeg") || ext == QLatin1String("jpg") || ext == QLatin1String("png") ||
            ext == QLatin1String("bmp"))
            pictures << entry.filePath();
    }
    if (pictures.isEmpty())
        return {};
    if (pictures.size() == 1)
        return pictures.first();
    std::sort(pictures.begin(), pictures.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });

    const QString prefix = QDir(fFolder).path() + QLatin1Char('/');
    QStringList candidates;
    candidates << prefix + fAlbum + QStringLiteral(".jpg");
    for (const char* ext : {"jpeg", "jpg", "png", "bmp"})
        for (const char* name : {"cover", "front", "folder"})
            candidates << prefix + QLatin1String(name) + QLatin1Char('.') + QLatin1String(ext);
    for (const QString& candidate : candidates) {
        for (const QString& picture : pictures) {
            if (picture.compare(candidate, Qt::CaseInsensitive) == 0)
                return picture;
        }
    }
    return {};
}

QString ComputeCoverKey(const TCoverSources& fSources, const TCoverAccept& fAccept, QString* fKind) {
    if (fKind)
        fKind->clear();
    for (int source = 0; source < 3; ++source) {
        TCoverPicture picture;
        switch (source) {
        case 0:
            picture = ScalePicture(fSources.CoverBytes, fSources.CoverKind);
            break;
        case 1:
            picture = ScalePictureFile(fSources.PictureFileName.trimmed());
            break;
        default:
            picture = ScalePictureFile(FindFolderCover(fSources.AudioFolder, fSources.Album));
            break;
        }
        if (picture.Bytes.isEmpty())
            continue;
        const QString digest = CoverDigest(picture.Bytes);
        if (!fAccept || fAccept(digest, picture)) {
            if (fKind)
                *fKind = picture.Kind;
            return digest;
        }
    }
    return QString::fromLatin1(kNoCoverKey);
}

QString ComputeResize_ComputeMD5(const TCoverSources& fSources, QString& fGraphicType) {
    return ComputeCoverKey(fSources, {}, &fGraphicType);
}

QString ComputeMD5_Insert(const TCoverSources& fSources, TDBCovers& fCovers) {
    return ComputeCoverKey(fSources, [&fCovers](const QString& fDigest, const TCoverPicture& fPicture) {
        return fCovers.CoverExist(fDigest) || fCovers.Insert(fDigest, fPicture.Kind, fPicture.Bytes);
    });
}

TCoverSources CoverSourcesOf(const TAudioDataRead& fdata) {
    TCoverSources sources;
    if (fdata.GraphicType != TGraphicType::None && !fdata.CoverInMem.isEmpty()) {
        sources.CoverBytes = fdata.CoverInMem;
        sources.CoverKind = quorvel::ExtFromGraphicType(fdata.GraphicType);
        if (sources.CoverKind.isEmpty()) // GIF and other decodable kinds
            sources.CoverKind = QStringLiteral("png");
    }
    sources.PictureFileName = fdata.Tag(etPictureFileName).trimmed();
    if (!fdata.FilePath.isEmpty())
        sources.AudioFolder = QFileInfo(fdata.FilePath).absolutePath();
    sources.Album = fdata.Tag(etAlbum);
    return sources;
}

QString ComputeResize_ComputeMD5(const TAudioDataRead& fdata, QString& fGraphicType) {
    return ComputeResize_ComputeMD5(CoverSourcesOf(fdata), fGraphicType);
}

QString ComputeMD5_Insert(const TAudioDataRead& fdata, TDBCovers& fCovers) {
    return ComputeMD5_Insert(CoverSourcesOf(fdata), fCovers);
}

} // namespace quorvel::covers
