// What a library on a server needs on the client's side: its name split into
// server and path, its side file in the cache folder, and the schema scripts
// split into statements the connection runs (the same scripts the template
// is built from).
#include "AppFolders.h"
#include "DBDriver.h"
#include "FTSLite.h"
#include "ServerLibrary.h"
#include "SqlScript.h"
#include "TemplateFixture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using quorvel::db::NormalServer;
using quorvel::db::PathOnServer;
using quorvel::db::ServerOf;
using quorvel::db::SplitSqlScript;

TEST(ServerLibraryNames, ServerAndPathOfEveryForm) {
    const struct {
        const char* Name;
        const char* Server;
        const char* Path;
    } cases[] = {
        {"localhost:/srv/music/l.fdb", "localhost/3050", "/srv/music/l.fdb"},
        {"Music-Box/3051:/srv/l.fdb", "music-box/3051", "/srv/l.fdb"},
        {"inet://nas:3052//srv/l.fdb", "nas/3052", "/srv/l.fdb"},
        {"/home/u/Music/QUORVELMIXED.FDB", "", ""},
        {"C:\\Music\\l.fdb", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServerOf(QString::fromUtf8(c.Name)), QString::fromUtf8(c.Server)) << c.Name;
        EXPECT_EQ(PathOnServer(QString::fromUtf8(c.Name)), QString::fromUtf8(c.Path)) << c.Name;
    }
    EXPECT_EQ(NormalServer(QStringLiteral("LocalHost")), QStringLiteral("localhost/3050"));
    EXPECT_EQ(NormalServer(QStringLiteral(" nas/3051 ")), QStringLiteral("nas/3051"));
    EXPECT_EQ(NormalServer(QString()), QString());
}

// The index and caches of a server library: in the cache folder, named
// readably, one file per library whatever the spelling of its server.
TEST(ServerLibraryNames, SideFileInTheCacheFolder) {
    dblibtest::ProcessHome();
    const QString file = quorvel::ServerLibrarySideFile(QStringLiteral("localhost:/srv/music/Classics.fdb"));
    EXPECT_TRUE(file.startsWith(quorvel::CacheFolder() + QStringLiteral("libraries/")))
        << file.toStdString();
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("localhost-3050-Classics-")));
    EXPECT_TRUE(file.endsWith(QStringLiteral(".db3")));
    EXPECT_TRUE(QFileInfo(file).dir().exists());
    EXPECT_EQ(TFTSLite::FTSFileNameOf(QStringLiteral("LOCALHOST/3050:/srv/music/Classics.fdb")), file);
    // The same name on another server or in another folder: another file.
    EXPECT_NE(quorvel::ServerLibrarySideFile(QStringLiteral("nas:/srv/music/Classics.fdb")), file);
    EXPECT_NE(quorvel::ServerLibrarySideFile(QStringLiteral("localhost:/srv/other/Classics.fdb")), file);
    // Nothing of the path that could leave the folder or hide the file.
    const QString odd = quorvel::ServerLibrarySideFile(QStringLiteral("h:/a/../ .. b;c*.fdb"));
    EXPECT_EQ(QFileInfo(odd).dir(), QFileInfo(file).dir());
    EXPECT_FALSE(QFileInfo(odd).fileName().startsWith(QLatin1Char('.')));
}

TEST(SqlScriptSplit, StatementsOfAScript) {
    const QString script = QStringLiteral(
        "SET SQL DIALECT 3;\n"
        "/* a comment; with a terminator */\n"
        "CREATE TABLE T (A VARCHAR(10) DEFAULT 'x;y');\n"
        "-- a line comment;\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P AS BEGIN POST_EVENT 'E'; END^\n"
        "SET TERM ; ^\n"
        "INSERT INTO T (A) VALUES ('it''s; fine');\n"
        "COMMIT;\n"
        "CREATE INDEX I ON T (A)");
    const QStringList expected = {
        QStringLiteral("CREATE TABLE T (A VARCHAR(10) DEFAULT 'x;y')"),
        QStringLiteral("CREATE PROCEDURE P AS BEGIN POST_EVENT 'E'; END"),
        QStringLiteral("INSERT INTO T (A) VALUES ('it''s; fine')"),
        QStringLiteral("COMMIT"),
        QStringLiteral("CREATE INDEX I ON T (A)"),
    };
    EXPECT_EQ(SplitSqlScript(script), expected);
}

// The installed scripts split into whole statements: every trigger and
// procedure body in one piece, nothing left of isql's own commands.
TEST(SqlScriptSplit, SchemaScriptsSplitIntoWholeStatements) {
    dblibtest::ProcessHome();
    QString error;
    const QStringList statements = quorvel::SchemaStatements(&error);
    ASSERT_FALSE(statements.isEmpty()) << error.toStdString();
    int triggers = 0;
    for (const QString& s : statements) {
        EXPECT_FALSE(s.startsWith(QStringLiteral("SET "), Qt::CaseInsensitive)) << s.toStdString();
        if (s.startsWith(QStringLiteral("CREATE TRIGGER"))) {
            ++triggers;
            EXPECT_TRUE(s.endsWith(QStringLiteral("END"))) << s.toStdString();
        }
    }
    EXPECT_GE(triggers, 2);
    EXPECT_TRUE(statements.contains(QStringLiteral("CREATE SEQUENCE GEN_TITLECHANGES")));
}

// The change counter counts what changes a title's indexed text or removes
// a title, not what only links it to lookups; each connection also counts
// its own changes.
TEST(LibraryChangeCounter, CountsTextChangesAndRemovals) {
    dblibtest::TTemplateLibrary lib;
    TDBFirebirdIBDAC& db = *lib.DB;
    auto counter = [&db] {
        auto ds = db.CreateDataset();
        ds->SetSQL(QStringLiteral("SELECT GEN_ID(GEN_TITLECHANGES, 0), "
                                  "RDB$GET_CONTEXT('USER_SESSION', 'QV_OWNCHANGES') FROM RDB$DATABASE"));
        EXPECT_TRUE(ds->Open());
        const QPair<qint64, qint64> r{ds->Fields(0).AsLargeInt(), ds->Fields(1).AsString().toLongLong()};
        ds->Close();
        return r;
    };
    ASSERT_TRUE(db.EXECQuery(QStringLiteral("INSERT INTO TITLES (NDX, TITLE) VALUES (1, 'a')"), true, true));
    ASSERT_TRUE(db.EXECQuery(QStringLiteral("INSERT INTO TITLES (NDX, TITLE) VALUES (2, 'b')"), true, true));
    const auto start = counter();
    db.EXECQuery(QStringLiteral("UPDATE TITLES SET COMPOSERNDX = 5, DATEMODIFIED = 1"), true, true);
    EXPECT_EQ(counter(), start) << "a change outside the indexed text";
    db.EXECQuery(QStringLiteral("UPDATE TITLES SET TITLE = 'c' WHERE NDX = 1"), true, true);
    db.EXECQuery(QStringLiteral("DELETE FROM TITLES WHERE NDX = 2"), true, true);
    const auto after = counter();
    EXPECT_EQ(after.first, start.first + 2);
    EXPECT_EQ(after.second, start.second + 2);
}
