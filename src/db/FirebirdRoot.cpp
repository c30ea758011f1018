/*
 * Prepares the folder and environment that the Firebird client reads when it starts.
 * EnsureFirebirdRoot does it all under one mutex: root folder, lock folder, configuration file,
 * links to the engine, and only then the environment variables. The root is remembered last, so a
 * call that failed on the way can simply be repeated, while a later call for another root is
 * refused.
 */
#include "FirebirdRoot.h"

#include "AppFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>

#ifndef QUORVEL_FIREBIRD_HOME
#define QUORVEL_FIREBIRD_HOME "/usr/lib/x86_64-linux-gnu/firebird/3.0"
#endif

namespace quorvel {

namespace {
QMutex gLock;
QString gActiveRoot; // root the client was started with

const char* const kConf = "# Firebird root of QuorvelPlayLite (written by the program).\n"
                          "# SuperClassic lets several processes open one library file.\n"
                          "ServerMode = SuperClassic\n"
                          "# Page cache of a connection that asks for none (32 MB of 16 KB pages).\n"
                          "DefaultDbCachePages = 2048\n"
                          "UdfAccess = None\n"
                          "ExternalFileAccess = None\n";

// Leaves a link with the right target alone and replaces one that points elsewhere, for example to
// an engine folder of another path. isSymLink is asked before exists because exists is false for a
// link whose target is gone.
bool ensureLink(const QString& fTarget, const QString& fLink, QString* fError) {
    const QFileInfo link(fLink);
    if (link.isSymLink()) {
        if (link.symLinkTarget() == fTarget)
            return true;
        QFile::remove(fLink);
    } else if (link.exists()) {
        return true; // a real file or folder put there on purpose
    }
    // Another process may have made the same link meanwhile.
    if (!QFile::link(fTarget, fLink) && QFileInfo(fLink).symLinkTarget() != fTarget) {
        if (fError)
            *fError = QStringLiteral("Cannot link ") + fLink;
        return false;
    }
    return true;
}
} // namespace

QString FirebirdRootFolder() {
    return StateFolder() + QStringLiteral("firebird/");
}

QString FirebirdLockFolder(QString* fError) {
    return PrivateTempFolder(QStringLiteral("quorvel-firebird"), fError);
}

bool EnsureFirebirdRoot(QString* fError) {
    QMutexLocker lock(&gLock);
    const QString root = FirebirdRootFolder();
    // After one success the same root returns at once, without checking the files again.
    if (!gActiveRoot.isEmpty()) {
        if (gActiveRoot == root)
            return true;
        if (fError)
            *fError = QStringLiteral("The Firebird client already runs with the root ") + gActiveRoot;
        return false;
    }
    if (!QDir().mkpath(root)) {
        if (fError)
            *fError = QStringLiteral("Cannot create ") + root;
        return false;
    }
    // Every program of the user that opens a library must share the lock
    // folder: one per user, whatever the environment.
    QString why;
    const QString lockFolder = FirebirdLockFolder(&why);
    if (lockFolder.isEmpty()) {
        if (fError)
            *fError = QStringLiteral("Cannot use the Firebird lock folder ") + why;
        return false;
    }
    const QString conf = root + QStringLiteral("firebird.conf");
    QFile f(conf);
    const QByteArray want(kConf);
    bool same = false;
    if (f.open(QIODevice::ReadOnly)) {
        same = f.readAll() == want;
        f.close();
    }
    // A missing, unreadable or edited file differs from kConf and is written anew, so changes made
    // by hand do not last, and a new kConf reaches existing roots.
    if (!same) {
        // Written whole through a temporary file: another process may read it now.
        QSaveFile out(conf);
        // The old file stays in place until commit succeeds; a short write counts as a failure.
        if (!out.open(QIODevice::WriteOnly) || out.write(want) != want.size() || !out.commit()) {
            if (fError)
                *fError = QStringLiteral("Cannot write ") + conf;
            return false;
        }
    }
    const QString home = QStringLiteral(QUORVEL_FIREBIRD_HOME);
    for (const char* item : {"plugins", "intl", "firebird.msg", "plugins.conf"})
        if (!ensureLink(home + QLatin1Char('/') + QLatin1String(item), root + QLatin1String(item), fError))
            return false;
    // Set only once the folder is complete, so a failed call leaves both variables as they were.
    qputenv("FIREBIRD", QDir::toNativeSeparators(root).toLocal8Bit());
    qputenv("FIREBIRD_LOCK", QDir::toNativeSeparators(lockFolder).toLocal8Bit());
    gActiveRoot = root;
    return true;
}

} // namespace quorvel
