#include "AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef QUORVEL_SHARE_DIR
#define QUORVEL_SHARE_DIR ""
#endif
#ifndef QUORVEL_SOURCE_DATA_DIR
#define QUORVEL_SOURCE_DATA_DIR ""
#endif

namespace quorvel {

QString WithTrailingSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

static QString envFolder(const char* var, const QString& fallbackBelowHome) {
    QString v = qEnvironmentVariable(var);
    if (v.isEmpty() || !QDir::isAbsolutePath(v))
        v = QDir::homePath() + QLatin1Char('/') + fallbackBelowHome;
    return WithTrailingSlash(QDir::cleanPath(v));
}

QString ProgramFolder() {
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    else
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    return WithTrailingSlash(dir);
}

QString ShareFolder() {
    const QString installed = QStringLiteral(QUORVEL_SHARE_DIR);
    if (!installed.isEmpty() && QFileInfo(installed).isDir())
        return WithTrailingSlash(installed);
    return WithTrailingSlash(QStringLiteral(QUORVEL_SOURCE_DATA_DIR));
}

QString DataFolder(const QString& appName) {
    return envFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + appName + QLatin1Char('/');
}

QString SettingsFileName(const QString& appName) {
    return DataFolder(appName) + QLatin1String(kProgramFileName) + QStringLiteral(".xml");
}

QString MusicFolder() {
    QString m = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (m.isEmpty())
        m = QDir::homePath() + QStringLiteral("/Music");
    return WithTrailingSlash(m);
}

QString StateFolder() {
    return envFolder("XDG_STATE_HOME", QStringLiteral(".local/state")) + QLatin1String(kAppName) + QLatin1Char('/');
}

} // namespace quorvel
