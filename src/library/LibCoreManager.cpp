#include "LibCoreManager.h"

#include "AppFolders.h"
#include "DBObjectRoot.h"
#include "LogDebug.h"
#include "XMLIO.h"

TLibCoreManager::TLibCoreManager(TDBObjectRoot* fDBObj) : oDBObj(fDBObj) {}

TLibCoreManager::~TLibCoreManager() = default;

bool TLibCoreManager::Connected() const { return oDBObj && oDBObj->GetConnected(); }

QString TLibCoreManager::LastConnectedDB() const { return oDBObj ? oDBObj->DBFileName : QString(); }

bool TLibCoreManager::SaveLastFDBToXMLSettingFile(const QString& fAppName, const QString& fFile) {
    TXMLIO xml(fAppName);
    if (!xml.LoadFile())
        return false;
    if (!xml.CoreSetValue(QStringLiteral("database//filename"), fFile))
        return false;
    return xml.SaveFile();
}

bool TLibCoreManager::ConnectToLib(const QString& fFile) {
    if (!oDBObj)
        return false;
    oDBObj->DisConnect();
    oDBObj->DBFileName = fFile;
    if (!oDBObj->Connect() || !oDBObj->GetConnected()) {
        quorvel::DebugTrace(QStringLiteral("ConnectToLib: cannot connect to %1").arg(fFile));
        return false;
    }
    SaveLastFDBToXMLSettingFile(oDBObj->AppName.isEmpty() ? QString::fromLatin1(quorvel::kAppName) : oDBObj->AppName,
                                fFile);
    return OpenFullTextIndex();
}

bool TLibCoreManager::OpenFullTextIndex() { return true; }
