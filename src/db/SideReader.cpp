#include "SideReader.h"

#include "FirebirdDriver.h"

#include <future>

namespace quorvel::db {

struct TSideReader::TState {
    QString Path, User, Password;
    bool Unicode = true;
    std::unique_ptr<fb::TConnection> Conn; // used by one thread at a time
    bool Failed = false;                   // the attachment could not be made
    std::future<QList<std::optional<QSet<qint64>>>> Running;
};

TSideReader::TSideReader(const QString& fPath, const QString& fUser, const QString& fPassword, bool fUnicode)
    : d(std::make_unique<TState>()) {
    d->Path = fPath;
    d->User = fUser;
    d->Password = fPassword;
    d->Unicode = fUnicode;
}

TSideReader::~TSideReader() {
    Wait();
    if (d->Conn)
        d->Conn->Close();
}

void TSideReader::Start(const QStringList& fSQL) {
    Wait();
    TState* s = d.get();
    d->Running = std::async(std::launch::async, [s, fSQL] {
        QList<std::optional<QSet<qint64>>> out;
        QString err;
        if (!s->Conn && !s->Failed) {
            s->Conn = fb::TConnection::Open(s->Path, s->User, s->Password, s->Unicode, err);
            s->Failed = !s->Conn;
        }
        for (const QString& sql : fSQL) {
            std::unique_ptr<IStatement> st = s->Conn ? s->Conn->Prepare(sql, false, err) : nullptr;
            if (!st || st->Columns().size() != 1 || !st->Execute({}, err)) {
                out << std::nullopt;
                continue;
            }
            QSet<qint64> keys;
            err.clear();
            while (st->Fetch(err))
                if (!st->IsNull(0))
                    keys.insert(st->Int(0));
            st->CloseCursor();
            if (err.isEmpty())
                out << keys;
            else
                out << std::nullopt;
        }
        // The read transaction ends: the next Start reads what was committed since.
        if (s->Conn)
            s->Conn->Commit(false, err);
        return out;
    });
}

QList<std::optional<QSet<qint64>>> TSideReader::Wait() {
    if (!d->Running.valid())
        return {};
    return d->Running.get();
}

} // namespace quorvel::db
