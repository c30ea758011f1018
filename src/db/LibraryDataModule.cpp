/*
 * Sets up the library connection at start and switches it to another library on request. The
 * settings are read before the user name is tested, since that test decides between connecting now
 * and only preparing the SYSDBA defaults for a later DBConnection.
 */
#include "LibraryDataModule.h"

#include "AppFolders.h"
#include "Favorites.h"

TDM::TDM() {
    InitialiseDBobj();
    oDBobj->StoreProc = QStringLiteral("GENERATE_EVENT");
}

TDM::~TDM() {
    oDBobj.reset();
}

void TDM::InitialiseDBobj() {
    oDBobj = std::make_unique<TDBFirebirdIBDAC>();
    oDBobj->AppName = QLatin1String(quorvel::kAppName);
    oDBobj->Local = true;
    oDBobj->DefaultDatabaseFileName = quorvel::MusicFolder() + QLatin1String(quorvel::kDefaultLibraryFile);
    oDBobj->XMLConnect();
    if (!oDBobj->UserName.isEmpty()) {
        oDBobj->Connect();
    } else {
        // The embedded engine's administrator, with no password: a library
        // on a server needs the user name and password given in the settings.
        oDBobj->UserName = QStringLiteral("SYSDBA");
        oDBobj->UseUnicode = true;
    }
    Tfavorites favorites(oDBobj->AppName);
    favorites.EnsureEntry(QLatin1String(quorvel::kDefaultLibraryCaption), oDBobj->DefaultDatabaseFileName);
}

bool TDM::DBConnection(const QString& fpath, QString& fSelectedLib) {
    // The same path still connects again if the connection is closed. On failure fSelectedLib
    // keeps its value, while DBFileName already names the new path.
    if (!(fpath.compare(oDBobj->DBFileName, Qt::CaseInsensitive) == 0 && oDBobj->GetConnected())) {
        oDBobj->DBFileName = fpath;
        oDBobj->Connect();
    }
    const bool connected = oDBobj->GetConnected();
    if (connected)
        fSelectedLib = oDBobj->DBFileName;
    return connected;
}
