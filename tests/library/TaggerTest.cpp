// Batch tagger: common values, undo log, links, raw field listing, ratings,
// the scan-folder listing and list reading of the library scans.
#include "Tagger.h"
#include "LibTestEnv.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using libtest::MakeTrack;

namespace {

// Fixture for the tagger used directly on files. Each test writes small tracks into its own
// temporary folder, sets Files and the callbacks on oTagger, runs one operation and looks at
// AudioData, the callback texts or the files read again. The folder is declared before the tagger,
// so it is deleted only after the tagger is gone.
class TaggerTest : public ::testing::Test {
protected:
    void SetUp() override { libtest::Home(); }
    QString P(const QString& fName) const { return oDir.path() + QLatin1Char('/') + fName; }
    QTemporaryDir oDir;
    TTagger oTagger;
};

} // namespace

TEST_F(TaggerTest, CommonTagsKeepOnlyValuesSharedByEveryFile) {
    MakeTrack(P("1.flac"), {{etAlbum, "A"}, {etComposer, "Bach"}, {etTitle, "one"}});
    MakeTrack(P("2.mp3"), {{etAlbum, "A"}, {etComposer, "Bach"}, {etTitle, "two"}});
    MakeTrack(P("3.flac"), {{etAlbum, "B"}, {etComposer, "Bach"}, {etTitle, "three"}});
    oTagger.Files = {P("1.flac"), P("2.mp3"), P("3.flac")};
    QStringList progress;
    oTagger.ShowProgressCallBack = [&](const QString& fText) { progress << fText; };
    // The two BackUp calls bracket the reading: the files read between them go into oUndoStrm, and
    // the closing root tag is checked only after BackUpEnd.
    oTagger.BackUpStart();
    ASSERT_TRUE(oTagger.FindCommonTags());
    oTagger.BackUpEnd();
    // The albums are A, A and B; one differing file is enough to empty the value.
    EXPECT_EQ(oTagger.AudioData.Tag(etAlbum), QString());
    EXPECT_EQ(oTagger.AudioData.Tag(etComposer), QStringLiteral("Bach"));
    EXPECT_EQ(oTagger.AudioData.Tag(etTitle), QString());
    EXPECT_EQ(progress, (QStringList{"(1) " + P("1.flac"), "(2) " + P("2.mp3"), "(3) " + P("3.flac")}));
    // The undo log holds every file as read, in one track XML document.
    EXPECT_EQ(oTagger.oUndoStrm.count("<track>"), 3);
    // This title was dropped from the common values, so finding it shows that the log keeps each
    // file's own data.
    EXPECT_TRUE(oTagger.oUndoStrm.contains("three"));
    EXPECT_TRUE(oTagger.oUndoStrm.trimmed().endsWith("</root>"));

    // Now the albums are A, A and A. The second run must start afresh, without the earlier
    // mismatch still counting.
    MakeTrack(P("3.flac"), {{etAlbum, "A"}});
    ASSERT_TRUE(oTagger.FindCommonTags());
    EXPECT_EQ(oTagger.AudioData.Tag(etAlbum), QStringLiteral("A"));

    // One unreadable file: false, nothing in common.
    oTagger.Files << P("missing.flac");
    EXPECT_FALSE(oTagger.FindCommonTags());
    // The album found a moment ago must be gone too, so a failed run leaves no old values that
    // could be written to the files.
    EXPECT_EQ(oTagger.AudioData.Tag(etAlbum), QString());
}

TEST_F(TaggerTest, LinksAreUnencryptedWebAddressesOnePerLine) {
    struct Case {
        QString Text;
        QStringList Links;
    } cases[] = {
        {"see http://www.example.org/notes.html\r\nand http://label.co.uk",
         {"http://www.example.org/notes.html", "http://label.co.uk"}},
        {"https://secure.example.org/x", {}},
        {"HTTP://www.example.org", {}},
        {"two on a line http://a.com and http://b.com", {"http://a.com"}},
        {"no link", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TTagger::LinksOfText(c.Text), c.Links) << c.Text.toStdString();

    MakeTrack(P("l.flac"), {{etComments, "http://www.example.org/a\r\nhttp://www.example.org/b"}});
    // The list already holds one of the two links in the file. GetLinks adds to it without
    // repeating an entry, so it ends with two links and not three.
    QStringList links{"http://www.example.org/a"};
    oTagger.GetLinks(P("l.flac"), links);
    EXPECT_EQ(links, (QStringList{"http://www.example.org/a", "http://www.example.org/b"}));
    // A file that does not exist leaves the list as it was.
    oTagger.GetLinks(P("nothing.flac"), links);
    EXPECT_EQ(links.size(), 2);
}

TEST_F(TaggerTest, RawFieldListingNeedsOneTaggingModelAndExistingFiles) {
    MakeTrack(P("a.flac"), {{etTitle, "A title"}});
    MakeTrack(P("b.flac"), {{etTitle, "B title"}});
    MakeTrack(P("c.mp3"), {{etTitle, "C title"}});
    // Result 0 means listed, 1 that there are no files or one is missing, 2 that the files use
    // different tagging models.
    struct Case {
        QStringList Files;
        quint16 Result;
    } cases[] = {{{}, 1},
                 {{P("a.flac"), P("c.mp3")}, 2},
                 {{P("a.flac"), P("gone.flac")}, 1},
                 {{P("a.flac"), P("b.flac")}, 0}};
    for (const Case& c : cases) {
        oTagger.Files = c.Files;
        QStringList labels, values;
        // Starts with a model that none of the cases yields, so etgVorbis below must have been set
        // by the call.
        TEnumTaggingModel model = etgApple;
        EXPECT_EQ(oTagger.ListAudioAllTags(labels, values, model), c.Result)
            << c.Files.join(',').toStdString();
        if (c.Result == 0) {
            EXPECT_EQ(model, etgVorbis);
            EXPECT_TRUE(values.contains("A title"));
            EXPECT_TRUE(values.contains("B title"));
            // Labels and values are parallel lists, matched by position, with the fields of both
            // files in them.
            EXPECT_EQ(labels.size(), values.size());
        }
    }
}

TEST_F(TaggerTest, RatingIsWrittenOnlyIntoKnownFormats) {
    MakeTrack(P("r.mp3"), {{etTitle, "rated"}});
    // This file exists, so the refusal comes from its format; "gone.mp3" is the opposite case, a
    // known format without a file.
    ASSERT_TRUE(libtest::WriteFile(P("r.xyz"), "not audio"));
    EXPECT_FALSE(oTagger.SetRating(P("r.xyz"), "4"));
    EXPECT_FALSE(oTagger.SetRating(P("gone.mp3"), "4"));
    ASSERT_TRUE(oTagger.SetRating(P("r.mp3"), "4"));
    TAudioDataRead back;
    ASSERT_TRUE(oTagger.ReadAFile(P("r.mp3"), back, {}));
    EXPECT_EQ(back.Tag(etRating), QStringLiteral("4"));
    // Writing the rating must leave the other tags in place.
    EXPECT_EQ(back.Tag(etTitle), QStringLiteral("rated"));
}

TEST_F(TaggerTest, SaveFirstFileWritesEveryTagAndRereadsTheFile) {
    MakeTrack(P("s.flac"), {{etTitle, "old"}, {etArtist, "Someone"}});
    oTagger.Files = {P("s.flac")};
    ASSERT_TRUE(oTagger.ReadFirstFile({}));
    oTagger.AudioData.Tag(etTitle) = QStringLiteral("new");
    // No modify flag is raised for this or the new title; emptying the value is enough for the
    // save to drop the artist.
    oTagger.AudioData.Tag(etArtist).clear();
    ASSERT_TRUE(oTagger.SaveFirstFile());
    EXPECT_EQ(oTagger.AudioData.Tag(etTitle), QStringLiteral("new"));
    EXPECT_EQ(oTagger.AudioData.Tag(etArtist), QString());
    EXPECT_FALSE(oTagger.AudioData.FilePath.isEmpty());
}

TEST_F(TaggerTest, ScanFoldersAreListedThenReadInListOrder) {
    MakeTrack(P("lib/a/1.flac"), {{etTitle, "t1"}});
    MakeTrack(P("lib/a/2.mp3"), {{etTitle, "t2"}});
    MakeTrack(P("lib/b/3.flac"), {{etTitle, "t3"}});
    // Its extension puts it on the list, but it cannot be read and so yields no record. The text
    // file below is not even listed, as its extension is not in the settings.
    ASSERT_TRUE(libtest::WriteFile(P("lib/b/bad.flac"), "not a flac file"));
    ASSERT_TRUE(libtest::WriteFile(P("lib/b/notes.txt"), "x"));
    // The missing folder stands between two good ones, so the listing has to go on after reporting
    // it.
    libtest::WriteSettings({P("lib/a"), P("lib/missing"), P("lib/b")}, "flac;mp3");
    oTagger.AppName = QStringLiteral("QuorvelLite");
    QString folderErrors;
    oTagger.ShowFolderErrors = [&](const QString& fText) { folderErrors = fText; };
    QStringList captions;
    oTagger.ShowProgressCallBackTitle = [&](const QString& fText) { captions << fText; };
    QStringList read;
    // Appends to the list without a lock, so it relies on the records being delivered one at a
    // time, even with three reader threads.
    oTagger.DisplayTagDataCallBack = [&](const QString& fPath, const TAudioDataRead& fData) {
        read << fPath.mid(oDir.path().size() + 1) + "=" + fData.Tag(etTitle);
    };
    oTagger.ReadThreads = 3;
    ASSERT_TRUE(oTagger.ReadAllFilesFromXML(TenumTaggerReadSet{etrReadCover}));
    // Three readable tracks and bad.flac.
    EXPECT_EQ(oTagger.Files.size(), 4);
    // Compares the content apart from the order, which depends on how the folders were listed.
    QStringList sorted = read;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{"lib/a/1.flac=t1", "lib/a/2.mp3=t2", "lib/b/3.flac=t3"}));
    // Records arrive in the order of the list, whatever the reader threads do.
    QStringList inListOrder;
    // Rebuilds the expected order from Files. The broken file matches no record and drops out; the
    // added equals sign makes a path match as a whole.
    for (const QString& f : oTagger.Files)
        for (const QString& r : read)
            if (r.startsWith(f.mid(oDir.path().size() + 1) + "="))
                inListOrder << r;
    EXPECT_EQ(read, inListOrder);
    EXPECT_EQ(captions, (QStringList{"Listing Audio files", "Reading Audio files metadata"}));
    EXPECT_TRUE(folderErrors.contains(P("lib/missing")));
    EXPECT_TRUE(folderErrors.startsWith("These directories:"));

    quorvel::TStopFlag stop;
    stop.Request();
    // The tagger gets the address of the flag, which therefore has to live as long as the reading.
    oTagger.SetStopFlag(&stop);
    read.clear();
    // With the flag raised beforehand the call returns false and delivers no record at all.
    EXPECT_FALSE(oTagger.ReadAllFilesFromXML(TenumTaggerReadSet{}));
    EXPECT_TRUE(read.isEmpty());
}
