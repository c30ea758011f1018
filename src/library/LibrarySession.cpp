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

bool TLibrarySession::Open(const QString& fFile, QString* fError) {
    oFile = ResolveLibraryFile(fFile);
    const bool remote = TDBFirebirdIBDAC::IsRemotePath(oFile);
    // Another program may make the same new library meanwhile (it appears
    // whole, renamed into place): that one is used.
    if (!remote && !QFileInfo::exists(oFile) && !quorvel::CreateLibraryFromTemplate(oFile, fError) &&
        !QFileInfo::exists(oFile))
        return false;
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
