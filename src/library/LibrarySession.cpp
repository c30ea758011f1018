/*
 * Opens a library and keeps its connection, full-text data module and manager together. Open
 * builds a connection of its own, while OpenForPlayer borrows the one inside the library data
 * module; both set oDB and make the manager before connecting. ConnectTo does nothing without that
 * manager, so one of the two must have run first. A successful connection ends in followChanges,
 * which listens for a server library's change events.
 */
#include "LibrarySession.h"

#include "AppFolders.h"
#include "DBDriver.h"
#include "DBEventAlerter.h"
#include "DBFirebirdIBDAC.h"
#include "DevartLiteDataModule.h"
#include "LibraryDataModule.h"
#include "ServerLibrary.h"
#include "TemplateLibrary.h"
#include "Translate.h"
#include "UserMessages.h"
#include "XMLIO.h"

#include <QDir>
#include <QFileInfo>

TLibrarySession::TLibrarySession() = default;

TLibrarySession::~TLibrarySession() {
    // The alerter's callback holds a plain pointer to the manager, so it goes first. The manager
    // was built on oDB and oLite and goes before both, and the connection is closed while oOwnDB
    // or oDM still owns it.
    oChanges.reset();
    oManager.reset();
    if (oDB)
        oDB->DisConnect();
    oLite.reset();
    oOwnDB.reset();
    oDM.reset();
}

void TLibrarySession::makeManager(bool fRemember) {
    oLite = std::make_unique<TDevartLiteDataModule>();
    oLite->VacuumOnExit = false;
    // The manager gets the bare pointer of oLite, so the module must exist first and outlive it.
    oManager = std::make_unique<TLibManagerPlayer>(oDB, oLite.get());
    oManager->RememberLibrary = fRemember;
}

bool TLibrarySession::OpenForPlayer(QString* fError) {
    oDM = std::make_unique<TDM>();
    oDB = oDM->DBobj();
    // Made before the connection is checked, so that after a failed start ConnectTo still has a
    // manager to work with.
    makeManager(false);
    if (!oDB->GetConnected()) {
        if (fError)
            *fError = oDB->LastError();
        return false;
    }
    return ConnectTo(oDB->DBFileName, fError);
}

bool TLibrarySession::ConnectTo(const QString& fFile, QString* fError) {
    if (!oManager)
        return false;
    if (!oManager->ConnectToLib(fFile)) {
        if (fError)
            *fError = QStringLiteral("Cannot connect to library %1: %2").arg(fFile, oDB->LastError());
        return false;
    }
    // Set only on success: after a failed attempt File() still names the library before it.
    oFile = fFile;
    followChanges();
    return true;
}

void TLibrarySession::followChanges() {
    // Dropped before the test below, so that a move from a server library to a local one leaves no
    // alerter behind.
    oChanges.reset();
    if (!oManager || !oManager->ServerLibrary())
        return;
    oChanges.reset(oDB->CreateEventAlerter(nullptr));
    TLibManagerPlayer* manager = oManager.get();
    oDB->SetEventProc(
        oChanges.get(), [manager](QObject*, const QString&, int) { manager->CatchUpFullText(); },
        manager->ChangeEventNames().join(QLatin1Char(';')));
}

// The manager and oFile stay, so ConnectTo can be called again afterwards.
void TLibrarySession::Disconnect() {
    oChanges.reset();
    if (oDB)
        oDB->DisConnect();
}

bool TLibrarySession::Connected() const {
    return oManager && oManager->Connected();
}

// A given local path is made absolute: "music/a.fdb" in the working directory /home/u gives
// "/home/u/music/a.fdb". A remote path is returned untouched, since it means nothing to the local
// file system. A name from the settings is only trimmed.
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
    // A remote library skips the local file tests; whether it exists is learned only from the
    // connection attempt.
    if (!remote && !QFileInfo::exists(oFile)) {
        if (!fCreate) {
            if (fError)
                *fError = QStringLiteral("The library %1 does not exist").arg(oFile);
            return false;
        }
        // Another program may make the same new library meanwhile (it
        // appears whole, renamed into place): that one is used.
        if (!quorvel::CreateLibraryFromTemplate(oFile, fError) && !QFileInfo::exists(oFile))
            return false;
    }
    // A folder passes the existence test above, so it is refused here.
    if (!remote && !QFileInfo(oFile).isFile()) {
        if (fError)
            *fError = QStringLiteral("The library %1 is not a file").arg(oFile);
        return false;
    }
    oOwnDB = std::make_unique<TDBFirebirdIBDAC>();
    oDB = oOwnDB.get();
    oDB->AppName = QString::fromLatin1(quorvel::kAppName);
    oDB->ReadConnectionXML();
    // This runs after the settings are read, so a user name found there wins and leaves UseUnicode
    // as it stands.
    if (oDB->UserName.isEmpty()) {
        oDB->UserName = QStringLiteral("SYSDBA");
        oDB->UseUnicode = true;
    }
    makeManager(false);
    if (remote && fCreate) {
        // A library missing on its server is made there; until that is
        // known the connection's messages are held back.
        QList<std::pair<quorvel::TMessageKind, QString>> held;
        bool connected = false;
        {
            // The inner block ends the hold as soon as the attempt is over, so later messages are
            // shown normally.
            const quorvel::TMessageScope hold([&held](quorvel::TMessageKind fKind, const QString& fText) {
                held.append({fKind, fText});
                return false;
            });
            connected = oManager->ConnectToLib(oFile);
        }
        // A missing library is created, and its held messages are dropped because the failure was
        // expected. After any other failure they are shown, in the order they came.
        if (!connected && oDB->LastConnectMissing()) {
            quorvel::AddFrenchTexts({{"Creating the library %1 on the server %2",
                                      "Création de la bibliothèque %1 sur le serveur %2"}});
            quorvel::ShowInformation(quorvel::TrText("Creating the library %1 on the server %2")
                                         .arg(quorvel::db::PathOnServer(oFile), quorvel::db::ServerOf(oFile)));
            QString why;
            if (!quorvel::CreateServerLibrary(*oDB, oFile, &why)) {
                if (fError)
                    *fError = QStringLiteral("Cannot create the library %1: %2").arg(oFile, why);
                return false;
            }
        } else if (!connected) {
            for (const auto& [kind, text] : std::as_const(held))
                quorvel::ShowMessage(kind, text);
            if (fError)
                *fError = QStringLiteral("Cannot connect to library %1: %2").arg(oFile, oDB->LastError());
            return false;
        }
        if (connected) {
            followChanges();
            return true;
        }
    }
    // Reached by local libraries, by remote ones opened without fCreate, and by one just created
    // on its server, for which connected is still false.
    if (!oManager->ConnectToLib(oFile)) {
        if (fError)
            *fError = QStringLiteral("Cannot connect to library %1: %2").arg(oFile, oDB->LastError());
        return false;
    }
    followChanges();
    return true;
}
