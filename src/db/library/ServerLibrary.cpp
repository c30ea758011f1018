/*
 * Creates libraries on a Firebird server by running schema scripts through the connection, and
 * gives older libraries their change counter from one of the same scripts. The scripts are read in
 * name order and split into statements, which run one after another until the first failure. A
 * separate function derives the name of the local side file kept for a server library.
 */
#include "ServerLibrary.h"

#include "AppFolders.h"
#include "DBDriver.h"
#include "DBFirebirdIBDAC.h"
#include "DBDataset.h"
#include "DBQuery.h"
#include "LogDebug.h"
#include "SqlScript.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace quorvel {

QString SchemaScriptFolder() {
    return ShareFolder() + QStringLiteral("schema/");
}

// The number that starts a script's name sets its turn, since files are taken by name. One
// unreadable file discards the statements gathered so far, so a caller never runs part of a
// schema.
QStringList SchemaStatements(QString* fError, const QString& fFiles) {
    const QDir dir(SchemaScriptFolder());
    const QStringList files = dir.entryList({fFiles}, QDir::Files, QDir::Name);
    QStringList statements;
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            if (fError)
                *fError = QStringLiteral("Cannot read ") + f.fileName();
            return {};
        }
        statements += db::SplitSqlScript(QString::fromUtf8(f.readAll()));
    }
    if (statements.isEmpty() && fError)
        *fError = QStringLiteral("No schema scripts in ") + dir.path();
    return statements;
}

namespace {
// Runs fStatements, each committed at once (later ones use what earlier ones
// made). False with the failing statement's error.
bool runStatements(TDBFirebirdIBDAC& fDB, const QStringList& fStatements, QString& fError) {
    std::unique_ptr<TDBQuery> q = fDB.CreateQuery(nullptr, true);
    for (const QString& sql : fStatements) {
        // Each statement is committed on its own, so the scripts' COMMIT lines have nothing left
        // to do.
        if (sql.compare(QStringLiteral("COMMIT"), Qt::CaseInsensitive) == 0)
            continue;
        q->SetSQL(sql);
        if (!q->Execute(&fError)) {
            // The start of the statement is added to the engine's message, to show which one
            // failed.
            fError += QStringLiteral("\r") + sql.left(200);
            return false;
        }
    }
    return true;
}
} // namespace

bool EnsureChangeCounter(TDBFirebirdIBDAC& fDB) {
    if (!fDB.GetConnected())
        return false;
    // Asks the system tables for the trigger by name. It is asked again after the script has run,
    // so the answer rests on what is in the library.
    auto has = [&fDB] {
        auto ds = fDB.CreateDataset();
        ds->SetSQL(QStringLiteral("SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TITLES_CHANGES'"));
        const bool found = ds->Open() && !ds->IsEmpty();
        ds->Close();
        return found;
    };
    if (has())
        return true;
    QString why;
    const QStringList statements = SchemaStatements(&why, QStringLiteral("060_changes.sql"));
    if (statements.isEmpty() || !runStatements(fDB, statements, why)) {
        DebugTrace(QStringLiteral("The library has no change counter: ") + why);
        return false;
    }
    return has();
}

// The scripts are read before anything is created, so a missing schema leaves nothing on the
// server. After the schema the connection is closed, synchronous writes are switched on and the
// library is opened again. A failure to switch them on is only logged; a failure to reconnect
// fails the call.
bool CreateServerLibrary(TDBFirebirdIBDAC& fDB, const QString& fPath, QString* fError) {
    auto fail = [&](const QString& fWhy) {
        if (fError)
            *fError = fWhy;
        DebugTrace(QStringLiteral("Server library not created: ") + fWhy);
        return false;
    };
    QString why;
    const QStringList statements = SchemaStatements(&why);
    if (statements.isEmpty())
        return fail(why);
    // The schema is written without waiting for the disk at each of its
    // commits; the library then writes as every library does.
    if (!fDB.CreateDatabase(fPath, &why, false))
        return fail(why);
    fDB.DBFileName = fPath;
    if (!fDB.Connect())
        return fail(fDB.LastError());
    if (!runStatements(fDB, statements, why)) {
        // A library without its whole schema would only fail later.
        fDB.DropDatabase();
        return fail(why);
    }
    fDB.DisConnect();
    if (!fDB.SetForcedWrites(fPath, true))
        DebugTrace(QStringLiteral("Synchronous writes not set on ") + fPath);
    if (!fDB.Connect())
        return fail(fDB.LastError());
    return true;
}

// For server music/3051 and path /srv/a b.fdb the name is music-3051-a_b, a dash, ten hex digits
// and .db3. The folder is created on the way.
QString ServerLibrarySideFile(const QString& fPath) {
    const QString server = db::ServerOf(fPath);
    const QString path = db::PathOnServer(fPath);
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]+"));
    QString host = server;
    host.replace(QLatin1Char('/'), QLatin1Char('-'));
    QString base = QFileInfo(path).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("library");
    QString readable = host + QLatin1Char('-') + base;
    readable.replace(unsafe, QStringLiteral("_"));
    // Taken from the unaltered server and path, so names that look alike after the replacements or
    // the cut to 80 characters still differ.
    const QByteArray digest =
        QCryptographicHash::hash((server + QLatin1Char(':') + path).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(10);
    const QString folder = CacheFolder() + QStringLiteral("libraries/");
    QDir().mkpath(folder);
    return folder + readable.left(80) + QLatin1Char('-') + QString::fromLatin1(digest) + QStringLiteral(".db3");
}

} // namespace quorvel
