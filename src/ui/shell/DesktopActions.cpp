/*
 * Passes work on to the desktop after checking that its target exists. The functions that start or
 * open something return false when there is nothing to open; for pages and folders, true means the
 * desktop took the request, not that a window has appeared.
 */
#include "DesktopActions.h"

#include "AppFolders.h"
#include "Translate.h"
#include "UserMessages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace quorvel::ui {

QStringList DroppedPaths(const QList<QUrl>& fUrls) {
    QStringList out;
    for (const QUrl& u : fUrls) {
        if (!u.isLocalFile())
            continue;
        // Cleaning comes first, so the length is measured on the short form: "/a/b/../c" counts as
        // "/a/c".
        const QString p = QDir::cleanPath(u.toLocalFile());
        if (p.isEmpty() || p.size() > 255)
            continue;
        const QFileInfo fi(p);
        if (fi.isFile() || fi.isDir())
            out.append(p);
    }
    std::sort(out.begin(), out.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return out;
}

QStringList OnScreenKeyboards() { return {QStringLiteral("onboard"), QStringLiteral("florence")}; }

bool StartOnScreenKeyboard() {
    for (const QString& name : OnScreenKeyboards()) {
        const QString program = QStandardPaths::findExecutable(name);
        // A program that is found but does not start is passed over, and the next name is tried.
        if (!program.isEmpty() && QProcess::startDetached(program, {}))
            return true;
    }
    quorvel::ShowInformation(quorvel::TrText("No on-screen keyboard was found (install onboard or florence)"));
    return false;
}

QString HelpPage(int fLanguage) {
    // Any language number other than 2 gets the English page.
    const QString lang = fLanguage == 2 ? QStringLiteral("fr") : QStringLiteral("en");
    const QString rel = QStringLiteral("help/") + lang + QStringLiteral("/index.html");
    const QString page = QDir::cleanPath(quorvel::ShareFolder() + QLatin1Char('/') + rel);
    return QFileInfo(page).isFile() ? page : QString();
}

bool OpenHelp() {
    const QString page = HelpPage(quorvel::Language());
    if (page.isEmpty()) {
        quorvel::ShowError(quorvel::TrText("The help file is not found"));
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

// An existing path that is a plain file is refused as well; the user is not told, so the caller
// has to act on false.
bool OpenFolder(const QString& fFolder) {
    if (!QFileInfo(fFolder).isDir())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fFolder));
}

} // namespace quorvel::ui
