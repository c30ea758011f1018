#pragma once
// What the main window asks of the desktop: dropped paths, the on-screen
// keyboard, the help page, the data folder.
#include <QList>
#include <QStringList>
#include <QUrl>

namespace quorvel::ui {
// The local paths among fUrls that exist (files or folders) and are at most
// 255 characters long, sorted ignoring case.
QStringList DroppedPaths(const QList<QUrl>& fUrls);
// The on-screen keyboard programs tried, in order.
QStringList OnScreenKeyboards();
// Starts the first on-screen keyboard found; false (and the user told) when
// none is installed.
bool StartOnScreenKeyboard();
// The help page of a language (1 English, 2 French) in the program's share
// folder; empty when it is not found.
QString HelpPage(int fLanguage);
// Opens the help page of the active language in the desktop's browser.
bool OpenHelp();
// Opens a folder in the desktop's file manager when it exists.
bool OpenFolder(const QString& fFolder);
} // namespace quorvel::ui
