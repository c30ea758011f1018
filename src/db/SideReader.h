#pragma once
// Queries run on a second attachment of the same database, in a worker
// thread, while the caller goes on reading through its own connection (two
// cores do the work of one free-text filter side by side).
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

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
    // worker thread; a Start before Wait waits for the former statements.
    void Start(const QStringList& fSQL);
    // The distinct non-NULL values of each statement of the last Start, in
    // its order; nullopt for a statement that failed (or when the attachment
    // could not be made).
    QList<std::optional<QSet<qint64>>> Wait();

    // Runs one SELECT (without parameters) in the worker thread and keeps
    // all its rows; like Start, it first waits for the work started before.
    void StartRows(const QString& fSQL);
    // The rows of the last StartRows; nullptr when it failed.
    std::unique_ptr<TColumnStore> WaitRows();

private:
    struct TState;
    std::unique_ptr<TState> d;
};

} // namespace quorvel::db
