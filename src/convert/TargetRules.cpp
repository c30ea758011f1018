/*
 * Works out where a source file goes in a target folder, by text rules on the two paths plus a few
 * questions to the file system. TargetPath cleans both paths, picks the part of the source to keep
 * by mode and joins it below the target. ResolveAgainst makes a relative source absolute
 * beforehand, and FreeFileName can then look for an unused name.
 */
#include "TargetRules.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QStringList>

namespace quorvel::convert {

namespace {

// The root stays "/" because the last remaining character is not cut; TargetPath relies on this
// form when it compares a mount point with the target.
QString withoutTrailingSlash(const QString& fPath) {
    QString p = QDir::cleanPath(fPath);
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

QString joinBelow(const QString& fFolder, const QString& fRest) {
    if (fRest.isEmpty())
        return fFolder;
    return fFolder.endsWith(QLatin1Char('/')) ? fFolder + fRest : fFolder + QLatin1Char('/') + fRest;
}

} // namespace

QString MountPointOf(const QString& fPath) {
    // A folder still to be made lies on the mount of its nearest existing parent.
    QString p = withoutTrailingSlash(fPath);
    while (!QFileInfo::exists(p) && p != QStringLiteral("/") && !p.isEmpty())
        p = QFileInfo(p).path();
    const QStorageInfo info(p.isEmpty() ? QStringLiteral("/") : p);
    return info.isValid() ? withoutTrailingSlash(info.rootPath()) : QStringLiteral("/");
}

bool IsRelativePath(const QString& fPath) {
    return !fPath.startsWith(QLatin1Char('/'));
}

// With the base "/a/b", "../c/x.ogg" gives "/a/c/x.ogg". Only leading parts are resolved; a "../"
// further inside stays as it is.
QString ResolveAgainst(const QString& fBase, const QString& fRelative) {
    QStringList base = withoutTrailingSlash(fBase).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString rest = fRelative;
    for (;;) {
        if (rest.startsWith(QStringLiteral("../"))) {
            // One "../" too many stops at the root instead of failing.
            if (!base.isEmpty())
                base.removeLast();
            rest.remove(0, 3);
        } else if (rest.startsWith(QStringLiteral("./"))) {
            rest.remove(0, 2);
        } else {
            break;
        }
    }
    return joinBelow(QLatin1Char('/') + base.join(QLatin1Char('/')), rest);
}

QString TargetPath(TEnumDestinationMode fMode, const QString& fSource, const QString& fTarget,
                   const TMountPointOf& fMountOf) {
    const QString target = withoutTrailingSlash(fTarget);
    const QString source = QDir::cleanPath(fSource);
    const QFileInfo src(source);
    switch (fMode) {
    case edcjustfilename:
        return joinBelow(target, src.fileName());
    case edcrelative: {
        if (!src.exists())
            return fSource;
        if (fMountOf(target) == target) {
            // A player or a disk of its own: the source's place on its own disk.
            const QString mount = fMountOf(source);
            // With the mount "/media/disk", "/media/disk/a/b.ogg" leaves "/a/b.ogg"; the loop then
            // strips the slash so that the rest joins as a relative path.
            QString below = source.mid(mount.size());
            while (below.startsWith(QLatin1Char('/')))
                below.remove(0, 1);
            return joinBelow(target, below);
        }
        // As many leading folders of the source dropped as the target has.
        const qsizetype depth = (target + QLatin1Char('/')).count(QLatin1Char('/'));
        // For the target "/music/mp3" the depth is 3: the empty root part and two folders.
        // "/home/x/rock/a.ogg" then keeps "rock" and becomes "/music/mp3/rock/a.ogg". A source
        // with fewer folders keeps just its file name.
        const QStringList parts = src.path().split(QLatin1Char('/')); // "" (the root) first
        const QStringList kept = parts.mid(depth);
        return joinBelow(joinBelow(target, kept.join(QLatin1Char('/'))), src.fileName());
    }
    case edcCommonstructure: {
        QStringList parts = source.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const QString last = QFileInfo(target).fileName();
        // "/music/rock/a.ogg" into "/media/Music" gives "/media/Music/rock/a.ogg". The size test
        // keeps a file lying directly in the root from losing its own name.
        if (parts.size() > 1 && !last.isEmpty() && parts.first().compare(last, Qt::CaseInsensitive) == 0)
            parts.removeFirst();
        return joinBelow(target, parts.join(QLatin1Char('/')));
    }
    }
    return fSource;
}

QString FreeFileName(const QString& fPath, const std::function<bool(const QString&)>& fExists) {
    const auto exists = fExists ? fExists : [](const QString& p) { return QFileInfo::exists(p); };
    static const QRegularExpression numbered(QStringLiteral("_(\\d\\d)$"));
    const QFileInfo info(fPath);
    const QString folder = info.path();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    QString candidate = fPath;
    while (exists(candidate)) {
        // "song" becomes "song_01" and "song_09" becomes "song_10". After "song_99" comes
        // "song_100", which no longer ends in "_" and two digits, so the next try is
        // "song_100_01".
        const QRegularExpressionMatch m = numbered.match(base);
        if (m.hasMatch())
            base = base.left(m.capturedStart()) +
                   QStringLiteral("_%1").arg(m.captured(1).toInt() + 1, 2, 10, QLatin1Char('0'));
        else
            base += QStringLiteral("_01");
        candidate = joinBelow(folder, base + suffix);
    }
    return candidate;
}

} // namespace quorvel::convert
