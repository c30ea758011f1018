#pragma once
// Points the XDG folders and HOME at a temporary folder for the life of a test,
// so tests never touch the user's own settings, libraries or traces.
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

class TTestHome {
public:
    TTestHome() {
        const QString root = oDir.path();
        qputenv("HOME", root.toUtf8());
        qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_STATE_HOME", (root + QStringLiteral("/state")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_MUSIC_DIR", (root + QStringLiteral("/Music")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/run")).toUtf8());
        QDir().mkpath(root + QStringLiteral("/run"));
    }
    QString Path() const { return oDir.path(); }

private:
    QTemporaryDir oDir;
};
