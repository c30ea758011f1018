#pragma once
// TDevartLiteDataModule: owns an SQLite connection object and its generic
// result set and statement. Each library session makes one for its full-text
// index (TSQLiteDM is the same, under the name tools and tests use).
#include "DBSQLite.h"

#include <memory>

class TDevartLiteDataModule {
public:
    TDevartLiteDataModule();
    virtual ~TDevartLiteDataModule(); // VACUUM when VacuumOnExit, then frees DBobj
    TDevartLiteDataModule(const TDevartLiteDataModule&) = delete;
    TDevartLiteDataModule& operator=(const TDevartLiteDataModule&) = delete;

    bool VacuumOnExit = true;
    TDBSQLite* DBobj() const { return oDBobj.get(); }
    TDBDataset* GenericDas() const { return oDBobj->aDataset(); }
    TDBQuery* GenericQ() const { return oDBobj->Query(); }

    // Connects to fDBFile (keeps an open connection to the same file); shows
    // "Cannot connect " + file and returns false on failure.
    bool Connect(const QString& fDBFile);
    // Creates the file when missing and connects; false on failure, silent.
    bool CreateDatabaseAndConnect(const QString& fDBFile);
    void Vacuum();

private:
    std::unique_ptr<TDBSQLite> oDBobj;
};

class TSQLiteDM : public TDevartLiteDataModule {};
