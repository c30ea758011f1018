/*
 * Condenses file system state into values that can be compared later: TFileStat for one file,
 * TPictureStamp for pictures. TPicturesStampBuilder takes folder entries through AddAt, and Stamp
 * joins them into one text; FolderPicturesStamp feeds it from its own reading of a folder. The
 * stat calls follow links, so a link is described by its target.
 */
#include "FileStamps.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <ctime>

#include <dirent.h>
#include <sys/stat.h>

namespace quorvel::library {

namespace {

qint64 nanoseconds(const timespec& fTime) {
    // Widening tv_sec first keeps the product in 64 bits; 2 s and 5 ns give 2000000005.
    return qint64(fTime.tv_sec) * 1000000000 + fTime.tv_nsec;
}

// Inode, size, modification and change times of a picture file.
QString pictureState(const struct stat& fSt) {
    // The change time moves even when a program sets the modification time back, and the inode
    // usually differs when another file takes over the name.
    return QStringLiteral("%1|%2|%3|%4")
        .arg(quint64(fSt.st_ino))
        .arg(qint64(fSt.st_size))
        .arg(nanoseconds(fSt.st_mtim))
        .arg(nanoseconds(fSt.st_ctim));
}

TFileStat fileStat(const struct stat& fSt) {
    TFileStat out;
    if (!S_ISREG(fSt.st_mode))
        return out;
    out.Ok = true;
    out.Size = qint64(fSt.st_size);
    out.MTimeNs = nanoseconds(fSt.st_mtim);
    out.Inode = quint64(fSt.st_ino);
    return out;
}

} // namespace

qint64 WallClockNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

bool IsPictureName(const QString& fName) {
    const qsizetype dot = fName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QStringView ext = QStringView(fName).mid(dot + 1);
    return ext.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0 ||
           ext.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 ||
           ext.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 ||
           ext.compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0;
}

TFileStat StatFile(const QString& fPath) {
    struct stat st {};
    if (::stat(QFile::encodeName(fPath).constData(), &st) != 0)
        return {};
    return fileStat(st);
}

TFileStat StatFileAt(int fDirFd, const char* fName) {
    struct stat st {};
    if (::fstatat(fDirFd, fName, &st, 0) != 0)
        return {};
    return fileStat(st);
}

void TPicturesStampBuilder::AddAt(int fDirFd, const char* fName, const QString& fShown) {
    if (!IsPictureName(fShown))
        return;
    struct stat st {};
    if (::fstatat(fDirFd, fName, &st, 0) != 0 || !S_ISREG(st.st_mode))
        return;
    // Starting the line with the name makes a rename change the stamp.
    oLines << fShown + QLatin1Char('|') + pictureState(st);
    oNewestNs = std::max(oNewestNs, nanoseconds(st.st_mtim));
}

TPictureStamp TPicturesStampBuilder::Stamp() {
    // readdir promises no order; sorting gives the same pictures the same text.
    oLines.sort();
    TPictureStamp stamp;
    stamp.Text = oLines.join(QLatin1Char('\n'));
    stamp.NewestNs = oNewestNs;
    return stamp;
}

TPictureStamp FolderPicturesStamp(const QString& fFolder) {
    DIR* dir = ::opendir(QFile::encodeName(fFolder).constData());
    // A folder that cannot be opened gives the same empty stamp as one without pictures.
    if (!dir)
        return {};
    TPicturesStampBuilder pictures;
    while (dirent* e = ::readdir(dir))
        pictures.AddAt(::dirfd(dir), e->d_name, QFile::decodeName(e->d_name));
    ::closedir(dir);
    return pictures.Stamp();
}

TPictureStamp PictureFileStamp(const QString& fPictureFile) {
    TPictureStamp stamp;
    if (fPictureFile.isEmpty())
        return stamp;
    struct stat st {};
    if (::stat(QFile::encodeName(fPictureFile).constData(), &st) != 0) {
        // A named picture whose state cannot be read gives "-", which differs from the empty text
        // of no name, so its disappearance shows.
        stamp.Text = QStringLiteral("-");
        return stamp;
    }
    stamp.Text = pictureState(st);
    stamp.NewestNs = nanoseconds(st.st_mtim);
    return stamp;
}

} // namespace quorvel::library
