// Cover pictures (kinds, scaling, picture files, the cover search) and the
// custom labels and frame tables kept in CustomLabels.ini.
#include "AudioData.h"
#include "CoverImages.h"
#include "IniFile.h"
#include "TagMapping.h"
#include "TagTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace quorvel;
using namespace tagtest;

// Checks the picture helpers on generated images and temporary folders, then the labels and frame
// tables by writing an ini file and reading it back. In this first test the longer side becomes
// the limit and the other follows in proportion, enlarging as well: 100x50 with limit 300 gives
// 300x150. A very flat picture may end with height 0, as 1000x3 does at limit 100. The last test
// changes the mapping shared by the whole program and has to restore it for tests that run later
// in the same process.
TEST(CoverImages, ScaleToMax) {
    struct Case {
        int w, h, max, wantW, wantH;
    };
    const Case cases[] = {{600, 400, 300, 300, 200}, {400, 600, 300, 200, 300}, {100, 50, 300, 300, 150},
                          {500, 500, 128, 128, 128}, {1000, 3, 100, 100, 0},    {3, 2, 2, 2, 1}};
    for (const Case& c : cases) {
        int w = c.w, h = c.h;
        ScaleToMax(w, h, c.max);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h;
    }
}

TEST(CoverImages, KindsAndMimeTypes) {
    EXPECT_EQ(GraphicTypeFromExt("JPEG"), TGraphicType::JPEG);
    EXPECT_EQ(GraphicTypeFromExt(".png"), TGraphicType::PNG);
    EXPECT_EQ(GraphicTypeFromExt("tif"), TGraphicType::None);
    EXPECT_EQ(ExtFromGraphicType(TGraphicType::BMP), "bmp");
    EXPECT_EQ(ExtFromGraphicType(TGraphicType::GIF), "");
    // The marker "-->" is how ID3v2 flags a link in place of picture data, so it gives None, while
    // an image type without its own handling gives Other.
    const std::pair<const char*, TGraphicType> mimes[] = {
        {"image/jpeg", TGraphicType::JPEG}, {"IMAGE/JPG", TGraphicType::JPEG},
        {"jpeg", TGraphicType::JPEG},       {"bmp", TGraphicType::BMP},
        {"image/png", TGraphicType::PNG},   {"-->http://x", TGraphicType::None},
        {"image/gif", TGraphicType::Other}};
    for (const auto& [mime, kind] : mimes)
        EXPECT_EQ(FromMimeToGraphicType(mime), kind) << mime;
    // Not a mirror of the table above: JPEG is written as image/jpg, though both spellings are
    // read, and image/gif is read back as Other.
    EXPECT_EQ(FromGraphicTypeToMime(TGraphicType::JPEG), "image/jpg");
    EXPECT_EQ(FromGraphicTypeToMime(TGraphicType::GIF), "image/gif");
    EXPECT_EQ(FromGraphicTypeToMime(TGraphicType::Other), "-->");
    // Here the content decides, without any name or MIME type.
    EXPECT_EQ(GraphicTypeFromBytes(MakeImage("PNG", 4, 4)), TGraphicType::PNG);
    EXPECT_EQ(GraphicTypeFromBytes(MakeImage("JPEG", 4, 4)), TGraphicType::JPEG);
    EXPECT_EQ(GraphicTypeFromBytes("not a picture"), TGraphicType::None);
}

TEST(CoverImages, PictureFilesAndResizing) {
    QTemporaryDir dir;
    const QString jpg = dir.path() + "/c.JPG";
    ASSERT_TRUE(WriteFile(jpg, MakeImage("JPEG", 600, 400)));
    QByteArray bytes;
    int w = 0, h = 0;
    EXPECT_EQ(LoadPictureFile(jpg, bytes, w, h), TGraphicType::JPEG);
    EXPECT_EQ(QSize(w, h), QSize(600, 400));
    // Returns the extension of the new picture, in lower case despite the .JPG name, and 600x400
    // shrinks to 300x200.
    EXPECT_EQ(ResizePictureFile(jpg, bytes, 300), "jpg");
    EXPECT_EQ(QImage::fromData(bytes).size(), QSize(300, 200));

    // A picture of an unknown kind, a folder, a FIFO: nothing, never read.
    const QString tif = dir.path() + "/c.tif";
    // The data is a valid PNG, so the refusal can only come from the extension.
    ASSERT_TRUE(WriteFile(tif, MakeImage("PNG", 10, 10)));
    const QString fifo = dir.path() + "/fifo.jpg";
    // Opening a FIFO that has no writer would block the test, so the check has to come before the
    // file is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.path() + "/folder.png";
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QString& p : {tif, fifo, folder, dir.path() + "/none.png"}) {
        // Filled anew each time to show that a refused file also empties the buffer of the caller.
        bytes = "x";
        EXPECT_EQ(LoadPictureFile(p, bytes, w, h), TGraphicType::None) << p.toStdString();
        EXPECT_TRUE(bytes.isEmpty());
        EXPECT_EQ(w, 0);
        EXPECT_TRUE(ResizePictureFile(p, bytes, 10).isEmpty());
    }
    EXPECT_FALSE(IsReadablePictureFile(fifo));
    // A device that never ends; reading it to the end would not return.
    EXPECT_FALSE(IsReadablePictureFile("/dev/zero"));
    EXPECT_TRUE(IsReadablePictureFile(jpg));
    // Over the size cap.
    const QString big = dir.path() + "/big.png";
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte beyond the limit, so the cap itself is still the largest size allowed.
        ASSERT_TRUE(f.resize(kMaxPictureFileSize + 1));
    }
    EXPECT_TRUE(ReadPictureFile(big).isEmpty());

    TAudioDataRead r;
    r.CoverInMem = MakeImage("PNG", 100, 50);
    r.GraphicType = TGraphicType::PNG;
    EXPECT_EQ(r.PictureResize(40), "png");
    EXPECT_EQ(QImage::fromData(r.CoverInMem).size(), QSize(40, 20));
    EXPECT_EQ(r.CoverWidth, 40);
    // The kind stored in the record decides whether resizing is tried, even though valid picture
    // bytes are still present.
    r.GraphicType = TGraphicType::None;
    EXPECT_EQ(r.PictureResize(10), "");

    QImage img;
    EXPECT_TRUE(LoadPictureFromBytes(MakeImage("BMP", 7, 5), "bmp", img));
    EXPECT_EQ(img.size(), QSize(7, 5));
    // The same bytes that loaded a moment ago are refused once the extension is not a known one.
    EXPECT_FALSE(LoadPictureFromBytes(MakeImage("BMP", 7, 5), "tif", img));
    EXPECT_TRUE(MeasureImage(TGraphicType::PNG, MakeImage("PNG", 9, 3), w, h));
    EXPECT_EQ(QSize(w, h), QSize(9, 3));
    EXPECT_FALSE(MeasureImage(TGraphicType::PNG, "junk", w, h));
}

TEST(CoverImages, FindCoverInFolder) {
    struct Case {
        QStringList files;
        const char* album;
        const char* want; // empty: none found
        bool ambiguous;
    };
    // A single picture is taken whatever its name. Among several, a known name or the album title
    // wins, and front.png is preferred to folder.jpg. If none stands out, the search reports
    // failure and calls back so that someone can choose.
    const Case cases[] = {
        {{"scan 01.jpeg"}, "", "scan 01.jpeg", false},
        {{"back.jpg", "COVER.JPG"}, "", "COVER.JPG", false},
        {{"back.jpg", "inlay.png"}, "", "", true},
        {{"folder.jpg", "front.png", "x.jpg"}, "", "front.png", false},
        {{"Album Name.jpg", "b.jpg"}, "Album Name", "Album Name.jpg", false},
        {{"notes.txt", "cover.gif"}, "", "", false},
        {{}, "", "", false},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        // The content is no picture at all, because the search goes by file names alone.
        for (const QString& f : c.files)
            ASSERT_TRUE(WriteFile(dir.path() + "/" + f, "x"));
        // A folder with a picture extension must not count, or the empty case would find a cover
        // and the single-picture case would become ambiguous.
        QDir(dir.path()).mkdir("sub.jpg");
        QString path;
        QString opened;
        const bool found =
            FindCoverInFolder(dir.path(), c.album, path, [&](const QString& f) { opened = f; });
        // Tests the first character of the wanted name, so an empty string means that nothing
        // should be found.
        EXPECT_EQ(found, *c.want != 0) << c.files.join(",").toStdString();
        if (found) {
            EXPECT_EQ(path, dir.path() + "/" + c.want);
        }
        EXPECT_EQ(!opened.isEmpty(), c.ambiguous) << c.files.join(",").toStdString();
    }
}

TEST(CoverImages, FindBetterCover) {
    QTemporaryDir drive;
    const QString album = drive.path() + "/music/album/";
    ASSERT_TRUE(QDir().mkpath(album));
    ASSERT_TRUE(WriteFile(album + "front.jpg", "x"));

    TCoverRecord rec;
    rec.AudioDir = album;
    rec.AudioName = "01.flac";
    // This folder is never created, so the recorded cover is missing and a replacement is looked
    // for.
    rec.CoverDir = drive.path() + "/old/";
    rec.CoverName = "front.jpg";
    QString path;
    EXPECT_TRUE(FindBetterCover(rec, path));
    EXPECT_EQ(path, album + "front.jpg") << "same name in the audio folder";
    rec.CoverDir = album;
    EXPECT_FALSE(FindBetterCover(rec, path)) << "the recorded picture exists";

    // Portable: "../" stands for the library's drive.
    rec.IsPortable = true;
    rec.DriveLetter = drive.path();
    rec.AudioDir = "../music/album/";
    rec.CoverDir = "../gone/";
    rec.CoverName = "front.jpg";
    // Cleared so that the next check cannot pass on the result of the earlier call.
    path.clear();
    EXPECT_TRUE(FindBetterCover(rec, path));
    EXPECT_EQ(path, "../music/album/front.jpg");
    // No file has this name, so the lookup by name fails and the folder search picks the only
    // picture there.
    rec.CoverName = "other.jpg";
    EXPECT_TRUE(FindBetterCover(rec, path));
    EXPECT_EQ(path, "../music/album/front.jpg") << "found by the folder search, stored relative";
    rec.CoverDir = "../music/album/";
    rec.CoverName = "front.jpg";
    EXPECT_FALSE(FindBetterCover(rec, path));
    // Only the leading "../" stands for the drive; the one in the middle stays as it is. The
    // reverse call accepts a drive with a trailing slash.
    EXPECT_EQ(RelativeToAbsolute("../a/../b", "/mnt/e"), "/mnt/e/a/../b");
    EXPECT_EQ(AbsoluteToRelative("/mnt/e/a", "/mnt/e/"), "../a");
}

TEST(CustomLabels, ReadWriteAndDefaults) {
    UseTemporaryHome();
    QTemporaryDir dir;
    const QString ini = dir.path() + "/CustomLabels.ini";
    TCustomLabels l;
    // False reports that nothing was read, yet the labels are filled with usable defaults.
    EXPECT_FALSE(ReadCustomLabels(ini, "NONE", l));
    EXPECT_EQ(l.Caption[0], "Custom 1");
    // Arrays count from 0 but names from 1, so index 5 holds the identifier ending in 6.
    EXPECT_EQ(l.Id3v2Id[5], "QVRLCUST6");

    // The library path serves as section name, so its brackets, spaces and accents must not upset
    // the parsing of section headers.
    const QString library = QString::fromUtf8("/home/me/Musique/Bibliothèque [main].FDB");
    l.Caption[0] = QString::fromUtf8("Chef d'orchestre");
    // A blank plural falls back to its caption, whereas the blank caption and the blank identifier
    // below fall back to their defaults.
    l.Plural[0] = "";
    l.Caption[1] = "   ";
    l.Id3v2Id[2] = "CONDUCTOR";
    l.VorbisId[3] = "SOLOIST";
    l.WmaId[4] = "";
    l.FlacMulti[3] = true;
    // Contains the character that separates key and value, so only the first one in the line may
    // split it.
    l.CompositionMap[0] = "a=b";
    ASSERT_TRUE(WriteCustomLabels(ini, library, l));
    // Writes a second section to show that the first one survives.
    ASSERT_TRUE(WriteCustomLabels(ini, "NONE", TCustomLabels::Defaults()));

    TCustomLabels back;
    ASSERT_TRUE(ReadCustomLabels(ini, library, back));
    EXPECT_EQ(back.Caption[0], QString::fromUtf8("Chef d'orchestre"));
    EXPECT_EQ(back.Plural[0], QString::fromUtf8("Chef d'orchestre"));
    EXPECT_EQ(back.Caption[1], "Custom 2");
    EXPECT_EQ(back.Id3v2Id[2], "CONDUCTOR");
    EXPECT_EQ(back.VorbisId[3], "SOLOIST");
    EXPECT_EQ(back.WmaId[4], "QVRLCUST5");
    EXPECT_TRUE(back.FlacMulti[3]);
    EXPECT_FALSE(back.FlacMulti[0]);
    EXPECT_EQ(back.CompositionMap[0], "a=b");
    TIniFile file(ini);
    ASSERT_TRUE(file.Load());
    // Key numbers start at 1, so this is FlacMulti[3], and true is stored as "1".
    EXPECT_EQ(file.ReadString(library, "CustomFLACMulti4"), "1");
    // The default replaced the blank caption already when writing, not only when reading.
    EXPECT_EQ(file.ReadString(library, "Custom2"), "Custom 2");
    ASSERT_TRUE(ReadCustomLabels(ini, "NONE", back));
    EXPECT_EQ(back.Caption[0], "Custom 1");
    EXPECT_EQ(CustomLabelsFileName(),
              QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/QuorvelLite/CustomLabels.ini");
}

TEST(CustomLabels, FrameTables) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/CustomLabels.ini";
    {
        TIniFile f(ini);
        // Only the MP3 section exists beforehand; the call under test has to add the others.
        f.WriteString("MP3", "etComposer", "TXXX+Komponist");
        f.WriteString("MP3", "etTitle", "  ");
        f.WriteString("MP3", "lineseparator", "; ");
        ASSERT_TRUE(f.Save());
    }
    TTagMapping m = TTagMapping::Defaults();
    ASSERT_TRUE(InitFrameTables(ini, m));
    EXPECT_EQ(m.Mp3.Id(etComposer), "TXXX+Komponist");
    EXPECT_EQ(m.Mp3.Id(etTitle), "TIT2") << "a blank value keeps the entry";
    EXPECT_EQ(m.Mp3.LineSeparator, "; ");
    // The change made for MP3 must not leak into WAV, although both use ID3 frame names.
    EXPECT_EQ(m.Wav.Id(etComposer), "TCOM");
    EXPECT_EQ(m.Flac.Id(etPublisher), "ORGANIZATION");
    EXPECT_EQ(m.Wma.Id(etRating), "WM/ProviderRating");
    TIniFile f(ini);
    ASSERT_TRUE(f.Load());
    for (const char* section : {"FLAC", "MP3", "WAV", "AIF", "WMA"})
        EXPECT_TRUE(f.SectionExists(section)) << section;
    EXPECT_EQ(f.ReadString("AIF", "etEpoque"), "TXXX+Period");
    EXPECT_EQ(f.ReadString("MP3", "etComposer"), "TXXX+Komponist") << "an existing section is not rewritten";
    // Stored as a backslash and an n, since a real line break would end the ini line.
    EXPECT_EQ(f.ReadString("FLAC", "lineseparator"), "\\n");

    // The mapping set for the program is what new format objects use.
    TTagMapping custom = TTagMapping::Defaults();
    custom.Custom.Caption[2] = "Soloist";
    SetCurrentTagMapping(custom);
    EXPECT_EQ(CurrentTagMapping().Custom.Caption[2], "Soloist");
    // Index 2 is the third custom tag, and its caption now comes from the mapping just set.
    EXPECT_EQ(TagCaption(etcust3), "Soloist");
    SetCurrentTagMapping(TTagMapping::Defaults());
}
