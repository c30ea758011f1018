// The Firebird back end against real embedded libraries made by the tests.
#include "DBColumnStore.h"
#include "DBEventAlerter.h"
#include "DBFirebirdIBDAC.h"
#include "DbTestEnv.h"
#include "FirebirdRoot.h"
#include "SideReader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Gives the event tests their one QCoreApplication, taking over an instance that already exists.
// argc and argv are static because QCoreApplication keeps referring to them as long as it lives,
// and the object made here is kept until the process ends.
QCoreApplication* App() {
    static int argc = 1;
    static char name[] = "test_db_firebird";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return app;
}

// Pumps the event loop until fDone or fMs milliseconds.
template <typename F> bool WaitFor(F fDone, int fMs = 10000) {
    // fDone is asked once more after the loop, so a condition met in the last pass counts even if
    // the time is up. Callers that just want time to pass give a function that returns false and
    // ignore the result.
    QDeadlineTimer deadline(fMs);
    while (!fDone() && !deadline.hasExpired()) {
        // Events queued for this thread arrive only while its loop is pumped, so a plain sleep
        // would hold them back. The short sleep after it keeps the loop from spinning, since
        // processEvents returns at once when nothing is queued.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return fDone();
}

// Reads the first column of the first row through a dataset of its own, freed on return. A select
// that fails and one without rows both give an invalid QVariant, which toInt() turns into 0 and
// toString() into an empty text.
QVariant Scalar(TDBFirebirdIBDAC& fDB, const QString& fSQL) {
    auto ds = fDB.CreateDataset();
    fDB.PrepareDataset(ds.get(), fSQL, true);
    return ds->Active() && !ds->IsEmpty() ? ds->Fields(0).AsVariant() : QVariant();
}

} // namespace

TEST(FirebirdLiterals, DatesBooleansAndQuoting) {
    TDBFirebirdIBDAC db;
    // Days count from 1899-12-30, so 1.0 is 1899-12-31 and 42269.0 is 2015-09-22. The fraction is
    // the time of day: 42269.75 is 18:00 on that day, and the literal keeps just the date. Day 0
    // stands for no date, and -700000 would lie before year 1; both become NULL.
    struct {
        double Day;
        const char* Expected;
    } cases[] = {{0.0, "NULL"},
                 {-700000.0, "NULL"},
                 {42269.0, "'2015-09-22'"},
                 {42269.75, "'2015-09-22'"},
                 {1.0, "'1899-12-31'"}};
    for (const auto& c : cases)
        EXPECT_EQ(db.SQLDate(c.Day), QString::fromUtf8(c.Expected)) << c.Day;
    EXPECT_EQ(db.SQLDate(QDate(2015, 9, 22)), QStringLiteral("'2015-09-22'"));
    EXPECT_EQ(db.SQLBool(true), QStringLiteral("1"));
    EXPECT_EQ(db.SQLBool(false), QStringLiteral("0"));
    // SQLQuote adds the outer quotes itself and doubles the inner one, so callers must not quote
    // its result again.
    EXPECT_EQ(SQLQuote(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
}

TEST(FirebirdLiterals, RemotePathsAreRecognised) {
    struct {
        const char* Path;
        bool Remote;
    } cases[] = {{"/home/u/Music/QUORVELMIXED.FDB", false},
                 {"server:/data/lib.fdb", true},
                 {"server/3051:/data/lib.fdb", true},
                 {"C:\\Music\\LIB.FDB", false},
                 {"inet://host/lib.fdb", true},
                 {"relative/lib.fdb", false}};
    for (const auto& c : cases)
        EXPECT_EQ(TDBFirebirdIBDAC::IsRemotePath(QString::fromUtf8(c.Path)), c.Remote) << c.Path;
}

TEST(FirebirdConnection, MissingOrBadFileShowsCannotConnect) {
    ProcessHome();
    QTemporaryDir dir;
    // The capture lasts for the whole test, so the count of messages grows by one with each of the
    // three failed attempts.
    TMessageCapture messages;
    TDBFirebirdIBDAC db;
    db.UserName = QStringLiteral("SYSDBA");
    db.DBFileName = dir.path() + QStringLiteral("/MISSING.FDB");
    EXPECT_FALSE(db.Connect());
    EXPECT_FALSE(db.GetConnected());
    // The size is asserted before the element is read, since indexing an empty list would end the
    // program instead of failing the test.
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_EQ(messages.Texts[0], QStringLiteral("Cannot Connect to ") + db.DBFileName);

    const QString junk = dir.path() + QStringLiteral("/JUNK.FDB");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // This file exists and can be read, but its content is no database, so the attempt gets past
    // the point where the missing file failed.
    f.write(QByteArray(4096, 'x'));
    f.close();
    db.DBFileName = junk;
    EXPECT_FALSE(db.Connect());
    ASSERT_EQ(messages.Texts.size(), 2);
    EXPECT_EQ(messages.Texts[1], QStringLiteral("Cannot Connect to ") + junk);

    // A server path is handed to the client as it is, not tested as a file;
    // the message carries the client's reason.
    db.Password = QStringLiteral("given");
    // Names the host the password belongs to. It has to match the host in the path, or the attempt
    // would be refused before the client is asked, as NoPasswordIsSentThatTheUserDidNotGive shows.
    // Names ending in .invalid are reserved and never resolve, so the failure does not depend on
    // the network.
    db.PasswordServer = QStringLiteral("nohost.invalid");
    db.DBFileName = QStringLiteral("nohost.invalid:/data/LIB.FDB");
    EXPECT_FALSE(db.Connect());
    EXPECT_FALSE(db.Local);
    ASSERT_EQ(messages.Texts.size(), 3);
    // A carriage return parts the path from the client's reason. Only the start is compared,
    // because the wording of the reason belongs to the client library.
    EXPECT_TRUE(messages.Texts[2].startsWith(QStringLiteral("Cannot Connect to nohost.invalid:/data/LIB.FDB\r")))
        << messages.Texts[2].toStdString();
    EXPECT_TRUE(db.LastError().contains(QStringLiteral("nohost.invalid"))) << db.LastError().toStdString();
}

namespace {
// A TCP listener on the loopback that counts the connections made to it and
// closes each at once (a server that refuses everyone).
class TCountingListener {
public:
    TCountingListener() {
        // sin_port stays 0, so the system picks a free port and test runs do not collide;
        // getsockname then tells which one it was. The conditions below run left to right and stop
        // at the first failure. ADD_FAILURE is used because the fatal ASSERT macros return from
        // the function, which a constructor does not allow.
        oFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        if (oFd < 0 || ::bind(oFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
            ::listen(oFd, 8) != 0 || ::getsockname(oFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            ADD_FAILURE() << "no listener";
        Port = ntohs(addr.sin_port);
        // Started last, when the socket already listens and oFd no longer changes.
        oThread = std::thread([this] {
            while (!oStop) {
                pollfd p{oFd, POLLIN, 0};
                // Waits at most 50 ms at a time, so that oStop is noticed. A bare accept would
                // block until somebody connects, and the join in the destructor would wait with
                // it.
                if (::poll(&p, 1, 50) == 1) {
                    const int c = ::accept(oFd, nullptr, nullptr);
                    if (c >= 0) {
                        // Counted before the close, so a client that sees its connection dropped
                        // finds it already in the count.
                        ++Connections;
                        ::close(c);
                    }
                }
            }
        });
    }
    // The order matters: the thread is told to stop and joined before the descriptor is closed.
    // Closed earlier, the number could be given to another file while the thread still polls it.
    ~TCountingListener() {
        oStop = true;
        oThread.join();
        ::close(oFd);
    }
    int Port = 0;
    // Atomic because the accepting thread raises it while the test reads it.
    std::atomic<int> Connections{0};

private:
    int oFd = -1;
    std::atomic<bool> oStop{false};
    std::thread oThread;
};
} // namespace

// With no password given for a server, nothing at all is sent to it: the
// library is refused with a message saying what is missing.
TEST(FirebirdConnection, NoPasswordIsSentThatTheUserDidNotGive) {
    ProcessHome();
    TCountingListener server;
    TMessageCapture messages;
    TDBFirebirdIBDAC db;
    db.UserName = QStringLiteral("SYSDBA");
    // The form is host/port:path, with the port the system gave to the listener, so an attempt to
    // reach this server would show up in its count.
    db.DBFileName = QStringLiteral("127.0.0.1/%1:/data/LIB.FDB").arg(server.Port);
    EXPECT_FALSE(db.Connect());
    EXPECT_EQ(server.Connections.load(), 0) << "the server was contacted without a password given";
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_TRUE(messages.Texts[0].startsWith(QStringLiteral("Cannot Connect to ") + db.DBFileName));
    EXPECT_TRUE(db.LastError().contains(QStringLiteral("give the user name and password")))
        << db.LastError().toStdString();
    // A password the settings give for another server is not sent either.
    db.Password = QStringLiteral("the user's");
    // The port is the same and just the host differs, so the host has to count when the password's
    // server is compared with the library's.
    db.PasswordServer = QStringLiteral("otherhost/%1").arg(server.Port);
    EXPECT_FALSE(db.Connect());
    EXPECT_EQ(server.Connections.load(), 0) << "the password of another server was sent";
    EXPECT_TRUE(db.LastError().contains(QStringLiteral("otherhost"))) << db.LastError().toStdString();
    // With the user's password for this server, the server is asked (and refuses here).
    db.PasswordServer = QStringLiteral("127.0.0.1/%1").arg(server.Port);
    // Connect fails here as well, since the listener drops each connection. The check asks for at
    // least one connection, as the client may try more than once.
    EXPECT_FALSE(db.Connect());
    EXPECT_GE(server.Connections.load(), 1);
}

TEST(FirebirdConnection, FirebirdRootIsTheProgramsOwn) {
    // Opened before the environment is read, so the variables are looked at with the client
    // already in use.
    TFixtureLibrary lib;
    const QString root = ProcessHome().Path() + QStringLiteral("/state/QuorvelLite/firebird/");
    EXPECT_EQ(qEnvironmentVariable("FIREBIRD"), root);
    // One lock folder per user, whatever the environment: two programs of the
    // user with other XDG folders (or $TMPDIR) share the library's locks.
    const QString lock = QStringLiteral("/tmp/quorvel-firebird-%1/").arg(::geteuid());
    EXPECT_EQ(qEnvironmentVariable("FIREBIRD_LOCK"), lock);
    struct stat st {};
    // lstat does not follow links, so a symbolic link standing where the folder should be would
    // fail the directory check.
    ASSERT_EQ(::lstat(QFile::encodeName(lock).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask takes in the set-user, set-group and sticky bits besides the permissions, so the
    // mode must be exactly 0700: full access for the owner and none for others.
    EXPECT_EQ(st.st_mode & 07777, mode_t(0700));
    EXPECT_EQ(st.st_uid, ::geteuid());
    {
        const QByteArray state = qgetenv("XDG_STATE_HOME");
        // Changes the environment of the whole process, so the old value is put back before the
        // block ends; later tests build their paths from it.
        qputenv("XDG_STATE_HOME", state + "-other");
        EXPECT_EQ(quorvel::FirebirdLockFolder(), lock);
        qputenv("XDG_STATE_HOME", state);
    }
    QFile conf(root + QStringLiteral("firebird.conf"));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(conf.readAll());
    // In this mode Firebird does not hold the database file exclusively, which lets a second
    // process open the library at the same time, as TwoProcessesShareOneLibrary does. The next two
    // settings keep the engine from loading external function libraries and from using external
    // table files.
    EXPECT_TRUE(text.contains(QStringLiteral("ServerMode = SuperClassic")));
    EXPECT_TRUE(text.contains(QStringLiteral("UdfAccess = None")));
    EXPECT_TRUE(text.contains(QStringLiteral("ExternalFileAccess = None")));
    EXPECT_EQ(lib.DB->ConnectedDatabaseName(), lib.Path);
    // Once started, the client refuses the root of another state folder.
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", state + "-other");
    QString err;
    EXPECT_FALSE(quorvel::EnsureFirebirdRoot(&err));
    EXPECT_FALSE(err.isEmpty());
    qputenv("XDG_STATE_HOME", state);
    // With the first folder back in place the call succeeds again, so the refusal above does not
    // stick.
    EXPECT_TRUE(quorvel::EnsureFirebirdRoot());
    // New databases: page size 16384, UTF8, dialect 3.
    EXPECT_EQ(Scalar(*lib.DB, QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")).toInt(), 16384);
    EXPECT_EQ(Scalar(*lib.DB, QStringLiteral("SELECT MON$SQL_DIALECT FROM MON$DATABASE")).toInt(), 3);
    EXPECT_EQ(Scalar(*lib.DB, QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"))
                  .toString()
                  .trimmed(),
              QStringLiteral("UTF8"));
}

TEST(FirebirdConnection, PageCacheIsSizedToTheLibrary) {
    // Sizes are counted in pages of 16384 bytes. 6000 pages give 6512, which is 512 more. 1000
    // pages would make 1512 by that sum, but 2048 is the least. 2^40 bytes are 67108864 pages, far
    // over the upper limit of 16384.
    struct {
        qint64 Bytes;
        int Pages;
    } cases[] = {{0, 2048}, {16384LL * 1000, 2048}, {16384LL * 6000, 6512}, {qint64(1) << 40, 16384}};
    for (const auto& c : cases)
        EXPECT_EQ(TDBFirebirdIBDAC::CachePagesFor(c.Bytes), c.Pages) << c.Bytes;
    TFixtureLibrary lib; // a new file: no page buffers in its header
    const QString buffers = QStringLiteral("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE");
    EXPECT_EQ(Scalar(*lib.DB, buffers).toInt(), 2048);
    // A value set here takes the place of the one worked out from the file size. It takes effect
    // at the next Connect, which is called without a DisConnect before it.
    lib.DB->PageBuffers = 3000;
    ASSERT_TRUE(lib.DB->Connect());
    EXPECT_EQ(Scalar(*lib.DB, buffers).toInt(), 3000);
}

TEST(FirebirdErrors, BadSelectGivesClosedEmptyResultAndNoMessage) {
    TFixtureLibrary lib;
    TMessageCapture messages;
    auto ds = lib.DB->CreateDataset();
    // The misspelt keyword makes the prepare fail. Callers get no exception and must look at
    // Active(); a closed result behaves like an empty one, so a loop that runs until Eof() simply
    // does nothing.
    lib.DB->PrepareDataset(ds.get(), QStringLiteral("SELEC NDX FROM ITEMS"), true);
    EXPECT_FALSE(ds->Active());
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecordCount(), 0);
    // Asking a closed result for a column gives an invalid field rather than an error.
    EXPECT_FALSE(ds->FieldByName(QStringLiteral("NDX")).IsValid());
    // Swallowed statement errors: the table stays unchanged, no message.
    EXPECT_FALSE(lib.DB->EXECQuery(QStringLiteral("INSERT INTO NOPE VALUES (1)"), true, true));
    // Here the table exists, but 'x' cannot become a number for NDX, so the failure comes from the
    // value and not from a missing table.
    EXPECT_FALSE(
        lib.DB->EXECQuery(QStringLiteral("INSERT INTO ITEMS (NDX, NAME) VALUES ('x', 'y')"), true, true));
    EXPECT_EQ(lib.DB->RecordsCount(QStringLiteral("ITEMS")), 0);
    EXPECT_TRUE(messages.Texts.isEmpty());
    // The object is still usable afterwards.
    EXPECT_TRUE(lib.DB->EXECQuery(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES ('ok')"), true, true));
    EXPECT_EQ(lib.DB->RecordsCount(QStringLiteral("ITEMS")), 1);
}

TEST(FirebirdParameters, BindingRules) {
    TFixtureLibrary lib;
    TDBFirebirdIBDAC& db = *lib.DB;
    const QString sql = QStringLiteral("INSERT INTO ITEMS (NDX, NAME, NOTE, CREATED, PRICE, QTY) VALUES "
                                       "(:NDX, :NAME, :NOTE, :CREATED, :PRICE, :QTY)");
    // Made with false, the query does not commit by itself: its rows wait for the CommitQuery
    // below. The EXECQuery that follows only sets the text, as its third argument is false,
    // because the parameters have no values yet.
    auto q = db.CreateQuery(nullptr, false);
    ASSERT_TRUE(db.EXECQuery(q.get(), sql, false, false));
    struct Row {
        int Ndx;
        QVariant Name;
        bool NameNull;
    } rows[] = {
        {1, QStringLiteral("   "), true},              // blank text binds NULL
        {2, QString(), true},                          // empty too
        {3, QStringLiteral(" x "), false},             // non-blank kept as given
        {4, QStringLiteral("Dvořák – 交響曲"), false}, // Unicode round trip
    };
    // Firebird keeps timestamps to a ten-thousandth of a second, so the 250 ms come back exactly
    // and the values can be compared for equality.
    const QDateTime when(QDate(2015, 9, 22), QTime(13, 45, 10, 250));
    for (const Row& r : rows) {
        db.SetQueryParameter(q.get(), QStringLiteral("NDX"), r.Ndx);
        db.SetQueryParameter(q.get(), QStringLiteral("NAME"), r.Name);
        // Binds NULL when the value equals the last argument. NOTE compares an empty text with an
        // empty text and is NULL in each of these rows. QTY below compares the row number with 2,
        // so row 2 gets NULL and the others keep their number.
        db.SetQueryParameterNullTest(q.get(), QStringLiteral("NOTE"), QStringLiteral(""), QStringLiteral(""));
        db.SetQueryParameter(q.get(), QStringLiteral("CREATED"), when);
        db.SetQueryParameter(q.get(), QStringLiteral("PRICE"), 12.5);
        db.SetQueryParameterNullTest(q.get(), QStringLiteral("QTY"), r.Ndx, 2);
        ASSERT_TRUE(db.EXECQuery(q.get(), false)) << r.Ndx << LastTrace();
    }
    // By position: NDX, NAME, NOTE, CREATED, PRICE, QTY (extra values ignored).
    ASSERT_TRUE(db.EXECQueryWithParameters(sql, {5, QStringLiteral("pos"), QStringLiteral("note"), QVariant(),
                                                 1.25, 9, QStringLiteral("extra")}));
    // Result sets see committed rows only, so this has to come before the dataset is opened. The
    // count of 5 is the four rows of the loop and the one given by position.
    db.CommitQuery(q.get());

    auto ds = db.CreateDataset();
    db.PrepareDataset(ds.get(), QStringLiteral("SELECT * FROM ITEMS ORDER BY NDX"), true);
    ASSERT_EQ(ds->RecordCount(), 5);
    for (const Row& r : rows) {
        // Rows are looked up by key, so the checks do not depend on where a row stands in the
        // result.
        ASSERT_TRUE(ds->Locate(QStringLiteral("NDX"), r.Ndx));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME")).IsNull(), r.NameNull) << r.Ndx;
        if (!r.NameNull) {
            EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME")).AsString(), r.Name.toString());
        }
        EXPECT_TRUE(ds->FieldByName(QStringLiteral("NOTE")).IsNull());
        EXPECT_EQ(ds->FieldByName(QStringLiteral("CREATED")).AsDateTime(), when);
        EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("PRICE")).AsFloat(), 12.5);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("QTY")).IsNull(), r.Ndx == 2);
    }
    ASSERT_TRUE(ds->Locate(QStringLiteral("NDX"), 5));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("pos"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NOTE")).AsString(), QStringLiteral("note"));
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("CREATED")).IsNull());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("QTY")).AsInteger(), 9);
    // Declared length of a UTF8 VARCHAR(40) in characters.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME")).Size(), 40);

    // The values shown are those of the last run of this query. That was row 4, because the fifth
    // row went through EXECQueryWithParameters and left q alone.
    QStringList view;
    db.ViewParameters(q.get(), view);
    ASSERT_EQ(view.size(), 6);
    EXPECT_EQ(view[0], QStringLiteral("NDX <> 4"));
}

TEST(FirebirdParameters, ValuesOfAnotherKindOrSizeThanTheColumn) {
    // Values are sent in the statement's own format when they fit it, and
    // otherwise as what they are, for the engine to convert or refuse.
    TFixtureLibrary lib;
    TDBFirebirdIBDAC& db = *lib.DB;
    // Made with true, the query commits after each run, so Scalar, which reads committed data,
    // finds the row without a CommitQuery.
    auto q = db.CreateQuery(nullptr, true);
    ASSERT_TRUE(db.EXECQuery(q.get(),
                             QStringLiteral("INSERT INTO ITEMS (NDX, NAME, CREATED, PRICE, QTY) VALUES "
                                            "(:NDX, :NAME, :CREATED, :PRICE, :QTY)"),
                             false, true));
    // Each case binds all five parameters anew. Ok tells whether the engine takes the row, and
    // Stored is compared only if it does.
    struct Case {
        int Ndx;
        QVariant Name, Created, Price, Qty;
        bool Ok;
        QString Stored; // NAME || '|' || CREATED || '|' || PRICE || '|' || QTY, as the engine casts them
    };
    const QDateTime when(QDate(2020, 2, 29), QTime(23, 59, 58, 125));
    // Case 1 fills NAME with 40 letters of two bytes each, 80 bytes in UTF-8, and is taken; case 2
    // has 41 letters in 41 bytes and is refused, so the limit counts characters. In case 3 the
    // date becomes midnight and the text "17" a number. 3000000000 in case 4 is above 2147483647,
    // the largest 32-bit integer, while 4.0 in case 5 goes into QTY as 4.
    const Case cases[] = {
        {1, QString(40, QChar(0x159)), when, 1.5, 3, true,
         QString(40, QChar(0x159)) + "|2020-02-29 23:59:58.1250|1.500000000000000|3"},
        {2, QString(41, QLatin1Char('x')), when, 1.5, 3, false, {}}, // too long: refused, never cut
        {3, "n", QDate(2021, 1, 2), 2, QStringLiteral("17"), true,
         "n|2021-01-02 00:00:00.0000|2.000000000000000|17"},
        {4, "n", when, 1.5, qint64(3000000000), false, {}}, // out of the column's range
        {5, "n", when, 1.5, 4.0, true, "n|2020-02-29 23:59:58.1250|1.500000000000000|4"},
        {6, "n", when, QStringLiteral("x"), 1, false, {}},             // not a number
        {7, QVariant(), QVariant(), QVariant(), QVariant(), true, {}}, // all NULL
    };
    for (const Case& c : cases) {
        db.SetQueryParameter(q.get(), QStringLiteral("NDX"), c.Ndx);
        db.SetQueryParameter(q.get(), QStringLiteral("NAME"), c.Name);
        db.SetQueryParameter(q.get(), QStringLiteral("CREATED"), c.Created);
        db.SetQueryParameter(q.get(), QStringLiteral("PRICE"), c.Price);
        db.SetQueryParameter(q.get(), QStringLiteral("QTY"), c.Qty);
        // One prepared statement serves all the cases, so it has to stay usable after the refused
        // rows 2, 4 and 6.
        EXPECT_EQ(q->Execute(), c.Ok) << c.Ndx;
        if (c.Ok) {
            // The engine joins the columns into one text, so what is compared is what it stored,
            // without the client's own conversion of each type.
            EXPECT_EQ(Scalar(db, QStringLiteral("SELECT NAME || '|' || CREATED || '|' || PRICE || '|' || QTY "
                                                "FROM ITEMS WHERE NDX = %1")
                                     .arg(c.Ndx))
                          .toString(),
                      c.Stored)
                << c.Ndx;
        }
    }
    // Joining with NULL gives NULL, so case 7 reads back above as an empty text. This count shows
    // that its row is there and that each of the four columns is NULL.
    EXPECT_EQ(Scalar(db, QStringLiteral("SELECT COUNT(*) FROM ITEMS WHERE NDX = 7 AND NAME IS NULL AND "
                                        "CREATED IS NULL AND PRICE IS NULL AND QTY IS NULL"))
                  .toInt(),
              1);
    // NULL for a column that allows none is the engine's to refuse.
    db.SetQueryParameter(q.get(), QStringLiteral("NDX"), QVariant());
    EXPECT_FALSE(q->Execute());
    EXPECT_EQ(Scalar(db, QStringLiteral("SELECT COUNT(*) FROM ITEMS WHERE NDX IS NULL")).toInt(), 0);
}

TEST(FirebirdParameters, RepeatedNamesAndColonsInLiterals) {
    TFixtureLibrary lib;
    auto q = lib.DB->CreateQuery(nullptr, true);
    // Three places look like a parameter but are not all one: :K is used twice as a value and
    // makes a single parameter, while the ':K' in the literal and the one in the SQL comment must
    // be left as text.
    ASSERT_TRUE(lib.DB->EXECQuery(
        q.get(), QStringLiteral("INSERT INTO PAIRS (A, B, V) VALUES (:K, :K + 1, ':K') /* :K */"), false,
        true));
    EXPECT_EQ(q->ParamNames(), QStringList{QStringLiteral("K")});
    // Set once and in lower case: names match whatever their case, and the value 5 fills both
    // places, giving A = 5 and B = 6.
    lib.DB->SetQueryParameter(q.get(), QStringLiteral("k"), 5);
    ASSERT_TRUE(lib.DB->EXECQuery(q.get(), true));
    auto ds = lib.DB->CreateDataset();
    lib.DB->PrepareDataset(ds.get(), QStringLiteral("SELECT A, B, V FROM PAIRS"), true);
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("A")).AsInteger(), 5);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("B")).AsInteger(), 6);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("V")).AsString(), QStringLiteral(":K"));
    // Result-set parameters.
    lib.DB->PrepareDataset(ds.get(), QStringLiteral("SELECT V FROM PAIRS WHERE A = :A"), false);
    lib.DB->SetParameter(ds.get(), QStringLiteral("A"), 5);
    ASSERT_TRUE(ds->Open());
    EXPECT_EQ(ds->RecordCount(), 1);
}

TEST(FirebirdParameters, PrepareOnceExecuteManyAndCommitOnce) {
    TFixtureLibrary lib;
    auto q = lib.DB->CreateQuery(nullptr, false);
    ASSERT_TRUE(
        lib.DB->EXECQuery(q.get(), QStringLiteral("INSERT INTO ITEMS (NAME) VALUES (:NAME)"), false, false));
    // No text is passed inside the loop, so each pass runs the statement prepared above with a new
    // NAME. The one commit afterwards makes all 50 rows visible to RecordsCount.
    for (int i = 0; i < 50; ++i) {
        lib.DB->SetQueryParameter(q.get(), QStringLiteral("NAME"), QStringLiteral("n%1").arg(i));
        ASSERT_TRUE(lib.DB->EXECQuery(q.get(), false));
    }
    lib.DB->CommitQuery(q.get());
    EXPECT_EQ(lib.DB->RecordsCount(QStringLiteral("ITEMS")), 50);
    // A statement that fails reaches the caller as false.
    EXPECT_FALSE(lib.DB->EXECQuery(q.get(), QStringLiteral("UPDATE NOPE SET X = 1"), true, true));
}

TEST(FirebirdBlobs, TextAndBinaryRoundTrip) {
    TFixtureLibrary lib;
    QString text;
    // Thousands of lines with accents, dashes and Japanese characters make the text long and its
    // byte count larger than its character count, so a mix-up of the two lengths would show.
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("Ligne %1 — «été» 音楽\n").arg(i);
    QByteArray bytes;
    // 70000 bytes are more than the 65535 one blob segment can hold, so the value has to be
    // written and read in several pieces. The bytes run through 0 to 255 again and again, so a
    // zero byte must not end the value.
    for (int i = 0; i < 70000; ++i)
        bytes.append(char(i % 256));
    auto q = lib.DB->CreateQuery(nullptr, true);
    ASSERT_TRUE(lib.DB->EXECQuery(
        q.get(), QStringLiteral("INSERT INTO ITEMS (NDX, NOTE, DATA) VALUES (1, :NOTE, :DATA)"), false,
        true));
    lib.DB->SetQueryParameter(q.get(), QStringLiteral("NOTE"), text, true);
    lib.DB->SetQueryParameter(q.get(), QStringLiteral("DATA"), bytes);
    ASSERT_TRUE(lib.DB->EXECQuery(q.get(), true));
    auto ds = lib.DB->CreateDataset();
    lib.DB->PrepareDataset(ds.get(), QStringLiteral("SELECT NOTE, DATA FROM ITEMS"), true);
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NOTE")).AsString(), text);
    const TDBField kept = ds->FieldByName(QStringLiteral("NOTE"));
    ds->Close(); // a field kept past the close reads as NULL
    EXPECT_FALSE(kept.IsValid());
    EXPECT_TRUE(kept.AsString().isEmpty());
    // Opening again reads the row anew. Fields have to be fetched again after that; kept still
    // belongs to the closed result.
    ASSERT_TRUE(ds->Open());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("DATA")).AsBytes(), bytes);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("DATA")).DataType(), TDBFieldType::Blob);
}

TEST(FirebirdCatalogue, TablesFieldsKeysAndIndexes) {
    TFixtureLibrary lib;
    TDBFirebirdIBDAC& db = *lib.DB;
    // Table and column names are matched whatever their case, here and in the FieldExist call with
    // "qty".
    EXPECT_TRUE(db.TableExist(QStringLiteral("items")));
    EXPECT_FALSE(db.TableExist(QStringLiteral("NOPE")));
    // The quotes have to be taken as part of the name. Pasted into the catalogue query as they
    // stand, they would end the literal, the OR would hold for each row and the answer would be
    // true.
    EXPECT_FALSE(db.TableExist(QStringLiteral("X' OR '1'='1")));
    // Catalogue names are blank-padded CHAR columns: must still match.
    EXPECT_TRUE(db.FieldExist(QStringLiteral("ITEMS"), QStringLiteral("NAME")));
    EXPECT_TRUE(db.FieldExist(QStringLiteral("items"), QStringLiteral("qty")));
    // NAM is the start of NAME: ignoring the trailing blanks must not turn the comparison into one
    // of prefixes.
    EXPECT_FALSE(db.FieldExist(QStringLiteral("ITEMS"), QStringLiteral("NAM")));
    // An entry put in beforehand shows that ListFields, called with false, adds to the list
    // instead of clearing it.
    QStringList fields{QStringLiteral("kept")};
    db.ListFields(fields, QStringLiteral("PAIRS"), false);
    EXPECT_EQ(fields, (QStringList{QStringLiteral("kept"), QStringLiteral("A"), QStringLiteral("B"),
                                   QStringLiteral("V")}));
    // Fields come in the order of the key, not in that of the columns, which is A, B. A table that
    // does not exist gives an empty text.
    EXPECT_EQ(db.PrimaryKeyFieldsName(QStringLiteral("PAIRS")), QStringLiteral("B;A"));
    EXPECT_EQ(db.PrimaryKeyFieldsName(QStringLiteral("ITEMS")), QStringLiteral("NDX"));
    EXPECT_EQ(db.PrimaryKeyFieldsName(QStringLiteral("NOPE")), QString());
    QStringList indexes;
    db.ListIdexes(indexes, QStringLiteral("ITEMS"));
    EXPECT_EQ(indexes, QStringList{QStringLiteral("ITEMS_NAME")}); // not the primary key's index
    QStringList tables;
    // System tables are listed only when their kind is asked for, so the first list holds just the
    // two tables of the fixture.
    db.Catalog(tables, {TDBTablesObject::catdbTable});
    EXPECT_EQ(tables, (QStringList{QStringLiteral("ITEMS"), QStringLiteral("PAIRS")}));
    db.Catalog(tables, {TDBTablesObject::catdbTable, TDBTablesObject::catdbSystemTable});
    EXPECT_TRUE(tables.contains(QStringLiteral("RDB$RELATIONS")));
    EXPECT_EQ(db.RecordsCount(QStringLiteral("PAIRS")), 0);
    // The argument has to be one table name. This text names no table, so the count is 0, and the
    // next check shows that its second part was not run.
    EXPECT_EQ(db.RecordsCount(QStringLiteral("PAIRS; DROP TABLE ITEMS")), 0);
    EXPECT_TRUE(db.TableExist(QStringLiteral("ITEMS")));
}

TEST(FirebirdMaintenance, GeneratorsEmptyTableIndexesAndTriggers) {
    TFixtureLibrary lib;
    TDBFirebirdIBDAC& db = *lib.DB;
    // The start value is not assumed; only the step of 1 to the next call is checked.
    const qint64 first = db.GetNextGenaratorValue(QStringLiteral("GEN_ITEMS_ID"));
    EXPECT_EQ(db.GetNextGenaratorValue(QStringLiteral("GEN_ITEMS_ID")), first + 1);
    // Sets the current value, not the next one: after 100 the next call gives 101.
    db.ResetGenerator(QStringLiteral("GEN_ITEMS_ID"), 100);
    EXPECT_EQ(db.GetNextGenaratorValue(QStringLiteral("GEN_ITEMS_ID")), 101);
    // -1 is the answer for a generator that does not exist, so callers have to test for it before
    // using the value as a key.
    EXPECT_EQ(db.GetNextGenaratorValue(QStringLiteral("NOPE_GEN")), -1);

    ASSERT_TRUE(db.EXECQuery(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES ('a')"), true, true));
    // Deletes the rows and sets the named generator back. It had reached at least 101 by now, yet
    // the next insert gets key 1.
    db.EmptyTable(QStringLiteral("ITEMS"), QStringLiteral("GEN_ITEMS_ID"));
    EXPECT_EQ(db.RecordsCount(QStringLiteral("ITEMS")), 0);
    ASSERT_TRUE(db.EXECQuery(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES ('b')"), true, true));
    EXPECT_EQ(Scalar(db, QStringLiteral("SELECT NDX FROM ITEMS")).toInt(), 1); // the first key after emptying

    // The catalogue columns read through this hold 1 for switched off and 0 for active, so a 1
    // below means the index or trigger is out of use.
    auto inactive = [&](const char* fSQL) { return Scalar(db, QString::fromUtf8(fSQL)).toInt(); };
    // The table and column can be given, as here, or left out, as in the call that switches the
    // index on again.
    db.ActivateIndex(QStringLiteral("ITEMS_NAME"), false, QStringLiteral("ITEMS"), QStringLiteral("NAME"));
    EXPECT_EQ(inactive("SELECT RDB$INDEX_INACTIVE FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'ITEMS_NAME'"), 1);
    db.ActivateIndex(QStringLiteral("ITEMS_NAME"), true);
    EXPECT_EQ(inactive("SELECT RDB$INDEX_INACTIVE FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'ITEMS_NAME'"), 0);

    // The trigger supplies NDX for inserts that do not name it. With it off the key stays NULL and
    // the insert below is refused; once it is on again the same kind of insert works.
    db.OnOffTrigger(QStringLiteral("ITEMS_BI"), false);
    EXPECT_EQ(inactive("SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'ITEMS_BI'"),
              1);
    EXPECT_FALSE(db.EXECQuery(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES ('no key')"), true, true));
    db.OnOffTrigger(QStringLiteral("ITEMS_BI"), true);
    EXPECT_TRUE(db.EXECQuery(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES ('key')"), true, true));
}

TEST(FirebirdResultSets, EditInsertUpdateDelete) {
    TFixtureLibrary lib;
    TDBFirebirdIBDAC& db = *lib.DB;
    auto ds = db.CreateDataset();
    // Called on a new dataset, AllowEdit also writes the select for the table and opens it, so no
    // PrepareDataset is needed.
    ASSERT_TRUE(db.AllowEdit(ds.get(), QStringLiteral("ITEMS")));
    ASSERT_TRUE(ds->Active());
    EXPECT_EQ(ds->SQL(), QStringLiteral("SELECT * FROM ITEMS"));
    // Names the key column and the generator its value comes from. Post uses them for inserted
    // rows, so the call has to come before the first Insert.
    db.AutoUpdate(ds.get(), QStringLiteral("NDX"), QStringLiteral("GEN_ITEMS_ID"));

    ASSERT_TRUE(ds->Insert());
    ds->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("O'Neil"));
    ASSERT_TRUE(ds->Post()) << LastTrace();
    // Kept because the row is looked up by this key twice more, once to edit it and once to delete
    // it.
    const int key = ds->FieldByName(QStringLiteral("NDX")).AsInteger();
    EXPECT_GT(key, 0);
    // QTY was never set, so the 7 can only come from the column's default: after an insert the row
    // is read back from the table.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("QTY")).AsInteger(), 7); // default read back

    // Insert without generator: the trigger's key comes back.
    db.AutoUpdate(ds.get(), QStringLiteral("NDX"), QString());
    ASSERT_TRUE(ds->Append());
    ds->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("second"));
    ASSERT_TRUE(ds->Post());
    // Larger than the first key, so the trigger gave it a new number, and Post found the row again
    // without knowing that number beforehand.
    EXPECT_GT(ds->FieldByName(QStringLiteral("NDX")).AsInteger(), key);
    EXPECT_EQ(ds->RecordCount(), 2);

    // The cursor stands on the row just added, so the first row has to be found again before it
    // can be edited.
    ASSERT_TRUE(ds->Locate(QStringLiteral("NDX"), key));
    ASSERT_TRUE(ds->Edit());
    ds->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("renamed"));
    ds->FieldByName(QStringLiteral("PRICE")).SetValue(3.5);
    ASSERT_TRUE(ds->Post());

    // A second result set reads the table itself; looking at ds would only show its own copy of
    // the row.
    auto check = db.CreateDataset();
    db.PrepareDataset(check.get(),
                      QStringLiteral("SELECT NAME, PRICE FROM ITEMS WHERE NDX = ") + QString::number(key));
    ASSERT_EQ(check->RecordCount(), 1); // committed: visible to a new read
    EXPECT_EQ(check->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("renamed"));
    EXPECT_DOUBLE_EQ(check->FieldByName(QStringLiteral("PRICE")).AsFloat(), 3.5);

    ASSERT_TRUE(ds->Locate(QStringLiteral("NDX"), key));
    ASSERT_TRUE(ds->Delete());
    // The row must be gone from the rows held by ds as well as from the table, which the next line
    // counts on its own.
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(db.RecordsCount(QStringLiteral("ITEMS")), 1);

    // A failing post keeps the edit and reports false.
    ASSERT_TRUE(ds->Edit());
    // The key does not accept NULL, which makes the post fail in the engine.
    ds->FieldByName(QStringLiteral("NDX")).SetValue(QVariant());
    EXPECT_FALSE(ds->Post());
    // Still being in the edit state lets the caller correct the value and post again. To give up,
    // it has to call Cancel, as the next line does.
    EXPECT_EQ(ds->State(), TDBDataset::TState::Edit);
    ds->Cancel();

    db.DisAllowEdit(ds.get());
    // Once editing is switched off, Edit() returns false instead of starting an edit.
    EXPECT_FALSE(ds->Edit());
    EXPECT_TRUE(db.MyDebug(ds.get()).startsWith(QStringLiteral("NDX\r\r")));
}

TEST(FirebirdResultSets, WhereOrderMasterDetail) {
    TFixtureLibrary lib;
    TDBFirebirdIBDAC& db = *lib.DB;
    // PAIRS holds (1,1,x), (1,2,y) and (2,1,z). ITEMS has the keys 1 and 2 with QTY equal to the
    // key, so a master row selects two pairs or one.
    for (const char* sql :
         {"INSERT INTO PAIRS (A, B, V) VALUES (1, 1, 'x')", "INSERT INTO PAIRS (A, B, V) VALUES (1, 2, 'y')",
          "INSERT INTO PAIRS (A, B, V) VALUES (2, 1, 'z')", "INSERT INTO ITEMS (NDX, QTY) VALUES (1, 1)",
          "INSERT INTO ITEMS (NDX, QTY) VALUES (2, 2)"})
        ASSERT_TRUE(db.EXECQuery(QString::fromUtf8(sql), true, true));
    auto ds = db.CreateDataset();
    db.PrepareDataset(ds.get(), QStringLiteral("SELECT A, B, V FROM PAIRS WHERE A > 0"), true);
    // The select already has a WHERE, so the new condition has to be joined to A > 0. B = 1 leaves
    // x and z, and the result is read again at once.
    db.AddWhere(ds.get(), QStringLiteral("B = 1"));
    EXPECT_EQ(ds->RecordCount(), 2);
    // Columns are separated by semicolons here and come out with commas, as SQL wants them. V DESC
    // puts z before x.
    db.SetOrderBy(ds.get(), QStringLiteral("V DESC;A"));
    EXPECT_EQ(db.GetOrderBy(ds.get()), QStringLiteral("V DESC,A"));
    ASSERT_TRUE(ds->First());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("V")).AsString(), QStringLiteral("z"));
    // Takes back the added condition and the sort together and reads again, so all three rows
    // return.
    db.RestoreSQL(ds.get());
    EXPECT_EQ(db.DatasetSQL(ds.get()), QStringLiteral("SELECT A, B, V FROM PAIRS WHERE A > 0"));
    EXPECT_EQ(ds->RecordCount(), 3);

    // Detail on key columns follows the master's current row.
    auto master = db.CreateDataset();
    db.PrepareDataset(master.get(), QStringLiteral("SELECT NDX, QTY FROM ITEMS ORDER BY NDX"), true);
    auto detail = db.CreateDataset();
    // Left closed, because the link to the master has to be in place before the first read.
    db.PrepareDataset(detail.get(), QStringLiteral("SELECT V FROM PAIRS ORDER BY B"), false);
    // Pairs NDX of the master with A of the detail. The detail's own select has no condition; the
    // link restricts it, so master row 1 gives x and y, and row 2 gives z.
    db.SetMasterSource(detail.get(), master.get(), QStringLiteral("NDX"), QStringLiteral("A"));
    ASSERT_TRUE(detail->Open());
    EXPECT_EQ(detail->RecordCount(), 2);
    // Moving the master is enough: the detail is read again without a call of its own.
    master->Next();
    EXPECT_EQ(detail->RecordCount(), 1);
    EXPECT_EQ(detail->FieldByName(QStringLiteral("V")).AsString(), QStringLiteral("z"));
    // Without key columns, parameters named like master columns follow it.
    auto byParam = db.CreateDataset();
    db.PrepareDataset(byParam.get(), QStringLiteral("SELECT V FROM PAIRS WHERE A = :QTY"), false);
    // With both column lists empty, :QTY takes its value from the master's QTY. The master stands
    // on row 2, so A = 2 gives one row; back on the first row, A = 1 gives two.
    db.SetMasterSource(byParam.get(), master.get(), QString(), QString());
    ASSERT_TRUE(byParam->Open());
    EXPECT_EQ(byParam->RecordCount(), 1);
    master->First();
    EXPECT_EQ(byParam->RecordCount(), 2);
}

TEST(FirebirdResultSets, ReadSideSeesOnlyCommittedWrites) {
    TFixtureLibrary lib;
    TDBFirebirdIBDAC& db = *lib.DB;
    auto q = db.CreateQuery(nullptr, false);
    // The third argument true runs the statement at once, but the query was made without automatic
    // commit, so the row stays pending. RecordsCount reads outside the writing transaction and
    // still finds 0.
    ASSERT_TRUE(
        db.EXECQuery(q.get(), QStringLiteral("INSERT INTO ITEMS (NAME) VALUES ('pending')"), true, false));
    EXPECT_EQ(db.RecordsCount(QStringLiteral("ITEMS")), 0);
    ASSERT_TRUE(db.CommitQuery(q.get()));
    EXPECT_EQ(db.RecordsCount(QStringLiteral("ITEMS")), 1);
}

TEST(FirebirdEvents, RegisteredNamesAreDeliveredOnTheOwnerThread) {
    // The alerter hands events over through the Qt event loop, which needs an application object.
    App();
    TFixtureLibrary lib;
    // A second connection to the same file posts the events, so they travel through the engine and
    // are not just passed on inside one object.
    TDBFirebirdIBDAC poster;
    poster.UserName = QStringLiteral("SYSDBA");
    poster.DBFileName = lib.Path;
    ASSERT_TRUE(poster.Connect());

    QStringList got;
    QObject owner;
    TDBEventAlerter* alerter = lib.DB->CreateEventAlerter(&owner);
    // The names are given as one text parted by semicolons and kept in that order. Each delivery
    // adds an entry made of name and count, such as STOPx1, to got.
    lib.DB->SetEventProc(
        alerter,
        [&](QObject* fSender, const QString& fName, int fCount) {
            EXPECT_EQ(fSender, alerter);
            EXPECT_EQ(QThread::currentThread(), owner.thread());
            got.append(QStringLiteral("%1x%2").arg(fName).arg(fCount));
        },
        QStringLiteral("STOP;PLAY"));
    ASSERT_TRUE(alerter->Active());
    EXPECT_EQ(alerter->Events(), (QStringList{QStringLiteral("STOP"), QStringLiteral("PLAY")}));
    // Let a first registration settle, then post.
    WaitFor([] { return false; }, 1500);
    // Firebird answers a new registration with the counts so far. The alerter has to take this
    // first answer as its starting point, not pass it on as an event.
    EXPECT_TRUE(got.isEmpty()) << got.join(QLatin1Char(',')).toStdString();

    poster.GenerateEvent(QStringLiteral("STOP"));
    ASSERT_TRUE(WaitFor([&] { return got.size() >= 1; }));
    EXPECT_EQ(got, QStringList{QStringLiteral("STOPx1")});
    // Re-armed after the delivery; unregistered names are not delivered.
    poster.GenerateEvent(QStringLiteral("OTHER"));
    // Posted after OTHER, so by the time PLAY arrives the listener has had its chance to report
    // the name it was not registered for.
    poster.GenerateEvent(QStringLiteral("PLAY"));
    ASSERT_TRUE(WaitFor([&] { return got.size() >= 2; }));
    EXPECT_EQ(got.last(), QStringLiteral("PLAYx1"));

    // AddEventName adds to a running listener.
    lib.DB->AddEventName(alerter, QStringLiteral("LOADLIB"), false);
    // The new registration settles first, as above: its first answer gives the
    // counts the next ones are compared with.
    WaitFor([] { return false; }, 1500);
    poster.GenerateEvent(QStringLiteral("LOADLIB"));
    ASSERT_TRUE(WaitFor([&] { return got.size() >= 3; }));
    EXPECT_EQ(got.last(), QStringLiteral("LOADLIBx1"));

    // Disconnecting stops the listener cleanly; reconnecting registers it again.
    lib.DB->DisConnect();
    EXPECT_FALSE(alerter->Active());
    poster.GenerateEvent(QStringLiteral("STOP"));
    WaitFor([] { return false; }, 1500);
    // Three entries are STOP, PLAY and LOADLIB. So the STOP posted while the library was
    // disconnected did not arrive, and neither did OTHER at any time before.
    EXPECT_EQ(got.size(), 3);
    ASSERT_TRUE(lib.DB->Connect());
    // Connect alone brings the listener back, with the names and the callback set before.
    EXPECT_TRUE(alerter->Active());
    // The STOP posted while disconnected is part of the counts this registration starts from, so
    // the next one arrives with a count of 1.
    WaitFor([] { return false; }, 1500);
    poster.GenerateEvent(QStringLiteral("STOP"));
    ASSERT_TRUE(WaitFor([&] { return got.size() >= 4; }));
    EXPECT_EQ(got.last(), QStringLiteral("STOPx1"));
}

#ifdef QUORVEL_DB_PEER
TEST(FirebirdProcesses, TwoProcessesShareOneLibrary) {
    App();
    TFixtureLibrary lib;
    ASSERT_TRUE(lib.DB->EXECQuery(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES ('mine')"), true, true));
    auto ds = lib.DB->CreateDataset();
    lib.DB->PrepareDataset(ds.get(), QStringLiteral("SELECT NAME FROM ITEMS"), true);
    ASSERT_EQ(ds->RecordCount(), 1);

    QStringList got;
    TDBEventAlerter* alerter = lib.DB->CreateEventAlerter(nullptr);
    // Created without an owner, so nobody else deletes the alerter. It is declared after lib and
    // got and therefore destroyed before them, while the connection and the list its callback
    // fills still exist.
    std::unique_ptr<TDBEventAlerter> owned(alerter);
    lib.DB->SetEventProc(
        alerter, [&](QObject*, const QString& fName, int) { got.append(fName); },
        QStringLiteral("STOP;PLAY"));

    // The other process writes while this one holds the file open.
    QProcess peer;
    // The peer gets a command, the library and a value. It prints the number of rows it sees, and
    // 2 means that it found this process's committed row besides its own.
    peer.start(QStringLiteral(QUORVEL_DB_PEER),
               {QStringLiteral("insert"), lib.Path, QStringLiteral("theirs")});
    ASSERT_TRUE(peer.waitForFinished(30000));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    EXPECT_EQ(peer.readAllStandardOutput().trimmed(), QByteArray("2"));
    // The dataset holds the rows it read before the peer wrote, so the new row shows only after a
    // refresh.
    ASSERT_TRUE(ds->Refresh());
    EXPECT_EQ(ds->RecordCount(), 2);

    // ...and posts an event that reaches this process.
    peer.start(QStringLiteral(QUORVEL_DB_PEER), {QStringLiteral("event"), lib.Path, QStringLiteral("PLAY")});
    ASSERT_TRUE(peer.waitForFinished(30000));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    // Events are not pumped while waitForFinished blocks, so the event is taken up here, after the
    // peer has ended.
    ASSERT_TRUE(WaitFor([&] { return !got.isEmpty(); }));
    EXPECT_EQ(got, QStringList{QStringLiteral("PLAY")});
}
#endif

TEST(FirebirdBackup, BackupThenRestoreRoundTrip) {
    TFixtureLibrary lib;
    TDBFirebirdIBDAC& db = *lib.DB;
    ASSERT_TRUE(db.EXECQueryWithParameters(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES (:N)"),
                                           {QStringLiteral("kept")}));
    QStringList progress;
    // Receives the progress line by line. It stays set for the restore too, so the list is cleared
    // in between to count each run on its own.
    db.CB_Progress = [&](const QString& fLine) { progress.append(fLine); };
    const QString fbk = lib.Folder() + QStringLiteral("/LIB.FBK");
    // The backup is taken while db is connected to the same library; only a restore over the file
    // needs the connection closed.
    ASSERT_TRUE(db.BackUpTo(lib.Path, fbk, true)) << db.LastError().toStdString();
    EXPECT_TRUE(QFile::exists(fbk));
    EXPECT_GT(progress.size(), 5);

    // Restore into a new file, then over the library itself while disconnected.
    const QString copy = lib.Folder() + QStringLiteral("/COPY.FDB");
    progress.clear();
    ASSERT_TRUE(db.BackUpFrom(fbk, copy, true)) << db.LastError().toStdString();
    EXPECT_GT(progress.size(), 5);
    // The restore below replaces the library's file, so this connection has to let go of it first.
    // Its last argument false permits replacing an existing file.
    db.DisConnect();
    ASSERT_TRUE(db.BackUpFrom(fbk, lib.Path, false)) << db.LastError().toStdString();
    // Both restored files get the same checks. The object is disconnected at the end of each pass,
    // so the next path applies to a fresh connection.
    for (const QString& file : {copy, lib.Path}) {
        db.DBFileName = file;
        ASSERT_TRUE(db.Connect());
        EXPECT_EQ(Scalar(db, QStringLiteral("SELECT NAME FROM ITEMS")).toString(), QStringLiteral("kept"));
        EXPECT_EQ(Scalar(db, QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")).toInt(), 16384);
        EXPECT_TRUE(db.FieldExist(QStringLiteral("ITEMS"), QStringLiteral("NOTE")));
        db.DisConnect();
    }
    // Failures return false.
    EXPECT_FALSE(
        db.BackUpTo(lib.Folder() + QStringLiteral("/MISSING.FDB"), fbk + QStringLiteral("2"), false));
    EXPECT_FALSE(db.BackUpFrom(lib.Folder() + QStringLiteral("/MISSING.FBK"), copy, false));
    EXPECT_FALSE(db.BackUpFrom(fbk, copy, true)); // create refuses an existing file
}

// Items 1 to fCount (keys from the generator): every seventh without a
// name, the others "Étude <key>"; notes of <key> letters; price <key> * 1.5.
static void AddItems(TDBFirebirdIBDAC& fDB, int fCount) {
    // The keys are 1 to fCount only in a new library. A second call goes on after the last key,
    // while names, notes and prices start again at 1. Nothing is visible to readers until the
    // commit at the end.
    auto q = fDB.CreateQuery(nullptr, false);
    ASSERT_TRUE(fDB.EXECQuery(q.get(),
                              QStringLiteral("INSERT INTO ITEMS (NAME, NOTE, PRICE, CREATED) VALUES "
                                             "(:NAME, :NOTE, :PRICE, :CREATED)"),
                              false, false));
    for (int i = 1; i <= fCount; ++i) {
        fDB.SetQueryParameter(q.get(), QStringLiteral("NAME"),
                              i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("Étude %1").arg(i)));
        fDB.SetQueryParameter(q.get(), QStringLiteral("NOTE"), QString(i, QLatin1Char('n')));
        fDB.SetQueryParameter(q.get(), QStringLiteral("PRICE"), i * 1.5);
        // The remainder keeps the day between 1 and 28, so each date exists: i = 27 gives day 28
        // and i = 28 gives day 1.
        fDB.SetQueryParameter(q.get(), QStringLiteral("CREATED"),
                              QDateTime(QDate(2020, 1, i % 28 + 1), QTime(12, 0)));
        ASSERT_TRUE(fDB.EXECQuery(q.get(), false));
    }
    ASSERT_TRUE(fDB.CommitQuery(q.get()));
}

TEST(FirebirdResultSets, SplitReadGivesTheRowsOfOneRead) {
    TFixtureLibrary lib;
    TDBFirebirdIBDAC& db = *lib.DB;
    AddItems(db, 40);
    const QString sql = QStringLiteral("SELECT NDX, NAME, NOTE, PRICE, CREATED, QTY FROM ITEMS");
    // Turns each row into one text for comparison. NULL gets a mark of its own, because it would
    // otherwise look the same as an empty text; every seventh name is NULL.
    auto rows = [](TDBDataset& fDs) {
        QStringList out;
        for (int r = 0; r < fDs.RecordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < fDs.FieldCount(); ++c)
                cells << (fDs.Value(r, c).isNull() ? QStringLiteral("<null>") : fDs.Value(r, c).toString());
            out << cells.join('|');
        }
        return out;
    };
    auto whole = db.CreateDataset();
    db.PrepareDataset(whole.get(), sql, true);
    ASSERT_EQ(whole->RecordCount(), 40);
    QStringList expected = rows(*whole);
    // Sorted because a split read may return the rows in another order than a single one; only the
    // set of rows has to agree.
    expected.sort();

    // Each middle: the rows up to it first (read here), then the others (read
    // by the second attachment), all of them, with every value.
    for (qint64 middle : {-1, 0, 17, 39, 40, 1000}) {
        auto split = db.CreateDataset();
        db.PrepareDataset(split.get(), sql, false);
        // Has to be set before Open(), as the split applies to how the rows are read.
        split->SetSplitRead(QStringLiteral("NDX"), middle);
        ASSERT_TRUE(split->Open()) << middle;
        QStringList found = rows(*split);
        // Checks where the two parts meet. For middle 17 the rows 0 to 16 have keys up to 17 and
        // the rows from 17 on have larger ones. The clamp turns -1 into 0 and 1000 into 40, the
        // number of rows there are.
        for (int r = 0; r < split->RecordCount(); ++r)
            EXPECT_EQ(split->Value(r, 0).toLongLong() <= middle, r < std::clamp<qint64>(middle, 0, 40))
                << middle << " row " << r;
        found.sort();
        EXPECT_EQ(found, expected) << middle;
        // A refresh reads both halves again; a new text drops the split.
        ASSERT_TRUE(split->Refresh());
        EXPECT_EQ(split->RecordCount(), 40);
    }
    // Sorted reads, and a split column that does not exist, are read in one piece.
    auto sorted = db.CreateDataset();
    db.PrepareDataset(sorted.get(), sql + QStringLiteral(" ORDER BY NDX DESC"), false);
    // Two parts put one after the other would break the descending order: keys 20 to 1 would come
    // before 40 to 21.
    sorted->SetSplitRead(QStringLiteral("NDX"), 20);
    ASSERT_TRUE(sorted->Open());
    ASSERT_EQ(sorted->RecordCount(), 40);
    EXPECT_EQ(sorted->Value(0, 0).toLongLong(), 40);
    EXPECT_EQ(sorted->Value(39, 0).toLongLong(), 1);
    auto wrong = db.CreateDataset();
    db.PrepareDataset(wrong.get(), sql, false);
    wrong->SetSplitRead(QStringLiteral("NO_SUCH_COLUMN"), 20);
    // The wrong column must not make the read fail; the caller still gets every row.
    ASSERT_TRUE(wrong->Open());
    QStringList again = rows(*wrong);
    again.sort();
    EXPECT_EQ(again, expected);
}

TEST(FirebirdResultSets, HeadReadStartedOnTheSideComesFirst) {
    TFixtureLibrary lib;
    TDBFirebirdIBDAC& db = *lib.DB;
    AddItems(db, 30);
    const QString sql = QStringLiteral("SELECT NDX, NAME, PRICE FROM ITEMS");
    // The reader belongs to db, so the test holds a plain pointer and does not delete it.
    quorvel::db::TSideReader* side = db.SideRowReader();
    ASSERT_NE(side, nullptr);
    auto keysOf = [](TDBDataset& fDs) {
        QList<qint64> out;
        for (int r = 0; r < fDs.RecordCount(); ++r)
            out << fDs.Value(r, 0).toLongLong();
        return out;
    };
    QList<qint64> all;
    for (qint64 k = 1; k <= 30; ++k)
        all << k;
    // The side's rows (keys up to 12, read here in reverse) first, then the
    // others as this connection reads them; a head that fails, or whose
    // columns are not the dataset's, gives way to one read of every row.
    struct Case {
        const char* Head;
        bool Taken;
    } cases[] = {
        {"SELECT NDX, NAME, PRICE FROM ITEMS WHERE NDX <= :LAST ORDER BY NDX DESC", true},
        {"SELECT NDX, NAME, PRICE FROM NO_SUCH_TABLE", false},
        {"SELECT NDX, NAME FROM ITEMS WHERE NDX <= :LAST", false},
    };
    for (const Case& c : cases) {
        auto ds = db.CreateDataset();
        db.PrepareDataset(ds.get(), sql, false);
        // Started before Open(), so the head is read while the dataset gets ready. The parameter
        // is written :LAST and given as "last"; names match whatever their case.
        side->StartRows(QString::fromLatin1(c.Head), {QVariantMap{{QStringLiteral("last"), 12}}});
        // Tells the dataset that the keys up to 12 are on their way. The limit has to equal the
        // one bound above: a smaller one would bring rows twice, a larger one would leave some
        // out.
        ds->SetSplitHeadStarted(QStringLiteral("NDX"), 12);
        ASSERT_TRUE(ds->Open()) << c.Head;
        QList<qint64> keys = keysOf(*ds);
        if (c.Taken) {
            // Only the side's statement sorts in descending order, so 12 down to 1 proves that
            // these rows came from it.
            EXPECT_EQ(keys.mid(0, 12), (QList<qint64>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
            EXPECT_EQ(ds->Value(0, 1).toString(), QStringLiteral("Étude 12"));
            // The price is the key times 1.5, so key 12 gives 18.
            EXPECT_DOUBLE_EQ(ds->Value(0, 2).toDouble(), 18.0);
        }
        // Sorted, the keys must be 1 to 30 with none missing and none twice, whether the head was
        // used or not.
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, all) << c.Head;
        // Only the next read: a refresh reads both halves itself.
        ASSERT_TRUE(ds->Refresh());
        keys = keysOf(*ds);
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, all) << c.Head;
    }
    // Several runs of one statement: their rows in run order.
    side->StartRows(QStringLiteral("SELECT NDX FROM ITEMS WHERE NDX BETWEEN :A AND :B ORDER BY NDX"),
                    {QVariantMap{{QStringLiteral("A"), 5}, {QStringLiteral("B"), 6}},
                     QVariantMap{{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}}});
    // Waits for the end of the read and hands the rows over to the caller, who owns them from then
    // on.
    std::unique_ptr<quorvel::db::TColumnStore> runs = side->WaitRows();
    ASSERT_TRUE(runs);
    ASSERT_EQ(runs->Rows, 4);
    EXPECT_EQ(runs->Get(0, 0).toLongLong(), 5);
    EXPECT_EQ(runs->Get(2, 0).toLongLong(), 1);

    // The first rows are handed over as soon as they are read (all of them
    // when fewer come), on the side's thread, before the read ends.
    const QString byRange = QStringLiteral("SELECT NDX FROM ITEMS WHERE NDX BETWEEN :A AND :B ORDER BY NDX");
    // With 30 as the end there are more rows than the 3 asked for early, so 1, 2, 3 are handed
    // over. With 2 there are fewer, and the callback gets both.
    for (const int last : {30, 2}) {
        QList<qint64> early;
        side->StartRows(byRange, {QVariantMap{{QStringLiteral("A"), 1}, {QStringLiteral("B"), last}}}, 3,
                        [&](const quorvel::db::TColumnStore& fRows) {
                            for (int r = 0; r < fRows.Rows; ++r)
                                early << fRows.Get(r, 0).toLongLong();
                        });
        // The callback fills early on the side's thread, so the list must not be read, or go out
        // of scope, before WaitRows has returned.
        ASSERT_TRUE(side->WaitRows());
        const QList<qint64> expected = last == 30 ? QList<qint64>{1, 2, 3} : QList<qint64>{1, 2};
        EXPECT_EQ(early, expected) << last;
    }
    // A statement prepared ahead and kept between reads reads what was
    // committed since, like a new one.
    side->Prepare({byRange, QStringLiteral("SELECT NDX FROM NO_SUCH_TABLE")});
    AddItems(db, 5);
    side->StartRows(byRange, {QVariantMap{{QStringLiteral("A"), 1}, {QStringLiteral("B"), 1000}}});
    std::unique_ptr<quorvel::db::TColumnStore> more = side->WaitRows();
    ASSERT_TRUE(more);
    // 30 rows from the start and 5 added after the statement was prepared. Had the kept statement
    // gone on reading the older state, there would be 30.
    EXPECT_EQ(more->Rows, 35);
}
