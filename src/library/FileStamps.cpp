#include "FileStamps.h"

#include <QFile>
#include <QStringList>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

namespace quorvel::library {

namespace {

qint64 nanoseconds(const timespec& fTime) {
    return qint64(fTime.tv_sec) * 1000000000 + fTime.tv_nsec;
}

// Inode, size, modification and change times of a picture file.
QString pictureState(const struct stat& fSt) {
    return QStringLiteral("%1|%2|%3|%4")
        .arg(quint64(fSt.st_ino))
        .arg(qint64(fSt.st_size))
        .arg(nanoseconds(fSt.st_mtim))
        .arg(nanoseconds(fSt.st_ctim));
}

bool isPictureName(const QString& fName) {
    const qsizetype dot = fName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString ext = fName.mid(dot + 1).toLower();
    return ext == QLatin1String("jpeg") || ext == QLatin1String("jpg") || ext == QLatin1String("png") ||
           ext == QLatin1String("bmp");
}

} // namespace

TFileStat StatFile(const QString& fPath) {
    TFileStat out;
    struct stat st {};
    if (::stat(QFile::encodeName(fPath).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return out;
    out.Ok = true;
    out.Size = qint64(st.st_size);
    out.MTimeNs = nanoseconds(st.st_mtim);
    out.Inode = quint64(st.st_ino);
    return out;
}

TPictureStamp FolderPicturesStamp(const QString& fFolder) {
    TPictureStamp stamp;
    const QByteArray native = QFile::encodeName(fFolder);
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return stamp;
    QStringList lines;
    while (dirent* e = ::readdir(dir)) {
        const QString name = QFile::decodeName(e->d_name);
        if (!isPictureName(name))
            continue;
        struct stat st {};
        const QByteArray full = native + '/' + QByteArray(e->d_name);
        if (::stat(full.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        lines << name + QLatin1Char('|') + pictureState(st);
        stamp.NewestNs = std::max(stamp.NewestNs, nanoseconds(st.st_mtim));
    }
    ::closedir(dir);
    lines.sort();
    stamp.Text = lines.join(QLatin1Char('\n'));
    return stamp;
}

TPictureStamp PictureFileStamp(const QString& fPictureFile) {
    TPictureStamp stamp;
    if (fPictureFile.isEmpty())
        return stamp;
    struct stat st {};
    if (::stat(QFile::encodeName(fPictureFile).constData(), &st) != 0) {
        stamp.Text = QStringLiteral("-");
        return stamp;
    }
    stamp.Text = pictureState(st);
    stamp.NewestNs = nanoseconds(st.st_mtim);
    return stamp;
}

} // namespace quorvel::library
