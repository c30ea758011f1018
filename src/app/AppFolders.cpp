/*
 * Builds the paths of the program's folders from the XDG variables, the home folder, the place of
 * the running binary and two compile-time folder names. envFolder settles the base of the data,
 * state and cache folders, and the callers add the application name below it. Most of these
 * functions only put text together, so a returned folder may not exist yet; CacheFolder and
 * PrivateTempFolder also create theirs. PrivateTempFolder then hands its folder to IsOwnFolder,
 * which judges owner and mode from the file system.
 */
#include "AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#ifndef QUORVEL_SHARE_DIR
#define QUORVEL_SHARE_DIR ""
#endif
#ifndef QUORVEL_SOURCE_DATA_DIR
#define QUORVEL_SOURCE_DATA_DIR ""
#endif

namespace quorvel {

// An empty name stays empty: adding the slash would turn "no folder" into "/", the root of the
// file system.
QString WithTrailingSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

static QString envFolder(const char* var, const QString& fallbackBelowHome) {
    QString v = qEnvironmentVariable(var);
    // A relative value counts as unset, as the XDG specification demands: XDG_DATA_HOME=data gives
    // ~/.local/share, not a folder below the current directory.
    if (v.isEmpty() || !QDir::isAbsolutePath(v))
        v = QDir::homePath() + QLatin1Char('/') + fallbackBelowHome;
    // cleanPath strips a trailing slash, so it has to be put back afterwards: "/home/u//x/"
    // becomes "/home/u/x" and then "/home/u/x/".
    return WithTrailingSlash(QDir::cleanPath(v));
}

QString ProgramFolder() {
    QString dir;
    // applicationDirPath needs the application object. Before it exists the link in /proc is
    // resolved instead, and section(0, -2) drops the file name: "/opt/q/bin/player" gives
    // "/opt/q/bin".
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

QString CacheFolder() {
    const QString folder =
        envFolder("XDG_CACHE_HOME", QStringLiteral(".cache")) + QLatin1String(kAppName) + QLatin1Char('/');
    QDir().mkpath(folder);
    // Set at each call, not only on creation, so a folder that already existed with a wider mode
    // is narrowed to 0700 too.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

bool IsOwnFolder(const QString& fFolder, bool fPrivate, QString* fWhy) {
    auto refuse = [&](const QString& fText) {
        if (fWhy)
            *fWhy = fFolder + QStringLiteral(": ") + fText;
        return false;
    };
    // lstat describes a link itself, where stat would describe its target and the link test below
    // could not succeed.
    struct stat st {};
    const QByteArray path = QFile::encodeName(fFolder);
    if (path.isEmpty() || ::lstat(path.constData(), &st) != 0)
        return refuse(QStringLiteral("cannot be read"));
    if (S_ISLNK(st.st_mode))
        return refuse(QStringLiteral("is a link"));
    if (!S_ISDIR(st.st_mode))
        return refuse(QStringLiteral("is not a folder"));
    if (st.st_uid != ::geteuid())
        return refuse(QStringLiteral("belongs to another user"));
    // A private folder may have no group or other bits at all, a shared one just no write bits:
    // mode 0755 passes with fPrivate false and is refused with it true.
    const mode_t others = fPrivate ? mode_t(S_IRWXG | S_IRWXO) : mode_t(S_IWGRP | S_IWOTH);
    if (st.st_mode & others)
        return refuse(QStringLiteral("other users may use it (mode %1)").arg(st.st_mode & 07777, 4, 8,
                                                                              QLatin1Char('0')));
    return true;
}

QString PrivateTempFolder(const QString& fName, QString* fWhy) {
    // Not QDir::tempPath(): $TMPDIR differs between environments.
    const QString folder = QStringLiteral("/tmp/") + fName + QLatin1Char('-') + QString::number(::geteuid());
    const QByteArray path = QFile::encodeName(folder);
    // Made with mode 0700 whatever the umask; a folder that exists already
    // (another process of the user made it, or someone else did) is checked.
    if (::mkdir(path.constData(), S_IRWXU) == 0)
        ::chmod(path.constData(), S_IRWXU);
    else if (errno != EEXIST) {
        if (fWhy)
            *fWhy = folder + QStringLiteral(": cannot be made");
        return QString();
    }
    // The check gets the path without its final '/', because lstat follows a link when the path
    // ends in a slash. The slash is added only to the answer.
    return IsOwnFolder(folder, true, fWhy) ? folder + QLatin1Char('/') : QString();
}

} // namespace quorvel
