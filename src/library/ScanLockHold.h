#pragma once
// One program at a time writes titles into a library: a scan or an import
// holds the library's scan lock (kept in the database, see TScanLock) for
// its whole run. A second one waits for it, saying so, until the lock is free
// or it is stopped; two scans of one folder never write its files twice.
#include <QString>

class TLibCoreManager;

namespace quorvel::library {

class TScanLockHold {
public:
    // Takes the lock of fManager's library, waiting while another program
    // holds it (progress line "Another scan of this library is running:
    // waiting for it to end"; the caller's events keep running, a stop ends
    // the wait). Not taken when not connected, stopped or the lock fails (an
    // error message then says why).
    explicit TScanLockHold(TLibCoreManager* fManager);
    ~TScanLockHold();
    TScanLockHold(const TScanLockHold&) = delete;
    TScanLockHold& operator=(const TScanLockHold&) = delete;
    bool Taken() const { return oTaken; }

    static QString WaitingText();

private:
    TLibCoreManager* oManager;
    bool oTaken = false;
};

} // namespace quorvel::library
