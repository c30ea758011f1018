/*
 * Copies a file block by block into a temporary file in the target's folder, then renames that
 * file onto the target, which changes in one step or not at all. A failure returns early with its
 * text in fError, and the QTemporaryFile object removes what was written so far. A separate test
 * tells whether two paths lead to the same file.
 */
#include "FileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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
    // A path that stat cannot reach, such as a target not made yet, counts as a different file.
    if (::stat(QFile::encodeName(fA).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(fB).constData(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool CopyFileChecked(const QString& fSource, const QString& fTarget, QString* fError, bool fSync) {
    QFile in(fSource);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        setError(fError, in.errorString());
        return false;
    }
    const qint64 size = in.size();
    const QFileInfo target(fTarget);
    const QString folder = target.absolutePath();
    if (!QDir().mkpath(folder)) {
        setError(fError, QStringLiteral("cannot make the folder ") + folder);
        return false;
    }
    // Written under a hidden name beside the target, renamed over it when whole.
    QTemporaryFile out(folder + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX.part"));
    if (!out.open()) {
        setError(fError, out.errorString());
        return false;
    }
    // One block for the file when it is small (no large buffer per file).
    const qint64 blockSize = qBound<qint64>(1, size, kBlock);
    // A file of 300 bytes gets a block of 300, a larger one at most 1048576, and an empty one 1
    // byte, which keeps the read length above zero.
    QByteArray block(int(blockSize), Qt::Uninitialized);
    qint64 written = 0;
    for (;;) {
        const qint64 got = in.read(block.data(), blockSize);
        if (got < 0) {
            setError(fError, in.errorString());
            return false;
        }
        if (got == 0)
            break;
        if (out.write(block.constData(), got) != got) {
            setError(fError, out.errorString());
            return false;
        }
        written += got;
    }
    // A source that grew or shrank during the copy no longer matches the size taken at the start.
    if (written != size) {
        setError(fError, QStringLiteral("%1 bytes copied of %2").arg(written).arg(size));
        return false;
    }
    // Qt's own buffer has to reach the system before fsync can bring it to the disk.
    if (!out.flush() || (fSync && ::fsync(out.handle()) != 0)) {
        setError(fError, out.errorString());
        return false;
    }
    // Set after the last write, which would change the modification time again.
    out.setPermissions(in.permissions());
    out.setFileTime(QFileInfo(fSource).lastModified(), QFileDevice::FileModificationTime);
    out.close();
    if (out.error() != QFileDevice::NoError) {
        setError(fError, out.errorString());
        return false;
    }
    if (!ReplaceFile(out.fileName(), fTarget, fError))
        return false;
    // Up to here a return removes the temporary file; now it has become the target, so the removal
    // is switched off.
    out.setAutoRemove(false);
    return true;
}

bool ReplaceFile(const QString& fFrom, const QString& fTo, QString* fError) {
    // rename replaces a file only within one file system, hence the temporary file beside the
    // target.
    if (std::rename(QFile::encodeName(fFrom).constData(), QFile::encodeName(fTo).constData()) == 0)
        return true;
    setError(fError, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

} // namespace quorvel::convert
