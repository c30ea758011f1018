// QuorvelPlayLite: start-up and shutdown.
#include "AppContext.h"
#include "AppFolders.h"
#include "LargeAllocations.h"
#include "LocalTime.h"
#include "LogDebug.h"
#include "MainQuorvelPlayForm.h"
#include "MessageBoxes.h"
#include "QuitSignals.h"
#include "SiblingChannel.h"
#include "Startup.h"
#include "shell/DesktopActions.h"
#include "shell/ProgramStyle.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTimer>
#include <QUrl>

int main(int argc, char** argv) {
    quorvel::MapLargeAllocations();
    quorvel::PinLocalTimeZone();
    // The debug trace exists before any window and is written last.
    TMyLogDebug trace(quorvel::StateFolder() + QStringLiteral("Debug.txt"));
    quorvel::InstallDebugTrace(&trace);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(quorvel::kAppName));
    QApplication::setApplicationDisplayName(QString::fromLatin1(quorvel::kAppTitle));
    QApplication::setDesktopFileName(QStringLiteral("QuorvelPlayLite"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("quorvelplaylite")));
    quorvel::InstallMessageBoxes();
    quorvel::ui::SetProgramStyle();

    // Files given on the command line (or by the desktop entry) go to the
    // playing queue; a player already running takes them instead.
    QList<QUrl> urls;
    for (const QString& arg : QApplication::arguments().mid(1))
        if (!arg.startsWith(QLatin1Char('-')))
            urls.append(arg.startsWith(QLatin1String("file:")) ? QUrl(arg) : QUrl::fromLocalFile(QDir::current().absoluteFilePath(arg)));
    const QStringList dropped = quorvel::ui::DroppedPaths(urls);
    if (!dropped.isEmpty() && TSiblingServer::Send(TMainQuorvelPlayForm::QueueFilesMessage(dropped))) {
        quorvel::DebugTrace(QStringLiteral("Files handed to the running player"));
        return 0;
    }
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
        if (!dropped.isEmpty())
            QTimer::singleShot(0, &window, [&window, dropped] { window.DropPaths(dropped); });
        rc = app.exec();
    }
    quorvel::DebugTrace(QStringLiteral("End"));
    return rc;
}
