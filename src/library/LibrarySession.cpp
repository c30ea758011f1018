#include "LibrarySession.h"

#include "AppFolders.h"
#include "DBFirebirdIBDAC.h"
#include "DevartLiteDataModule.h"
#include "TemplateLibrary.h"
#include "XMLIO.h"

#include <QDir>
#include <QFileInfo>

TLibrarySession::TLibrarySession() = default;

TLibrarySession::~TLibrarySession() {
    oManager.reset();
    if (oDB)
        oDB->DisConnect();
}

QString TLibrarySession::ResolveLibraryFile(const QString& fFile) {
    if (!fFile.isEmpty())
        return TDBFirebirdIBDAC::IsRemotePath(fFile) ? fFile : QFileInfo(fFile).absoluteFilePath();
    TXMLIO xml(QString::fromLatin1(quorvel::kAppName));
    if (xml.LoadFile()) {
        const QString name = xml.CoreGetValue(QStringLiteral("database//filename")).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return quorvel::MusicFolder() + QString::fromLatin1(quorvel::kDefaultLibraryFile);
}

bool TLibrarySession::Open(const QString& fFile, QString* fError, bool fCreate) {
    oFile = ResolveLibraryFile(fFile);
    const bool remote = TDBFirebirdIBDAC::IsRemotePath(oFile);
    if (!remote && !QFileInfo::exists(oFile)) {
        if (!fCreate) {
            if (fError)
                *fError = QStringLiteral("The library %1 does not exist").arg(oFile);
            return false;
        }
        if (!quorvel::CreateLibraryFromTemplate(oFile, fError))
            return false;
    }
    if (!remote && !QFileInfo(oFile).isFile()) {
        if (fError)
            *fError = QStringLiteral("The library %1 is not a file").arg(oFile);
        return false;
    }
    oDB = std::make_unique<TDBFirebirdIBDAC>();
    oDB->AppName = QString::fromLatin1(quorvel::kAppName);
    oDB->ReadConnectionXML();
    if (oDB->UserName.isEmpty()) {
        oDB->UserName = QStringLiteral("SYSDBA");
        oDB->UseUnicode = true;
    }
    oLite = std::make_unique<TDevartLiteDataModule>();
    oLite->VacuumOnExit = false;
    oManager = std::make_unique<TLibManagerPlayer>(oDB.get(), oLite.get());
    oManager->RememberLibrary = false;
    if (!oManager->ConnectToLib(oFile)) {
        if (fError)
            *fError = QStringLiteral("Cannot connect to library %1: %2").arg(oFile, oDB->LastError());
        return false;
    }
    return true;
}
