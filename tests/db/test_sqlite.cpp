// The SQLite back end and its data module against real database files.
#include "DbTestEnv.h"
#include "DevartLiteDataModule.h"

#include <QFile>

namespace {
// Path is only a name inside a fresh temporary directory. Nothing here creates the file, so a test
// starts without a database on disk. The tests declare this struct before the data module, and
// since locals are destroyed in reverse order, the module goes first and the directory is removed
// after it.
struct TLiteFile {
    TLiteFile() { Path = oDir.path() + QStringLiteral("/fts.db3"); }
    QTemporaryDir oDir;
    QString Path;
};
} // namespace

TEST(SQLite, CreateConnectAndMissingFile) {
    TTestHome home;
    TLiteFile file;
    TMessageCapture messages;
    {
        // The inner scope destroys the module before the file is looked up and before the two bare
        // connections below are tried.
        TSQLiteDM dm;
        EXPECT_FALSE(dm.Connect(file.Path)); // not created by a plain connect
        ASSERT_EQ(messages.Texts, QStringList{QStringLiteral("Cannot connect ") + file.Path});
        EXPECT_TRUE(dm.CreateDatabaseAndConnect(file.Path));
        EXPECT_TRUE(dm.DBobj()->UseUnicode);
        // A second connect to the path already in use must succeed and leave a working connection,
        // which the CREATE TABLE after it proves.
        EXPECT_TRUE(dm.Connect(file.Path)); // same file: kept
        EXPECT_TRUE(dm.DBobj()->EXECQuery(QStringLiteral("CREATE TABLE T (A INTEGER)"), true, true));
    }
    EXPECT_TRUE(QFile::exists(file.Path));
    // The bare connection class is tried without the module. The name ":memory:" makes SQLite keep
    // the database in memory, so this connects without a file, while the path ending in .nope
    // fails because no such file exists.
    TDBSQLite memory;
    memory.DBFileName = QStringLiteral(":memory:");
    EXPECT_TRUE(memory.Connect());
    TDBSQLite db;
    db.DBFileName = file.Path + QStringLiteral(".nope");
    EXPECT_FALSE(db.Connect());
    // Only the last message is compared because the list still holds the one from the module's
    // failed connect, which is worded differently.
    EXPECT_EQ(messages.Texts.last(), QStringLiteral("Cannot Connect to ") + db.DBFileName);
}

TEST(SQLite, GeneratorsAndEmptyTable) {
    TTestHome home;
    TLiteFile file;
    TSQLiteDM dm;
    ASSERT_TRUE(dm.CreateDatabaseAndConnect(file.Path));
    TDBSQLite& db = *dm.DBobj();
    ASSERT_TRUE(db.EXECQuery(QStringLiteral("CREATE TABLE PLAIN (A INTEGER)"), true, true));
    // SQLite makes its sqlite_sequence table together with the first AUTOINCREMENT table. This
    // check therefore has to come before AUTO is created, and -1 stands apart from the 1 expected
    // for an emptied table.
    EXPECT_EQ(db.GetNextGenaratorValue(QStringLiteral("PLAIN")), -1); // no AUTOINCREMENT table yet

    ASSERT_TRUE(db.EXECQuery(
        QStringLiteral("CREATE TABLE AUTO (ID INTEGER PRIMARY KEY AUTOINCREMENT, V TEXT)"), true, true));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(db.EXECQuery(QStringLiteral("INSERT INTO AUTO (V) VALUES ('x')"), true, true));
    // The three inserts took IDs 1, 2 and 3, so the next is 4. The call only looks ahead: after it
    // returns 1 further down, the following insert still receives ID 1.
    EXPECT_EQ(db.GetNextGenaratorValue(QStringLiteral("AUTO")), 4);
    db.EmptyTable(QStringLiteral("AUTO"));
    EXPECT_EQ(db.RecordsCount(QStringLiteral("AUTO")), 0);
    EXPECT_EQ(db.GetNextGenaratorValue(QStringLiteral("AUTO")), 1); // sqlite_sequence reset
    ASSERT_TRUE(db.EXECQuery(QStringLiteral("INSERT INTO AUTO (V) VALUES ('y')"), true, true));
    auto ds = db.CreateDataset();
    db.PrepareDataset(ds.get(), QStringLiteral("SELECT ID FROM AUTO"), true);
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->Fields(0).AsInteger(), 1);
}

TEST(SQLite, CatalogueAndIndexes) {
    TTestHome home;
    TLiteFile file;
    TSQLiteDM dm;
    ASSERT_TRUE(dm.CreateDatabaseAndConnect(file.Path));
    TDBSQLite& db = *dm.DBobj();
    // The name contains a space and one column is quoted, so the lookups below must work with the
    // bare names: Odd Name without brackets and TXT without quotes, with the columns in
    // declaration order.
    ASSERT_TRUE(db.EXECQuery(
        QStringLiteral("CREATE TABLE [Odd Name] (NDX INTEGER, \"TXT\" VARCHAR(30), B BLOB)"), true, true));
    ASSERT_TRUE(db.EXECQuery(QStringLiteral("CREATE VIEW V1 AS SELECT NDX FROM [Odd Name]"), true, true));
    EXPECT_TRUE(db.TableExist(QStringLiteral("Odd Name")));
    EXPECT_FALSE(db.TableExist(QStringLiteral("V1"))); // a view is not a table
    // Pasted unescaped into a comparison, this text would make the condition true for every row.
    // The expected false shows that it is matched as one plain name.
    EXPECT_FALSE(db.TableExist(QStringLiteral("x' OR '1'='1")));
    QStringList fields;
    db.ListFields(fields, QStringLiteral("Odd Name"));
    EXPECT_EQ(fields, (QStringList{QStringLiteral("NDX"), QStringLiteral("TXT"), QStringLiteral("B")}));
    QStringList names;
    db.Catalog(names, {TDBTablesObject::catdbTable, TDBTablesObject::catdbView});
    EXPECT_EQ(names, (QStringList{QStringLiteral("Odd Name"), QStringLiteral("V1")}));

    ASSERT_TRUE(db.EXECQuery(QStringLiteral("CREATE TABLE T (A INTEGER, B TEXT)"), true, true));
    // Each call opens a new dataset and so reads the current schema. COUNT(*) returns one row even
    // when nothing matches, so the field can be read without checking for a record.
    auto indexCount = [&] {
        auto ds = db.CreateDataset();
        db.PrepareDataset(
            ds.get(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name='T_A'"));
        return ds->Fields(0).AsInteger();
    };
    db.ActivateIndex(QStringLiteral("T_A"), true, QStringLiteral("T"), QStringLiteral("A"));
    EXPECT_EQ(indexCount(), 1);
    // Activating an existing index must do no harm, and one deactivation is then enough to bring
    // the count to 0. Dropping needs just the index name, while creating also needs table and
    // column.
    db.ActivateIndex(QStringLiteral("T_A"), true, QStringLiteral("T"), QStringLiteral("A")); // already there
    db.ActivateIndex(QStringLiteral("T_A"), false);
    EXPECT_EQ(indexCount(), 0);
    // The column does exist in T, so the exception comes from the call being unsupported on this
    // back end and not from a failed lookup.
    EXPECT_THROW(db.FieldExist(QStringLiteral("T"), QStringLiteral("A")), std::logic_error); // Firebird only
}

TEST(SQLite, ParametersTransactionsAndErrors) {
    TTestHome home;
    TLiteFile file;
    TMessageCapture messages;
    TSQLiteDM dm;
    ASSERT_TRUE(dm.CreateDatabaseAndConnect(file.Path));
    TDBSQLite& db = *dm.DBobj();
    ASSERT_TRUE(db.EXECQuery(QStringLiteral("CREATE TABLE T (A INTEGER, B TEXT, C BLOB)"), true, true));

    // Prepared once, executed many times inside one transaction.
    ASSERT_TRUE(db.EXECQuery(QStringLiteral("INSERT INTO T (A, B, C) VALUES (:A, :B, :C)"), false, false));
    ASSERT_TRUE(db.StartTransaction());
    // The length is given because the first byte is zero and a plain C string would end there:
    // three bytes plus the seven characters of " binary" make 10. The space also ends the hex
    // escape, which would otherwise swallow the b.
    const QByteArray bytes("\x00\x01\xff binary", 10);
    for (int i = 0; i < 3; ++i) {
        db.SetQueryParameter(QStringLiteral("A"), i);
        db.SetQueryParameter(QStringLiteral("B"), QStringLiteral("   ")); // no blank-to-NULL rule here
        // A value equal to the last argument is stored as NULL. Passes 0 and 2 send an empty
        // string and give NULL, while pass 1 sends the bytes, so the second row is the one holding
        // the blob.
        db.SetQueryParameterNullTest(QStringLiteral("C"), i == 1 ? QVariant(bytes) : QVariant(QString()),
                                     QString());
        ASSERT_TRUE(db.EXECQuery(true));
    }
    EXPECT_TRUE(db.InTransaction());
    ASSERT_TRUE(db.CommitQuery());
    EXPECT_FALSE(db.InTransaction());

    auto ds = db.CreateDataset();
    // The order by A makes the current record after opening the one with A = 0, on which the blank
    // text and the NULL are checked before moving on.
    db.PrepareDataset(ds.get(), QStringLiteral("SELECT A, B, C FROM T ORDER BY A"));
    ASSERT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("B")).AsString(), QStringLiteral("   "));
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("C")).IsNull());
    ds->Next();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("C")).AsBytes(), bytes);

    // A failing statement rolls its transaction back, silently.
    EXPECT_FALSE(db.EXECQuery(QStringLiteral("INSERT INTO T (A, NOPE) VALUES (1, 2)"), true, true));
    EXPECT_FALSE(db.InTransaction());
    EXPECT_TRUE(messages.Texts.isEmpty());
    // A bad SELECT shows its SQL text and leaves the result set closed.
    db.PrepareDataset(ds.get(), QStringLiteral("SELECT FROM WHERE"));
    EXPECT_FALSE(ds->Active());
    EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("SELECT FROM WHERE")});

    // The in-memory scratch database of the rebuilds.
    ASSERT_TRUE(db.EXECQuery(QStringLiteral("ATTACH DATABASE ':memory:' AS TMP"), true, false));
    ASSERT_TRUE(db.EXECQuery(QStringLiteral("CREATE TABLE TMP.[X] (V TEXT)"), true, true));
    ASSERT_TRUE(db.EXECQuery(QStringLiteral("INSERT INTO TMP.[X] SELECT B FROM T"), true, true));
    // X is counted without its TMP prefix. SQLite searches attached databases for an unqualified
    // name, and the main one has no X, so the three copied rows are found.
    EXPECT_EQ(db.RecordsCount(QStringLiteral("X")), 3);
    EXPECT_TRUE(db.EXECQuery(QStringLiteral("DETACH DATABASE TMP"), true, false));
}
