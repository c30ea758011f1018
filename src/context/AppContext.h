#pragma once
// TAppContext: what the program holds once, made once by the player and once
// by quorvelctl (tests make their own): the settings, the flavors, the library
// (on the library worker's thread for the player, on the caller's thread for
// the tools), the playing queue with its engine, and who shows the messages.
// Nothing of it is program-wide: two contexts in one process share no state.
#include "UserMessages.h"

#include <QString>

#include <memory>
#include <optional>

class TFlavors;
class TLibrarySession;
class TPlayerController;
class TQuorvelSettingsPlayer;

namespace quorvel::context {

class TLibraryWorker;

class TAppContext {
public:
    enum class TKind {
        Player, // the library on a worker thread; the window shows the messages
        Tool    // the library on the caller's thread (command-line tools)
    };
    // fMessages: shows the messages raised on the thread that makes the
    // context (and, for the player, those the worker relays to it); empty:
    // the program's default handler.
    explicit TAppContext(TKind fKind, quorvel::TMessageHandler fMessages = {});
    ~TAppContext();
    TAppContext(const TAppContext&) = delete;
    TAppContext& operator=(const TAppContext&) = delete;

    TKind Kind() const { return oKind; }
    // Read from the settings file when the context is made.
    TQuorvelSettingsPlayer& Settings() const { return *oSettings; }
    TFlavors& Flavors() const { return *oFlavors; }
    // The playing queue and its engine as a controller the windows listen to
    // (made at first use, with the output of the settings).
    TPlayerController& Player();

    // The player's library worker (made at first use; Player contexts).
    TLibraryWorker& Worker();

    // Tool contexts: opens the library of fFile (empty: the settings file's)
    // on the calling thread. False with fError on failure.
    bool OpenLibrary(const QString& fFile, QString* fError = nullptr);
    TLibrarySession& Library();

private:
    TKind oKind;
    quorvel::TMessageHandler oHandler;
    QString oMappingLibrary; // the library whose tag mapping is in force
    std::optional<quorvel::TMessageScope> oMessages;
    std::unique_ptr<TQuorvelSettingsPlayer> oSettings;
    std::unique_ptr<TFlavors> oFlavors;
    std::unique_ptr<TPlayerController> oPlayer;
    std::unique_ptr<TLibrarySession> oLibrary;
    std::unique_ptr<TLibraryWorker> oWorker;
};

} // namespace quorvel::context
