#pragma once
// Accessor of the scan folders and scanned file extensions of the settings file.
#include "XMLIO.h"

class TXMLClassic : public TXMLIO {
public:
    using TXMLIO::TXMLIO;

    QStringList GetApplicationSupportedAudioFormats() const;
    // "iosettings//libscan//ext" split at ';', every "aif" standing also for "aiff".
    QStringList GetUserAudioFormats() const;
    QStringList GetUserScanPaths(QString* fRaw = nullptr) const;
    bool SetUserAudioFormats(const QStringList& fFormats);
    bool SetUserScanPaths(const QStringList& fPaths);

    // Loads the settings file of fAppName, sets the scan folders (and, with
    // fAllFormats, every extension the program reads) and saves it.
    static bool WriteScanPathsToXML(const QString& fAppName, const QStringList& fFolders, bool fAllFormats);
    // Writes the initial content of a settings file.
    static bool WriteTaggerInitializationXMLFile(const QString& fFileName);
};
