/*
 * Puts the settings file in place first, then the library, because the second step reads the
 * library's name from the settings. Failures do not stop the start; they are noted in the trace
 * and the returned text like the successes.
 */
#include "Startup.h"

#include "AppFolders.h"
#include "LogDebug.h"
#include "TemplateLibrary.h"
#include "XMLClassic.h"

#include <QFileInfo>

namespace quorvel {
QString PrepareFirstStart() {
    QStringList done;
    const QString settings = SettingsFileName(QString::fromLatin1(kAppName));
    if (!QFileInfo::exists(settings)) {
        if (TXMLClassic::WriteTaggerInitializationXMLFile(settings))
            done << QStringLiteral("installed the initial settings file %1").arg(settings);
        else
            done << QStringLiteral("cannot write the settings file %1").arg(settings);
    }
    TXMLIO xml(QString::fromLatin1(kAppName));
    xml.LoadFile();
    const QString named = xml.CoreGetValue(QStringLiteral("database//filename")).trimmed();
    const QString defaultLib = MusicFolder() + QLatin1String(kDefaultLibraryFile);
    // Both files must be missing before one is created. If the settings name a vanished library
    // but the default file exists, nothing is created or overwritten.
    if ((named.isEmpty() || !QFileInfo::exists(named)) && !QFileInfo::exists(defaultLib)) {
        QString error;
        if (CreateLibraryFromTemplate(defaultLib, &error))
            done << QStringLiteral("created the library %1 from the template").arg(defaultLib);
        else
            done << QStringLiteral("cannot create the library %1: %2").arg(defaultLib, error);
    }
    for (const QString& d : done)
        DebugTrace(d);
    return done.join(QStringLiteral("; "));
}
} // namespace quorvel
