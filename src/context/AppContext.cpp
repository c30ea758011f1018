#include "AppContext.h"

#include "AppFolders.h"
#include "DBFirebirdIBDAC.h"
#include "Flavors.h"
#include "LibraryWorker.h"
#include "LibrarySession.h"
#include "PlayerController.h"
#include "Settings.h"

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
    }
    return *oWorker;
}

bool TAppContext::OpenLibrary(const QString& fFile, QString* fError) {
    oLibrary = std::make_unique<TLibrarySession>();
    return oLibrary->Open(fFile, fError);
}

TLibrarySession& TAppContext::Library() {
    if (!oLibrary)
        oLibrary = std::make_unique<TLibrarySession>();
    return *oLibrary;
}

} // namespace quorvel::context
