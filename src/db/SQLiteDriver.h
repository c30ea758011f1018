/*
 * Wraps one sqlite3 handle as an IDriver, so callers prepare, commit and roll back through the
 * common interface, and the forward declaration spares them the SQLite header.
 */
#pragma once
// Internal: SQLite behind IDriver.
#include "DBDriver.h"

#include <memory>

struct sqlite3;

namespace quorvel::db::lite {

class TConnection : public IDriver {
public:
    ~TConnection() override;
    static std::unique_ptr<TConnection> Open(const QString& fFile, bool fCreate, QString& fError);

    std::unique_ptr<IStatement> Prepare(const QString& fSQL, bool fWrite, QString& fError) override;
    bool Commit(bool fWrite, QString& fError) override;
    void Rollback(bool fWrite) override;
    bool InTransaction(bool fWrite) const override;
    bool Exec(const char* fSQL, QString& fError);
    sqlite3* Handle() const { return oDb; }

private:
    // Private, so outside code makes a connection through Open.
    TConnection() = default;
    sqlite3* oDb = nullptr;
};

} // namespace quorvel::db::lite
