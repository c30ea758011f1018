#include "SideReader.h"

#include "DBColumnStore.h"
#include "FirebirdDriver.h"

#include <functional>
#include <future>
#include <utility>

namespace quorvel::db {

struct TSideReader::TState {
    QString Path, User, Password;
    bool Unicode = true;
    std::unique_ptr<fb::TConnection> Conn; // used by one thread at a time
    bool Failed = false;                   // the attachment could not be made
    std::shared_future<void> Last;         // ready when the last work started is done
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
        if (Last.valid())
            Last.wait();
    }
    // Runs fJob in a worker thread once the work started before is done, so
    // that the attachment serves one piece of work at a time, in order.
    template <class TJob> auto Chain(TJob fJob) {
        auto done = std::make_shared<std::promise<void>>();
        std::shared_future<void> before = std::exchange(Last, done->get_future().share());
        return std::async(std::launch::async, [before, done, job = std::move(fJob)]() mutable {
            if (before.valid())
                before.wait();
            struct TDone {
                std::shared_ptr<std::promise<void>> Promise;
                ~TDone() { Promise->set_value(); }
            } mark{done};
            return job();
        });
    }
};

namespace {
// The values of fParsed's parameters, in their order, from fValues.
std::vector<TBoundValue> boundValues(const TParsedSQL& fParsed, const QVariantMap& fValues) {
    std::vector<TBoundValue> out;
    for (int slot : fParsed.Slots) {
        QVariant v;
        for (auto it = fValues.begin(); it != fValues.end(); ++it)
            if (it.key().compare(fParsed.Names[slot], Qt::CaseInsensitive) == 0)
                v = it.value();
        out.push_back(TBoundValue{v, false});
    }
    return out;
}

// Runs fSQL once per entry of fRuns (once without values when there is
// none), handing each row to fRow; false when a run fails.
bool runEach(fb::TConnection* fConn, const QString& fSQL, const QList<QVariantMap>& fRuns,
             const std::function<void(const std::vector<TColumnInfo>&)>& fColumns,
             const std::function<void(const IStatement&)>& fRow) {
    QString err;
    const TParsedSQL parsed = ParseNamedParameters(fSQL);
    std::unique_ptr<IStatement> st = fConn ? fConn->Prepare(parsed.Positional, false, err) : nullptr;
    if (!st)
        return false;
    fColumns(st->Columns());
    const QList<QVariantMap> runs = fRuns.isEmpty() ? QList<QVariantMap>{QVariantMap()} : fRuns;
    for (const QVariantMap& run : runs) {
        if (!st->Execute(boundValues(parsed, run), err))
            return false;
        while (st->Fetch(err))
            fRow(*st);
        st->CloseCursor();
        if (!err.isEmpty())
            return false;
    }
    return true;
}
} // namespace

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

void TSideReader::Start(const QStringList& fSQL, const QList<QVariantMap>& fRuns) {
    TState* s = d.get();
    d->Running = d->Chain([s, fSQL, fRuns] {
        QList<std::optional<QSet<qint64>>> out;
        fb::TConnection* conn = s->Connection();
        for (const QString& sql : fSQL) {
            QSet<qint64> keys;
            bool oneColumn = false;
            const bool ok = runEach(
                conn, sql, fRuns, [&](const std::vector<TColumnInfo>& fInfo) { oneColumn = fInfo.size() == 1; },
                [&](const IStatement& fRow) {
                    if (oneColumn && !fRow.IsNull(0))
                        keys.insert(fRow.Int(0));
                });
            if (ok && oneColumn)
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

void TSideReader::StartRows(const QString& fSQL, const QList<QVariantMap>& fRuns) {
    TState* s = d.get();
    d->RunningRows = d->Chain([s, fSQL, fRuns]() -> std::unique_ptr<TColumnStore> {
        auto rows = std::make_unique<TColumnStore>();
        const bool ok = runEach(
            s->Connection(), fSQL, fRuns,
            [&](const std::vector<TColumnInfo>& fInfo) { rows->SetColumns(fInfo); },
            [&](const IStatement& fRow) { rows->AppendFrom(fRow); });
        s->EndRead();
        return ok ? std::move(rows) : nullptr;
    });
}

std::unique_ptr<TColumnStore> TSideReader::WaitRows() {
    if (!d->RunningRows.valid())
        return nullptr;
    return d->RunningRows.get();
}

void TSideReader::DropRows() {
    WaitRows();
}

} // namespace quorvel::db
