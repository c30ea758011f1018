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
// $XDG_CACHE_HOME/QuorvelLite/ (default ~/.cache/QuorvelLite/), made when
// missing and readable by the user only: backups, the error log of copies,
// playlists handed to other programs, covers for the desktop.
QString CacheFolder();
// True when fFolder is a folder (not a link) of the user running the
// program that no other user can write to; with fPrivate, one that no other
// user can read or enter either (mode 0700). Otherwise false, with the reason
// in fWhy.
bool IsOwnFolder(const QString& fFolder, bool fPrivate, QString* fWhy = nullptr);
// /tmp/<fName>-<uid>/: a folder of the user's own that does not depend on the
// environment (neither $TMPDIR nor the XDG folders), made with mode 0700 when
// missing. Empty, with the reason in fWhy, when it exists and is not the
// user's own private folder (another user made it, it is a link, or others
// may use it).
QString PrivateTempFolder(const QString& fName, QString* fWhy = nullptr);
// Adds a trailing '/' when missing.
QString WithTrailingSlash(const QString& folder);

} // namespace quorvel
