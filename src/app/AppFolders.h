#pragma once
// Where the program keeps its files. Every folder returned ends with '/'.
#include <QString>

namespace quorvel {

inline constexpr const char* kAppTitle = "QuorvelPlayLite";
inline constexpr const char* kAppName = "QuorvelLite";
// Name of the program file; the settings file is named after it whatever
// binary (player or quorvelctl) reads it.
inline constexpr const char* kProgramFileName = "QuorvelPlayLite";
inline constexpr const char* kDefaultLibraryFile = "QUORVELMIXED.FDB";
inline constexpr const char* kDefaultLibraryCaption = "Quorvel Library";

// Folder of the running binary.
QString ProgramFolder();
// Installed share folder for data files shipped with the program
// (<prefix>/share/QuorvelPlayLite/), or the source tree's data/ folder
// when running from a build tree.
QString ShareFolder();
// $XDG_DATA_HOME/<appName>/ (default ~/.local/share/<appName>/).
QString DataFolder(const QString& appName);
// DataFolder(appName) + "QuorvelPlayLite.xml".
QString SettingsFileName(const QString& appName);
// The user's music folder (XDG music folder).
QString MusicFolder();
// $XDG_STATE_HOME/QuorvelLite/ (default ~/.local/state/QuorvelLite/): files the
// program writes for itself, such as Debug.txt.
QString StateFolder();
// Adds a trailing '/' when missing.
QString WithTrailingSlash(const QString& folder);

} // namespace quorvel
