/*
 * Installs the handler that shows messages as modal boxes over the active window. Its return value
 * matters only for questions: true for Yes, false for everything else.
 */
#include "MessageBoxes.h"

#include "AppFolders.h"
#include "UserMessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace quorvel {
void InstallMessageBoxes() {
    SetMessageHandler([](TMessageKind fKind, const QString& fText) -> bool {
        // Qt widgets belong to the application's thread. A message from another thread is not
        // shown, and a question there counts as No.
        if (!qApp || QThread::currentThread() != qApp->thread())
            return false; // boxes only from the window's thread
        QString text = fText;
        // Message texts separate lines with \r, whereas the box breaks them at \n.
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QString title = QString::fromLatin1(kAppTitle);
        switch (fKind) {
        case TMessageKind::Error:
            QMessageBox::critical(QApplication::activeWindow(), title, text);
            return false;
        case TMessageKind::Warning:
            QMessageBox::warning(QApplication::activeWindow(), title, text);
            return false;
        case TMessageKind::Information:
            QMessageBox::information(QApplication::activeWindow(), title, text);
            return false;
        case TMessageKind::Question:
            return QMessageBox::question(QApplication::activeWindow(), title, text) == QMessageBox::Yes;
        }
        return false;
    });
}
} // namespace quorvel
