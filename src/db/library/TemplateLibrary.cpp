/*
 * Finds the template database and copies it to a new library file. The search tries the configured
 * path, the share folder and the build tree in turn, and a candidate that is not a file passes the
 * search on. The copy is written to a temporary file in the target's folder and gets the final
 * name as its last step, so a failure on the way leaves no partial library.
 */
#include "TemplateLibrary.h"

#include "AppFolders.h"
#include "XMLIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#ifndef QUORVEL_BUILD_TEMPLATE
#define QUORVEL_BUILD_TEMPLATE ""
#endif

namespace quorvel {

static bool isFile(const QString& fPath) {
    return !fPath.isEmpty() && QFileInfo(fPath).isFile();
}

QString TemplateLibraryFile() {
    TXMLIO xml{QLatin1String(kAppName)};
    if (xml.LoadFile()) {
        QString configured = xml.CoreGetValue(QStringLiteral("database//template")).trimmed();
        if (!configured.isEmpty()) {
            // A relative setting is appended to the data folder as it stands.
            if (QDir::isRelativePath(configured))
                configured = DataFolder(QLatin1String(kAppName)) + configured;
            if (isFile(configured))
                return QDir::cleanPath(configured);
        }
    }
    const QString shared = ShareFolder() + QLatin1String(kTemplateLibraryFile);
    if (isFile(shared))
        return shared;
    const QString built = QStringLiteral(QUORVEL_BUILD_TEMPLATE);
    if (isFile(built))
        return built;
    return QString();
}

static bool fail(QString* fError, const QString& fText) {
    if (fError)
        *fError = fText;
    return false;
}

bool CreateLibraryFromTemplate(const QString& fTargetFile, QString* fError) {
    if (fTargetFile.trimmed().isEmpty())
        return fail(fError, QStringLiteral("No library file name given"));
    const QFileInfo target(fTargetFile);
    // Gives an early, clear message; a file that appears after this check is still caught by the
    // rename.
    if (target.exists())
        return fail(fError, QStringLiteral("The file %1 already exists").arg(fTargetFile));
    const QString source = TemplateLibraryFile();
    if (source.isEmpty())
        return fail(fError, QStringLiteral("The template library %1 cannot be found")
                                .arg(QLatin1String(kTemplateLibraryFile)));
    if (!QDir().mkpath(target.absolutePath()))
        return fail(fError, QStringLiteral("Cannot create the folder %1").arg(target.absolutePath()));

    // Copy beside the target, then rename: a half-written library never
    // appears under the target name, and rename never replaces a file.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(fError, QStringLiteral("Cannot read %1").arg(source));
    // The same folder means the same file system, so the rename need not copy data. Until the end
    // the object deletes its file when it goes out of scope, which cleans up after each early
    // return.
    QTemporaryFile out(target.absolutePath() + QStringLiteral("/.library-XXXXXX"));
    if (!out.open())
        return fail(fError, QStringLiteral("Cannot write in %1").arg(target.absolutePath()));
    while (!in.atEnd()) {
        // Reads 1 MiB at a time. An empty chunk counts as a failure only when the file reports an
        // error.
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return fail(fError, QStringLiteral("Cannot read %1").arg(source));
        if (out.write(chunk) != chunk.size())
            return fail(fError, QStringLiteral("Cannot write %1").arg(fTargetFile));
    }
    // Buffered bytes may fail to reach the disk only now, so this is checked before the file gets
    // its final name.
    if (!out.flush())
        return fail(fError, QStringLiteral("Cannot write %1").arg(fTargetFile));
    // Temporary files are made for the owner alone; the group is let in before the library appears
    // under its name.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::WriteGroup);
    out.close();
    // QFile::rename does not overwrite an existing file.
    if (!out.rename(target.absoluteFilePath()))
        return fail(fError, QStringLiteral("Cannot create %1").arg(fTargetFile));
    // After the rename the object stands for the library itself and would delete it on
    // destruction.
    out.setAutoRemove(false);
    return true;
}

} // namespace quorvel
