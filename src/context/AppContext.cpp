#include "AppContext.h"

#include "AppFolders.h"
#include "DBFirebirdIBDAC.h"
#include "Flavors.h"
#include "LibraryWorker.h"
#include "LibrarySession.h"
#include "PlayerController.h"
#include "Settings.h"
#include "TagMappingInForce.h"

#include <QFileInfo>

namespace quorvel::context {

TAppContext::TAppContext(TKind fKind, quorvel::TMessageHandler fMessages)
    : oKind(fKind), oSettings(std::make_unique<TQuorvelSettingsPlayer>(QString::fromLatin1(quorvel::kAppName))),
      oFlavors(std::make_unique<TFlavors>()) {
    // The player's library page cache stays at 64 MB whatever the library's
    // size: a desktop program lives beside others (the tools size theirs to
    // the file, up to 256 MB, for imports).
    if (fKind == TKind::Player)
        TDBFirebirdIBDAC::SetCacheCeiling(4096);
    oHandler = std::move(fMessages);
    if (oHandler)
        oMessages.emplace(oHandler);
    oSettings->ReadXml();
    oFlavors->SetSubFolder(QFileInfo(oSettings->FileName()).absolutePath() + QStringLiteral("/Flavors"));
    oFlavors->LoadFromSettings(oSettings->Flavors, oSettings->FlavorsHotIndex);
    // The frame tables and the custom captions and identifiers of the library
    // the program starts with, in force before the first file is read.
    oMappingLibrary = TLibrarySession::ResolveLibraryFile(oSettings->LastLib);
    quorvel::library::PutTagMappingInForce(oSettings->CustomLabelsFileName(), oMappingLibrary);
}

TAppContext::~TAppContext() {
    // The library closes before the queue; the worker joins its thread.
    oWorker.reset();
    oLibrary.reset();
    oPlayer.reset();
}

TPlayerController& TAppContext::Player() {
    if (!oPlayer) {
        oPlayer = std::make_unique<TPlayerController>();
        oPlayer->SetOutput(oSettings->Output);
    }
    return *oPlayer;
}

TLibraryWorker& TAppContext::Worker() {
    if (!oWorker) {
        oWorker = std::make_unique<TLibraryWorker>();
        oWorker->SetMessageHandler(oHandler);
        // Another library connected to: its captions and identifiers.
        QObject::connect(oWorker.get(), &TLibraryWorker::ConnectionChanged, oWorker.get(),
                         [this](quint64, bool fConnected, const QString& fFile, const QString&) {
                             if (!fConnected || fFile.isEmpty() || fFile == oMappingLibrary)
                                 return;
                             oMappingLibrary = fFile;
                             quorvel::library::PutTagMappingInForce(oSettings->CustomLabelsFileName(), fFile);
                         });
    }
    return *oWorker;
}

bool TAppContext::OpenLibrary(const QString& fFile, QString* fError) {
    oLibrary = std::make_unique<TLibrarySession>();
    if (!oLibrary->Open(fFile, fError))
        return false;
    // The tool's library may be another than the settings': its captions and identifiers.
    quorvel::library::PutTagMappingInForce(oSettings->CustomLabelsFileName(), oLibrary->File());
    return true;
}

TLibrarySession& TAppContext::Library() {
    if (!oLibrary)
        oLibrary = std::make_unique<TLibrarySession>();
    return *oLibrary;
}

} // namespace quorvel::context
