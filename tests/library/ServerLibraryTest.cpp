// Libraries on a Firebird server: each test starts a server of its own
// (PrivateFirebirdServer.h) and skips, saying why, when none can be started.
// quorvelctl is the first client; the second is another quorvelctl with its
// own cache folder or a session in this process.
#include "CliRun.h"
#include "LibTestEnv.h"
#include "PrivateFirebirdServer.h"

#include "AppFolders.h"
#include "DBDataset.h"
#include "DBFirebirdIBDAC.h"
#include "DBTitles.h"
#include "FTSLite.h"
#include "TemplateLibrary.h"
#include "LibrarySession.h"
#include "XMLIO.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using libtest::MakeTrack;
using libtest::RunQuorvelctl;
using libtest::TCtlRun;

namespace {

// A quote in it: settings and SQL must carry it as it is.
const QString kPassword = QStringLiteral("Pw'9-server");

class ServerLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        libtest::Home();
        oServer = std::make_unique<libtest::TPrivateFirebirdServer>(oDir.path(), kPassword,
                                                                    QStringLiteral(QUORVEL_TEST_BINARY_DIR));
        if (!oServer->Running())
            GTEST_SKIP() << "no Firebird server: " << oServer->Error().toStdString();
        // The server's folder for libraries (a server makes files, not folders).
        QDir().mkpath(oDir.path() + QStringLiteral("/srv"));
        Library = oServer->PathOf(oDir.path() + QStringLiteral("/srv/music.fdb"));
        WriteCredentials(kPassword);
    }

    // Settings of both clients: the user, the password and the server it is for.
    void WriteCredentials(const QString& fPassword) {
        libtest::WriteSettings({});
        TXMLIO xml(QString::fromLatin1(quorvel::kAppName));
        ASSERT_TRUE(xml.LoadFile());
        xml.CoreSetORCreateValue2(QStringLiteral("database//user"), QStringLiteral("SYSDBA"));
        xml.CoreSetORCreateValue2(QStringLiteral("database//password"), fPassword);
        xml.CoreSetORCreateValue2(QStringLiteral("database//server"), oServer->Server());
        ASSERT_TRUE(xml.SaveFile());
    }

    QString Cache(const QString& fClient) const { return oDir.path() + QStringLiteral("/cache-") + fClient; }
    QString Music(const QString& fName) const { return oDir.path() + QStringLiteral("/music/") + fName; }

    // quorvelctl as a client whose cache folder is fClient's.
    TCtlRun Ctl(const QString& fClient, const QStringList& fArgs) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CACHE_HOME"), Cache(fClient));
        return RunQuorvelctl(fArgs, env);
    }
    TCtlRun Import(const QString& fClient, const QString& fFolder) const {
        return Ctl(fClient, {QStringLiteral("import"), QStringLiteral("--library"), Library, fFolder});
    }

    // A folder of flac files, one per (composer, title).
    void MakeFolder(const QString& fName, const QList<QPair<QString, QString>>& fTracks) {
        int n = 0;
        for (const auto& [composer, title] : fTracks)
            MakeTrack(Music(fName) + QStringLiteral("/%1.flac").arg(++n),
                      {{etComposer, composer}, {etTitle, title}, {etAlbum, fName}, {etArtist, QStringLiteral("Ensemble")}});
    }

    QString TemplateCopy() {
        const QString file = oDir.path() + QStringLiteral("/TEMPLATE-COPY.FDB");
        QString error;
        EXPECT_TRUE(quorvel::CreateLibraryFromTemplate(file, &error)) << error.toStdString();
        return file;
    }
    // The user objects and database settings of a library, one line each.
    QStringList Structure(const QString& fLibrary) {
        TDBFirebirdIBDAC db;
        db.AppName = QString::fromLatin1(quorvel::kAppName);
        db.ReadConnectionXML();
        db.DBFileName = fLibrary;
        EXPECT_TRUE(db.Connect()) << db.LastError().toStdString();
        QStringList lines;
        const QStringList queries = {
            QStringLiteral("SELECT 'table ' || TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0"),
            QStringLiteral("SELECT 'field ' || TRIM(R.RDB$RELATION_NAME) || '.' || TRIM(R.RDB$FIELD_NAME) || ' ' || "
                           "F.RDB$FIELD_TYPE || ' ' || F.RDB$FIELD_LENGTH || ' ' || COALESCE(F.RDB$CHARACTER_SET_ID, 0) "
                           "|| ' ' || COALESCE(R.RDB$NULL_FLAG, 0) FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F "
                           "ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$SYSTEM_FLAG = 0"),
            QStringLiteral("SELECT 'index ' || TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$SYSTEM_FLAG = 0 "
                           "AND RDB$INDEX_NAME NOT STARTING WITH 'RDB$'"),
            QStringLiteral("SELECT 'trigger ' || TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0"),
            QStringLiteral("SELECT 'procedure ' || TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE RDB$SYSTEM_FLAG = 0"),
            QStringLiteral("SELECT 'sequence ' || TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0"),
            QStringLiteral("SELECT 'revision ' || VNAME || ' ' || REVVAL FROM REVISIONS"),
            QStringLiteral("SELECT 'database ' || MON$PAGE_SIZE || ' ' || MON$FORCED_WRITES || ' ' || "
                           "MON$SQL_DIALECT || ' ' || TRIM(RDB$CHARACTER_SET_NAME) FROM MON$DATABASE, RDB$DATABASE"),
        };
        for (const QString& sql : queries) {
            auto ds = db.CreateDataset();
            ds->SetSQL(sql);
            QString error;
            EXPECT_TRUE(ds->Open(&error)) << error.toStdString();
            for (ds->First(); !ds->Eof(); ds->Next())
                lines << ds->Fields(0).AsString();
            ds->Close();
        }
        db.DisConnect();
        // The rescans' file-change counter is added to any library by its
        // first scan (with a random start), never by the template.
        lines.removeIf([](const QString& fLine) {
            return fLine == QLatin1String("trigger TITLES_FILE_CHANGES") ||
                   fLine == QLatin1String("sequence GEN_TITLES_CHANGES");
        });
        lines.sort();
        return lines;
    }

    QTemporaryDir oDir;
    std::unique_ptr<libtest::TPrivateFirebirdServer> oServer;
    QString Library;
};

// Waits (running the events of this thread) until fDone holds.
bool WaitFor(const std::function<bool()>& fDone, int fMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (!fDone()) {
        if (t.elapsed() > fMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

} // namespace

// The library is made on the server by the first import; a second client
// with a cache folder of its own builds its index from the titles and finds
// and selects what the first one does.
TEST_F(ServerLibraryTest, CreatedOnTheServerAndReadAlikeByASecondClient) {
    MakeFolder(QStringLiteral("cantatas"), {{QStringLiteral("Bach"), QStringLiteral("Wachet auf")},
                                            {QStringLiteral("Bach"), QStringLiteral("Ich habe genug")},
                                            {QStringLiteral("Telemann"), QStringLiteral("Wachet Cantata")}});
    const TCtlRun imported = Import(QStringLiteral("a"), Music(QStringLiteral("cantatas")));
    ASSERT_EQ(imported.Code, 0) << imported.Err.toStdString();
    EXPECT_TRUE(imported.Err.contains(QStringLiteral("Creating the library"))) << imported.Err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(oDir.path() + QStringLiteral("/srv/music.fdb")));
    // Nothing is written beside the library on the server.
    EXPECT_EQ(QDir(oDir.path() + QStringLiteral("/srv")).entryList(QDir::Files), QStringList{QStringLiteral("music.fdb")});

    const QStringList search = {QStringLiteral("search"), QStringLiteral("--library"), Library, QStringLiteral("wachet")};
    const QStringList select = {QStringLiteral("select"), QStringLiteral("--library"), Library,
                                QStringLiteral("composer=Bach")};
    const TCtlRun searchA = Ctl(QStringLiteral("a"), search);
    const TCtlRun searchB = Ctl(QStringLiteral("b"), search);
    ASSERT_EQ(searchB.Code, 0) << searchB.Err.toStdString();
    EXPECT_EQ(searchA.Out, searchB.Out);
    EXPECT_TRUE(searchB.Out.contains(QStringLiteral("Wachet auf")) && searchB.Out.contains(QStringLiteral("Wachet Cantata")))
        << searchB.Out.toStdString();
    EXPECT_FALSE(searchB.Out.contains(QStringLiteral("Ich habe genug")));
    const TCtlRun selectA = Ctl(QStringLiteral("a"), select);
    const TCtlRun selectB = Ctl(QStringLiteral("b"), select);
    ASSERT_EQ(selectB.Code, 0) << selectB.Err.toStdString();
    EXPECT_EQ(selectA.Out, selectB.Out);
    EXPECT_TRUE(selectB.Out.contains(QStringLiteral("Ich habe genug")));
    EXPECT_FALSE(selectB.Out.contains(QStringLiteral("Telemann")));

    // The same library as one copied from the template: its objects, page
    // size, character set and synchronous writes.
    EXPECT_EQ(Structure(Library), Structure(TemplateCopy()));

    // Each client keeps its index in its own cache folder, named after the
    // server and the library.
    const QStringList indexB = QDir(Cache(QStringLiteral("b")) + QStringLiteral("/QuorvelLite/libraries"))
                                   .entryList({QStringLiteral("*.db3")});
    ASSERT_EQ(indexB.size(), 1);
    EXPECT_TRUE(indexB[0].startsWith(QStringLiteral("localhost-%1-music-").arg(oServer->Port()))) << indexB[0].toStdString();
    // A library that is only read is never created.
    const TCtlRun missing = Ctl(QStringLiteral("a"), {QStringLiteral("search"), QStringLiteral("--library"),
                                                     oServer->PathOf(oDir.path() + QStringLiteral("/srv/none.fdb")),
                                                     QStringLiteral("bach")});
    EXPECT_NE(missing.Code, 0);
    EXPECT_FALSE(QFileInfo::exists(oDir.path() + QStringLiteral("/srv/none.fdb")));
}

// A second client's index follows what the first one imports and changes:
// on the change event while it stays connected, and at its next connect.
TEST_F(ServerLibraryTest, SecondClientFollowsTheFirst) {
    MakeFolder(QStringLiteral("first"), {{QStringLiteral("Bach"), QStringLiteral("Wachet auf")},
                                         {QStringLiteral("Bach"), QStringLiteral("Jesu meine Freude")}});
    ASSERT_EQ(Import(QStringLiteral("a"), Music(QStringLiteral("first"))).Code, 0);

    qputenv("XDG_CACHE_HOME", Cache(QStringLiteral("b")).toUtf8());
    TLibrarySession second;
    QString error;
    ASSERT_TRUE(second.Open(Library, &error, false)) << error.toStdString();
    auto found = [&second](const QString& fWords) { return second.Manager()->FullTextKeys(fWords).size(); };
    ASSERT_EQ(found(QStringLiteral("wachet")), 1);

    // New titles, while connected.
    MakeFolder(QStringLiteral("second"), {{QStringLiteral("Zelenka"), QStringLiteral("Missa Dei Patris")},
                                          {QStringLiteral("Zelenka"), QStringLiteral("Lamentatio")}});
    ASSERT_EQ(Import(QStringLiteral("a"), Music(QStringLiteral("second"))).Code, 0);
    EXPECT_TRUE(WaitFor([&] { return found(QStringLiteral("zelenka")) == 2; }))
        << "after the change event: " << found(QStringLiteral("zelenka"));

    // A changed title, while connected: the old word no longer finds it.
    MakeTrack(Music(QStringLiteral("first")) + QStringLiteral("/1.flac"),
              {{etComposer, QStringLiteral("Bach")}, {etTitle, QStringLiteral("Schafe koennen")},
               {etAlbum, QStringLiteral("first")}, {etArtist, QStringLiteral("Ensemble")}});
    ASSERT_EQ(Import(QStringLiteral("a"), Music(QStringLiteral("first"))).Code, 0);
    EXPECT_TRUE(WaitFor([&] { return found(QStringLiteral("schafe")) == 1; }));
    EXPECT_EQ(found(QStringLiteral("wachet")), 0);

    // New titles while disconnected: found once connected again.
    second.Disconnect();
    MakeFolder(QStringLiteral("third"), {{QStringLiteral("Telemann"), QStringLiteral("Tafelmusik")}});
    ASSERT_EQ(Import(QStringLiteral("a"), Music(QStringLiteral("third"))).Code, 0);
    ASSERT_TRUE(second.ConnectTo(Library, &error)) << error.toStdString();
    EXPECT_EQ(found(QStringLiteral("tafelmusik")), 1);
    EXPECT_EQ(found(QStringLiteral("bach")), 2);
}

// What the index does at each check: titles added by another client are
// added; changes made through this client's own connection (written into
// its index as it made them) need nothing; another client's change or
// removal makes it rebuild.
TEST_F(ServerLibraryTest, CatchUpTellsOwnChangesFromOthers) {
    MakeFolder(QStringLiteral("first"), {{QStringLiteral("Bach"), QStringLiteral("Wachet auf")}});
    ASSERT_EQ(Import(QStringLiteral("a"), Music(QStringLiteral("first"))).Code, 0);
    qputenv("XDG_CACHE_HOME", Cache(QStringLiteral("s")).toUtf8());
    TLibrarySession own;
    QString error;
    ASSERT_TRUE(own.Open(Library, &error, false)) << error.toStdString();
    TLibManagerPlayer& man = *own.Manager();
    TDBFirebirdIBDAC other; // another client, without an index
    other.AppName = QString::fromLatin1(quorvel::kAppName);
    other.ReadConnectionXML();
    other.DBFileName = Library;
    ASSERT_TRUE(other.Connect()) << other.LastError().toStdString();
    auto check = [&man] { return man.FTS()->CatchUp(TDBTitles::SqlDumpToFTS()); };
    auto found = [&man](const char* fWord) { return man.FullTextKeys(QString::fromUtf8(fWord)).size(); };
    using R = TFTSLite::TCatchUp;

    EXPECT_EQ(check(), R::InStep);
    ASSERT_TRUE(other.EXECQuery(QStringLiteral("INSERT INTO TITLES (TITLE, COMPOSER) VALUES ('Magnificat', 'Vivaldi')"),
                                true, true));
    EXPECT_EQ(check(), R::Added);
    EXPECT_EQ(found("magnificat"), 1);

    const qint64 key = man.FullTextKeys(QStringLiteral("magnificat")).value(0);
    ASSERT_TRUE(own.DB()->EXECQuery(
        QStringLiteral("UPDATE TITLES SET TITLE = 'Gloria' WHERE NDX = %1").arg(key), true, true));
    man.UpDateFTSRecord(key);
    EXPECT_EQ(check(), R::InStep);
    EXPECT_EQ(found("gloria"), 1);

    ASSERT_TRUE(other.EXECQuery(QStringLiteral("UPDATE TITLES SET TITLE = 'Stabat' WHERE NDX = %1").arg(key), true, true));
    EXPECT_EQ(check(), R::Rebuilt);
    EXPECT_EQ(found("stabat"), 1);
    EXPECT_EQ(found("gloria"), 0);

    ASSERT_TRUE(other.EXECQuery(QStringLiteral("DELETE FROM TITLES WHERE NDX = %1").arg(key), true, true));
    EXPECT_EQ(check(), R::Rebuilt);
    EXPECT_EQ(found("stabat"), 0);
    EXPECT_EQ(check(), R::InStep);
    EXPECT_EQ(found("wachet"), 1);
}

// Compaction runs through the server's services; it is refused while
// another client is connected, and the library keeps its titles.
TEST_F(ServerLibraryTest, CompactedOnTheServerOnlyWhenAlone) {
    MakeFolder(QStringLiteral("first"), {{QStringLiteral("Bach"), QStringLiteral("Wachet auf")},
                                         {QStringLiteral("Zelenka"), QStringLiteral("Lamentatio")}});
    ASSERT_EQ(Import(QStringLiteral("a"), Music(QStringLiteral("first"))).Code, 0);
    const QStringList compact = {QStringLiteral("compact"), QStringLiteral("--library"), Library};
    {
        qputenv("XDG_CACHE_HOME", Cache(QStringLiteral("b")).toUtf8());
        TLibrarySession other;
        QString error;
        ASSERT_TRUE(other.Open(Library, &error, false)) << error.toStdString();
        const TCtlRun refused = Ctl(QStringLiteral("a"), compact);
        EXPECT_NE(refused.Code, 0);
        EXPECT_TRUE(refused.Err.contains(QStringLiteral("Another program is connected"))) << refused.Err.toStdString();
    }
    const TCtlRun done = Ctl(QStringLiteral("a"), compact);
    EXPECT_EQ(done.Code, 0) << done.Err.toStdString() << done.Out.toStdString();
    // The checked copy is gone; the library holds its titles.
    EXPECT_FALSE(QFileInfo::exists(oDir.path() + QStringLiteral("/srv/music.compacting.FDB")));
    const TCtlRun search = Ctl(QStringLiteral("b"), {QStringLiteral("search"), QStringLiteral("--library"), Library,
                                                     QStringLiteral("lamentatio")});
    EXPECT_EQ(search.Code, 0) << search.Err.toStdString();
    EXPECT_TRUE(search.Out.contains(QStringLiteral("Lamentatio")));
}

// A wrong password: the server's message, no library made, the password in
// no message and no trace.
TEST_F(ServerLibraryTest, WrongPasswordGivesTheServersMessage) {
    const QString wrong = QStringLiteral("not-the-Pw-77");
    WriteCredentials(wrong);
    const TCtlRun r = Import(QStringLiteral("a"), oDir.path());
    EXPECT_NE(r.Code, 0);
    EXPECT_TRUE(r.Err.contains(QStringLiteral("user name and password are not defined"))) << r.Err.toStdString();
    EXPECT_FALSE(r.Err.contains(QStringLiteral("Creating")));
    EXPECT_FALSE(r.Err.contains(wrong) || r.Out.contains(wrong));
    EXPECT_FALSE(QFileInfo::exists(oDir.path() + QStringLiteral("/srv/music.fdb")));
    QDirIterator it(libtest::Home(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.size() < (1 << 22) && f.open(QIODevice::ReadOnly) && !f.fileName().endsWith(QStringLiteral(".xml"))) {
            EXPECT_FALSE(f.readAll().contains(wrong.toUtf8())) << "password written in " << f.fileName().toStdString();
        }
    }
}

// A server that is down: a clear message, well within the connect timeout.
TEST_F(ServerLibraryTest, ServerDownIsToldWithoutHanging) {
    oServer->Stop();
    QElapsedTimer t;
    t.start();
    const TCtlRun r = Ctl(QStringLiteral("a"), {QStringLiteral("search"), QStringLiteral("--library"), Library,
                                                QStringLiteral("bach")});
    EXPECT_LT(t.elapsed(), 15000);
    EXPECT_NE(r.Code, 0);
    EXPECT_TRUE(r.Err.contains(QStringLiteral("does not answer"))) << r.Err.toStdString();
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
