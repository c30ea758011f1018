#pragma once
// The lock that serialises the programs writing titles into one library
// (scans, imports): a row of REVISIONS ('scan') written and held uncommitted
// by a transaction of an attachment of its own. Held in the database itself,
// it covers a library on a server as well as a local file, and the engine
// drops it when the program holding it ends, however it ends.
#include <QString>

#include <memory>

namespace quorvel::db {

enum class TScanLockState { Held, Busy, Failed };

class TScanLock {
public:
    // The attachment is made by the first TryTake, with the connection's
    // path, user, password (sent only when not empty) and character set.
    TScanLock(const QString& fPath, const QString& fUser, const QString& fPassword, bool fUnicode);
    // Releases the lock and detaches.
    ~TScanLock();
    TScanLock(const TScanLock&) = delete;
    TScanLock& operator=(const TScanLock&) = delete;

    // Takes the lock without waiting: Busy when another program holds it,
    // Failed (with the reason in fError) when the library cannot be locked.
    TScanLockState TryTake(QString* fError = nullptr);
    bool Held() const;
    void Release();

private:
    struct TState;
    std::unique_ptr<TState> d;
};

} // namespace quorvel::db
