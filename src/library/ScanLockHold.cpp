/*
 * Takes a library's scan lock on construction, polling until it is free, and releases it on
 * destruction, so the lock lasts as long as the object. Callers must ask Taken() before they
 * write.
 */
#include "ScanLockHold.h"

#include "DBObjectRoot.h"
#include "LibCoreManager.h"
#include "UserMessages.h"

#include <QThread>

namespace quorvel::library {

QString TScanLockHold::WaitingText() {
    return QStringLiteral("Another scan of this library is running: waiting for it to end");
}

TScanLockHold::TScanLockHold(TLibCoreManager* fManager) : oManager(fManager) {
    TDBObjectRoot* db = fManager ? fManager->DBObj() : nullptr;
    if (!db || !fManager->Connected())
        return;
    QString error;
    int state = db->TryTakeScanLock(&error);
    bool said = false;
    // Only state 1, held elsewhere, is retried; 0 means taken and a negative state is an error
    // that ends the wait.
    while (state == 1 && !fManager->StopRequested()) {
        if (!said)
            CallText(fManager->Reporter().Progress, WaitingText());
        said = true;
        QThread::msleep(200);
        state = db->TryTakeScanLock(&error);
    }
    oTaken = state == 0;
    // Still 1 here means that a stop ended the wait.
    if (state == 1)
        quorvel::ShowWarning(QStringLiteral("Scan not started\rAnother scan of this library is running"));
    else if (state < 0)
        quorvel::ShowError(QStringLiteral("Scan not started\rThe library cannot be locked for the scan: ") +
                           error);
}

TScanLockHold::~TScanLockHold() {
    if (oTaken && oManager->DBObj())
        oManager->DBObj()->ReleaseScanLock();
}

} // namespace quorvel::library
