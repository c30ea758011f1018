// The thumbnail rule of the playing queue and the folder image of a folder.
#include "FFmpegInput.h"
#include "Player.h"
#include "TrackReader.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace {
// Fits the picture into a square of fBox pixels and returns it as PNG whatever the source format.
// The aspect ratio stays, and small pictures are enlarged: 1000x500 and 100x50 both become 200x100
// for a box of 200. An unreadable image gives an empty array.
QByteArray scaledPicture(const QString& fFile, int fBox) {
    if (!quorvel::IsRegularLocalFile(fFile))
        return {}; // a URL, a FIFO or a device would block the window
    QImage img(fFile);
    if (img.isNull())
        return {};
    img = img.scaled(fBox, fBox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}
} // namespace

QString TPlayer::FolderImage(const QString& fFolder, const QString& fAlbum) {
    static const QStringList exts = {QStringLiteral("jpeg"), QStringLiteral("jpg"), QStringLiteral("png"),
                                     QStringLiteral("bmp")};
    const QDir dir(fFolder);
    QStringList images;
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files))
        if (exts.contains(fi.suffix().toLower()))
            images << fi.fileName();
    if (images.isEmpty())
        return {};
    // A sole image is taken whatever its name; names matter only from two images on.
    if (images.size() == 1)
        return dir.filePath(images.first());
    auto find = [&](const QString& fName) -> QString {
        for (const QString& i : images)
            if (i.compare(fName, Qt::CaseInsensitive) == 0)
                return dir.filePath(i);
        return {};
    };
    if (!fAlbum.isEmpty())
        if (QString f = find(fAlbum + QStringLiteral(".jpg")); !f.isEmpty())
            return f;
    // The extension is the outer loop, so it outranks the name: folder.jpeg is found before
    // cover.jpg.
    for (const QString& e : exts)
        for (const char* n : {"cover", "front", "folder"})
            if (QString f = find(QString::fromLatin1(n) + QLatin1Char('.') + e); !f.isEmpty())
                return f;
    return {};
}

// Tries the sources in order and returns the first that is not empty: stored cover by MD5,
// embedded picture, the row's image file, folder image, and last the store's N/A picture. Embedded
// pictures are returned at their stored size; only image files are scaled.
QByteArray TPlayer::ThumbnailFor(const TPlayerRow& fRow) const {
    const bool store = CoversClass && CoversClass->Connected();
    if (store && !fRow.MD5.isEmpty())
        if (QByteArray p = CoversClass->PictureForMD5(fRow.MD5); !p.isEmpty())
            return p;
    if (!fRow.FilePath.isEmpty())
        if (QByteArray p = ReadEmbeddedPicture(fRow.FilePath); !p.isEmpty())
            return p;
    if (!fRow.ImageFilePath.isEmpty())
        if (QByteArray p = scaledPicture(fRow.ImageFilePath, 200); !p.isEmpty())
            return p;
    if (!fRow.FilePath.isEmpty()) {
        const QString folderImage = FolderImage(QFileInfo(fRow.FilePath).absolutePath(), fRow.Album);
        if (!folderImage.isEmpty())
            if (QByteArray p = scaledPicture(folderImage, 256); !p.isEmpty())
                return p;
    }
    if (store)
        return CoversClass->PictureForMD5(QStringLiteral("N/A"));
    return {};
}
