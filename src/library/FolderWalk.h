#pragma once
// Walking a folder tree. Links to folders are followed, but a folder reached a
// second time (through a loop of links or two links to it) is not walked again.
#include <QString>

#include <functional>

namespace quorvel::library {

// Called for every file (not folder) met, with its folder (trailing '/') and
// name; returns false to end the walk.
using TFileVisitor = std::function<bool(const QString& fFolder, const QString& fName)>;

enum class TWalkResult { Done, Stopped, Unreadable };

// Files of a folder first, then its subfolders (when fRecursive) in name
// order. Unreadable means fRoot itself could not be opened.
TWalkResult WalkFolder(const QString& fRoot, bool fRecursive, const TFileVisitor& fVisitor);

} // namespace quorvel::library
