#pragma once
// TFileScanner: recursive listing of audio files (or any extension) under
// folders outside the library scan: dropped folders, PDF booklets.
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class TFileScanner {
public:
    QStringList Directories;
    QStringList FileExtentions; // without the dot, case-insensitive; "*" first for all
    QStringList Result;
    const bool* ToStopPtr = nullptr;
    bool ToProceed = true;
    // Per accepted file; by default appends to Result.
    std::function<void(const QString& fPath)> DoSomething;

    TFileScanner();
    void Execute();
    void InteruptScan() { ToProceed = false; }

    // Extensions as text are separated by "~".
    static QStringList SplitExtensions(const QString& fText, QChar fSeparator = QLatin1Char('~'));

    // Appends the files under fFolder (subfolders included); returns the count.
    static int ListFilesInDirectory(const QString& fFolder, const QString& fExtensions, bool fClear,
                                    QStringList& fList);
    // Writes the files found under fFolders to fOutputFile (UTF-8, one per line).
    static bool ListFilesInDirectoryToFile(const QStringList& fFolders, const QString& fExtensions,
                                           const QString& fOutputFile);
    // fExtensions joined by ";".
    static void ListAllFiles(const QStringList& fFolders, const QString& fExtensions, const bool* fToStop,
                             QStringList& fList);
    // Names (without folder) of the matching files of fFolder only.
    static QStringList ListFilesInSingleDirectory(const QString& fFolder, const QString& fExtensions);
    // The same as full paths, sorted and unique ignoring case.
    static QStringList ListFilesInSingleDirectoryFullPath(const QString& fFolder, const QString& fExtensions);

private:
    bool stopped() const { return (ToStopPtr && *ToStopPtr) || !ToProceed; }
    bool matches(const QString& fName) const;
    void walk(const QString& fFolder, QSet<QString>& fVisited);
};
