#pragma once
// A library session: the connection, the full-text data module and the
// library manager. The command-line tools and benchmarks open the library of
// the settings file or a given file (a library file that does not exist yet is
// created from the template when the caller writes to the library, import; a
// caller that only reads gets an error instead); the player opens it as its
// start-up rules say and may connect to others later. A session is used from
// one thread at a time (the player's library worker owns it on its own thread).
#include "LibManagerPlayer.h"

#include <QString>

#include <memory>

class TDBEventAlerter;
class TDBFirebirdIBDAC;
class TDevartLiteDataModule;
class TDM;

class TLibrarySession {
public:
    TLibrarySession();
    ~TLibrarySession();
    TLibrarySession(const TLibrarySession&) = delete;
    TLibrarySession& operator=(const TLibrarySession&) = delete;

    // fFile empty: "database//filename" of the settings file, else the
    // default library in the music folder. False with fError on failure.
    // The settings file is left as it is. Without fCreate a missing library
    // is an error and nothing is created; with it, a missing library on a
    // server is created there (CreateServerLibrary), saying so first.
    bool Open(const QString& fFile, QString* fError = nullptr, bool fCreate = true);
    // The library file Open would use for fFile.
    static QString ResolveLibraryFile(const QString& fFile);
    // The player's start: the connection is made by the library data module
    // (connected when the settings file names a user, the library list
    // given its default entry), then the manager opens the full-text index.
    // False when not connected; ConnectTo may connect later. The settings
    // file is left as it is (the window remembers the library it shows).
    bool OpenForPlayer(QString* fError = nullptr);
    // Connects to another library file (the full-text index with it).
    bool ConnectTo(const QString& fFile, QString* fError = nullptr);
    void Disconnect();
    bool Connected() const;

    TLibManagerPlayer* Manager() const { return oManager.get(); }
    TDBFirebirdIBDAC* DB() const { return oDB; }
    QString File() const { return oFile; }

private:
    void makeManager(bool fRemember);
    // While connected to a library on a server, its change events bring
    // the full-text index up to date (on the thread that connected, between
    // its other work).
    void followChanges();

    std::unique_ptr<TDM> oDM;                   // the player's connection
    std::unique_ptr<TDBFirebirdIBDAC> oOwnDB;   // the tools' connection
    TDBFirebirdIBDAC* oDB = nullptr;
    std::unique_ptr<TDevartLiteDataModule> oLite;
    std::unique_ptr<TLibManagerPlayer> oManager;
    QString oFile;
    std::unique_ptr<TDBEventAlerter> oChanges;
};
