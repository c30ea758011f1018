// The cover store on a library made from the template: the no-cover row, one
// row per distinct picture, reading covers back, and the gallery's IDS.
#include "AppFolders.h"
#include "CoverKey.h"
#include "CoverKeyCache.h"
#include "DBCovers.h"
#include "ScratchLibrary.h"
#include "UserMessages.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The buffer writes through a pointer to bytes, so bytes is declared first and outlives it. No
// file on disk is involved.
QByteArray Png(int fW, int fH, QColor fColor) {
    QImage img(fW, fH, QImage::Format_RGB32);
    img.fill(fColor);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Gives each test its own library and a cover store on its connection. oLib is declared before
// oCovers, so the store is destroyed first, while the connection it was given still exists.
class DBCoversTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(oLib.Open());
        oCovers = std::make_unique<TDBCovers>(oLib.DB.get());
    }
    // The fallback of -1 applies when the query gives no row at all, so a failed count cannot pass
    // for the 0 of an empty table.
    qint64 CoverRows() { return oLib.Ints("SELECT COUNT(*) FROM COVERS").value(0, -1); }

    ScratchLibrary oLib;
    std::unique_ptr<TDBCovers> oCovers;
};

TEST_F(DBCoversTest, NoCoverRowHoldsTheShippedPictureAndIsRewritten) {
    ASSERT_TRUE(oCovers->_InsertNoCoverPicture());
    // A second call must succeed on a table that already holds the row and must replace it, which
    // is why the count below stays at 1.
    ASSERT_TRUE(oCovers->_InsertNoCoverPicture());
    EXPECT_EQ(CoverRows(), 1);
    QString kind;
    QByteArray bytes;
    ASSERT_TRUE(oCovers->SelectOne("N/A", kind, bytes));
    EXPECT_EQ(kind, "png");
    QImage picture;
    ASSERT_TRUE(oCovers->AssignCoverToPicture("N/A", picture));
    EXPECT_EQ(picture.size(), QSize(128, 128));

    // Emptied for a scan from empty titles, then the row comes back first.
    ASSERT_TRUE(oCovers->DeleteAll());
    EXPECT_EQ(CoverRows(), 0);
    ASSERT_TRUE(oCovers->_InsertNoCoverPicture());
    EXPECT_EQ(oLib.Ints("SELECT COUNT(*) FROM COVERS WHERE MD5 = 'N/A'").value(0), 1);
}

TEST_F(DBCoversTest, AnUnreadableNoCoverPictureIsReportedAndNothingIsStored) {
    // A picture in the user's data folder takes precedence over the shipped one.
    const QString own = quorvel::DataFolder(QLatin1String(quorvel::kAppName)) + "NoCover128.png";
    QDir().mkpath(QFileInfo(own).absolutePath());
    {
        // The inner block closes the file, which flushes the text to disk before the store tries
        // to load it as a picture.
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a png");
    }
    QStringList messages;
    // The handler holds a reference to the local list, so it has to be taken off before this test
    // returns.
    quorvel::SetMessageHandler([&](quorvel::TMessageKind, const QString& fText) {
        messages << fText;
        return false;
    });
    EXPECT_FALSE(oCovers->_InsertNoCoverPicture());
    // Handler and file are cleared before the ASSERT below, which leaves the test at once on
    // failure. A handler left behind would write to a dead list, and a file left behind would
    // replace the shipped picture for later tests.
    quorvel::SetMessageHandler({});
    QFile::remove(own);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(own));
    EXPECT_EQ(CoverRows(), 0);
}

TEST_F(DBCoversTest, EachPictureIsStoredOnceAndReadBack) {
    const QByteArray bytes = Png(40, 30, Qt::red);
    const QString key = quorvel::covers::CoverDigest(bytes);
    EXPECT_FALSE(oCovers->CoverExist(key));
    ASSERT_TRUE(oCovers->Insert(key, "png", bytes));
    EXPECT_TRUE(oCovers->CoverExist(key));
    EXPECT_FALSE(oCovers->Insert(key, "png", bytes)); // already stored
    // Empty bytes are refused even under a new key. One accepted insert and two refused ones leave
    // a single row.
    EXPECT_FALSE(oCovers->Insert("EMPTY", "png", QByteArray()));
    EXPECT_EQ(CoverRows(), 1);

    QString kind;
    QByteArray back;
    ASSERT_TRUE(oCovers->SelectOne(key, kind, back));
    EXPECT_EQ(kind, "png");
    EXPECT_EQ(back, bytes);

    // The preset text shows that a miss clears the kind, so a caller reusing the variable cannot
    // take the previous cover's kind for this one.
    kind = "stale";
    EXPECT_FALSE(oCovers->SelectOne("0123456789ABCDEF0123456789ABCDEF", kind, back));
    EXPECT_TRUE(kind.isEmpty());

    // A digest with a quote is only a value.
    EXPECT_FALSE(oCovers->CoverExist("' OR ''='"));

    // Undecodable bytes give no picture.
    ASSERT_TRUE(oCovers->Insert("BROKEN", "jpg", "not a picture"));
    // Insert took the bytes without decoding them. The failure only shows when a picture is asked
    // for, and it looks the same as a missing key.
    QImage picture;
    EXPECT_FALSE(oCovers->AssignCoverToPicture("BROKEN", picture));
    EXPECT_FALSE(oCovers->AssignCoverToPicture("MISSING", picture));
    EXPECT_TRUE(oCovers->AssignCoverToPicture(key, picture));
    EXPECT_EQ(picture.size(), QSize(40, 30));
}

TEST_F(DBCoversTest, TitlesSharingAPictureShareOneRow) {
    using namespace quorvel::covers;
    TCoverSources albumA;
    albumA.CoverBytes = Png(600, 600, Qt::blue);
    albumA.CoverKind = "png";
    TCoverSources albumB = albumA; // another album, same embedded bytes
    albumB.Album = "Other";
    TCoverSources none;
    TCoverKeyCache cache;

    const QString keyA = ComputeMD5_Insert(cache, albumA, *oCovers);
    const QString keyB = ComputeMD5_Insert(cache, albumB, *oCovers);
    EXPECT_EQ(keyA.size(), 32);
    EXPECT_EQ(keyA, keyB);
    EXPECT_EQ(ComputeMD5_Insert(cache, none, *oCovers), "N/A");
    // Three calls leave one row: the second album found the first one's picture, and the answer
    // "N/A" stored nothing by itself.
    EXPECT_EQ(CoverRows(), 1);

    // The stored picture is the 256-pixel one and its digest is the key.
    QString kind;
    QByteArray stored;
    ASSERT_TRUE(oCovers->SelectOne(keyA, kind, stored));
    EXPECT_EQ(CoverDigest(stored), keyA);
    QImage img;
    ASSERT_TRUE(img.loadFromData(stored));
    // The 600 x 600 source was shrunk before storing, so the key is the digest of the resized
    // bytes and not of the embedded ones.
    EXPECT_EQ(img.size(), QSize(256, 256));
    QString computedKind;
    EXPECT_EQ(ComputeResize_ComputeMD5(cache, albumA, computedKind), keyA);
}

TEST_F(DBCoversTest, GalleryKeysReplaceTheContentOfIds) {
    // This leftover key stands for an earlier gallery and must be gone after the fill.
    oLib.Exec("INSERT INTO IDS (NDX) VALUES (99)");
    for (int k : {11, 12, 13})
        oLib.AddTitle(k, {{"ALBUM", QString("Album %1").arg(k)}});
    auto panel = oLib.DB->CreateDataset();
    panel->SetSQL("SELECT NDX, ALBUM FROM TITLES ORDER BY NDX");
    ASSERT_TRUE(panel->Open());
    // The cursor is put on the middle row so that the check at the end can tell whether the fill
    // left the panel's position as it was.
    panel->SetRecNo(2);

    ASSERT_TRUE(oCovers->FillUpAlbumCompoNDX(panel.get()));
    EXPECT_EQ(oLib.Ints("SELECT NDX FROM IDS ORDER BY NDX"), (QList<qint64>{11, 12, 13}));
    EXPECT_EQ(panel->RecNo(), 2);
}

} // namespace
