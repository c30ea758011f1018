// QuorvelPlayLite: start-up and shutdown.
#include "AppContext.h"
#include "AppFolders.h"
#include "LocalTime.h"
#include "LogDebug.h"
#include "MainQuorvelPlayForm.h"
#include "MessageBoxes.h"
#include "QuitSignals.h"
#include "Startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    quorvel::PinLocalTimeZone();
    // The debug trace exists before any window and is written last.
    TMyLogDebug trace(quorvel::StateFolder() + QStringLiteral("Debug.txt"));
    quorvel::InstallDebugTrace(&trace);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(quorvel::kAppName));
    QApplication::setApplicationDisplayName(QString::fromLatin1(quorvel::kAppTitle));
    QApplication::setDesktopFileName(QStringLiteral("QuorvelPlayLite"));
    quorvel::InstallMessageBoxes();
    quorvel::DebugTrace(QStringLiteral("Start"));
    quorvel::PrepareFirstStart();

    int rc = 0;
    {
        // Settings, library (on its worker thread) and queue.
        quorvel::context::TAppContext context(quorvel::context::TAppContext::TKind::Player);
        TMainQuorvelPlayForm window(context);
        window.RestoreBounds();
        quorvel::CloseOnQuitSignals(&window);
        window.show();
        rc = app.exec();
    }
    quorvel::DebugTrace(QStringLiteral("End"));
    return rc;
}
