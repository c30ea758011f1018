/*
 * Takes a library-wide lock by writing one row in a transaction that is then left open, so that
 * another program's write of the same row conflicts and is reported as Busy. TryTake attaches on
 * first use, starts the transaction and writes the row; the open transaction is itself the record
 * that the lock is held. Release rolls back before it detaches, and the destructor goes the same
 * way.
 */
#include "ScanLock.h"

#include "FirebirdDriver.h"

#include <ibase.h>

#include <QCoreApplication>
#include <QSysInfo>

namespace quorvel::db {

using namespace Firebird;

struct TScanLock::TState {
    QString Path, User, Password;
    bool Unicode = true;
    std::unique_ptr<fb::TConnection> Conn;
    ITransaction* Tra = nullptr; // open while the lock is held

    void EndTransaction() {
        if (!Tra)
            return;
        fb::TStatus st;
        Tra->rollback(&st);
        // A successful rollback frees the interface itself; after a failed one the reference is
        // still ours to drop.
        if (st.Failed())
            Tra->release();
        Tra = nullptr;
    }
};

namespace {
// The errors of a row another transaction holds: an uncommitted update
// (lock or update conflict) or insert (the same key) of the lock's row.
bool heldByAnother(fb::TStatus& fStatus) {
    for (const intptr_t* v = (&fStatus)->getErrors(); v && *v != isc_arg_end; v += 2) {
        if (*v != isc_arg_gds)
            continue;
        // The search goes on past other codes, since a conflict may be listed behind a more
        // general error.
        switch (v[1]) {
        case isc_lock_conflict:
        case isc_update_conflict:
        case isc_deadlock:
        case isc_unique_key_violation:
        case isc_no_dup:
            return true;
        default:
            break;
        }
    }
    return false;
}
} // namespace

TScanLock::TScanLock(const QString& fPath, const QString& fUser, const QString& fPassword, bool fUnicode)
    : d(std::make_unique<TState>()) {
    d->Path = fPath;
    d->User = fUser;
    d->Password = fPassword;
    d->Unicode = fUnicode;
}

TScanLock::~TScanLock() {
    Release();
}

bool TScanLock::Held() const {
    return d->Tra != nullptr;
}

TScanLockState TScanLock::TryTake(QString* fError) {
    if (d->Tra)
        return TScanLockState::Held;
    auto failed = [&](const QString& fText) {
        if (fError)
            *fError = fText;
        return TScanLockState::Failed;
    };
    QString err;
    if (!d->Conn && !(d->Conn = fb::TConnection::Open(d->Path, d->User, d->Password, d->Unicode, err)))
        return failed(err);
    fb::TStatus st;
    fb::TXpb tpb(IXpbBuilder::TPB);
    tpb.Tag(isc_tpb_write);
    tpb.Tag(isc_tpb_read_committed);
    tpb.Tag(isc_tpb_rec_version);
    // Without nowait the write below would block until the holder's transaction ended, instead of
    // failing at once.
    tpb.Tag(isc_tpb_nowait);
    d->Tra = d->Conn->Attachment()->startTransaction(&st, tpb.Length(), tpb.Buffer());
    if (st.Failed()) {
        d->Tra = nullptr;
        return failed(st.Text());
    }
    // The row names the holder (process and machine) for a look at it in a
    // trace; it is never committed.
    const QByteArray who = QStringLiteral("%1 %2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QSysInfo::machineHostName())
                               .left(50)
                               .toUtf8()
                               .replace('\'', ' ');
    const QByteArray sql = "UPDATE OR INSERT INTO REVISIONS (VNAME, REVVAL) VALUES ('scan', '" + who +
                           "') MATCHING (VNAME)";
    d->Conn->Attachment()->execute(&st, d->Tra, 0, sql.constData(), 3, nullptr, nullptr, nullptr, nullptr);
    if (!st.Failed())
        return TScanLockState::Held;
    const bool busy = heldByAnother(st);
    const QString text = st.Text();
    // The transaction must not outlive a failed write, because Held and the next TryTake take a
    // set Tra for a held lock. The attachment stays open for another try.
    d->EndTransaction();
    return busy ? TScanLockState::Busy : failed(text);
}

void TScanLock::Release() {
    d->EndTransaction();
    if (d->Conn)
        d->Conn->Close();
    d->Conn.reset();
}

} // namespace quorvel::db
