/*
 * Walks a folder tree depth first and reports its files to a visitor. WalkFolder checks the root
 * and starts TWalker, whose walk reads one folder to its end, closes it, reports names that are
 * not UTF-8, then visits the files and at last calls itself for the subfolders. Visited and the
 * optional Stats are shared by the whole recursion. A false from the visitor passes up through the
 * levels and becomes Stopped.
 */
#include "FolderWalk.h"

#include "FileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <dirent.h>
#include <sys/stat.h>

namespace quorvel::library {

namespace {

struct TWalker {
    const TFileVisitor& Visitor;
    const TBadNameVisitor& BadName;
    bool Recursive;
    TWalkStats* Stats;
    // The folders walked, by device and inode: a folder reached again
    // (through a link, or a loop of links) is not walked twice.
    QSet<QPair<quint64, quint64>> Visited;

    // False when the visitor asked to stop.
    bool walk(const QString& fFolder) {
        const QByteArray native = QFile::encodeName(fFolder);
        DIR* dir = ::opendir(native.constData());
        // A subfolder that cannot be opened is passed over without ending the walk.
        if (!dir)
            return true;
        struct stat self {};
        if (::fstat(::dirfd(dir), &self) != 0 ||
            Visited.contains({quint64(self.st_dev), quint64(self.st_ino)})) {
            ::closedir(dir);
            return true;
        }
        // Noted before the subfolders are entered, so a link leading back to this folder or a
        // parent is recognised.
        Visited.insert({quint64(self.st_dev), quint64(self.st_ino)});
        QStringList files;
        QStringList folders;
        QStringList badFiles;
        QStringList badFolders;
        const QString prefix = fFolder.endsWith(QLatin1Char('/')) ? fFolder : fFolder + QLatin1Char('/');
        TPicturesStampBuilder pictures;
        // Entries are gathered first so that the folder is closed before visitors run and deeper
        // levels open theirs; a deep tree then does not pile up open descriptors.
        while (dirent* e = ::readdir(dir)) {
            const char* n = e->d_name;
            if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
                continue;
            const QString name = QFile::decodeName(n);
            const bool badName = !quorvel::FileNameIsUtf8(QByteArray(n));
            bool isDir = false;
            // d_type spares a stat for plain entries; links, and file systems that report
            // DT_UNKNOWN, need one to learn the kind of the target.
            if (e->d_type == DT_DIR) {
                isDir = true;
            } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
                struct stat st {};
                const QByteArray full = native + '/' + QByteArray(n);
                if (::stat(full.constData(), &st) != 0)
                    continue; // dangling link
                isDir = S_ISDIR(st.st_mode);
                if (!isDir && !S_ISREG(st.st_mode))
                    continue;
            } else if (e->d_type != DT_REG) {
                continue; // devices, FIFOs, sockets
            }
            // Comes before the bad-name test so that pictures with such names count, as they do in
            // FolderPicturesStamp.
            if (Stats && !isDir)
                pictures.AddAt(::dirfd(dir), n, name);
            if (badName) {
                (isDir ? badFolders : badFiles).append(quorvel::EscapedFileName(QByteArray(n)));
                continue;
            }
            (isDir ? folders : files).append(name);
            if (Stats && !isDir)
                Stats->Files.insert(prefix + name, StatFileAt(::dirfd(dir), n));
        }
        ::closedir(dir);
        // Cuts the trailing slash: "/music/" is stored as "/music", while the root "/" stays.
        if (Stats)
            Stats->Folders.insert(prefix.size() > 1 ? prefix.chopped(1) : prefix, pictures.Stamp());
        if (BadName) {
            badFiles.sort();
            for (const QString& f : std::as_const(badFiles))
                BadName(prefix, f, false);
            if (Recursive) {
                badFolders.sort();
                for (const QString& d : std::as_const(badFolders))
                    BadName(prefix, d, true);
            }
        }
        // Files come in the order readdir gave them, unsorted.
        for (const QString& f : files)
            if (!Visitor(prefix, f))
                return false;
        if (!Recursive)
            return true;
        // Sorting also settles the reported path when two entries here lead to one folder not yet
        // walked: the first by name is used.
        folders.sort();
        for (const QString& d : folders)
            if (!walk(prefix + d))
                return false;
        return true;
    }
};

} // namespace

QString NotUtf8Reason(bool fIsFolder) {
    return fIsFolder ? QStringLiteral("folder name is not valid UTF-8: rename it")
                     : QStringLiteral("file name is not valid UTF-8: rename it");
}

QString PathTooLongReason() {
    return QStringLiteral("path too long for the library");
}

TWalkResult WalkFolder(const QString& fRoot, bool fRecursive, const TFileVisitor& fVisitor,
                       const TBadNameVisitor& fBadName, TWalkStats* fStats) {
    const QFileInfo info(fRoot);
    if (fRoot.isEmpty() || !info.isDir() || !info.isReadable() || !QDir(fRoot).isReadable())
        return TWalkResult::Unreadable;
    // walk would pass over a root it cannot open and end as Done, so opening is tried here to tell
    // Unreadable apart.
    DIR* probe = ::opendir(QFile::encodeName(fRoot).constData());
    if (!probe)
        return TWalkResult::Unreadable;
    ::closedir(probe);
    TWalker w{fVisitor, fBadName, fRecursive, fStats, {}};
    // The visitor gets paths built on the cleaned root: "/music//x/" is reported as "/music/x/".
    return w.walk(QDir::cleanPath(fRoot)) ? TWalkResult::Done : TWalkResult::Stopped;
}

} // namespace quorvel::library
