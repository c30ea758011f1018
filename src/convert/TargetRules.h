#pragma once
// The rules that turn a source path into its target path in the target
// folder, the resolution of relative sources against a base folder, and the
// free "_01", "_02"... names of "Create a new file".
#include <QString>

#include <functional>

namespace quorvel::convert {

enum TEnumDestinationMode { edcjustfilename = 0, edcrelative = 1, edcCommonstructure = 2 };

// The mount point holding a path ("/" for the root file system); the tests
// give their own.
using TMountPointOf = std::function<QString(const QString& fPath)>;
QString MountPointOf(const QString& fPath);

// A path is relative when it does not start with "/".
bool IsRelativePath(const QString& fPath);
// fRelative resolved against fBase: each leading "../" drops the last folder
// of fBase, "./" parts are ignored, and the rest is appended.
QString ResolveAgainst(const QString& fBase, const QString& fRelative);

// The target of the absolute source fSource in the target folder fTarget:
// - edcjustfilename: fTarget + file name;
// - edcrelative: when fTarget is a mount point, the source's path below its
//   own mount point goes below fTarget; otherwise the source's folders lose
//   as many leading folders as fTarget has, and the rest goes below fTarget.
//   A source that does not exist is its own target;
// - edcCommonstructure: the source's folders go below fTarget, the first one
//   dropped when it equals (ignoring case) fTarget's last folder.
QString TargetPath(TEnumDestinationMode fMode, const QString& fSource, const QString& fTarget,
                   const TMountPointOf& fMountOf = MountPointOf);

// The first free name of fPath: "_01" appended to its base name, or, when the
// base name ends with "_" and two digits, that number increased, until no
// such file exists. fExists defaults to the file system.
QString FreeFileName(const QString& fPath, const std::function<bool(const QString&)>& fExists = {});

} // namespace quorvel::convert
