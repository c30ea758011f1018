/*
 * Opens, creates and compacts one SQLite database file through the TDBSQLite it owns, whose
 * DBFileName tells Connect whether an open connection can be kept.
 */
#include "DevartLiteDataModule.h"

#include "UserMessages.h"

TDevartLiteDataModule::TDevartLiteDataModule() : oDBobj(std::make_unique<TDBSQLite>()) {}

TDevartLiteDataModule::~TDevartLiteDataModule() {
    if (VacuumOnExit && oDBobj->GetConnected())
        Vacuum();
    oDBobj.reset();
}

bool TDevartLiteDataModule::Connect(const QString& fDBFile) {
    // Silences the message of TDBSQLite, so that a failure shows only the one below.
    oDBobj->ReportConnectFailure = false;
    bool ok = true;
    if (fDBFile != oDBobj->DBFileName) {
        oDBobj->DBFileName = fDBFile;
        ok = oDBobj->Connect();
    } else if (!oDBobj->GetConnected()) {
        // The same file again, but closed since or never opened: connect anew.
        ok = oDBobj->Connect();
    }
    oDBobj->ReportConnectFailure = true;
    if (!ok || !oDBobj->GetConnected()) {
        quorvel::ShowError(QStringLiteral("Cannot connect ") + fDBFile);
        return false;
    }
    return true;
}

bool TDevartLiteDataModule::CreateDatabaseAndConnect(const QString& fDBFile) {
    oDBobj->DBFileName = fDBFile;
    oDBobj->CreateOnConnect = true;
    oDBobj->ReportConnectFailure = false;
    const bool ok = oDBobj->Connect();
    oDBobj->ReportConnectFailure = true;
    return ok;
}

void TDevartLiteDataModule::Vacuum() {
    if (!oDBobj->GetConnected())
        return;
    oDBobj->CommitQuery(); // VACUUM cannot run inside a transaction
    // The last argument is false so that EXECQuery begins no transaction around VACUUM.
    oDBobj->EXECQuery(QStringLiteral("VACUUM"), true, false);
}
