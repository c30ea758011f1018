#include "WorkingCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace quorvel::tags {

namespace {

// Closes a descriptor when it goes.
struct TFd {
    int Fd = -1;
    explicit TFd(int fFd) : Fd(fFd) {}
    ~TFd() {
        if (Fd >= 0)
            ::close(Fd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
};

void setError(QString* fError, const QString& fText) {
    if (fError)
        *fError = fText;
}

QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fFd, const char* fData, size_t fSize) {
    while (fSize > 0) {
        const ssize_t n = ::write(fFd, fData, fSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        fData += n;
        fSize -= size_t(n);
    }
    return true;
}

// The bytes of fFrom (at its start) into fTo (empty): in the kernel when the
// filesystem can, else through a buffer.
bool copyBytes(int fFrom, int fTo) {
    bool kernel = true;
    qint64 copied = 0;
    while (kernel) {
        const ssize_t n = ::copy_file_range(fFrom, nullptr, fTo, nullptr, size_t(1) << 30, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 && copied > 0)
            return true;
        if (n > 0) {
            copied += n;
            continue;
        }
        if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP &&
            errno != EPERM)
            return false;
        // Not here (or nothing copied at all, as some filesystems answer):
        // start again the plain way.
        kernel = false;
    }
    if (::lseek(fFrom, 0, SEEK_SET) != 0 || ::ftruncate(fTo, 0) != 0 || ::lseek(fTo, 0, SEEK_SET) != 0)
        return false;
    std::vector<char> buffer(size_t(1) << 20);
    for (;;) {
        const ssize_t n = ::read(fFrom, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!writeAll(fTo, buffer.data(), size_t(n)))
            return false;
    }
}

bool flushFile(const QString& fPath) {
    const TFd fd(::open(QFile::encodeName(fPath).constData(), O_RDONLY | O_CLOEXEC));
    return fd.Fd >= 0 && ::fsync(fd.Fd) == 0;
}

// Filesystems whose syncfs writes back and flushes everything a per-file
// fsync would (a FUSE filesystem, for one, may not pass it on to its server).
bool flushesTogether(int fFd) {
    struct statfs fs {};
    if (::fstatfs(fFd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:     // ext2, ext3, ext4
    case 0x58465342UL: // xfs
    case 0x9123683EUL: // btrfs
    case 0xF2F52010UL: // f2fs
    case 0x01021994UL: // tmpfs
        return true;
    default:
        return false;
    }
}

// Bytes the system still has to write to its disks (all of them), or -1.
qint64 dirtyBytes() {
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    qint64 kb = 0;
    int found = 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("Dirty:") || line.startsWith("Writeback:")) {
            kb += line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
            ++found;
        }
    return found == 2 ? kb * 1024 : -1;
}

// Beyond our own copies, what a flush of a whole filesystem may wait for
// before flushing them one by one is the better choice (a folder of albums
// just copied in, say).
constexpr qint64 kOtherDirtyLimit = qint64(64) << 20;

// The target as it is now, held through the rename that replaces it.
TReplacedFile holdTarget(const TWorkingCopy& fCopy) {
    return TReplacedFile(::open(QFile::encodeName(fCopy.Target).constData(), O_PATH | O_CLOEXEC));
}

bool renameOver(const TWorkingCopy& fCopy, QString* fError) {
    if (::rename(QFile::encodeName(fCopy.Path).constData(), QFile::encodeName(fCopy.Target).constData()) == 0)
        return true;
    setError(fError, QStringLiteral("cannot replace the file: ") + errnoText());
    DiscardWorkingCopy(fCopy);
    return false;
}

} // namespace

TReplacedFile& TReplacedFile::operator=(TReplacedFile&& fOther) noexcept {
    if (this != &fOther) {
        Release();
        oFd = fOther.oFd;
        fOther.oFd = -1;
    }
    return *this;
}

void TReplacedFile::Release() {
    if (oFd >= 0)
        ::close(oFd);
    oFd = -1;
}

TWorkingCopy MakeWorkingCopy(const QString& fFile, QString* fError) {
    // The copy goes beside the file itself: a link is followed to its target
    // (a plain file's folder is the same whichever way it is reached).
    QByteArray path = QFile::encodeName(fFile);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        setError(fError, QStringLiteral("file not found"));
        return {};
    }
    if (S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(path.constData(), resolved)) {
            setError(fError, QStringLiteral("file not found"));
            return {};
        }
        path = resolved;
    }
    const TFd source(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    if (source.Fd < 0 || ::fstat(source.Fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        setError(fError, QStringLiteral("cannot read ") + fFile);
        return {};
    }
    TWorkingCopy copy;
    copy.Target = QFile::decodeName(path);
    const QFileInfo real(copy.Target);
    QByteArray name = QFile::encodeName(real.path() + QStringLiteral("/.") + real.fileName() + QStringLiteral(".XXXXXX"));
    const TFd target(::mkostemp(name.data(), O_CLOEXEC));
    if (target.Fd < 0) {
        setError(fError, QStringLiteral("cannot make a working copy in ") + real.path());
        return {};
    }
    copy.Path = QFile::decodeName(name);
    if (!copyBytes(source.Fd, target.Fd) || ::fchmod(target.Fd, st.st_mode & 07777) != 0) {
        setError(fError, QStringLiteral("cannot make a working copy of ") + fFile + QStringLiteral(": ") + errnoText());
        ::unlink(name.constData());
        return {};
    }
    return copy;
}

void DiscardWorkingCopy(const TWorkingCopy& fCopy) {
    if (fCopy.IsValid())
        ::unlink(QFile::encodeName(fCopy.Path).constData());
}

bool ReplaceWithWorkingCopy(const TWorkingCopy& fCopy, QString* fError) {
    if (!fCopy.IsValid())
        return false;
    if (!flushFile(fCopy.Path)) {
        setError(fError, QStringLiteral("cannot flush the working copy: ") + errnoText());
        DiscardWorkingCopy(fCopy);
        return false;
    }
    return renameOver(fCopy, fError);
}

QList<bool> ReplaceWithWorkingCopies(const QList<TWorkingCopy>& fCopies, QStringList* fErrors,
                                     std::vector<TReplacedFile>* fReplaced) {
    const qsizetype n = fCopies.size();
    QList<bool> replaced(n, false);
    if (fErrors)
        *fErrors = QStringList(n, QString());
    if (fReplaced) {
        fReplaced->clear();
        fReplaced->resize(size_t(n));
    }
    QList<bool> flushed(n, false);
    // One flush per filesystem: syncfs writes back every dirty file of that
    // filesystem and flushes its disk once. Where it cannot be trusted, where
    // it would first wait for much else, or where it fails, each copy is
    // flushed on its own.
    QHash<dev_t, QList<qsizetype>> byDevice;
    qint64 ours = 0;
    for (qsizetype i = 0; i < n; ++i) {
        struct stat st {};
        if (fCopies[i].IsValid() && ::stat(QFile::encodeName(fCopies[i].Path).constData(), &st) == 0) {
            byDevice[st.st_dev] << i;
            ours += qint64(st.st_size);
        }
    }
    const qint64 dirty = n > 1 ? dirtyBytes() : -1;
    const bool fewOthers = dirty >= 0 && dirty - ours <= kOtherDirtyLimit;
    for (auto it = byDevice.cbegin(); it != byDevice.cend(); ++it) {
        const QList<qsizetype>& copies = it.value();
        bool together = false;
        if (copies.size() > 1 && fewOthers) {
            const TFd fd(::open(QFile::encodeName(fCopies[copies.first()].Path).constData(), O_RDONLY | O_CLOEXEC));
            together = fd.Fd >= 0 && flushesTogether(fd.Fd) && ::syncfs(fd.Fd) == 0;
        }
        for (qsizetype i : copies)
            flushed[i] = together || flushFile(fCopies[i].Path);
    }
    for (qsizetype i = 0; i < n; ++i) {
        QString error;
        if (!fCopies[i].IsValid()) {
            error = QStringLiteral("no working copy");
        } else if (!flushed[i]) {
            error = QStringLiteral("cannot flush the working copy");
            DiscardWorkingCopy(fCopies[i]);
        } else {
            // Held, the old file is not freed by the rename itself.
            TReplacedFile old = fReplaced ? holdTarget(fCopies[i]) : TReplacedFile();
            replaced[i] = renameOver(fCopies[i], &error);
            if (replaced[i] && fReplaced)
                (*fReplaced)[size_t(i)] = std::move(old);
        }
        if (fErrors)
            (*fErrors)[i] = error;
    }
    return replaced;
}

} // namespace quorvel::tags
