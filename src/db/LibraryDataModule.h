#pragma once
// TDM: the library data module created at start-up. Owns the library
// connection object and connects to the library named in the settings file.
#include "DBFirebirdIBDAC.h"

#include <memory>

class TDM {
public:
    TDM(); // DataModuleCreate
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    TDBFirebirdIBDAC* DBobj() const { return oDBobj.get(); }

    // Creates and wires the connection object, reads the connection settings,
    // connects when a user name is set, and makes sure the library list has
    // an entry.
    void InitialiseDBobj();
    // Connects to fpath unless it is the open library (compared ignoring
    // case). Returns whether connected; fSelectedLib then holds the file.
    bool DBConnection(const QString& fpath, QString& fSelectedLib);

private:
    std::unique_ptr<TDBFirebirdIBDAC> oDBobj;
};
