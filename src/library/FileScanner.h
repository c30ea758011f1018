#pragma once
// TFileScanner: recursive listing of audio files (or any extension) under
// folders outside the library scan: dropped folders, PDF booklets.
#include "StopFlag.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class TFileScanner {
public:
    QStringList Directories;
    QStringList FileExtentions; // without the dot, case-insensitive; "*" first for all
    QStringList Result;
    // A shared stop flag (the library manager's), may be absent.
    const quorvel::TStopFlag* ToStopPtr = nullptr;
    // Per accepted file; by default appends to Result.
    std::function<void(const QString& fPath)> DoSomething;

    TFileScanner();
    void Execute();
    // Stops this walk (from any thread) at the next file.
    void InteruptScan() { oInterrupted.Request(); }

    // Extensions as text are separated by "~".
    static QStringList SplitExtensions(const QString& fText, QChar fSeparator = QLatin1Char('~'));

    // Appends the files under fFolder (subfolders included); returns the count.
    static int ListFilesInDirectory(const QString& fFolder, const QString& fExtensions, bool fClear,
                                    QStringList& fList);
    // Writes the files found under fFolders to fOutputFile (UTF-8, one per line).
    static bool ListFilesInDirectoryToFile(const QStringList& fFolders, const QString& fExtensions,
                                           const QString& fOutputFile);
    // fExtensions joined by ";".
    static void ListAllFiles(const QStringList& fFolders, const QString& fExtensions,
                             const quorvel::TStopFlag* fToStop, QStringList& fList);
    // Names (without folder) of the matching files of fFolder only.
    static QStringList ListFilesInSingleDirectory(const QString& fFolder, const QString& fExtensions);
    // The same as full paths, sorted and unique ignoring case.
    static QStringList ListFilesInSingleDirectoryFullPath(const QString& fFolder, const QString& fExtensions);

private:
    bool stopped() const { return (ToStopPtr && ToStopPtr->Requested()) || oInterrupted.Requested(); }
    quorvel::TStopFlag oInterrupted;
    bool matches(const QString& fName) const;
    void walk(const QString& fFolder, QSet<QString>& fVisited);
};
