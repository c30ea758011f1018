/*
 * Finds files by extension below given folders, through a configured scanner object or static
 * helpers that set up a temporary one. Execute sends the entries of Directories through
 * WalkFolder, tests names with matches and hands full paths to DoSomething, which appends to
 * Result unless it was replaced. The single-directory helpers borrow just the matching and run
 * WalkFolder themselves without recursion. Fill Directories and FileExtentions before Execute; it
 * does not clear Result, so a second run adds to the first.
 */
#include "FileScanner.h"

#include "FolderWalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {
const QString kLibraries = QStringLiteral("Libraries");
}

TFileScanner::TFileScanner() {
    DoSomething = [this](const QString& fPath) { Result.append(fPath); };
}

// Reduces the usual spellings to the bare extension: "*.flac~.mp3~ogg" gives flac, mp3 and ogg,
// and "*.*" gives "*", which matches takes as everything.
QStringList TFileScanner::SplitExtensions(const QString& fText, QChar fSeparator) {
    QStringList out;
    for (const QString& e : fText.split(fSeparator, Qt::SkipEmptyParts)) {
        QString x = e.trimmed();
        if (x.startsWith(QLatin1String("*.")))
            x = x.mid(2);
        else if (x.startsWith(QLatin1Char('.')))
            x = x.mid(1);
        if (!x.isEmpty())
            out << x;
    }
    return out;
}

// The star counts only as the first entry, and an empty list accepts nothing. Without the star a
// name needs a dot and an extension of 1 to 10 characters, so a longer one is refused even when
// listed.
bool TFileScanner::matches(const QString& fName) const {
    if (!FileExtentions.isEmpty() && FileExtentions.first() == QLatin1String("*"))
        return true;
    const int dot = int(fName.lastIndexOf(QLatin1Char('.')));
    if (dot < 0)
        return false;
    const QString ext = fName.mid(dot + 1);
    if (ext.isEmpty() || ext.size() > 10)
        return false;
    for (const QString& e : FileExtentions)
        if (e.compare(ext, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TFileScanner::Execute() {
    for (const QString& r0 : std::as_const(Directories)) {
        if (stopped())
            return;
        const QString root = r0.trimmed();
        // Windows libraries do not exist here: the word alone is skipped and a
        // "Libraries\name" root is walked as written (it will not be found).
        if (root.isEmpty() || root == kLibraries)
            continue;
        // Returning false ends this root's walk; the check at the top of the loop then keeps the
        // remaining roots from starting.
        quorvel::library::WalkFolder(root, true, [this](const QString& fFolder, const QString& fName) {
            if (stopped())
                return false;
            if (matches(fName) && DoSomething)
                DoSomething(fFolder + fName);
            return true;
        });
    }
}

int TFileScanner::ListFilesInDirectory(const QString& fFolder, const QString& fExtensions, bool fClear,
                                       QStringList& fList) {
    if (fClear)
        fList.clear();
    TFileScanner s;
    s.Directories = QStringList{fFolder};
    s.FileExtentions = SplitExtensions(fExtensions);
    s.DoSomething = [&fList](const QString& fPath) { fList.append(fPath); };
    s.Execute();
    // The whole list is counted, so with fClear false the entries it already held are included.
    return int(fList.size());
}

bool TFileScanner::ListFilesInDirectoryToFile(const QStringList& fFolders, const QString& fExtensions,
                                              const QString& fOutputFile) {
    TFileScanner s;
    s.Directories = fFolders;
    s.FileExtentions = SplitExtensions(fExtensions);
    s.Execute();
    // QSaveFile writes to a temporary file and replaces the target in commit, which also returns
    // false after a failed write; the old file survives until then.
    QSaveFile out(fOutputFile);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    for (const QString& p : std::as_const(s.Result)) {
        out.write(p.toUtf8());
        out.write("\n");
    }
    return out.commit();
}

void TFileScanner::ListAllFiles(const QStringList& fFolders, const QString& fExtensions,
                                const quorvel::TStopFlag* fToStop, QStringList& fList) {
    TFileScanner s;
    s.Directories = fFolders;
    s.FileExtentions = SplitExtensions(fExtensions, QLatin1Char(';'));
    s.ToStopPtr = fToStop;
    s.DoSomething = [&fList](const QString& fPath) { fList.append(fPath); };
    s.Execute();
}

QStringList TFileScanner::ListFilesInSingleDirectory(const QString& fFolder, const QString& fExtensions) {
    TFileScanner s;
    s.FileExtentions = SplitExtensions(fExtensions);
    QStringList out;
    quorvel::library::WalkFolder(fFolder, false, [&](const QString&, const QString& fName) {
        if (s.matches(fName))
            out << fName;
        return true;
    });
    return out;
}

QStringList TFileScanner::ListFilesInSingleDirectoryFullPath(const QString& fFolder,
                                                             const QString& fExtensions) {
    TFileScanner s;
    s.FileExtentions = SplitExtensions(fExtensions);
    QStringList out;
    quorvel::library::WalkFolder(fFolder, false, [&](const QString& fDir, const QString& fName) {
        if (s.matches(fName))
            out << fDir + fName;
        return true;
    });
    std::sort(out.begin(), out.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // unique drops neighbours only, so it needs the sort above with the same case rule: "A.pdf"
    // and "a.pdf" end up adjacent and one stays.
    out.erase(std::unique(
                  out.begin(), out.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }),
              out.end());
    return out;
}
