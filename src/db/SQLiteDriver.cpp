/*
 * Implements the driver's connection and statement on top of SQLite. Execute binds the values and
 * already takes the first step, so a statement without rows has done its work when it returns. If
 * that step yields a row, it is held as pending: describe may read column types from it, and the
 * first Fetch hands it out without stepping. The column getters read SQLite's current row, so they
 * belong after a successful Fetch. Transaction methods go by SQLite's own autocommit state, with
 * no flag kept here.
 */
#include "SQLiteDriver.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QRegularExpression>

namespace quorvel::db::lite {

namespace {

QString lastError(sqlite3* fDb) {
    return QString::fromUtf8(sqlite3_errmsg(fDb));
}

// Owns the prepared statement and finalizes it; the database handle is only borrowed.
class TLiteStatement : public IStatement {
public:
    TLiteStatement(sqlite3* fDb, sqlite3_stmt* fStmt) : oDb(fDb), oStmt(fStmt) {}
    ~TLiteStatement() override { sqlite3_finalize(oStmt); }

    int InputCount() const override { return sqlite3_bind_parameter_count(oStmt); }

    bool Execute(const std::vector<TBoundValue>& fParams, QString& fError) override {
        // SQLite refuses to bind to a statement that is still being stepped, so the reset comes
        // first. A reset keeps the old bindings, hence the separate clearing.
        sqlite3_reset(oStmt);
        sqlite3_clear_bindings(oStmt);
        oPending = false;
        oDone = false;
        const int n = InputCount();
        // SQLite numbers parameters from 1, hence i + 1. Values beyond the last parameter are
        // ignored, and parameters without a value stay NULL after the clearing: three parameters
        // with two values leave the third NULL.
        for (int i = 0; i < n && i < int(fParams.size()); ++i) {
            const QVariant& v = fParams[size_t(i)].Value;
            int rc = SQLITE_OK;
            if (!v.isValid() || v.isNull()) {
                rc = sqlite3_bind_null(oStmt, i + 1);
            } else if (fParams[size_t(i)].Blob || v.typeId() == QMetaType::QByteArray) {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local
                // array is gone before the statement is stepped. The text binding below relies on
                // the same.
                rc = sqlite3_bind_blob64(oStmt, i + 1, b.constData(), sqlite3_uint64(b.size()),
                                         SQLITE_TRANSIENT);
            } else {
                switch (v.typeId()) {
                case QMetaType::Bool:
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Short:
                case QMetaType::UShort:
                case QMetaType::Long:
                case QMetaType::ULong:
                    rc = sqlite3_bind_int64(oStmt, i + 1, v.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(oStmt, i + 1, v.toDouble());
                    break;
                default: {
                    QString text;
                    // SQLite has no date type. Year-first text of fixed width makes the usual
                    // four-digit years sort in order of time.
                    if (v.typeId() == QMetaType::QDateTime)
                        text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
                    else if (v.typeId() == QMetaType::QDate)
                        text = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
                    else
                        text = v.toString();
                    const QByteArray u = text.toUtf8();
                    rc = sqlite3_bind_text64(oStmt, i + 1, u.constData(), sqlite3_uint64(u.size()),
                                             SQLITE_TRANSIENT, SQLITE_UTF8);
                }
                }
            }
            if (rc != SQLITE_OK) {
                fError = lastError(oDb);
                return false;
            }
        }
        const int rc = sqlite3_step(oStmt);
        if (rc == SQLITE_ROW) {
            oPending = true;
        } else if (rc == SQLITE_DONE) {
            oDone = true;
        } else {
            // The message is taken before the reset, while it still belongs to the failed step.
            fError = lastError(oDb);
            sqlite3_reset(oStmt);
            return false;
        }
        oAffected = sqlite3_changes64(oDb);
        // Has to run before another step, while a pending first row can still be looked at.
        describe();
        return true;
    }

    const std::vector<TColumnInfo>& Columns() const override { return oColumns; }

    // False means either the end of the rows or a failure; fError is set only for the failure.
    bool Fetch(QString& fError) override {
        if (oPending) {
            oPending = false;
            return true;
        }
        // Stepping a finished statement would make SQLite start it over, which for an INSERT would
        // add the row again.
        if (oDone)
            return false;
        const int rc = sqlite3_step(oStmt);
        if (rc == SQLITE_ROW)
            return true;
        oDone = true;
        if (rc != SQLITE_DONE)
            fError = lastError(oDb);
        return false;
    }

    bool IsNull(int c) const override { return sqlite3_column_type(oStmt, c) == SQLITE_NULL; }
    qint64 Int(int c) const override { return sqlite3_column_int64(oStmt, c); }
    double Float(int c) const override { return sqlite3_column_double(oStmt, c); }
    QString Text(int c) const override {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(oStmt, c));
        // The text is fetched before its size because the fetch may convert the value and change
        // the byte count. NULL gives a null pointer with size 0, so an empty string.
        return QString::fromUtf8(p, sqlite3_column_bytes(oStmt, c));
    }
    // The view points into SQLite's memory and holds only until the next step, reset or conversion
    // of that column. Use Text or Bytes for a copy that lasts.
    QByteArrayView Utf8(int c) const override {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(oStmt, c));
        return QByteArrayView(p, sqlite3_column_bytes(oStmt, c));
    }
    QByteArray Bytes(int c) const override {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(oStmt, c));
        return QByteArray(p, sqlite3_column_bytes(oStmt, c));
    }
    qint64 Stamp(int c) const override {
        const QDateTime dt = QDateTime::fromString(Text(c), Qt::ISODateWithMs);
        // Milliseconds counted from Julian day 0: 1970-01-01 00:00:01 is day 2440588, so 2440588 *
        // 86400000 + 1000 = 210866803201000.
        return dt.date().toJulianDay() * 86400000 + dt.time().msecsSinceStartOfDay();
    }
    void CloseCursor() override {
        oPending = false;
        // Keeps Fetch from starting the statement over after the reset. The next Execute makes it
        // usable again.
        oDone = true;
        sqlite3_reset(oStmt);
    }
    qint64 RowsAffected() const override { return oAffected; }

private:
    // Column types from the declared types, else from the first row.
    void describe() {
        // Runs once per statement: the types found at the first successful execution stay for
        // later ones, even if that one returned no row.
        if (oDescribed)
            return;
        oDescribed = true;
        // Takes the first number after a parenthesis: "VARCHAR(40)" gives 40.
        static const QRegularExpression len(QStringLiteral("\\(\\s*(\\d+)"));
        const int n = sqlite3_column_count(oStmt);
        for (int i = 0; i < n; ++i) {
            TColumnInfo c;
            c.Name = QString::fromUtf8(sqlite3_column_name(oStmt, i));
            // SQLite returns null here for an expression such as COUNT(*), and Field and Relation
            // then keep their defaults.
            if (const char* f = sqlite3_column_origin_name(oStmt, i))
                c.Field = QString::fromUtf8(f);
            if (const char* t = sqlite3_column_table_name(oStmt, i))
                c.Relation = QString::fromUtf8(t);
            const QString decl = QString::fromUtf8(sqlite3_column_decltype(oStmt, i)).toUpper();
            if (decl.isEmpty()) {
                // An expression has no declared type. Its value type may be read only while a row
                // is current; without one the column counts as text. COUNT(*) yields a row and so
                // becomes Integer.
                switch (oPending ? sqlite3_column_type(oStmt, i) : SQLITE_TEXT) {
                case SQLITE_INTEGER:
                    c.Type = TDBFieldType::Integer;
                    break;
                case SQLITE_FLOAT:
                    c.Type = TDBFieldType::Float;
                    break;
                case SQLITE_BLOB:
                    c.Type = TDBFieldType::Blob;
                    break;
                default:
                    c.Type = TDBFieldType::Text;
                }
            } else if (decl.contains(QStringLiteral("INT"))) {
                c.Type = TDBFieldType::Integer;
            } else if (decl.contains(QStringLiteral("CHAR")) || decl.contains(QStringLiteral("TEXT")) ||
                       decl.contains(QStringLiteral("CLOB"))) {
                c.Type = TDBFieldType::Text;
                const auto m = len.match(decl);
                c.MaxChars = m.hasMatch() ? m.captured(1).toInt() : 0;
            } else if (decl.contains(QStringLiteral("BLOB"))) {
                c.Type = TDBFieldType::Blob;
            } else if (decl.contains(QStringLiteral("REAL")) || decl.contains(QStringLiteral("FLOA")) ||
                       decl.contains(QStringLiteral("DOUB")) || decl.contains(QStringLiteral("NUM")) ||
                       decl.contains(QStringLiteral("DEC"))) {
                c.Type = TDBFieldType::Float;
            } else {
                c.Type = TDBFieldType::Text;
            }
            oColumns.push_back(c);
        }
    }

    sqlite3* oDb;
    sqlite3_stmt* oStmt;
    std::vector<TColumnInfo> oColumns;
    bool oDescribed = false;
    bool oPending = false;
    // Starts as true so that a Fetch before the first Execute returns false instead of running the
    // statement.
    bool oDone = true;
    qint64 oAffected = -1;
};

} // namespace

TConnection::~TConnection() {
    // With the v2 call SQLite puts off the real closing until the remaining statements are
    // finalized, so a statement may be destroyed after its connection.
    if (oDb)
        sqlite3_close_v2(oDb);
}

std::unique_ptr<TConnection> TConnection::Open(const QString& fFile, bool fCreate, QString& fError) {
    sqlite3* db = nullptr;
    // Without fCreate a missing file is an error. SQLITE_OPEN_URI lets a name starting with
    // "file:" carry URI parameters.
    const int flags = SQLITE_OPEN_READWRITE | (fCreate ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_URI;
    const int rc = sqlite3_open_v2(fFile.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails. It holds the message and must
        // still be closed; closing a null one does nothing.
        fError = db ? lastError(db) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Waits up to five seconds for a lock held by another connection before reporting that the
    // database is busy.
    sqlite3_busy_timeout(db, 5000);
    std::unique_ptr<TConnection> c(new TConnection());
    c->oDb = db;
    return c;
}

std::unique_ptr<IStatement> TConnection::Prepare(const QString& fSQL, bool, QString& fError) {
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = fSQL.toUtf8();
    // Blank or comment-only text succeeds but gives no statement, so the pointer is tested as
    // well. Only the first statement of fSQL is compiled.
    if (sqlite3_prepare_v2(oDb, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK || !st) {
        fError = st ? lastError(oDb) : (lastError(oDb) + QStringLiteral(" (empty statement)"));
        sqlite3_finalize(st);
        return nullptr;
    }
    return std::make_unique<TLiteStatement>(oDb, st);
}

bool TConnection::Exec(const char* fSQL, QString& fError) {
    char* msg = nullptr;
    if (sqlite3_exec(oDb, fSQL, nullptr, nullptr, &msg) != SQLITE_OK) {
        fError = QString::fromUtf8(msg ? msg : "error");
        // sqlite3_exec allocates the message and leaves it to the caller to free, after it has
        // been copied into fError.
        sqlite3_free(msg);
        return false;
    }
    return true;
}

bool TConnection::Commit(bool, QString& fError) {
    // Committing with no open transaction counts as success, where SQLite itself would report an
    // error.
    return !InTransaction(true) || Exec("COMMIT", fError);
}

void TConnection::Rollback(bool) {
    QString ignored;
    // SQLite rolls back by itself after some errors; the test avoids a second ROLLBACK, which
    // would fail.
    if (InTransaction(true))
        Exec("ROLLBACK", ignored);
}

bool TConnection::InTransaction(bool) const {
    // Autocommit is off between BEGIN and the end of the transaction. The argument is unused
    // because an SQLite connection has a single transaction.
    return sqlite3_get_autocommit(oDb) == 0;
}

} // namespace quorvel::db::lite
