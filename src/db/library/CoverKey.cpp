#include "CoverKey.h"

#include "AudioData.h"
#include "CoverImages.h"
#include "DBCovers.h"
#include "JpegScaled.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <QHash>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <future>
#include <mutex>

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

TCoverPicture Encode(const QImage& fImage, const QString& fKind, int fMaxSide) {
    TCoverPicture result;
    if (fImage.isNull() || fImage.width() <= 0 || fImage.height() <= 0)
        return result;
    const QImage scaled =
        fImage.scaled(CoverSize(fImage.size(), fMaxSide), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QBuffer buffer(&result.Bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, QtFormatOf(fKind))) {
        result.Bytes.clear();
        return result;
    }
    result.Kind = fKind;
    return result;
}

// Scaling a picture (decode, resize, encode) costs milliseconds, and the same
// picture comes back for every track of an album: the folder's cover file and
// the cover embedded in each track. The results are remembered, process-wide
// and thread-safe, for the last few hundred pictures: scans compute them on
// their reading threads and find them again when they write the library. Two
// threads asking for the same picture at once (two tracks of one album) scale
// it once: the second waits for the first one's result.
class TPictureMemo {
public:
    TCoverPicture Get(const QByteArray& fKey, const std::function<TCoverPicture()>& fCompute) {
        std::unique_lock lock(oLock);
        auto it = oEntries.constFind(fKey);
        if (it != oEntries.constEnd()) {
            const std::shared_future<TCoverPicture> result = *it;
            lock.unlock();
            return result.get();
        }
        std::promise<TCoverPicture> promise;
        oEntries.insert(fKey, promise.get_future().share());
        oOrder.push_back(fKey);
        while (oOrder.size() > kCapacity) {
            oEntries.remove(oOrder.front());
            oOrder.pop_front();
        }
        lock.unlock();
        TCoverPicture picture;
        try {
            picture = fCompute();
        } catch (...) {
        }
        promise.set_value(picture);
        return picture;
    }

private:
    static constexpr size_t kCapacity = 512;
    std::mutex oLock;
    QHash<QByteArray, std::shared_future<TCoverPicture>> oEntries;
    std::deque<QByteArray> oOrder;
};

TPictureMemo& Memo() {
    static TPictureMemo memo;
    return memo;
}

// A folder's cover file as last found, valid while the folder's entries are
// unchanged (its modification time).
struct TFolderCover {
    QByteArray FolderState;
    QString Path;
};
// Identity of a file's content as the file system tells it: inode, size and
// modification and change times to the nanosecond. Empty when it cannot be read.
QByteArray statKey(const QString& fPath) {
    struct stat st {};
    if (::stat(QFile::encodeName(fPath).constData(), &st) != 0)
        return {};
    return QByteArray::number(qulonglong(st.st_ino)) + '|' + QByteArray::number(qlonglong(st.st_size)) + '|' +
           QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + '|' +
           QByteArray::number(qlonglong(st.st_ctim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(st.st_ctim.tv_nsec));
}

// A file as the memos know it: its absolute path and its state; empty when
// its state cannot be read (such a file is not remembered).
QString fileIdentity(const QString& fPath) {
    const QByteArray state = statKey(fPath);
    if (state.isEmpty())
        return {};
    return QFileInfo(fPath).absoluteFilePath() + QLatin1Char('|') + QString::fromLatin1(state);
}

std::mutex gFolderLock;
QHash<QString, TFolderCover> gFolderCovers;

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

namespace {
TCoverPicture scalePicture(const QByteArray& fBytes, const QString& fKind, int fMaxSide);
} // namespace

TCoverPicture ScalePicture(const QByteArray& fBytes, const QString& fKind, int fMaxSide) {
    if (fBytes.isEmpty() || fMaxSide <= 0)
        return {};
    // The memo is keyed by a digest of the bytes: equal bytes, equal picture.
    QByteArray key = QCryptographicHash::hash(fBytes, QCryptographicHash::Md5);
    key += fKind.toLatin1() + '/' + QByteArray::number(fMaxSide);
    return Memo().Get(key, [&] { return scalePicture(fBytes, fKind, fMaxSide); });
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
    if (!size.isValid() || std::max(size.width(), size.height()) <= fMaxSide)
        return false;
    reader.setScaledSize(CoverSize(size, fMaxSide));
    fImage = reader.read();
    return !fImage.isNull();
}

TCoverPicture scalePicture(const QByteArray& fBytes, const QString& fKind, int fMaxSide) {
    const QString kind = KindFromExtension(fKind);
    if (kind.isEmpty() || fBytes.isEmpty() || fMaxSide <= 0)
        return {};
    QImage image;
    if (kind == QLatin1String("jpg") && loadJpegScaled(fBytes, fMaxSide, image))
        return Encode(image, kind, fMaxSide);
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

} // namespace

TCoverPicture ScalePictureFile(const QString& fFileName, int fMaxSide) {
    const QFileInfo info(fFileName);
    // Only regular files of a sane size: never a device, FIFO or folder.
    if (fFileName.isEmpty() || !info.isFile() || info.size() > kMaxPictureFileSize)
        return {};
    const QString kind = KindFromExtension(info.suffix());
    if (kind.isEmpty())
        return {};
    // A file is taken as unchanged while its inode, size and times are.
    const QString identity = fileIdentity(fFileName);
    const auto scale = [&]() -> TCoverPicture {
        QFile file(fFileName);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return ScalePicture(file.readAll(), kind, fMaxSide);
    };
    if (identity.isEmpty())
        return scale();
    return Memo().Get(identity.toUtf8() + '|' + QByteArray::number(fMaxSide), scale);
}

namespace {
QString findFolderCover(const QString& fFolder, const QString& fAlbum);
} // namespace

QString FindFolderCover(const QString& fFolder, const QString& fAlbum) {
    if (fFolder.isEmpty())
        return {};
    const QFileInfo info(fFolder);
    if (!info.isDir())
        return {};
    // Listing the folder again for each of its tracks is avoided while the
    // folder's entries stay the same.
    const QByteArray state = statKey(fFolder);
    const QString key = info.absoluteFilePath() + QChar(0) + fAlbum;
    {
        std::lock_guard lock(gFolderLock);
        auto it = gFolderCovers.constFind(key);
        if (!state.isEmpty() && it != gFolderCovers.constEnd() && it->FolderState == state)
            return it->Path;
    }
    const QString path = findFolderCover(fFolder, fAlbum);
    std::lock_guard lock(gFolderLock);
    if (gFolderCovers.size() > 4096)
        gFolderCovers.clear();
    gFolderCovers.insert(key, {state, path});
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

} // namespace

namespace {

// Digest and kind of a source's scaled picture, remembered by source
// (process-wide, thread-safe). Entries used since the last TakeUsed carry the
// current epoch.
struct TDigestEntry {
    QString Digest;
    QString Kind;
    quint64 Epoch = 0;
};

class TDigestMemo {
public:
    bool Find(const QString& fSource, TDigestEntry& fEntry) {
        std::lock_guard lock(oLock);
        auto it = oEntries.find(fSource);
        if (it == oEntries.end())
            return false;
        it->Epoch = oEpoch;
        fEntry = *it;
        return true;
    }
    void Store(const QString& fSource, const QString& fDigest, const QString& fKind) {
        std::lock_guard lock(oLock);
        makeRoom();
        oEntries.insert(fSource, {fDigest, fKind, oEpoch});
    }
    void Load(const QList<TCoverKeyEntry>& fEntries) {
        std::lock_guard lock(oLock);
        for (const TCoverKeyEntry& e : fEntries) {
            if (oEntries.contains(e.Source))
                continue;
            makeRoom();
            oEntries.insert(e.Source, {e.Digest, e.Kind, 0});
        }
    }
    QList<TCoverKeyEntry> TakeUsed() {
        std::lock_guard lock(oLock);
        QList<TCoverKeyEntry> used;
        for (auto it = oEntries.cbegin(); it != oEntries.cend(); ++it)
            if (it->Epoch == oEpoch)
                used.append({it.key(), it->Digest, it->Kind});
        ++oEpoch;
        return used;
    }

private:
    // Bounded: entries not used since the last TakeUsed go first.
    void makeRoom() {
        if (oEntries.size() < kCapacity)
            return;
        for (auto it = oEntries.begin(); it != oEntries.end();)
            it = it->Epoch == oEpoch ? std::next(it) : oEntries.erase(it);
        if (oEntries.size() >= kCapacity)
            oEntries.clear();
    }
    static constexpr qsizetype kCapacity = 400000;
    std::mutex oLock;
    QHash<QString, TDigestEntry> oEntries;
    quint64 oEpoch = 1;
};

TDigestMemo& DigestMemo() {
    static TDigestMemo memo;
    return memo;
}

TDigestEntry remembered(const QString& fSource, const TPictureGetter& fPicture) {
    TDigestEntry entry;
    if (!fSource.isEmpty() && DigestMemo().Find(fSource, entry))
        return entry;
    const TCoverPicture picture = fPicture();
    if (!picture.Bytes.isEmpty()) {
        entry.Digest = CoverDigest(picture.Bytes);
        entry.Kind = picture.Kind;
    }
    if (!fSource.isEmpty())
        DigestMemo().Store(fSource, entry.Digest, entry.Kind);
    return entry;
}

TDigestEntry digestOfBytes(const QByteArray& fBytes, const QString& fKind, const TPictureGetter& fPicture) {
    if (fBytes.isEmpty())
        return {};
    const QString source = QStringLiteral("B:") +
                           QString::fromLatin1(QCryptographicHash::hash(fBytes, QCryptographicHash::Md5).toHex()) +
                           QLatin1Char(':') + fKind + QLatin1Char(':') + QString::number(kCoverSide);
    return remembered(source, fPicture);
}

TDigestEntry digestOfFile(const QString& fFileName, const TPictureGetter& fPicture) {
    if (fFileName.isEmpty())
        return {};
    const QString identity = fileIdentity(fFileName);
    const QString source = identity.isEmpty()
                               ? QString()
                               : QStringLiteral("F:") + identity + QLatin1Char(':') + QString::number(kCoverSide);
    return remembered(source, fPicture);
}

} // namespace

void RememberCoverKeys(const QList<TCoverKeyEntry>& fEntries) {
    DigestMemo().Load(fEntries);
}

QList<TCoverKeyEntry> TakeUsedCoverKeys() {
    return DigestMemo().TakeUsed();
}

QString ComputeCoverKey(const TCoverSources& fSources, const TCoverAccept& fAccept, QString* fKind) {
    if (fKind)
        fKind->clear();
    for (int source = 0; source < 3; ++source) {
        TPictureGetter picture;
        TDigestEntry entry;
        switch (source) {
        case 0:
            picture = [&fSources] { return ScalePicture(fSources.CoverBytes, fSources.CoverKind); };
            entry = digestOfBytes(fSources.CoverBytes, fSources.CoverKind, picture);
            break;
        case 1: {
            const QString path = fSources.PictureFileName.trimmed();
            picture = [path] { return ScalePictureFile(path); };
            entry = digestOfFile(path, picture);
            break;
        }
        default: {
            const QString path = FindFolderCover(fSources.AudioFolder, fSources.Album);
            picture = [path] { return ScalePictureFile(path); };
            entry = digestOfFile(path, picture);
            break;
        }
        }
        if (entry.Digest.isEmpty())
            continue;
        if (!fAccept || fAccept(entry.Digest, picture)) {
            if (fKind)
                *fKind = entry.Kind;
            return entry.Digest;
        }
    }
    return QString::fromLatin1(kNoCoverKey);
}

QString ComputeResize_ComputeMD5(const TCoverSources& fSources, QString& fGraphicType) {
    return ComputeCoverKey(fSources, {}, &fGraphicType);
}

QString ComputeMD5_Insert(const TCoverSources& fSources, TDBCovers& fCovers) {
    return ComputeCoverKey(fSources, [&fCovers](const QString& fDigest, const TPictureGetter& fPicture) {
        if (fCovers.CoverExist(fDigest))
            return true;
        const TCoverPicture picture = fPicture();
        return !picture.Bytes.isEmpty() && fCovers.Insert(fDigest, picture.Kind, picture.Bytes);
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
