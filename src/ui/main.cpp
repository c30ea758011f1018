// QuorvelPlayLite: start-up and shutdown.
#include "AppFolders.h"
#include "LocalTime.h"
#include "DevartLiteDataModule.h"
#include "LibraryDataModule.h"
#include "LogDebug.h"
#include "MainQuorvelPlayForm.h"
#include "MessageBoxes.h"
#include "QuitSignals.h"
#include "Startup.h"

#include <QApplication>

#include <memory>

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
        auto dm = std::make_unique<TDM>();             // library data module: connects
        auto sqliteDM = std::make_unique<TSQLiteDM>(); // full-text data module
        {
            TMainQuorvelPlayForm window(dm->DBobj());
            window.RestoreBounds();
            quorvel::CloseOnQuitSignals(&window);
            window.show();
            rc = app.exec();
        }
        sqliteDM.reset();
        dm.reset();
    }
    quorvel::DebugTrace(QStringLiteral("End"));
    return rc;
}
