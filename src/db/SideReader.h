#pragma once
// Queries run on a second attachment of the same database, in a worker
// thread, while the caller goes on reading through its own connection (two
// cores do the work of one free-text filter side by side).
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel::db {

struct TColumnStore;

class TSideReader {
public:
    // The attachment is made by the first Start, with the main connection's
    // path, user, password (sent only when not empty) and character set.
    TSideReader(const QString& fPath, const QString& fUser, const QString& fPassword, bool fUnicode);
    // Waits for the statements started and detaches.
    ~TSideReader();
    TSideReader(const TSideReader&) = delete;
    TSideReader& operator=(const TSideReader&) = delete;

    // Runs fSQL, each a SELECT of one integer column, in order, in the
    // worker thread. Work started runs in the order started, each piece after
    // the one before; the caller does not wait. With fRuns each statement
    // runs once per entry, as for StartRows.
    void Start(const QStringList& fSQL, const QList<QVariantMap>& fRuns = {});
    // The distinct non-NULL values of each statement of the last Start, in
    // its order; nullopt for a statement that failed (or when the attachment
    // could not be made).
    QList<std::optional<QSet<qint64>>> Wait();

    // Runs one SELECT in the worker thread and keeps all its rows, after the
    // work started before. With fRuns the statement runs once per entry, its
    // named parameters (":NAME") taking the entry's values (names compared
    // without regard to case), and the rows of every run are kept in run
    // order. fFirst, when given, is called on the worker thread with the
    // rows as soon as fFirstCount of them are here (or with all of them at
    // the end, when fewer came), so that a caller can show them early.
    void StartRows(const QString& fSQL, const QList<QVariantMap>& fRuns = {}, int fFirstCount = 0,
                   std::function<void(const TColumnStore&)> fFirst = {});
    // The rows of the last StartRows; nullptr when it failed.
    std::unique_ptr<TColumnStore> WaitRows();
    // Waits for the rows of the last StartRows and drops them.
    void DropRows();

    // Prepares fSQL in the worker thread, after the work started before,
    // and keeps the statements for the work that follows; the caller does
    // not wait.
    void Prepare(const QStringList& fSQL);

private:
    struct TState;
    std::unique_ptr<TState> d;
};

} // namespace quorvel::db
