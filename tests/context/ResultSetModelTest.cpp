// The table model over result-set snapshots: cell values, snapshots that do
// not follow later changes, and the rest of a read arriving as inserted rows.
#include "DBDataset.h"
#include "DevartLiteDataModule.h"
#include "ResultSetModel.h"
#include "StoreRelease.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using quorvel::context::TResultSetModel;
using quorvel::db::TResultSnapshot;

namespace {

// Each test gets its own new fixture, so it starts with an empty table T in a fresh SQLite file
// and nothing carries over between tests.
class ResultSetModel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(oLite.CreateDatabaseAndConnect(oDir.path() + QStringLiteral("/m.db3")));
        // The column order matters: a SELECT * puts NDX at 0, NAME at 1, SCORE at 2 and PIC at 3,
        // and the tests address cells by these numbers.
        db()->EXECQuery(QStringLiteral("CREATE TABLE T (NDX INTEGER PRIMARY KEY, NAME TEXT, SCORE REAL, PIC BLOB)"),
                        true, true);
    }
    TDBObjectRoot* db() { return oLite.DBobj(); }
    // The values are bound in the order of the placeholders :A to :D; without fPic the PIC column
    // gets a null variant. A failed ASSERT returns from this helper only, and the calling test
    // goes on.
    void insert(qint64 fKey, const QVariant& fName, const QVariant& fScore, const QVariant& fPic = {}) {
        ASSERT_TRUE(db()->EXECQueryWithParameters(
            QStringLiteral("INSERT INTO T (NDX, NAME, SCORE, PIC) VALUES (:A, :B, :C, :D)"),
            {fKey, fName, fScore, fPic}));
    }
    // The caller owns the returned dataset. Its rows can be read straight away, and the default
    // order by key puts key 1 in row 0.
    std::unique_ptr<TDBDataset> open(const QString& fSQL = QStringLiteral("SELECT * FROM T ORDER BY NDX")) {
        auto ds = db()->CreateDataset();
        db()->PrepareDataset(ds.get(), fSQL, true);
        return ds;
    }

    // The folder is declared before the database module, so it is destroyed after it and the file
    // is not deleted under an open connection.
    QTemporaryDir oDir;
    TSQLiteDM oLite;
};

TEST_F(ResultSetModel, CellsEqualTheResultSetForEveryKindOfValue) {
    const QString longText = QString(QStringLiteral("Ré")).repeated(2600);
    // The length 3 is given because the blob starts with a zero byte; without it the byte array
    // would end there and be empty.
    insert(1, QStringLiteral("Dvořák — Symphonie n° 9 « Du Nouveau Monde »"), 4.5, QByteArray("\x00\xff\x01", 3));
    insert(2, QVariant(), QVariant());
    insert(3, longText, -0.25);
    // An empty text and a zero, against the NULLs of key 2: the model has to keep the two apart.
    insert(4, QStringLiteral(""), 0.0);
    auto ds = open();
    TResultSetModel model;
    model.SetSnapshot(ds->Snapshot(), 1);
    // Both sizes are asserted first, since the loops below take their bounds from the dataset and
    // index the model with them.
    ASSERT_EQ(model.rowCount(), ds->RecordCount());
    ASSERT_EQ(model.columnCount(), ds->FieldCount());
    for (int c = 0; c < ds->FieldCount(); ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), ds->FieldNames().at(c));
    for (int r = 0; r < ds->RecordCount(); ++r)
        for (int c = 0; c < ds->FieldCount(); ++c) {
            const QVariant expected = ds->Value(r, c);
            const QVariant cell = model.data(model.index(r, c), TResultSetModel::ValueRole);
            // Nullness is compared on its own because a null and an empty QString count as equal,
            // so the comparison of values could miss a mix-up.
            EXPECT_EQ(cell.isNull(), expected.isNull()) << r << ',' << c;
            EXPECT_EQ(cell, expected) << r << ',' << c;
            if (!expected.isNull() && expected.typeId() == QMetaType::QString) {
                EXPECT_EQ(model.data(model.index(r, c)).toString(), expected.toString());
            }
        }
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), longText);
    EXPECT_FALSE(model.data(model.index(1, 1)).isValid()); // NULL shows nothing
    // Row 9 lies outside the four rows; asking for it must give an invalid variant.
    EXPECT_FALSE(model.data(model.index(9, 1)).isValid());
}

TEST_F(ResultSetModel, SnapshotKeepsItsRowsWhileTheResultSetChanges) {
    insert(1, QStringLiteral("one"), 1.0);
    insert(2, QStringLiteral("two"), 2.0);
    auto ds = open();
    db()->AllowEdit(ds.get(), QStringLiteral("T"), QStringLiteral("NDX"));
    const TResultSnapshot before = ds->Snapshot();
    ASSERT_TRUE(ds->Edit());
    ds->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("changed"));
    ASSERT_TRUE(ds->Post());
    // Keeps row 0 only, so the dataset falls to one row while the earlier snapshot must still
    // count two.
    ds->KeepRows([](int fRow) { return fRow == 0; });
    EXPECT_EQ(before.RowCount(), 2);
    EXPECT_EQ(before.Text(0, 1), QStringLiteral("one"));
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("changed"));
    // A snapshot outlives its result set.
    const TResultSnapshot after = ds->Snapshot();
    ds.reset();
    EXPECT_EQ(after.Text(0, 1), QStringLiteral("changed"));
    // The dataset here is a temporary, and a query that matches nothing must still give a usable
    // snapshot with zero rows.
    EXPECT_TRUE(open(QStringLiteral("SELECT * FROM T WHERE NDX < 0"))->Snapshot().RowCount() == 0);
}

TEST_F(ResultSetModel, FirstRowsArriveFirstAndTheRestIsAppended) {
    for (int i = 1; i <= 50; ++i)
        insert(i, QStringLiteral("title %1").arg(i), i);
    auto ds = db()->CreateDataset();
    std::vector<TResultSnapshot> heads;
    // The hook has to be in place before PrepareDataset, which reads the rows and calls it on the
    // way.
    ds->SetFirstRowsHook(20, [&](const TResultSnapshot& fRows) { heads.push_back(fRows); });
    db()->PrepareDataset(ds.get(), QStringLiteral("SELECT NDX, NAME FROM T ORDER BY NDX"), true);
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].RowCount(), 20);
    EXPECT_EQ(heads[0].Text(19, 1), QStringLiteral("title 20"));

    TResultSetModel model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.SetSnapshot(heads[0], 7);
    // The second argument identifies the read. With the same number 7 the model keeps its 20 rows
    // and appends the other 30; the number 8 further down makes it reset.
    model.SetSnapshot(ds->Snapshot(), 7);
    EXPECT_EQ(reset.count(), 1);
    ASSERT_EQ(inserted.count(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row, both included: 20 to 49 is
    // 30 rows.
    EXPECT_EQ(inserted.first().at(1).toInt(), 20);
    EXPECT_EQ(inserted.first().at(2).toInt(), 49);
    EXPECT_EQ(model.data(model.index(49, 1)).toString(), QStringLiteral("title 50"));
    // Another read replaces the rows.
    model.SetSnapshot(heads[0], 8);
    EXPECT_EQ(reset.count(), 2);
    EXPECT_EQ(model.rowCount(), 20);
    // Fewer rows than the hook asks for: no early rows.
    heads.clear();
    ds->Close();
    db()->PrepareDataset(ds.get(), QStringLiteral("SELECT NDX FROM T WHERE NDX <= 5"), true);
    EXPECT_TRUE(heads.empty());
    EXPECT_EQ(ds->RecordCount(), 5);
}

} // namespace

// Letting go of a whole library's rows on the window thread must not spend
// the milliseconds that giving the memory back takes: a large store is freed
// on a thread of its own, a small one at once; either way the rows held stay
// readable until the last holder lets go.
TEST_F(ResultSetModel, LargeRowsAreFreedOffTheThreadThatLetsGo) {
    // The recursive query makes 30000 rows without any insert, enough for the store to count as
    // large.
    auto ds = open(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 30000) "
                                  "SELECT I, 'title ' || I AS NAME FROM N"));
    ASSERT_EQ(ds->RecordCount(), 30000);
    TResultSnapshot large = ds->Snapshot();
    auto small = open(QStringLiteral("SELECT 1 AS ONE, 'two' AS TWO"));
    TResultSnapshot few = small->Snapshot();

    // The counter covers the whole process, so the test compares with this starting value and not
    // with zero.
    const long before = quorvel::db::ColumnStoresReleasedInBackground();
    ds.reset(); // the snapshot alone holds the rows now
    EXPECT_EQ(large.Text(29999, 1), QStringLiteral("title 30000"));
    small.reset();
    few = {};
    EXPECT_EQ(quorvel::db::ColumnStoresReleasedInBackground(), before); // freed at once
    large = {};
    QElapsedTimer waited;
    waited.start();
    // The release happens on another thread, so the count is polled, for five seconds at most.
    while (quorvel::db::ColumnStoresReleasedInBackground() == before && waited.elapsed() < 5000)
        QThread::msleep(5);
    EXPECT_EQ(quorvel::db::ColumnStoresReleasedInBackground(), before + 1);
}
