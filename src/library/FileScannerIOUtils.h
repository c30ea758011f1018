#pragma once
// TFileScannerIOUtils: one walk over root folders, collecting the files whose
// names match the masks and/or passing each to a callback. Used by the library
// scans and for the pictures of one folder.
#include "StopFlag.h"
#include "FolderWalk.h"
#include "TextCallback.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

enum TEnumScanAction { escaddlist = 0, escprocess = 1 };

class TFileScannerIOUtils {
public:
    using TProcessCallback = std::function<void(const QString& fFullPath)>;

    explicit TFileScannerIOUtils(bool fSorted = false);

    QStringList oRootFolders;
    QStringList oExcludesFolders; // sorted, no duplicates; a path containing one is dropped
    QStringList oFilesExtentions; // masks ("*.flac", "*.*", "cover?.jpg")
    QString oDelimiter = QStringLiteral("|");
    int oCounter = 1; // accepted files + 1
    int oInterval = 500;
    const quorvel::TStopFlag* PToStop = nullptr; // a shared stop flag, may be absent
    // Where the walk notes the files and pictures it sees, when given.
    quorvel::library::TWalkStats* WalkStats = nullptr;
    TTextCallback CB_Display;
    TProcessCallback CB_Process;

    bool HasAction(TEnumScanAction fAction) const { return (oActions & (1u << fAction)) != 0; }
    void SetActions(std::initializer_list<TEnumScanAction> fActions);

    // Collected paths (sorted and unique ignoring case for a sorted scanner).
    const QStringList& List() const { return oList; }
    void ClearList() { oList.clear(); }

    void SetRootFolders(const QString& fText);
    void SetFilesExtentions(const QString& fText);
    void AddExclusion(const QString& fText);

    // Walks every root; false when stopped.
    bool Searchfiles(bool fRecursive);
    bool SearchfilesRecursively() { return Searchfiles(true); }
    bool SearchfilesNONRecursively() { return Searchfiles(false); }

    // Root folders whose walk failed, each followed by CR LF.
    QString GetLog() const { return oLogStream; }
    // Files matching the masks (and folders) whose names are not valid UTF-8.
    const QList<quorvel::library::TNotTaken>& NotTaken() const { return oNotTaken; }

    // Files of one folder (no subfolders) matching fMasks ("jpeg|jpg|png");
    // fList is cleared first. Returns the count.
    static int ListFilesInSingleDirectory(const QString& fFolder, const QString& fMasks, QStringList& fList);
    // Subfolders of a folder (full paths), sorted.
    static void GetSubDirectories(const QString& fFolder, QStringList& fList);

    // "flac" -> "*.flac"; masks starting with "*" stay.
    static QStringList NormaliseMasks(const QStringList& fMasks);

private:
    bool acceptName(const QString& fName) const;
    void addToList(const QString& fPath);
    bool walkRoot(const QString& fRoot, bool fRecursive, QStringList& fAccepted, bool& fStopped);

    unsigned oActions = 1u << escaddlist;
    bool oSorted = false;
    QStringList oList;
    QString oLogStream;
    QList<quorvel::library::TNotTaken> oNotTaken;
    // Prepared masks: suffixes for "*.ext", wildcard patterns for others.
    bool oAll = true;
    QStringList oSuffixes;
    QList<QRegularExpression> oPatterns;
};
