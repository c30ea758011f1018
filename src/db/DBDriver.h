#pragma once
// Internal: what a back end provides to result sets and statements. Not for
// use outside the database layer.
#include "DBTypes.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace quorvel::db {

struct TColumnInfo {
    QString Name;     // name as selected (alias)
    QString Field;    // column of the underlying table, when known
    QString Relation; // table of that column, when known
    TDBFieldType Type = TDBFieldType::Text;
    int MaxChars = 0; // declared length of text columns in characters
};

struct TBoundValue {
    QVariant Value; // invalid or null QVariant = SQL NULL
    bool Blob = false;
};

// A prepared statement. Execute binds the values by position and runs it;
// statements that give rows leave them to Fetch.
class IStatement {
public:
    virtual ~IStatement() = default;
    virtual int InputCount() const = 0;
    virtual bool Execute(const std::vector<TBoundValue>& fParams, QString& fError) = 0;
    virtual const std::vector<TColumnInfo>& Columns() const = 0;
    // Moves to the next row; false at the end or on error (fError set).
    virtual bool Fetch(QString& fError) = 0;
    virtual bool IsNull(int fColumn) const = 0;
    virtual qint64 Int(int fColumn) const = 0;
    virtual double Float(int fColumn) const = 0;
    virtual QString Text(int fColumn) const = 0;
    // UTF-8 of a text column, valid until the next Fetch.
    virtual QByteArrayView Utf8(int fColumn) const = 0;
    virtual QByteArray Bytes(int fColumn) const = 0;
    // Date-times as milliseconds from the start of the Julian day count
    // (julianDay * 86400000 + msOfDay); times as milliseconds of the day.
    virtual qint64 Stamp(int fColumn) const = 0;
    virtual void CloseCursor() = 0;
    virtual qint64 RowsAffected() const = 0;
};

class IDriver {
public:
    virtual ~IDriver() = default;
    // fWrite: run on the write side (Firebird's write transaction).
    virtual std::unique_ptr<IStatement> Prepare(const QString& fSQL, bool fWrite, QString& fError) = 0;
    virtual bool Commit(bool fWrite, QString& fError) = 0;
    virtual void Rollback(bool fWrite) = 0;
    virtual bool InTransaction(bool fWrite) const = 0;
};

// Named-parameter SQL turned into positional "?" SQL.
struct TParsedSQL {
    QString Positional;
    QStringList Names;      // distinct names, first occurrence order
    std::vector<int> Slots; // "?" position -> index into Names
};
// ":name" outside string literals, quoted identifiers and comments becomes
// "?"; DDL (CREATE/ALTER/RECREATE...) is left untouched.
TParsedSQL ParseNamedParameters(const QString& fSQL);

// A database name that reaches a Firebird server ("host:/path",
// "host/port:/path", "inet://host/path"), as opposed to a local file.
bool IsServerPath(const QString& fPath);
// The server of such a name as "host/port" (host in lower case, port 3050
// when none is given), and the path on that server; empty for local files.
// A server setting ("host" or "host/port") gives its server the same way.
QString ServerOf(const QString& fPath);
QString PathOnServer(const QString& fPath);
QString NormalServer(const QString& fServer);

// A plain SQL identifier (letters, digits, '_' and '$', not starting with a digit).
bool IsPlainIdentifier(const QString& fName);

// Positions of the top-level clauses of a SELECT (outside literals,
// comments and parentheses); -1 when absent.
struct TSelectClauses {
    int Where = -1;   // start of the keyword WHERE
    int GroupBy = -1; // first of GROUP BY / HAVING / PLAN / UNION after FROM
    int OrderBy = -1;
    int Tail = -1; // ROWS / FOR UPDATE / trailing ';' after ORDER BY
};
TSelectClauses FindSelectClauses(const QString& fSQL);
// fSQL with fCondition ANDed to its WHERE and, when fSetOrder, its ORDER BY
// list replaced by fOrderBy (empty removes it).
QString RewriteSelect(const QString& fSQL, const QString& fCondition, bool fSetOrder,
                      const QString& fOrderBy);
// The ORDER BY list of fSQL, as written.
QString OrderByOf(const QString& fSQL);

// Julian-day stamps.
QVariant StampToVariant(TDBFieldType fType, qint64 fStamp);
qint64 VariantToStamp(const QVariant& fValue);

} // namespace quorvel::db
