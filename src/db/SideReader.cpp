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
    std::future<void> Preparing;
    // Statements prepared before, newest last: the filter runs the same
    // few blocks for every search, and preparing one costs more than a
    // small search.
    std::vector<std::pair<QString, std::unique_ptr<IStatement>>> Kept;
    static constexpr size_t kKept = 8;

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
    // A statement for fPositional: one kept, else a new one; nullptr when
    // it does not prepare. Give it back with Keep.
    std::unique_ptr<IStatement> Take(const QString& fPositional) {
        for (auto it = Kept.begin(); it != Kept.end(); ++it)
            if (it->first == fPositional) {
                std::unique_ptr<IStatement> st = std::move(it->second);
                Kept.erase(it);
                return st;
            }
        QString err;
        fb::TConnection* conn = Connection();
        return conn ? conn->Prepare(fPositional, false, err) : nullptr;
    }
    void Keep(const QString& fPositional, std::unique_ptr<IStatement> fStatement) {
        if (!fStatement)
            return;
        if (Kept.size() >= kKept)
            Kept.erase(Kept.begin());
        Kept.emplace_back(fPositional, std::move(fStatement));
    }
    // Runs fSQL once per entry of fRuns (once without values when there is
    // none), handing each row to fRow; false when a run fails.
    bool Run(const QString& fSQL, const QList<QVariantMap>& fRuns,
             const std::function<void(const std::vector<TColumnInfo>&)>& fColumns,
             const std::function<void(const IStatement&)>& fRow);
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
} // namespace

bool TSideReader::TState::Run(const QString& fSQL, const QList<QVariantMap>& fRuns,
                              const std::function<void(const std::vector<TColumnInfo>&)>& fColumns,
                              const std::function<void(const IStatement&)>& fRow) {
    QString err;
    const TParsedSQL parsed = ParseNamedParameters(fSQL);
    std::unique_ptr<IStatement> st = Take(parsed.Positional);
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
    Keep(parsed.Positional, std::move(st));
    return true;
}

TSideReader::TSideReader(const QString& fPath, const QString& fUser, const QString& fPassword, bool fUnicode)
    : d(std::make_unique<TState>()) {
    d->Path = fPath;
    d->User = fUser;
    d->Password = fPassword;
    d->Unicode = fUnicode;
}

TSideReader::~TSideReader() {
    d->WaitAll();
    d->Kept.clear();
    if (d->Conn)
        d->Conn->Close();
}

void TSideReader::Start(const QStringList& fSQL, const QList<QVariantMap>& fRuns) {
    TState* s = d.get();
    d->Running = d->Chain([s, fSQL, fRuns] {
        QList<std::optional<QSet<qint64>>> out;
        for (const QString& sql : fSQL) {
            QSet<qint64> keys;
            bool oneColumn = false;
            const bool ok = s->Run(
                sql, fRuns, [&](const std::vector<TColumnInfo>& fInfo) { oneColumn = fInfo.size() == 1; },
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

void TSideReader::StartRows(const QString& fSQL, const QList<QVariantMap>& fRuns, int fFirstCount,
                            std::function<void(const TColumnStore&)> fFirst) {
    TState* s = d.get();
    if (fFirstCount <= 0)
        fFirst = nullptr;
    d->RunningRows = d->Chain([s, fSQL, fRuns, fFirstCount, first = std::move(fFirst)]() -> std::unique_ptr<TColumnStore> {
        auto rows = std::make_unique<TColumnStore>();
        const bool ok = s->Run(
            fSQL, fRuns,
            [&](const std::vector<TColumnInfo>& fInfo) { rows->SetColumns(fInfo); },
            [&](const IStatement& fRow) {
                rows->AppendFrom(fRow);
                if (first && rows->Rows == fFirstCount)
                    first(*rows);
            });
        if (ok && first && rows->Rows > 0 && rows->Rows < fFirstCount)
            first(*rows);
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

void TSideReader::Prepare(const QStringList& fSQL) {
    TState* s = d.get();
    d->Preparing = d->Chain([s, fSQL] {
        for (const QString& sql : fSQL) {
            const QString positional = ParseNamedParameters(sql).Positional;
            s->Keep(positional, s->Take(positional));
        }
    });
}

} // namespace quorvel::db
