#pragma once
// A library opened outside the window (command-line tools, benchmarks): the
// connection, the full-text data module and the library manager, for the
// library of the settings file or a given file. A library file that does not
// exist yet is created from the template when the caller writes to the
// library (import); a caller that only reads gets an error instead.
#include "LibManagerPlayer.h"

#include <QString>

#include <memory>

class TDBFirebirdIBDAC;
class TDevartLiteDataModule;

class TLibrarySession {
public:
    TLibrarySession();
    ~TLibrarySession();
    TLibrarySession(const TLibrarySession&) = delete;
    TLibrarySession& operator=(const TLibrarySession&) = delete;

    // fFile empty: "database//filename" of the settings file, else the
    // default library in the music folder. False with fError on failure.
    // The settings file is left as it is. Without fCreate a missing local
    // library is an error and nothing is created.
    bool Open(const QString& fFile, QString* fError = nullptr, bool fCreate = true);
    // The library file Open would use for fFile.
    static QString ResolveLibraryFile(const QString& fFile);

    TLibManagerPlayer* Manager() const { return oManager.get(); }
    TDBFirebirdIBDAC* DB() const { return oDB.get(); }
    QString File() const { return oFile; }

private:
    std::unique_ptr<TDBFirebirdIBDAC> oDB;
    std::unique_ptr<TDevartLiteDataModule> oLite;
    std::unique_ptr<TLibManagerPlayer> oManager;
    QString oFile;
};
