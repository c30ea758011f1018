#include "FileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace quorvel::convert {

namespace {

constexpr qint64 kBlock = 1 << 20;

void setError(QString* fError, const QString& fText) {
    if (fError)
        *fError = fText;
}

} // namespace

bool SameFile(const QString& fA, const QString& fB) {
    if (QDir::cleanPath(fA) == QDir::cleanPath(fB))
        return true;
    struct stat a {};
    struct stat b {};
    if (::stat(QFile::encodeName(fA).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(fB).constData(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool CopyFileChecked(const QString& fSource, const QString& fTarget, QString* fError) {
    QFile in(fSource);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(fError, in.errorString());
        return false;
    }
    const qint64 size = in.size();
    const QString folder = QFileInfo(fTarget).absolutePath();
    if (!QDir().mkpath(folder)) {
        setError(fError, QStringLiteral("cannot make the folder ") + folder);
        return false;
    }
    QSaveFile out(fTarget);
    if (!out.open(QIODevice::WriteOnly)) {
        setError(fError, out.errorString());
        return false;
    }
    QByteArray block(int(kBlock), Qt::Uninitialized);
    qint64 written = 0;
    for (;;) {
        const qint64 got = in.read(block.data(), kBlock);
        if (got < 0) {
            setError(fError, in.errorString());
            out.cancelWriting();
            return false;
        }
        if (got == 0)
            break;
        if (out.write(block.constData(), got) != got) {
            setError(fError, out.errorString());
            out.cancelWriting();
            return false;
        }
        written += got;
    }
    if (written != size) {
        setError(fError, QStringLiteral("%1 bytes copied of %2").arg(written).arg(size));
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        setError(fError, out.errorString());
        return false;
    }
    // The copy keeps the source's modification time (players sort by it).
    QFile copy(fTarget);
    if (copy.open(QIODevice::ReadWrite))
        copy.setFileTime(QFileInfo(fSource).lastModified(), QFileDevice::FileModificationTime);
    return true;
}

bool ReplaceFile(const QString& fFrom, const QString& fTo, QString* fError) {
    if (std::rename(QFile::encodeName(fFrom).constData(), QFile::encodeName(fTo).constData()) == 0)
        return true;
    setError(fError, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

} // namespace quorvel::convert
