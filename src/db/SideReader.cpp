#include "SideReader.h"

#include "DBColumnStore.h"
#include "FirebirdDriver.h"

#include <future>

namespace quorvel::db {

struct TSideReader::TState {
    QString Path, User, Password;
    bool Unicode = true;
    std::unique_ptr<fb::TConnection> Conn; // used by one thread at a time
    bool Failed = false;                   // the attachment could not be made
    std::future<QList<std::optional<QSet<qint64>>>> Running;
    std::future<std::unique_ptr<TColumnStore>> RunningRows;

    // The attachment, made on first use (in the worker thread).
    fb::TConnection* Connection() {
        QString err;
        if (!Conn && !Failed) {
            Conn = fb::TConnection::Open(Path, User, Password, Unicode, err);
            Failed = !Conn;
        }
        return Conn.get();
    }
    // The read transaction ends: the next statements read what was committed since.
    void EndRead() {
        QString err;
        if (Conn)
            Conn->Commit(false, err);
    }
    void WaitAll() {
        if (Running.valid())
            Running.wait();
        if (RunningRows.valid())
            RunningRows.wait();
    }
};

TSideReader::TSideReader(const QString& fPath, const QString& fUser, const QString& fPassword, bool fUnicode)
    : d(std::make_unique<TState>()) {
    d->Path = fPath;
    d->User = fUser;
    d->Password = fPassword;
    d->Unicode = fUnicode;
}

TSideReader::~TSideReader() {
    d->WaitAll();
    if (d->Conn)
        d->Conn->Close();
}

void TSideReader::Start(const QStringList& fSQL) {
    Wait();
    d->WaitAll();
    TState* s = d.get();
    d->Running = std::async(std::launch::async, [s, fSQL] {
        QList<std::optional<QSet<qint64>>> out;
        fb::TConnection* conn = s->Connection();
        QString err;
        for (const QString& sql : fSQL) {
            std::unique_ptr<IStatement> st = conn ? conn->Prepare(sql, false, err) : nullptr;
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
        s->EndRead();
        return out;
    });
}

QList<std::optional<QSet<qint64>>> TSideReader::Wait() {
    if (!d->Running.valid())
        return {};
    return d->Running.get();
}

void TSideReader::StartRows(const QString& fSQL) {
    d->WaitAll();
    TState* s = d.get();
    d->RunningRows = std::async(std::launch::async, [s, fSQL]() -> std::unique_ptr<TColumnStore> {
        fb::TConnection* conn = s->Connection();
        QString err;
        std::unique_ptr<IStatement> st = conn ? conn->Prepare(fSQL, false, err) : nullptr;
        if (!st || !st->Execute({}, err)) {
            s->EndRead();
            return nullptr;
        }
        auto rows = std::make_unique<TColumnStore>();
        rows->SetColumns(st->Columns());
        while (st->Fetch(err))
            rows->AppendFrom(*st);
        st->CloseCursor();
        s->EndRead();
        if (!err.isEmpty())
            return nullptr;
        return rows;
    });
}

std::unique_ptr<TColumnStore> TSideReader::WaitRows() {
    if (!d->RunningRows.valid())
        return nullptr;
    return d->RunningRows.get();
}

} // namespace quorvel::db
