// Reading and writing every format: format detection, properties, a table of
// every tag kind per format, the mapping cases that could lose or garble a
// value, covers, and files that cannot be read or written.
#include "AudioFile.h"
#include "AudioFormats.h"
#include "CoverImages.h"
#include "TagTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <future>
#include <sys/stat.h>

using namespace quorvel;
using namespace tagtest;

namespace {

// Writes tags and covers to copies of small audio fixtures and reads them back, with the kFormats
// table driving most tests so that one row covers one fixture. An edit runs through a single file
// object in a fixed order: SetFileName, then SetAll, which leaves the original file untouched,
// then SaveFile, which puts the result in place. Reading goes through a new object, so the values
// compared come from disk and not from the memory of the writer. Later tests turn to broken input,
// failed saves, links, parallel reads and the raw field listing.
struct Format {
    const char* fixture;
    TEnumAudioFormats format;
    const char* caption;
    // When false, a picture sent for embedding has to come back as a stored path;
    // CoverEmbedReadAndRemove checks those rows in a branch of its own.
    bool covers;
};
const Format kFormats[] = {
    {"sine.flac", eafflac, "FLAC", true},      {"sine.mp3", eafmp3, "MP3", true},
    {"sine_aac.m4a", eafm4a, "MP4/M4A", true}, {"sine_alac.m4a", eafm4a, "MP4/M4A", true},
    {"sine.wma", efawma, "WMA", true},         {"sine.wav", eafwav, "WAV", true},
    {"sine.aif", eafaiff, "AIFF", true},       {"sine.ape", eafApe, "APE", false},
};

class AudioFileTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so missing fixtures show up as one
    // clear failure and not as many confusing ones.
    void SetUp() override {
        UseTemporaryHome();
        ASSERT_FALSE(FixtureDir().isEmpty());
    }
    // GoogleTest builds a new fixture object per test, so each test starts with an empty folder
    // that is deleted afterwards. Loops inside one test share it.
    QTemporaryDir dir;
};

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// read the caller still gets the record and goes on comparing, so look at the first failure
// reported.
TAudioDataRead read(const QString& fPath, bool fCover = false) {
    TAudioDataRead r;
    auto f = CreateAudioFileFor(fPath);
    EXPECT_TRUE(f);
    if (f) {
        // The path given to CreateAudioFileFor only selects the class; the object has to be given
        // its file name before GetAll.
        f->SetFileName(fPath);
        EXPECT_TRUE(f->GetAll(r, fCover)) << fPath.toStdString() << ": " << f->LastError().toStdString();
    }
    return r;
}

// False can mean an unsupported extension, a refused edit or a failed save. SaveFile is skipped
// when SetAll fails, and the object is gone on return, so a later read starts from the file.
bool write(const QString& fPath, const TAudioDataWrite& fRec) {
    auto f = CreateAudioFileFor(fPath);
    if (!f)
        return false;
    f->SetFileName(fPath);
    return f->SetAll(fRec) && f->SaveFile();
}

// A record with a value for every tag kind, meant to survive every format.
TAudioDataWrite fullRecord() {
    TAudioDataWrite w;
    // 7 + 1990 = 1997 characters, but 1999 bytes in UTF-8 because ř and á take two bytes each. A
    // length counted in the wrong unit would cut the end off.
    const QString longText = QString::fromUtf8("Dvořák ") + QString(1990, QChar(u'x'));
    w.Tag(etTrackNumber) = "3";
    w.Tag(etYear) = "1998";
    w.Tag(etTitle) = QString::fromUtf8("Largo – \"Aus der neuen Welt\"");
    // The separator here is two characters, a backslash and an n, while the album artists below
    // use a real CR LF. Each form has to come back exactly as it went in.
    w.Tag(etArtist) = "Anne\\nBob O'Neill";
    w.Tag(etAlbum) = QString::fromUtf8("Symphonie n° 9");
    w.Tag(etAlbumArtists) = QString::fromUtf8("Czech Philharmonic\r\nKarel Ančerl");
    w.Tag(etISRC) = "CZ-123";
    w.Tag(etGenre) = "Classical\\nRomantic";
    w.Tag(etComments) = longText;
    w.Tag(etComposer) = QString::fromUtf8("Antonín Dvořák");
    w.Tag(etComposition) = "Symphony No. 9 in E minor, Op. 95";
    w.Tag(etInstruments) = "Orchestra\r\nCor anglais";
    w.Tag(etEpoque) = "Romantic";
    w.Tag(etRating) = "4";
    w.Tag(etGrouping) = "Symphonies";
    w.Tag(etTrackCount) = "12";
    w.Tag(etCDNumber) = "1";
    w.Tag(etCDCount) = "2";
    // The round-trip test never creates this picture; it expects the path back as plain text.
    w.Tag(etPictureFileName) = "/covers/front.jpg";
    w.Tag(etPublisher) = "Supraphon";
    w.Tag(ettech) = "ADD 24/96";
    for (int n = 1; n <= kCustomTagCount; ++n)
        w.Tag(CustomTag(n)) = QStringLiteral("custom %1 é").arg(n);
    // Flags every kind as modified. Without it the values above would be ignored, since only
    // flagged kinds are written.
    w.SetAll(true);
    return w;
}

} // namespace

TEST(FormatDetection, ExtensionsAndModels) {
    // Case, a leading dot and surrounding spaces must not matter, while an empty or unlisted
    // extension gives eafUnknown.
    const std::pair<const char*, TEnumAudioFormats> cases[] = {
        {"MP3", eafmp3},   {".mp3", eafmp3}, {" mp3 ", eafmp3},   {"mp4", eafm4a},  {"M4A", eafm4a},
        {"aiff", eafaiff}, {"AIF", eafaiff}, {"ogg", eafUnknown}, {"", eafUnknown}, {"FLAC", eafflac},
        {"wma", efawma},   {"ape", eafApe},  {"wav", eafwav}};
    for (const auto& [ext, fmt] : cases)
        EXPECT_EQ(DefineAudioTypeFromExt(ext), fmt) << ext;
    // The dot belongs to the folder, and the file name has none, so "b/c" must not be taken for an
    // extension.
    EXPECT_EQ(DefineAudioType("/a.b/c"), eafUnknown);
    EXPECT_EQ(DefineAudioType("/x/y.Flac"), eafflac);
    EXPECT_EQ(DefineTaggingModel("a.ape"), etgVorbis);
    EXPECT_EQ(DefineTaggingModel("a.aif"), etgID3V2);
    EXPECT_EQ(DefineTaggingModel("a.mp4"), etgApple);
    EXPECT_EQ(DefineTaggingModel("a.wma"), etgWma);
    // The order is part of the expected text, so adding or moving a type means changing this
    // string.
    EXPECT_EQ(SupportedTypes(), "flac~mp3~m4a~wma~ape~mp4~wav~aif~aiff");
    // The factory answers null for an unknown format, which is why the helpers above test the
    // pointer before using it.
    EXPECT_EQ(CreateAudioFile(eafUnknown), nullptr);
    EXPECT_TRUE(IsDefined("x.AIFF"));
}

TEST_F(AudioFileTest, PropertiesOfEveryFormat) {
    for (const Format& fmt : kFormats) {
        SCOPED_TRACE(fmt.fixture);
        const QString path = CopyFixture(fmt.fixture, dir);
        const TAudioDataRead r = read(path);
        EXPECT_EQ(r.FilePath, path);
        EXPECT_EQ(r.AudioType, fmt.caption);
        // The decoded length may differ by up to a tenth of a second, yet the text form below must
        // still be 00:01.
        EXPECT_NEAR(r.DurationSec, 1.0, 0.1);
        EXPECT_EQ(r.StrDuration, "00:01");
        EXPECT_EQ(r.SampleRate, 44100);
        EXPECT_EQ(r.ChannelMode.contains("Stereo"), true) << r.ChannelMode.toStdString();
        EXPECT_GT(r.BitRate, 0);
        EXPECT_GT(r.FileSizeInKB, 0);
        EXPECT_TRUE(r.FileDate.isValid());
        EXPECT_EQ(r.FileDate, QFileInfo(path).lastModified());
        EXPECT_FALSE(r.DateLastAccessed.isEmpty());
        // The fixtures carry no track or disc numbers, and an absent number reads as "0", not as
        // empty text.
        EXPECT_EQ(r.Tag(etTrackNumber), "0");
        EXPECT_EQ(r.Tag(etCDCount), "0");
        EXPECT_FALSE(r.IsCoverEmbedded);
    }
    const TAudioDataRead flac = read(CopyFixture("sine.flac", dir));
    EXPECT_EQ(flac.BitDepth, 16);
    EXPECT_EQ(flac.Version, "2.0.0.1");
    // AIFF: bit rate from the file size, size from the decoded float stream.
    const QString aif = CopyFixture("sine.aif", dir);
    const TAudioDataRead a = read(aif);
    EXPECT_EQ(a.BitDepth, 16);
    // One second of 44100 frames, 2 channels and 4 bytes per sample is 352800 bytes; divided by
    // 2048 that is about 172.3, so 172 and 173 both pass.
    EXPECT_NEAR(a.FileSizeInKB, 44100 * 2 * 4 / 2048.0, 1);
    // 125 bytes per second make one kbit/s. The added 0.5 comes on top of the rounding: 176400
    // bytes over exactly 1 s give 1411.2, then 1411.7, hence 1412 where plain rounding would give
    // 1411.
    EXPECT_EQ(a.BitRate, std::lround(QFileInfo(aif).size() / (a.DurationSec * 125) + 0.5));
}

TEST_F(AudioFileTest, EveryTagKindRoundTripsInEveryFormat) {
    const TAudioDataWrite w = fullRecord();
    for (const Format& fmt : kFormats) {
        SCOPED_TRACE(fmt.fixture);
        const QString path = CopyFixture(fmt.fixture, dir);
        ASSERT_TRUE(write(path, w));
        const TAudioDataRead r = read(path);
        // TagValues is indexed by the enum value, so a kind added to the enum is compared here
        // without a change to the loop, but fullRecord must give it a value to make the check mean
        // something.
        for (int i = 0; i < kTagKindCount; ++i)
            EXPECT_EQ(r.TagValues[i], w.TagValues[i])
                << TagIdentifier(static_cast<TEnumTags>(i)).toStdString();

        // Empty values remove the fields; numbers read back as 0.
        TAudioDataWrite empty;
        // Flagging everything in an otherwise empty record turns the write into a removal of all
        // the fields written above.
        empty.SetAll(true);
        ASSERT_TRUE(write(path, empty));
        const TAudioDataRead e = read(path);
        for (int i = 0; i < kTagKindCount; ++i) {
            const auto t = static_cast<TEnumTags>(i);
            // Only these four read back as "0" when absent. The year and the rating also look like
            // numbers but come back as empty text.
            const bool number = t == etTrackNumber || t == etTrackCount || t == etCDNumber || t == etCDCount;
            EXPECT_EQ(e.TagValues[i], number ? "0" : "") << TagIdentifier(t).toStdString();
        }
    }
}

TEST_F(AudioFileTest, OnlyFlaggedKindsAreWritten) {
    for (const Format& fmt : kFormats) {
        SCOPED_TRACE(fmt.fixture);
        const QString path = CopyFixture(fmt.fixture, dir);
        ASSERT_TRUE(write(path, fullRecord()));
        TAudioDataWrite w;
        w.Tag(etTitle) = "New title";
        // Set but left out of SetModify below, so the artist already in the file has to survive.
        w.Tag(etArtist) = "ignored";
        // Some formats keep number and count in one field, as ID3v2 does with "3/12". Writing only
        // the count must therefore preserve the number 3 and give 3 of 14.
        w.Tag(etTrackCount) = "14";
        w.Tag(etcust4) = "c4";
        w.SetModify(TSetEnumTags{etTitle, etTrackCount, etcust4});
        ASSERT_TRUE(write(path, w));
        const TAudioDataRead r = read(path);
        EXPECT_EQ(r.Tag(etTitle), "New title");
        EXPECT_EQ(r.Tag(etArtist), "Anne\\nBob O'Neill");
        EXPECT_EQ(r.Tag(etTrackNumber), "3");
        EXPECT_EQ(r.Tag(etTrackCount), "14");
        EXPECT_EQ(r.Tag(etcust4), "c4");
        EXPECT_EQ(r.Tag(etcust5), QString::fromUtf8("custom 5 é"));
        EXPECT_EQ(r.Tag(ettech), "ADD 24/96");
    }
}

TEST_F(AudioFileTest, CoverEmbedReadAndRemove) {
    const QString png = dir.path() + "/cover.png";
    // Width and height differ so that swapped dimensions would be noticed.
    ASSERT_TRUE(WriteFile(png, MakeImage("PNG", 60, 40)));
    for (const Format& fmt : kFormats) {
        SCOPED_TRACE(fmt.fixture);
        const QString path = CopyFixture(fmt.fixture, dir);
        TAudioDataWrite w;
        w.Tag(etPictureFileName) = png;
        w.EmbedCover = true;
        // The picture kind must be flagged even though the picture itself is requested through
        // EmbedCover.
        w.SetModify(TSetEnumTags{etPictureFileName});
        ASSERT_TRUE(write(path, w));
        const TAudioDataRead r = read(path, true);
        // For such a format the path stays in the tag, and the reader gets the picture by loading
        // that file, so a graphic type is reported although nothing is embedded.
        if (!fmt.covers) {
            EXPECT_FALSE(r.IsCoverEmbedded);
            EXPECT_EQ(r.Tag(etPictureFileName), png) << "kept as a picture file name";
            EXPECT_EQ(r.GraphicType, TGraphicType::PNG) << "loaded from the picture file";
            continue;
        }
        EXPECT_TRUE(r.IsCoverEmbedded);
        EXPECT_TRUE(r.Tag(etPictureFileName).isEmpty()) << "emptied once the picture is embedded";
        EXPECT_EQ(r.GraphicType, TGraphicType::PNG);
        EXPECT_EQ(r.CoverWidth, 60);
        EXPECT_EQ(r.CoverHeight, 40);
        QImage img;
        EXPECT_TRUE(GetEmbeddedCover(path, img));
        EXPECT_EQ(img.size(), QSize(60, 40));

        // Without overwrite an existing front cover stays.
        auto f = CreateAudioFileFor(path);
        f->SetFileName(path);
        // Taken after the first embedding, so the comparison below shows that saving without a
        // change leaves the file identical to the byte.
        const QByteArray before = ReadFile(path);
        // Returns 0 when the existing cover is kept, as opposed to -1 further down for a picture
        // file that does not exist.
        EXPECT_EQ(f->EmbedCoverGraphic(png, false, "x"), 0);
        EXPECT_TRUE(f->SaveFile());
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_EQ(f->EmbedCoverGraphic(dir.path() + "/missing.png", true, "x"), -1);

        // Removal uses the same SetAll route as embedding, with the picture kind flagged and
        // RemoveCover set in place of EmbedCover.
        TAudioDataWrite remove;
        remove.IsCoverEmbedded = true;
        remove.RemoveCover = true;
        remove.SetModify(TSetEnumTags{etPictureFileName});
        ASSERT_TRUE(write(path, remove));
        EXPECT_FALSE(read(path).IsCoverEmbedded);
    }
}

TEST_F(AudioFileTest, SetTagsCopiesTagsAndCoverToAnotherFile) {
    const QString from = CopyFixture("sine.flac", dir);
    const QString to = CopyFixture("sine.mp3", dir);
    TAudioDataWrite w = fullRecord();
    // Replaces the made-up path of fullRecord with a picture that exists, because this time it is
    // really embedded.
    w.Tag(etPictureFileName) = dir.path() + "/c.jpg";
    ASSERT_TRUE(WriteFile(w.Tag(etPictureFileName), MakeImage("JPEG", 32, 32)));
    w.EmbedCover = true;
    ASSERT_TRUE(write(from, w));
    TAudioDataRead source;
    // Asks for the cover as well, so that the record alone carries all that the second file needs.
    ASSERT_TRUE(GetTags(from, source, true));
    ASSERT_TRUE(source.IsCoverEmbedded);
    ASSERT_TRUE(SetTags(to, source, true));
    const TAudioDataRead r = read(to, true);
    // Compares all kinds at once, across two tagging models. The picture file name matches too,
    // since both formats empty it once the cover is embedded.
    EXPECT_EQ(r.TagValues, source.TagValues);
    EXPECT_TRUE(r.IsCoverEmbedded);
    EXPECT_EQ(r.GraphicType, TGraphicType::JPEG);
    EXPECT_EQ(r.CoverWidth, 32);
}

TEST_F(AudioFileTest, BrokenFilesFailCleanly) {
    const QString zero = dir.path() + "/zero.";
    const QByteArray garbage(5000, 'z');
    for (const Format& fmt : kFormats) {
        SCOPED_TRACE(fmt.fixture);
        const QString ext = QFileInfo(fmt.fixture).suffix();
        const QString whole = FixtureDir() + "/" + fmt.fixture;
        const QByteArray bytes = ReadFile(whole);
        // An empty file and one without any recognisable header cover the two ways in which
        // opening fails at once.
        const QList<QPair<QString, QByteArray>> cases = {{"zero", QByteArray()}, {"garbage", garbage}};
        for (const auto& [name, data] : cases) {
            SCOPED_TRACE(name.toStdString());
            const QString path = dir.path() + "/" + name + "." + ext;
            ASSERT_TRUE(WriteFile(path, data));
            auto f = CreateAudioFileFor(path);
            f->SetFileName(path);
            TAudioDataRead r;
            r.Tag(etAlbum) = "stale";
            EXPECT_FALSE(f->GetAll(r, true));
            // A failed read marks the record through its title and still fills in the path, so a
            // list of files can show which one went wrong.
            EXPECT_EQ(r.Tag(etTitle), "Err.");
            EXPECT_EQ(r.FilePath, path);
            EXPECT_FALSE(f->LastError().isEmpty());
            TAudioDataWrite w = fullRecord();
            EXPECT_FALSE(f->SetAll(w));
            // The failure of SetAll is remembered and reported by the next SaveFile, which also
            // clears it; that is why the second call succeeds with nothing to do.
            EXPECT_FALSE(f->SaveFile()) << "the failed edit is not reported as saved";
            EXPECT_TRUE(f->SaveFile()) << "nothing pending any more";
            EXPECT_EQ(ReadFile(path), data) << "a failed write leaves the file as it was";
        }
        // A file cut short is read as far as it goes or refused, never a crash.
        for (const qsizetype size : {qsizetype(12), qsizetype(200), bytes.size() / 2}) {
            // Twelve bytes, two hundred bytes and half the file end the data at different depths
            // of the structure.
            const QString cut = dir.path() + "/cut." + ext;
            ASSERT_TRUE(WriteFile(cut, bytes.left(size)));
            TAudioDataRead r;
            // Both outcomes are accepted. Only a refusal has something to check, namely the error
            // mark in the title.
            if (!GetTags(cut, r, true)) {
                EXPECT_EQ(r.Tag(etTitle), "Err.");
            }
        }
    }
    TAudioDataRead missing;
    EXPECT_FALSE(GetTags(dir.path() + "/none.mp3", missing, false));
    // Fails for lack of a class for .ogg, whereas the call before it has a class but no file.
    EXPECT_FALSE(GetTags(dir.path() + "/x.ogg", missing, false));
    QByteArray none;
    EXPECT_FALSE(GetEmbeddedCover(dir.path() + "/none.flac", none));
    Q_UNUSED(zero);
}

TEST_F(AudioFileTest, AFailedSaveKeepsTheOldFile) {
    const QString sub = dir.path() + "/locked";
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString path = CopyFixture("sine.flac", dir, "locked/a.flac");
    const QByteArray before = ReadFile(path);
    // Without write permission on the folder no file can be created or renamed in it, although the
    // audio file itself stays readable.
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(sub).isWritable() || ::geteuid() == 0) {
        // Root writes everywhere: make the rename fail by replacing the file
        // with a folder after the edit began instead.
        QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto f = CreateAudioFileFor(path);
        f->SetFileName(path);
        TAudioDataWrite w = fullRecord();
        // The edit has to be under way before the path is swapped, otherwise SetAll would fail
        // first and the final replacement would never be tried.
        ASSERT_TRUE(f->SetAll(w));
        const QString moved = sub + "/moved.flac";
        ASSERT_TRUE(QFile::rename(path, moved));
        ASSERT_TRUE(QDir().mkdir(path));
        QDir(path).mkdir("child"); // a non-empty folder cannot be replaced by a file
        EXPECT_FALSE(f->SaveFile());
        EXPECT_EQ(ReadFile(moved), before);
        // The folder now standing at the old path is not counted by QDir::Files, so the single
        // entry is moved.flac; a second one would be a leftover.
        EXPECT_EQ(QDir(sub).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no working copy left behind";
        return;
    }
    auto f = CreateAudioFileFor(path);
    f->SetFileName(path);
    // The locked folder may stop the edit in either step, so the test only demands that the two do
    // not both succeed.
    EXPECT_FALSE(f->SetAll(fullRecord()) && f->SaveFile());
    EXPECT_EQ(ReadFile(path), before);
    // Gives write permission back so that the temporary folder can be deleted. The checks above
    // use EXPECT, so a failing one does not skip this line.
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(AudioFileTest, SavingKeepsPermissionsAndFollowsLinks) {
    const QString path = CopyFixture("sine.mp3", dir);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const QString link = dir.path() + "/link.mp3";
    ASSERT_TRUE(QFile::link(path, link));
    TAudioDataWrite w;
    // Sets the value and its modified flag in one call, so no SetModify is needed.
    w.UpdateaTag(etTitle, "via link");
    ASSERT_TRUE(write(link, w));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read(path).Tag(etTitle), "via link");
    // QFile::permissions also returns bits for the current user, in the 0x0700 digit, which were
    // not set above. The mask drops them and leaves 0x6040 to compare.
    const int mask = 0x7077; // owner, group, other
    EXPECT_EQ(QFile::permissions(path) & mask,
              (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup) & mask);
    // Neither sine.mp3 nor link.mp3 contains ".sine", so a match would be a hidden working copy
    // that was not cleaned up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).filter(".sine").size(), 0);
}

TEST_F(AudioFileTest, ReadsRunInParallel) {
    QStringList paths;
    for (int i = 0; i < 16; ++i) {
        // The table has 8 rows, so 16 files use each one twice; index 8 is FLAC again. The number
        // put before the name keeps the copies apart.
        const Format& fmt = kFormats[i % std::size(kFormats)];
        paths.append(CopyFixture(fmt.fixture, dir, QStringLiteral("%1_%2").arg(i).arg(fmt.fixture)));
        TAudioDataWrite w;
        w.UpdateaTag(etTitle, QStringLiteral("title %1").arg(i));
        ASSERT_TRUE(write(paths.last(), w));
    }
    // The async policy below forces real threads. With the default policy a job could be deferred
    // until get() and run one after another.
    std::vector<std::future<QString>> jobs;
    for (const QString& p : paths)
        jobs.push_back(std::async(std::launch::async, [p] {
            TAudioDataRead r;
            // The result is not checked here because a failed read leaves "Err." as the title,
            // which then fails the comparison.
            GetTags(p, r, true);
            return r.Tag(etTitle);
        }));
    for (int i = 0; i < paths.size(); ++i)
        EXPECT_EQ(jobs[i].get(), QStringLiteral("title %1").arg(i));
}

TEST_F(AudioFileTest, RawListingAndDeletingOneField) {
    TAudioDataWrite w;
    w.Tag(etArtist) = "Anne\\nBob";
    w.Tag(etRating) = "5";
    w.Tag(etComments) = "note";
    w.Tag(etComposition) = "Op. 1";
    w.Tag(etcust1) = "c1";
    w.SetModify(TSetEnumTags{etArtist, etRating, etComments, etComposition, etcust1});

    const QString mp3 = CopyFixture("sine.mp3", dir);
    ASSERT_TRUE(write(mp3, w));
    auto f = CreateAudioFileFor(mp3);
    f->SetFileName(mp3);
    // Filled beforehand to show that the listing replaces the old content and does not append to
    // it.
    QStringList labels{"stale"}, values{"stale"};
    f->ListAllTags(labels, values, true);
    ASSERT_EQ(labels.size(), values.size());
    // Returns the first match only. An absent label gives index -1, for which value() yields an
    // empty string and no crash.
    auto valueOf = [&](const QString& fLabel) { return values.value(labels.indexOf(fLabel)); };
    // The two-character separator in the artist value was split, so each name has its own TPE1
    // frame.
    EXPECT_EQ(labels.count("TPE1"), 2);
    EXPECT_TRUE(valueOf("POPM").endsWith(" Value: 5"));
    EXPECT_EQ(valueOf("COMM"), "note");
    EXPECT_EQ(valueOf("TXXX (Composition)"), "Op. 1");
    EXPECT_EQ(valueOf("TXXX (QVRLCUST1)"), "c1");
    EXPECT_FALSE(labels.contains("stale"));
    EXPECT_TRUE(f->DeleteTag("composition")); // a TXXX description, any case
    EXPECT_TRUE(f->DeleteTag("TPE1"));
    // One save carries out both deletions; until then they are pending in this object.
    ASSERT_TRUE(f->SaveFile());
    TAudioDataRead r = read(mp3);
    EXPECT_TRUE(r.Tag(etComposition).isEmpty());
    EXPECT_TRUE(r.Tag(etArtist).isEmpty());
    EXPECT_EQ(r.Tag(etcust1), "c1");

    for (const char* fixture : {"sine.flac", "sine.wma", "sine.ape"}) {
        SCOPED_TRACE(fixture);
        const QString path = CopyFixture(fixture, dir);
        ASSERT_TRUE(write(path, w));
        auto g = CreateAudioFileFor(path);
        g->SetFileName(path);
        labels.clear();
        values.clear();
        g->ListAllTags(labels, values, true);
        // Only the value is looked up, since field labels differ between these formats.
        EXPECT_TRUE(values.contains("c1"));
        // Lower case on purpose: the field is found whatever its case, and the composition checked
        // below must be left alone.
        EXPECT_TRUE(g->DeleteTag("qvrlcust1"));
        ASSERT_TRUE(g->SaveFile());
        EXPECT_TRUE(read(path).Tag(etcust1).isEmpty());
        EXPECT_EQ(read(path).Tag(etComposition), "Op. 1");
    }
}
