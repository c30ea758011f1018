/*
 * Turns the pictures available for a track into one cover key, the digest of the picture after
 * scaling and encoding. Sources are tried in a fixed order: embedded bytes, the picture file named
 * in the tags, then a picture found in the audio folder; the first that yields a digest and is
 * accepted wins, otherwise the key is kNoCoverKey. The cache is shared by all these steps, holding
 * scaled pictures, digests by source and folder searches. Failure is signalled throughout by an
 * empty picture, path or digest, not by an exception.
 */
#include "CoverKey.h"

#include "AudioData.h"
#include "CoverImages.h"
#include "CoverKeyCache.h"
#include "DBCovers.h"
#include "JpegScaled.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace quorvel::covers {

namespace {

// 32 MiB, inclusive. The limit matters because an accepted file is read whole into memory before
// decoding.
constexpr qint64 kMaxPictureFileSize = 32 * 1024 * 1024;

// Null for anything but the three normalized kinds. The calls below pass names that have already
// gone through KindFromExtension.
const char* QtFormatOf(const QString& fKind) {
    if (fKind == QLatin1String("jpg"))
        return "JPG";
    if (fKind == QLatin1String("png"))
        return "PNG";
    if (fKind == QLatin1String("bmp"))
        return "BMP";
    return nullptr;
}

// Scales and encodes one decoded image. Kind is set only on success, and empty Bytes tells the
// callers that it failed.
TCoverPicture Encode(const QImage& fImage, const QString& fKind, int fMaxSide) {
    TCoverPicture result;
    if (fImage.isNull() || fImage.width() <= 0 || fImage.height() <= 0)
        return result;
    // CoverSize has already settled both sides, so Qt must use that size exactly instead of
    // fitting the image into it again.
    const QImage scaled =
        fImage.scaled(CoverSize(fImage.size(), fMaxSide), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QBuffer buffer(&result.Bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, QtFormatOf(fKind))) {
        // A failed save may have written part of the picture. Without clearing it, callers would
        // take the fragment for a valid cover.
        result.Bytes.clear();
        return result;
    }
    result.Kind = fKind;
    return result;
}

// Identity of a file's content as the file system tells it: inode, size and
// modification and change times to the nanosecond. Empty when it cannot be read.
QByteArray statKey(const QString& fPath) {
    // The change time is included because a program can set the modification time back after
    // rewriting a file, while the change time still moves.
    struct stat st {};
    if (::stat(QFile::encodeName(fPath).constData(), &st) != 0)
        return {};
    return QByteArray::number(qulonglong(st.st_ino)) + '|' + QByteArray::number(qlonglong(st.st_size)) + '|' +
           QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + '|' +
           QByteArray::number(qlonglong(st.st_ctim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(st.st_ctim.tv_nsec));
}

// A file as the cache knows it: its absolute path and its state; empty when
// its state cannot be read (such a file is not remembered).
QString fileIdentity(const QString& fPath) {
    const QByteArray state = statKey(fPath);
    if (state.isEmpty())
        return {};
    return QFileInfo(fPath).absoluteFilePath() + QLatin1Char('|') + QString::fromLatin1(state);
}

// The kind the bytes really are, when it is one of the three.
QString SniffKind(const QByteArray& fBytes) {
    // The format is read from the content, not from a name. Qt's "jpeg" becomes "jpg", and a
    // format such as GIF gives an empty string, which scalePicture treats differently from a wrong
    // kind.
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

// Upper-case hexadecimal, 32 characters. ComputeCoverKey returns this text as the key, so changing
// its case or the hash would no longer match keys already stored.
QString CoverDigest(const QByteArray& fBytes) {
    return QString::fromLatin1(QCryptographicHash::hash(fBytes, QCryptographicHash::Md5).toHex().toUpper());
}

namespace {
TCoverPicture scalePicture(const QByteArray& fBytes, const QString& fKind, int fMaxSide);
} // namespace

TCoverPicture ScalePicture(const QByteArray& fBytes, const QString& fKind, int fMaxSide) {
    return scalePicture(fBytes, fKind, fMaxSide);
}

TCoverPicture ScalePicture(TCoverKeyCache& fCache, const QByteArray& fBytes, const QString& fKind,
                           int fMaxSide) {
    if (fBytes.isEmpty() || fMaxSide <= 0)
        return {};
    // Remembered by a digest of the bytes: equal bytes, equal picture.
    QByteArray key = QCryptographicHash::hash(fBytes, QCryptographicHash::Md5);
    // The same bytes give different results for another kind or side, so both belong to the key:
    // "jpg" at 300 appends "jpg/300". The kind is taken as passed, so "jpeg" and "jpg" are
    // remembered separately.
    key += fKind.toLatin1() + '/' + QByteArray::number(fMaxSide);
    return fCache.Picture(key, [&] { return scalePicture(fBytes, fKind, fMaxSide); });
}

namespace {
// A JPEG bigger than the cover is decoded straight at a fraction of its size
// (libjpeg scales while decoding, by the smallest M/8 that keeps it no
// smaller than the cover) and then smoothed to the cover's size: a few times
// cheaper than decoding every pixel and scaling them all, for a picture of
// the same look.
bool loadJpegScaled(const QByteArray& fBytes, int fMaxSide, QImage& fImage) {
    if (DecodeJpegScaled(fBytes, fMaxSide, fImage))
        return true;
    QBuffer buffer;
    buffer.setData(fBytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "JPG");
    const QSize size = reader.size();
    // A picture that already fits gains nothing from reduced decoding; false sends it to the
    // ordinary decoding in scalePicture.
    if (!size.isValid() || std::max(size.width(), size.height()) <= fMaxSide)
        return false;
    // Must be set before read(), since the reader applies the size while decoding.
    reader.setScaledSize(CoverSize(size, fMaxSide));
    fImage = reader.read();
    return !fImage.isNull();
}

// Tries the announced kind first, then the kind found in the bytes, then whatever Qt can decode.
// Each success goes through Encode, which brings the image to its final size.
TCoverPicture scalePicture(const QByteArray& fBytes, const QString& fKind, int fMaxSide) {
    const QString kind = KindFromExtension(fKind);
    if (kind.isEmpty() || fBytes.isEmpty() || fMaxSide <= 0)
        return {};
    QImage image;
    if (kind == QLatin1String("jpg") && loadJpegScaled(fBytes, fMaxSide, image))
        return Encode(image, kind, fMaxSide);
    if (image.loadFromData(fBytes, QtFormatOf(kind)))
        return Encode(image, kind, fMaxSide);
    // Covers with a wrong label are kept under their real kind: PNG bytes announced as "jpg" fail
    // to load as JPEG, are recognized here and come back as a "png" picture.
    const QString actual = SniffKind(fBytes);
    if (!actual.isEmpty() && actual != kind && image.loadFromData(fBytes, QtFormatOf(actual)))
        return Encode(image, actual, fMaxSide);
    // Any other picture the decoders know is encoded in the kind announced.
    if (actual.isEmpty() && image.loadFromData(fBytes))
        return Encode(image, kind, fMaxSide);
    return {};
}

} // namespace

namespace {
// ScalePictureFile, with the cache when given.
TCoverPicture scalePictureFile(TCoverKeyCache* fCache, const QString& fFileName, int fMaxSide) {
    const QFileInfo info(fFileName);
    // Only regular files of a sane size: never a device, FIFO or folder.
    if (fFileName.isEmpty() || !info.isFile() || info.size() > kMaxPictureFileSize)
        return {};
    const QString kind = KindFromExtension(info.suffix());
    if (kind.isEmpty())
        return {};
    // Reading is put off into this function so that a remembered file need not be opened. With a
    // cache it calls ScalePicture, which uses the same cache again by content, so
    // TCoverKeyCache::Picture has to allow a nested call while it runs this function. Files with
    // equal bytes and kind can then share one result.
    const auto scale = [&]() -> TCoverPicture {
        QFile file(fFileName);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        return fCache ? ScalePicture(*fCache, bytes, kind, fMaxSide) : ScalePicture(bytes, kind, fMaxSide);
    };
    // A file is taken as unchanged while its inode, size and times are.
    const QString identity = fCache ? fileIdentity(fFileName) : QString();
    // Reached without a cache, or when the file's state cannot be read. The picture is then made
    // without being remembered under this file.
    if (identity.isEmpty())
        return scale();
    return fCache->Picture(identity.toUtf8() + '|' + QByteArray::number(fMaxSide), scale);
}
} // namespace

TCoverPicture ScalePictureFile(const QString& fFileName, int fMaxSide) {
    return scalePictureFile(nullptr, fFileName, fMaxSide);
}

TCoverPicture ScalePictureFile(TCoverKeyCache& fCache, const QString& fFileName, int fMaxSide) {
    return scalePictureFile(&fCache, fFileName, fMaxSide);
}

namespace {
QString findFolderCover(const QString& fFolder, const QString& fAlbum);
} // namespace

QString FindFolderCover(const QString& fFolder, const QString& fAlbum) {
    if (fFolder.isEmpty() || !QFileInfo(fFolder).isDir())
        return {};
    return findFolderCover(fFolder, fAlbum);
}

QString FindFolderCover(TCoverKeyCache& fCache, const QString& fFolder, const QString& fAlbum) {
    if (fFolder.isEmpty())
        return {};
    const QFileInfo info(fFolder);
    if (!info.isDir())
        return {};
    // Listing the folder again for each of its tracks is avoided while the
    // folder's entries stay the same.
    const QByteArray state = statKey(fFolder);
    // A null character cannot occur in a path, so it separates folder and album without ambiguity.
    const QString key = info.absoluteFilePath() + QChar(0) + fAlbum;
    QString path;
    if (fCache.FindFolderCover(key, state, path))
        return path;
    path = findFolderCover(fFolder, fAlbum);
    // An empty path is stored too, so a folder without a cover is not listed again for each track.
    fCache.StoreFolderCover(key, state, path);
    return path;
}

namespace {
QString findFolderCover(const QString& fFolder, const QString& fAlbum) {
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
    // A lone picture is taken whatever its name; names matter only when there is a choice.
    if (pictures.size() == 1)
        return pictures.first();
    std::sort(pictures.begin(), pictures.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });

    // Built from the same folder text as the entries' own paths, because the two are compared as
    // whole strings below.
    const QString prefix = QDir(fFolder).path() + QLatin1Char('/');
    QStringList candidates;
    // The album's name comes first, with ".jpg" only. An album containing "/" matches nothing
    // here, as no file name can hold that character.
    candidates << prefix + fAlbum + QStringLiteral(".jpg");
    // The extension is the outer loop, so it outweighs the name: "folder.jpeg" is chosen before
    // "cover.jpg".
    for (const char* ext : {"jpeg", "jpg", "png", "bmp"})
        for (const char* name : {"cover", "front", "folder"})
            candidates << prefix + QLatin1String(name) + QLatin1Char('.') + QLatin1String(ext);
    for (const QString& candidate : candidates) {
        for (const QString& picture : pictures) {
            if (picture.compare(candidate, Qt::CaseInsensitive) == 0)
                return picture;
        }
    }
    // Several pictures with no known name give no cover, rather than an arbitrary one of them.
    return {};
}

} // namespace

namespace {

using TDigest = TCoverKeyCache::TDigest;

// The digest and kind of a source's scaled picture, remembered by source.
TDigest remembered(TCoverKeyCache& fCache, const QString& fSource, const TPictureGetter& fPicture) {
    // Stays empty when no picture can be made. That result is stored as well, so an unusable
    // source is not decoded on every call; a hit may therefore return an empty digest.
    TDigest entry;
    if (!fSource.isEmpty() && fCache.FindDigest(fSource, entry))
        return entry;
    const TCoverPicture picture = fPicture();
    if (!picture.Bytes.isEmpty()) {
        entry.Digest = CoverDigest(picture.Bytes);
        entry.Kind = picture.Kind;
    }
    // An empty source means the content has no dependable identity, so nothing is looked up or
    // stored for it.
    if (!fSource.isEmpty())
        fCache.StoreDigest(fSource, entry);
    return entry;
}

TDigest digestOfBytes(TCoverKeyCache& fCache, const QByteArray& fBytes, const QString& fKind,
                      const TPictureGetter& fPicture) {
    if (fBytes.isEmpty())
        return {};
    // "B:" keeps sources made of bytes apart from the "F:" ones of files. The side is part of the
    // text because the digest is that of the scaled picture, not of these bytes.
    const QString source = QStringLiteral("B:") +
                           QString::fromLatin1(QCryptographicHash::hash(fBytes, QCryptographicHash::Md5).toHex()) +
                           QLatin1Char(':') + fKind + QLatin1Char(':') + QString::number(kCoverSide);
    return remembered(fCache, source, fPicture);
}

TDigest digestOfFile(TCoverKeyCache& fCache, const QString& fFileName, const TPictureGetter& fPicture) {
    if (fFileName.isEmpty())
        return {};
    const QString identity = fileIdentity(fFileName);
    const QString source = identity.isEmpty()
                               ? QString()
                               : QStringLiteral("F:") + identity + QLatin1Char(':') + QString::number(kCoverSide);
    return remembered(fCache, source, fPicture);
}

} // namespace

QString ComputeCoverKey(TCoverKeyCache& fCache, const TCoverSources& fSources, const TCoverAccept& fAccept,
                        QString* fKind) {
    // Cleared first, so it stays empty when kNoCoverKey is returned.
    if (fKind)
        fKind->clear();
    for (int source = 0; source < 3; ++source) {
        TPictureGetter picture;
        TDigest entry;
        switch (source) {
        case 0:
            picture = [&fCache, &fSources] {
                return ScalePicture(fCache, fSources.CoverBytes, fSources.CoverKind);
            };
            entry = digestOfBytes(fCache, fSources.CoverBytes, fSources.CoverKind, picture);
            break;
        case 1: {
            const QString path = fSources.PictureFileName.trimmed();
            // The path is copied into the getter: this block ends before fAccept may call it, so a
            // reference would dangle. The cache and sources outlive the loop and can be captured
            // by reference.
            picture = [&fCache, path] { return ScalePictureFile(fCache, path); };
            entry = digestOfFile(fCache, path, picture);
            break;
        }
        default: {
            // The folder is searched only after the first two sources gave no accepted picture,
            // which spares the listing for tracks with their own cover.
            const QString path = FindFolderCover(fCache, fSources.AudioFolder, fSources.Album);
            picture = [&fCache, path] { return ScalePictureFile(fCache, path); };
            entry = digestOfFile(fCache, path, picture);
            break;
        }
        }
        if (entry.Digest.isEmpty())
            continue;
        // Without fAccept the first digest wins. A refusal moves on to the next source, and the
        // getter lets fAccept obtain the picture itself only if it needs it.
        if (!fAccept || fAccept(entry.Digest, picture)) {
            if (fKind)
                *fKind = entry.Kind;
            return entry.Digest;
        }
    }
    return QString::fromLatin1(kNoCoverKey);
}

QString ComputeResize_ComputeMD5(TCoverKeyCache& fCache, const TCoverSources& fSources,
                                 QString& fGraphicType) {
    return ComputeCoverKey(fCache, fSources, {}, &fGraphicType);
}

// Returns a key only for a cover that is in fCovers or was just inserted. When a picture cannot be
// made or inserted, the next source is tried, and kNoCoverKey remains if all three fail.
QString ComputeMD5_Insert(TCoverKeyCache& fCache, const TCoverSources& fSources, TDBCovers& fCovers) {
    return ComputeCoverKey(
        fCache, fSources, [&fCovers](const QString& fDigest, const TPictureGetter& fPicture) {
            // A known digest needs no picture, so tracks sharing a cover skip both the scaling and
            // the insertion.
            if (fCovers.CoverExist(fDigest))
                return true;
            const TCoverPicture picture = fPicture();
            return !picture.Bytes.isEmpty() && fCovers.Insert(fDigest, picture.Kind, picture.Bytes);
        });
}

// Fields left empty make ComputeCoverKey pass over that source, so a track without an embedded
// picture, picture name or path needs no special case.
TCoverSources CoverSourcesOf(const TAudioDataRead& fdata) {
    TCoverSources sources;
    if (fdata.GraphicType != TGraphicType::None && !fdata.CoverInMem.isEmpty()) {
        sources.CoverBytes = fdata.CoverInMem;
        sources.CoverKind = quorvel::ExtFromGraphicType(fdata.GraphicType);
        // The bytes are not PNG, but scalePicture decodes them by content and uses this announced
        // kind for the encoding. An empty kind would make it refuse them.
        if (sources.CoverKind.isEmpty()) // GIF and other decodable kinds
            sources.CoverKind = QStringLiteral("png");
    }
    sources.PictureFileName = fdata.Tag(etPictureFileName).trimmed();
    // Skipped for an empty path, because absolutePath() would otherwise give the current directory
    // and its pictures would be searched.
    if (!fdata.FilePath.isEmpty())
        sources.AudioFolder = QFileInfo(fdata.FilePath).absolutePath();
    sources.Album = fdata.Tag(etAlbum);
    return sources;
}

QString ComputeResize_ComputeMD5(TCoverKeyCache& fCache, const TAudioDataRead& fdata, QString& fGraphicType) {
    return ComputeResize_ComputeMD5(fCache, CoverSourcesOf(fdata), fGraphicType);
}

QString ComputeMD5_Insert(TCoverKeyCache& fCache, const TAudioDataRead& fdata, TDBCovers& fCovers) {
    return ComputeMD5_Insert(fCache, CoverSourcesOf(fdata), fCovers);
}

} // namespace quorvel::covers
