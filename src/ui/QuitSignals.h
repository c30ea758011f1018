#pragma once
// Turns SIGTERM, SIGINT and SIGHUP into a normal close of the main window, so
// that the settings, the queue and the debug trace are written when the
// session ends or the program is stopped from a terminal.
class QWidget;

namespace quorvel {
void CloseOnQuitSignals(QWidget* fWindow);
}
