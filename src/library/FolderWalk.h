#pragma once
// Walking a folder tree. Links to folders are followed, but a folder reached a
// second time (through a loop of links or two links to it) is not walked again.
#include "FileStamps.h"

#include <QString>

#include <functional>

namespace quorvel::library {

// Called for every file (not folder) met, with its folder (trailing '/') and
// name; returns false to end the walk.
using TFileVisitor = std::function<bool(const QString& fFolder, const QString& fName)>;

// Called for every entry whose name the program cannot carry: a name that is
// not valid UTF-8 (Qt's paths are Unicode, so such a file cannot be opened by
// name). fShownName has the bad bytes written "\xE9"; a folder of that kind
// is not walked.
using TBadNameVisitor = std::function<void(const QString& fFolder, const QString& fShownName, bool fIsFolder)>;

enum class TWalkResult { Done, Stopped, Unreadable };

// Files of a folder first, then its subfolders (when fRecursive) in name
// order. Unreadable means fRoot itself could not be opened. With fStats, the
// state of every file met and the pictures of every folder walked are noted
// there as the folders are read (no second look at them).
TWalkResult WalkFolder(const QString& fRoot, bool fRecursive, const TFileVisitor& fVisitor,
                       const TBadNameVisitor& fBadName = {}, TWalkStats* fStats = nullptr);

// A file a scan met but does not take, and why (for the error log and the
// scan summary).
struct TNotTaken {
    QString Path; // bad bytes escaped
    QString Why;
};

// The error-log reasons of names and paths a scan does not take.
QString NotUtf8Reason(bool fIsFolder);
QString PathTooLongReason();

} // namespace quorvel::library
