// Cover keys: scaling to 256 pixels, the digest, the folder search, the
// order in which the three sources are tried, and the cache of what was learnt.
#include "AudioData.h"
#include "CoverKey.h"
#include "CoverKeyCache.h"
#include "DBDataset.h"
#include "DBSQLite.h"
#include "DevartLiteDataModule.h"
#include "JpegScaled.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel::covers;

namespace {

// Makes a picture of one colour in the given format. Size, format and colour together let tests
// create pictures whose digests differ.
QByteArray Encoded(int fW, int fH, const char* fFormat, QColor fColor = Qt::red) {
    QImage img(fW, fH, QImage::Format_RGB32);
    img.fill(fColor);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, fFormat);
    return bytes;
}

// Bytes that cannot be decoded give a size of 0 by 0, which matches none of the expected sizes.
QSize SizeOf(const QByteArray& fBytes) {
    QImage img;
    img.loadFromData(fBytes);
    return img.size();
}

// Creates missing folders and replaces an existing file. A failed ASSERT leaves only this helper:
// the failure is recorded, but the calling test goes on.
void WriteFile(const QString& fPath, const QByteArray& fBytes) {
    QDir().mkpath(QFileInfo(fPath).absolutePath());
    QFile f(fPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(fBytes);
}

// Uses the well-known MD5 test value for "abc", with the letters of the hex digits in upper case.
TEST(CoverKeyTest, DigestIsUpperCaseHexMd5) {
    EXPECT_EQ(CoverDigest("abc"), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
}

TEST(CoverKeyTest, ScalesTheLongerSideTo256InTheSameKind) {
    struct Case {
        int w, h;
        const char* format;
        const char* kind;
        QSize expected;
    };
    // The shorter side is rounded to the nearest pixel: 600x400 gives 400 * 256 / 600 = 170.67, so
    // 171, and 100x80 gives 204.8, so 205.
    const Case cases[] = {
        {600, 400, "PNG", "png", {256, 171}},   {400, 600, "JPG", "jpeg", {171, 256}},
        {2000, 1000, "JPG", "jpg", {256, 128}}, // decoded at 1/4, then smoothed
        {100, 80, "JPG", "jpg", {256, 205}},    {100, 50, "BMP", "bmp", {256, 128}}, // smaller pictures grow
        {300, 300, "PNG", "png", {256, 256}},
    };
    for (const Case& c : cases) {
        const TCoverPicture pic = ScalePicture(Encoded(c.w, c.h, c.format), QLatin1String(c.kind));
        EXPECT_EQ(SizeOf(pic.Bytes), c.expected) << c.w << "x" << c.h;
        // The expected kind goes through KindFromExtension as well, so the "jpeg" case is compared
        // in the form that function returns.
        EXPECT_EQ(pic.Kind, KindFromExtension(QLatin1String(c.kind)));
    }
    // PNG bytes announced as JPEG are taken for what they are.
    EXPECT_EQ(ScalePicture(Encoded(10, 10, "PNG"), "jpg").Kind, QStringLiteral("png"));
    // No bytes come back for data that is not a picture, nor for the kind "gif", even when the
    // bytes are a good PNG.
    EXPECT_TRUE(ScalePicture("not a picture", "png").Bytes.isEmpty());
    EXPECT_TRUE(ScalePicture(Encoded(10, 10, "PNG"), "gif").Bytes.isEmpty());
}

// A picture with detail everywhere, so that any other decoding or scaling
// shows in the pixels.
QImage Detailed(int fW, int fH, bool fGray = false) {
    // Each colour channel follows its own formula, so neighbouring pixels differ and a shift or a
    // swap of channels would be noticed. The values wrap at 256 to stay in the range of a channel.
    QImage img(fW, fH, QImage::Format_RGB32);
    for (int y = 0; y < fH; ++y)
        for (int x = 0; x < fW; ++x)
            img.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * x + y) % 256, ((x ^ y) * 5) % 256));
    return fGray ? img.convertToFormat(QImage::Format_Grayscale8) : img;
}

// Uses QImageWriter because QImage::save has no setting for progressive files.
QByteArray JpegOf(const QImage& fImage, int fQuality, bool fProgressive = false) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, "JPG");
    writer.setQuality(fQuality);
    writer.setProgressiveScanWrite(fProgressive);
    writer.write(fImage);
    return bytes;
}

// A segment (marker, then its bytes) put just after the start of the picture.
QByteArray WithSegment(QByteArray fJpeg, unsigned char fMarker, const QByteArray& fBody) {
    QByteArray segment;
    segment += char(0xFF);
    segment += char(fMarker);
    // The stored length includes its own two bytes and is written high byte first, so a body of 32
    // bytes is stored as 34. It has to fit in 16 bits, which limits the body to 65533 bytes.
    const int length = int(fBody.size()) + 2;
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += fBody;
    // The first two bytes of a JPEG are its start marker, which has to stay in front of the new
    // segment.
    return fJpeg.insert(2, segment);
}

// Saves with Qt's default quality, so two pictures encoded here can differ only through their own
// content.
QByteArray EncodedJpeg(const QImage& fImage) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    fImage.save(&buf, "JPG");
    return bytes;
}

// Decodes each JPEG through Qt and through DecodeJpegScaled and requires the same result. Cover
// keys are digests of the encoded picture, so a single different pixel would give the same cover
// another key.
TEST(CoverKeyTest, JpegDecodedStraightIsThePictureQtReads) {
    // JFIF density unit (byte 13 of a JFIF file): 0 aspect only, 1 per inch,
    // 2 per centimetre.
    auto withDensityUnit = [](QByteArray fJpeg, char fUnit) {
        fJpeg[13] = fUnit;
        return fJpeg;
    };
    auto at300dpi = [](QImage fImage) {
        // 300 dots per inch divided by 0.0254 metres per inch is 11811 dots per metre.
        fImage.setDotsPerMeterX(11811);
        fImage.setDotsPerMeterY(11811);
        return fImage;
    };
    // The length is passed explicitly because the data contains zero bytes; without it the array
    // would end at the first one.
    const QByteArray exif("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 32);
    struct Case {
        const char* Name;
        QByteArray Jpeg;
        bool Straight; // decoded here rather than by Qt
    };
    // A comment segment, a gray picture and one smaller than the cover must be refused, which
    // leaves them to Qt. A file cut off after 3000 bytes is still accepted and must match what Qt
    // makes of the incomplete data.
    const Case cases[] = {
        {"500x500 4:2:0", JpegOf(Detailed(500, 500), 75), true},
        {"1000x600 4:4:4", JpegOf(Detailed(1000, 600), 95), true},
        {"333x517 progressive", JpegOf(Detailed(333, 517), 80, true), true},
        {"2100x1400", JpegOf(Detailed(2100, 1400), 60), true},
        {"300x260", JpegOf(Detailed(300, 260), 85), true},
        {"300 dpi", JpegOf(at300dpi(Detailed(640, 480)), 75), true},
        {"density unit 0", withDensityUnit(JpegOf(Detailed(640, 480), 75), 0), true},
        {"density unit 2", withDensityUnit(JpegOf(Detailed(640, 480), 75), 2), true},
        {"exif orientation", WithSegment(JpegOf(Detailed(700, 400), 75), 0xE1, exif), true},
        {"comment", WithSegment(JpegOf(Detailed(700, 400), 75), 0xFE, "Artist: someone"), false},
        {"gray", JpegOf(Detailed(600, 600, true), 75), false},
        {"smaller than the cover", JpegOf(Detailed(200, 150), 75), false},
        {"cut short", JpegOf(Detailed(800, 800), 75).left(3000), true},
    };
    for (const Case& c : cases) {
        QBuffer buf;
        buf.setData(c.Jpeg);
        buf.open(QIODevice::ReadOnly);
        QImageReader reader(&buf, "JPG");
        const QSize size = reader.size();
        ASSERT_TRUE(size.isValid()) << c.Name;
        // Must be set before read() to take effect. CoverSize gives the target size from the side
        // length that is also passed to DecodeJpegScaled, so both results can be compared pixel by
        // pixel.
        reader.setScaledSize(CoverSize(size, kCoverSide));
        const QImage byQt = reader.read();
        QImage straight;
        EXPECT_EQ(DecodeJpegScaled(c.Jpeg, kCoverSide, straight), c.Straight) << c.Name;
        // A refused picture has no directly decoded image to compare.
        if (!c.Straight)
            continue;
        ASSERT_FALSE(byQt.isNull()) << c.Name;
        EXPECT_EQ(straight.size(), byQt.size()) << c.Name;
        EXPECT_TRUE(straight == byQt) << c.Name;
        EXPECT_EQ(straight.dotsPerMeterX(), byQt.dotsPerMeterX()) << c.Name;
        // Qt writes the resolution into the JPEG header, so equal pixels with another resolution
        // would still give other bytes. This compares the bytes themselves.
        EXPECT_EQ(EncodedJpeg(straight), EncodedJpeg(byQt)) << c.Name;
    }
    // The result parameter needs an object that can be modified; the temporary one lives until the
    // end of the statement.
    EXPECT_FALSE(DecodeJpegScaled("not a picture", kCoverSide, *std::make_unique<QImage>()));
}

TEST(CoverKeyTest, FolderSearchPicksTheOnlyOrTheFirstPreferredPicture) {
    struct Case {
        QStringList files;
        QString album;
        QString expected; // empty: none found
    };
    // A single picture is taken whatever its name, but among several only a preferred name counts,
    // so a.png and b.png give nothing. Case does not matter, and the album name is preferred to
    // "cover".
    const Case cases[] = {
        {{"scan01.png"}, "", "scan01.png"},
        {{"notes.txt", "only.jpeg"}, "", "only.jpeg"},
        {{"Cover.JPG", "back.jpg"}, "", "Cover.JPG"},
        {{"a.png", "b.png"}, "", ""},
        {{"Goldberg.jpg", "cover.jpg"}, "Goldberg", "Goldberg.jpg"},
        // All names with the first extension come before the next extension.
        {{"cover.bmp", "front.png"}, "", "front.png"},
        {{"Folder.JPEG", "cover.jpg"}, "", "Folder.JPEG"},
        {{}, "", ""},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        // The files hold just one letter, which is enough because the search goes by name and does
        // not decode the pictures.
        for (const QString& f : c.files)
            WriteFile(dir.filePath(f), "x");
        const QString found = FindFolderCover(dir.path(), c.album);
        // When nothing is found the path is empty, and so is its file name, which matches the
        // empty expected value.
        EXPECT_EQ(QFileInfo(found).fileName(), c.expected) << c.files.join(',').toStdString();
        if (!c.expected.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(found));
        }
    }
    EXPECT_TRUE(FindFolderCover("/no/such/folder", "x").isEmpty());

    // With a cache, a folder whose entries changed is listed again.
    TCoverKeyCache cache;
    QTemporaryDir dir;
    WriteFile(dir.filePath("scan01.png"), "x");
    EXPECT_EQ(QFileInfo(FindFolderCover(cache, dir.path(), "")).fileName(), "scan01.png");
    WriteFile(dir.filePath("cover.jpg"), "x");
    // With two pictures in the folder the preferred name wins. A remembered listing would still
    // give scan01.png.
    EXPECT_EQ(QFileInfo(FindFolderCover(cache, dir.path(), "")).fileName(), "cover.jpg");
}

// Sets up all three cover sources at once. The pictures differ in colour and size, so the digest
// alone tells which source was used.
class CoverSourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(oDir.isValid());
        oEmbedded = Encoded(500, 500, "PNG", Qt::blue);
        oFileBytes = Encoded(500, 400, "JPG", Qt::green);
        oFolderBytes = Encoded(400, 500, "PNG", Qt::yellow);
        WriteFile(oDir.filePath("art/picture.jpg"), oFileBytes);
        WriteFile(oDir.filePath("album/scan01.png"), oFolderBytes);
        oAll.CoverBytes = oEmbedded;
        oAll.CoverKind = "png";
        // The spaces around the path are intended: the picture must be found in spite of them.
        oAll.PictureFileName = "  " + oDir.filePath("art/picture.jpg") + " ";
        oAll.AudioFolder = oDir.filePath("album");
        oAll.Album = "Album";
    }
    // The key is the digest of the scaled and encoded picture, not of the original bytes.
    static QString Digest(const QByteArray& fBytes, const char* fKind) {
        return CoverDigest(ScalePicture(fBytes, QLatin1String(fKind)).Bytes);
    }
    QTemporaryDir oDir;
    QByteArray oEmbedded, oFileBytes, oFolderBytes;
    TCoverSources oAll;
    TCoverKeyCache oCache;
};

// Disables one source after another, so each call has to fall back to the next: embedded picture,
// named file, then album folder.
TEST_F(CoverSourcesTest, SourcesAreTriedInOrder) {
    QString kind;
    EXPECT_EQ(ComputeResize_ComputeMD5(oCache, oAll, kind), Digest(oEmbedded, "png"));
    EXPECT_EQ(kind, "png");

    TCoverSources noEmbedded = oAll;
    // Bytes that cannot be decoded count as no embedded picture and do not end the search.
    noEmbedded.CoverBytes = "broken";
    EXPECT_EQ(ComputeResize_ComputeMD5(oCache, noEmbedded, kind), Digest(oFileBytes, "jpg"));
    EXPECT_EQ(kind, "jpg");

    noEmbedded.PictureFileName = oDir.filePath("art/missing.jpg");
    EXPECT_EQ(ComputeResize_ComputeMD5(oCache, noEmbedded, kind), Digest(oFolderBytes, "png"));

    // Without any usable source the key is the text "N/A", and the kind left over from the
    // previous call is cleared.
    noEmbedded.AudioFolder = oDir.filePath("art-less");
    EXPECT_EQ(ComputeResize_ComputeMD5(oCache, noEmbedded, kind), QStringLiteral("N/A"));
    EXPECT_TRUE(kind.isEmpty());
}

TEST_F(CoverSourcesTest, ARefusedPictureFallsThroughToTheNextSource) {
    QStringList offered;
    // The callback decides whether a picture is accepted: false moves on to the next source, and
    // true ends the search with that digest as the key. Here the embedded picture is refused and
    // the named file accepted, so the folder is not offered.
    const QString key = ComputeCoverKey(oCache, oAll, [&](const QString& fDigest, const TPictureGetter&) {
        offered << fDigest;
        return offered.size() == 2; // the store refuses the first picture
    });
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(key, Digest(oFileBytes, "jpg"));

    // When every picture is refused, the answer is the same as when there is none.
    const QString none =
        ComputeCoverKey(oCache, oAll, [](const QString&, const TPictureGetter&) { return false; });
    EXPECT_EQ(none, QStringLiteral("N/A"));
}

TEST_F(CoverSourcesTest, TrackRecordGivesItsCoverPictureTagFolderAndAlbum) {
    TAudioDataRead track;
    // This audio file is not created; its path only supplies the folder in which covers are
    // searched.
    track.FilePath = oDir.filePath("album/01.flac");
    // A 1x1 GIF (Qt decodes GIF but does not write it).
    track.CoverInMem =
        QByteArray::fromHex("47494638396101000100800000ff000000000021f90400000000002c000000000100"
                            "01000002024401003b");
    track.GraphicType = TGraphicType::GIF; // taken as PNG
    QString kind;
    const QString key = ComputeResize_ComputeMD5(oCache, track, kind);
    EXPECT_EQ(kind, "png");
    // The expected value is made with the kind "png" although the bytes are GIF, because a GIF
    // cover in a track record is handled as PNG.
    EXPECT_EQ(key, CoverDigest(ScalePicture(track.CoverInMem, "png").Bytes));

    // With the embedded cover removed, the picture file named in the tag is used; once that tag is
    // cleared too, the album folder is.
    track.CoverInMem.clear();
    track.GraphicType = TGraphicType::None;
    track.Tag(etPictureFileName) = oDir.filePath("art/picture.jpg");
    EXPECT_EQ(ComputeResize_ComputeMD5(oCache, track, kind), Digest(oFileBytes, "jpg"));
    track.Tag(etPictureFileName).clear();
    EXPECT_EQ(ComputeResize_ComputeMD5(oCache, track, kind), Digest(oFolderBytes, "png"));
}

} // namespace

// Digests remembered by source, kept in the library's scratch database.
namespace {

class CoverKeyCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(oDir.isValid());
        ASSERT_TRUE(oLiteDM.CreateDatabaseAndConnect(oDir.filePath("lib.db3")));
    }
    TDBSQLite& Lite() { return *oLiteDM.DBobj(); }
    QStringList Rows(const QString& fSql) {
        QStringList rows;
        auto ds = Lite().CreateDataset();
        ds->SetSQL(fSql);
        EXPECT_TRUE(ds->Open());
        for (ds->First(); !ds->Eof(); ds->Next())
            rows << ds->Fields(0).AsString();
        return rows;
    }
    QTemporaryDir oDir;
    // Declared after oDir, so it is destroyed before the temporary folder is removed.
    TDevartLiteDataModule oLiteDM;
    TCoverKeyCache oCache;
};

// Stores a digest that no picture could produce. Getting it back shows that it came from the table
// and was not calculated.
TEST_F(CoverKeyCacheTest, AKeptDigestIsTakenWithoutDecodingThePicture) {
    const QByteArray bytes = Encoded(300, 200, "PNG", QColor(12, 34, 56));
    // Builds the cache key by hand: "B:", the MD5 of the original bytes in lower-case hex, the
    // kind and the side length. A change to the key format has to be repeated here, or the stored
    // row is no longer found.
    const QString source = QStringLiteral("B:") +
                           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()) +
                           QStringLiteral(":png:256");
    // As kept by an earlier run.
    ASSERT_TRUE(Lite().EXECQuery(QStringLiteral("CREATE TABLE CoverKeys (Source TEXT PRIMARY KEY, Digest TEXT, "
                                                "Kind TEXT, Used INTEGER NOT NULL)"),
                                 true, true));
    ASSERT_TRUE(Lite().EXECQuery(QStringLiteral("INSERT INTO CoverKeys VALUES ('") + source +
                                     QStringLiteral("', 'KEPTDIGEST', 'png', 0)"),
                                 true, true));
    // The row has to be in the table before this call, because the lookup below uses the cache
    // object and is not given the database.
    ASSERT_TRUE(oCache.Load(Lite()));
    TCoverSources sources;
    sources.CoverBytes = bytes;
    sources.CoverKind = QStringLiteral("png");
    QString kind;
    EXPECT_EQ(ComputeResize_ComputeMD5(oCache, sources, kind), QStringLiteral("KEPTDIGEST"));
    EXPECT_EQ(kind, QStringLiteral("png"));
    // Another cache (another library manager's) has learnt nothing of it.
    TCoverKeyCache other;
    EXPECT_EQ(ComputeResize_ComputeMD5(other, sources, kind), CoverDigest(ScalePicture(bytes, "png").Bytes));
}

// Learns a digest from a folder picture, saves it, and then replaces the picture under the same
// name.
TEST_F(CoverKeyCacheTest, UsedDigestsAreKeptAndAChangedFileIsReadAgain) {
    const QString folder = oDir.filePath("album");
    const QByteArray first = Encoded(300, 300, "JPG", QColor(200, 10, 10));
    WriteFile(folder + QStringLiteral("/folder.jpg"), first);
    TCoverSources sources;
    sources.AudioFolder = folder;
    QString kind;
    const QString before = ComputeResize_ComputeMD5(oCache, sources, kind);
    EXPECT_EQ(before, CoverDigest(ScalePicture(first, "jpg").Bytes));

    // Loading must keep the digest learnt just before, since Save is expected to write it. It also
    // creates the CoverKeys table here, which the INSERT below needs.
    ASSERT_TRUE(oCache.Load(Lite()));
    // Added after Load, so the cache has neither read nor used this row, and Save has to remove
    // it.
    ASSERT_TRUE(Lite().EXECQuery(QStringLiteral("INSERT INTO CoverKeys VALUES ('B:stale', 'OLD', 'jpg', 1)"), true,
                                 true));
    ASSERT_TRUE(oCache.Save(Lite()));
    // The key of a file starts with "F:" and contains its path; the wildcards allow for the rest.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Digest FROM CoverKeys WHERE Source LIKE 'F:%folder.jpg%'")),
              QStringList{before});
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Digest FROM CoverKeys WHERE Source = 'B:stale'")).isEmpty());

    // The same file with other content (its state changes) is decoded again.
    const QByteArray second = Encoded(200, 100, "JPG", QColor(10, 200, 10));
    // The new picture differs in size and colour while the cache still holds the first digest, so
    // the comparison below passes only if the file is read again.
    WriteFile(folder + QStringLiteral("/folder.jpg"), second);
    EXPECT_EQ(ComputeResize_ComputeMD5(oCache, sources, kind),
              CoverDigest(ScalePicture(second, "jpg").Bytes));
}

} // namespace
