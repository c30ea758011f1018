// The playing queue as a state machine over an engine without audio.
#include "FakeEngine.h"
#include "Player.h"
#include "TrackReader.h"
#include "UserMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Exercises the queue class directly, without the controller's signals or timer, so each step is
// an explicit call whose returned state is checked. Tracks are built from a list of titles, or
// from these rows when a test is about sorting or grouping. The helpers then read the result back
// as titles: the active order, the cursor row, the stored positions and the playing track. The
// fake engine records the paths it was asked to play, and counters in the fixture catch change
// notices and user messages. The later tests cover display lines, pictures and dropped files, with
// temporary folders where files are needed.
struct Row {
    const char* composer;
    const char* composition;
    int track;
    const char* album;
    const char* artist;
};

// Owns the queue under test and what it reports to. Both callbacks write into this object, so it
// has to outlive the calls made on the queue.
class QueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto e = std::make_unique<TFakeEngine>();
        // Taken before the move empties the unique_ptr. The queue owns the engine from then on,
        // and the pointer serves just to set Ended and read Played.
        oEngine = e.get();
        oPlayer.SetEngine(std::move(e));
        // Counts the calls made when the list changes, so a test can also prove that an action
        // changed nothing.
        oPlayer.CB_ShowListDuration = [this] { ++oNotified; };
        quorvel::SetMessageHandler([this](quorvel::TMessageKind, const QString& fText) {
            oMessages << fText;
            return false;
        });
    }
    void TearDown() override { quorvel::SetMessageHandler({}); }

    static TTrackArray tracks(std::initializer_list<const char*> fNames) {
        TTrackArray a;
        for (const char* n : fNames) {
            auto t = std::make_unique<TTrack>();
            t->FilePath = QStringLiteral("/music/") + n + ".flac";
            t->Title = n;
            // Durations are fractions of a day, so 60 / 86400 is one minute; multiply by 86400 to
            // get seconds back.
            t->Duration = 60.0 / 86400;
            a.push_back(std::move(t));
        }
        return a;
    }
    // Titles are the row numbers from 1, which equal the keys in a fresh queue. An expected order
    // such as 4, 2, 3, 1 can therefore be read straight against the input rows.
    static TTrackArray tracks(const std::vector<Row>& fRows) {
        TTrackArray a;
        int i = 0;
        for (const Row& r : fRows) {
            auto t = std::make_unique<TTrack>();
            // The counter goes up here, before the title uses it below, so file and title carry
            // the same number.
            t->FilePath = QStringLiteral("/music/%1.flac").arg(++i);
            t->Composer = r.composer;
            t->Composition = r.composition;
            t->TrackNumber = r.track;
            t->Album = r.album;
            t->Artist = r.artist;
            t->Title = QString::number(i);
            a.push_back(std::move(t));
        }
        return a;
    }
    // Titles in the active order.
    QStringList order() const {
        QStringList out;
        for (int recNo : oPlayer.Table().Order())
            out << oPlayer.Table().Find(recNo)->Title;
        return out;
    }
    QString cursorTitle() {
        const TPlayerRow* r = oPlayer.Table().Current();
        return r ? r->Title : QString();
    }
    // Maps titles to the manual position, which does not depend on the selected index. With two
    // equal titles the later row would replace the earlier one, so the tests use distinct names.
    std::map<QString, int> positions() const {
        std::map<QString, int> m;
        for (const TPlayerRow& r : oPlayer.Table().Rows())
            m[r.Title] = r.IPosition;
        return m;
    }
    QString playing() const { return oPlayer.PlayingTrackInfo().Title; }

    TPlayer oPlayer;
    TFakeEngine* oEngine = nullptr;
    int oNotified = 0;
    QStringList oMessages;
};

// One queue goes through the ways of adding in turn, so each expectation builds on the state left
// by the step before.
TEST_F(QueueTest, AddModesPlaceTracksAndKeepTheCursor) {
    oPlayer.AddTracksNext(tracks({"a", "b", "c"}));
    EXPECT_EQ(order(), QStringList({"a", "b", "c"})) << "next into an empty queue appends";
    EXPECT_EQ(cursorTitle(), "a");
    oPlayer.Table().Next(); // cursor on b

    // With the cursor on b at position 2 and nothing playing, the three tracks take positions 2 to
    // 4, and b and c move up by three to 5 and 6.
    oPlayer.AddTracksNext(tracks({"x", "y", "z"}));
    const std::map<QString, int> want = {{"a", 1}, {"x", 2}, {"y", 3}, {"z", 4}, {"b", 5}, {"c", 6}};
    EXPECT_EQ(positions(), want);
    EXPECT_EQ(order(), QStringList({"a", "x", "y", "z", "b", "c"}));
    EXPECT_EQ(cursorTitle(), "b") << "play next leaves the cursor where it was";

    // Two tracks in front push a from position 1 to 3. Unlike the other insertions into a filled
    // queue, this one moves the cursor, to the first new track.
    oPlayer.AddTracksBegin(tracks({"p", "q"}));
    EXPECT_EQ(order(), QStringList({"p", "q", "a", "x", "y", "z", "b", "c"}));
    EXPECT_EQ(positions()["a"], 3);
    EXPECT_EQ(cursorTitle(), "p");

    oPlayer.AddTracksEnd(tracks({"e"}));
    EXPECT_EQ(order().last(), "e");
    EXPECT_EQ(cursorTitle(), "p");

    oPlayer.AddTracksNow(tracks({"n1", "n2"}));
    EXPECT_EQ(order(), QStringList({"n1", "n2"}));
    EXPECT_EQ(oPlayer.Table().Rows().front().RecNo, 1) << "keys start again after emptying";
    // Five add calls were made, so at least five notices are due. It is a lower bound, as one call
    // may give notice more than once.
    EXPECT_GE(oNotified, 5);
    EXPECT_EQ(oPlayer.ComputeDuration() * 86400, 120);
}

// Advances from the last track, the place where the four loop types differ most: wrap, repeat, or
// stop.
TEST_F(QueueTest, LoopRulesAtTheEndOfTheList) {
    struct Case {
        TenumLoop loop;
        TPlayerState state;
        const char* playing; // after advancing from the last track
    } cases[] = {{eloopNone, bspStopped, ""},
                 {eloopAll, bspPlaying, "a"},
                 {eloopOne, bspPlaying, "c"},
                 {eLoopOnlyOne, bspStopped, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.loop));
        // Refills the queue for each case, so keys and playing state do not carry over from the
        // one before.
        oPlayer.AddTracksNow(tracks({"a", "b", "c"}));
        oPlayer.LoopType = c.loop;
        ASSERT_EQ(oPlayer.PlayLastTrack(), bspPlaying);
        EXPECT_EQ(oPlayer.PlayNextTrackInList(), c.state);
        // Key 0 stands for no playing track, so the index must be nonzero exactly when the case
        // expects playback.
        EXPECT_EQ(oPlayer.CurrentPlayingIndex() != 0, c.state == bspPlaying);
        if (c.state == bspPlaying) {
            EXPECT_EQ(playing(), c.playing);
        }
    }
}

// One queue is walked back and forth, so each check depends on the track reached just before.
TEST_F(QueueTest, StepsBackwardsAndForwards) {
    oPlayer.AddTracksNow(tracks({"a", "b", "c"}));
    oPlayer.PlayFirstTrack();
    EXPECT_EQ(oPlayer.PlayNextTrackInList(), bspPlaying);
    EXPECT_EQ(playing(), "b");
    EXPECT_TRUE(oPlayer.TrackIndexHasChanged());
    EXPECT_EQ(oPlayer.Status(), "2 out of 3");
    // Goes from b back to a, so that the next step back starts at the first row and has to wrap.
    oPlayer.PlayPreviousTrackInList();
    oPlayer.LoopType = eloopAll;
    oPlayer.PlayPreviousTrackInList();
    EXPECT_EQ(playing(), "c") << "loop list wraps to the last track";
    oPlayer.LoopType = eloopNone;
    oPlayer.PlayFirstTrack();
    EXPECT_EQ(oPlayer.PlayPreviousTrackInList(), bspStopped);
    EXPECT_EQ(oPlayer.Status(), "none out of 3");

    // The timer's path: the engine reports the end, the queue advances.
    oPlayer.PlayFirstTrack();
    // HasStopped merely reports the end; the queue moves when the caller asks for the next track.
    // The timer code has to make both calls in this order.
    oEngine->Ended = true;
    ASSERT_TRUE(oPlayer.HasStopped());
    oPlayer.PlayNextTrackInList();
    EXPECT_EQ(oEngine->Played.last(), "/music/b.flac");
    // Adds up the flags, each counting 1. A total of 1 shows that a lost its mark when b got one,
    // and the next check that the mark sits on the playing key.
    int marked = 0;
    for (const TPlayerRow& r : oPlayer.Table().Rows())
        marked += r.Playing;
    EXPECT_EQ(marked, 1);
    EXPECT_TRUE(oPlayer.Table().Find(oPlayer.CurrentPlayingIndex())->Playing);
}

// The failure happens while a is playing, so it shows what becomes of the old track as well as of
// the one that cannot open.
TEST_F(QueueTest, ATrackThatCannotOpenLeavesTheQueueAsItWas) {
    oPlayer.AddTracksNow(tracks({"a", "bad", "c"}));
    oPlayer.PlayFirstTrack();
    const int before = oPlayer.CurrentPlayingIndex();
    EXPECT_EQ(oPlayer.PlayNextTrackInList(), bspError);
    ASSERT_EQ(oMessages.size(), 1);
    EXPECT_TRUE(oMessages[0].startsWith("Error creating stream!\rFile: /music/bad.flac"));
    // The playing key still names a after the failure, although no row is marked as playing any
    // more. Code that needs to know whether something plays must look at the state or the marks,
    // not at this key.
    EXPECT_EQ(oPlayer.CurrentPlayingIndex(), before);
    EXPECT_EQ(oPlayer.Table().Count(), 3);
    for (const TPlayerRow& r : oPlayer.Table().Rows())
        EXPECT_FALSE(r.Playing);
}

TEST_F(QueueTest, PlayOnAnEmptyQueueKeepsTheStateAndSaysNothing) {
    // Having nothing to play is not an error: the call returns the state the queue already had.
    EXPECT_EQ(oPlayer.PlayCurrentTrack(), bspStopped);
    EXPECT_TRUE(oMessages.isEmpty());
    EXPECT_EQ(oPlayer.Status(), "none out of 0");
    EXPECT_EQ(oPlayer.ComputeDuration(), 0);
}

TEST_F(QueueTest, RandomByGroupsKeepsGroupsTogetherInTrackOrder) {
    // Group values differ only by spaces or case: each is its own group.
    std::vector<Row> rows;
    const char* groups[] = {"Sonata", "Sonata ", "sonata", "Partita", ""};
    // Makes 15 rows, three for each of five groups, with the members of a group apart from each
    // other. Track numbers come in as 3, 2, 1, so keeping the input order within a group would
    // fail the test.
    for (int rep = 0; rep < 3; ++rep)
        for (const char* g : groups)
            rows.push_back({"Bach", g, 3 - rep, g, "X"});
    oPlayer.AddTracksEnd(tracks(rows));
    const QStringList original = order();
    for (TEnumRandomizeMode mode : {erndCompositions, erndAlbums}) {
        // The order is random, so one good round could be luck; twenty make a split group likely
        // to show.
        for (int round = 0; round < 20; ++round) {
            oPlayer.RandomList(mode);
            EXPECT_EQ(oPlayer.IndexName(), "NDXRandomNdxTrackNumber");
            std::vector<QString> seq;
            std::vector<int> tracksSeen;
            for (int recNo : oPlayer.Table().Order()) {
                const TPlayerRow* r = oPlayer.Table().Find(recNo);
                // A value of -1 marks a row without a random number, which would sort outside its
                // group.
                EXPECT_NE(r->RandomNdx, -1);
                seq.push_back(mode == erndCompositions ? r->Composition : r->Album);
                tracksSeen.push_back(r->TrackNumber);
            }
            // Contiguous groups of three, each in track order 1, 2, 3.
            std::set<QString> done;
            // Steps from group to group. Reading i + 1 and i + 2 stays in range because the row
            // count is a multiple of three.
            for (size_t i = 0; i < seq.size(); i += 3) {
                EXPECT_EQ(seq[i], seq[i + 1]);
                EXPECT_EQ(seq[i], seq[i + 2]);
                // insert reports false when the value was seen before, which means the group
                // appears in two places.
                EXPECT_TRUE(done.insert(seq[i]).second) << "group split: " << seq[i].toStdString();
                EXPECT_EQ(tracksSeen[i], 1);
                // Each group holds the tracks 1, 2 and 3 once, so with 1 first and 3 last the
                // middle one must be 2.
                EXPECT_EQ(tracksSeen[i + 2], 3);
            }
            // Shuffling puts the cursor on the first row of the new order, so playing from the
            // cursor starts at the top.
            EXPECT_EQ(oPlayer.Table().CursorOrdinal(), 1);
        }
    }
    oPlayer.BackToOriginalOrder();
    EXPECT_EQ(order(), original);
}

// Shuffling must lose no row, repeat none and leave the stored positions alone, since these are
// what the manual order is rebuilt from.
TEST_F(QueueTest, RandomByTitlesIsAPermutationAndLeavesManualOrder) {
    oPlayer.AddTracksEnd(tracks({"a", "b", "c", "d", "e", "f", "g", "h"}));
    const auto before = positions();
    bool moved = false;
    // A fair shuffle of eight titles returns the same order once in 40320 times, so up to ten
    // tries are allowed before the test says that nothing moved.
    for (int i = 0; i < 10 && !moved; ++i) {
        oPlayer.RandomList(erndAll);
        QStringList o = order();
        moved = o != QStringList({"a", "b", "c", "d", "e", "f", "g", "h"});
        // After sorting, the list must equal the original titles, which proves that each is there
        // exactly once whatever the shuffle did.
        o.sort();
        EXPECT_EQ(o, QStringList({"a", "b", "c", "d", "e", "f", "g", "h"}));
        EXPECT_EQ(oPlayer.IndexName(), "NDXRandom");
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(positions(), before);
    oPlayer.RandomList(erndRecNo); // does nothing
    EXPECT_EQ(oPlayer.IndexName(), "NDXRandom");
}

// The rows mix "bach" and "Bach" to show that case is ignored: otherwise capital M would sort
// ahead of small b and row 2 would come last.
TEST_F(QueueTest, SortModesSelectTheirOrders) {
    oPlayer.AddTracksEnd(tracks(std::vector<Row>{{"Mozart", "Requiem", 2, "R", "Böhm"},
                                                 {"bach", "Mass", 1, "M", "Abbado"},
                                                 {"Mozart", "Requiem", 1, "R", "Böhm"},
                                                 {"Bach", "Cantata", 9, "C", "Abbado"}}));
    struct Case {
        TEnumSortMode mode;
        const char* index;
        QStringList order;
    } cases[] = {{esrtComposerCompostion, "NDXComposerCompositionTrackNumber", {"4", "2", "3", "1"}},
                 {esrtArtistAlbum, "NDXArtistAlbumTrackNumber", {"4", "2", "3", "1"}},
                 {esrtRecNo, "PK", {"1", "2", "3", "4"}},
                 {esrtNone, "", {"1", "2", "3", "4"}},
                 {erstIPosition, "NDXIposition", {"1", "2", "3", "4"}}};
    for (const Case& c : cases) {
        oPlayer.Sort(c.mode);
        EXPECT_EQ(oPlayer.IndexName(), c.index);
        EXPECT_EQ(order(), c.order) << c.index;
    }
    EXPECT_TRUE(oPlayer.Table().SetIndexName("ndxiPOSITION")) << "index names ignore case";
}

// The row removed is both the playing one and the cursor row, so the queue has to find a new
// cursor and still be able to stop.
TEST_F(QueueTest, RemovingRowsAndStopping) {
    oPlayer.AddTracksNow(tracks({"a", "b", "c"}));
    oPlayer.PlayFirstTrack();
    // Filling the queue has already given notices, so the check compares with this count and not
    // with zero.
    const int notified = oNotified;
    oPlayer.RemoveTrack(99);
    EXPECT_EQ(oNotified, notified) << "nothing to remove, nothing changed";
    oPlayer.RemoveTrack(1);
    EXPECT_EQ(order(), QStringList({"b", "c"}));
    EXPECT_EQ(cursorTitle(), "b") << "the cursor moves to the next row";
    oPlayer.Stop();
    EXPECT_EQ(oPlayer.CurrentPlayingIndex(), 0);
    EXPECT_FALSE(oPlayer.TrackIndexHasChanged());
}

// The row is filled by hand and never enters the queue: Line1 works from the row passed in and the
// line settings alone.
TEST_F(QueueTest, DisplayLines) {
    TPlayerRow r;
    r.Composer = "  Bach ";
    r.Title = "Allegro";
    r.Interpreters = "Gould\r\nBernstein";
    struct Case {
        const char* spec;
        // Parts are joined by » with outer spaces cut off. The missing composition still leaves
        // its separator after Bach, while the year, which this row does not set, adds none. Line
        // breaks between performers become &.
        const char* line;
    } cases[] = {{"etComposer;etComposition", "Bach » "},
                 {"etComposer;etTitle", "Bach » Allegro"},
                 {" etAlbumArtists ; ; etYear", "Gould & Bernstein"},
                 {"", ""},
                 {"etComposition", ""}};
    for (const Case& c : cases) {
        oPlayer.SetLineClassical1(c.spec);
        EXPECT_EQ(oPlayer.Line1(r), QString::fromUtf8(c.line)) << c.spec;
    }
    oPlayer.SetLineNotClassical1("etArtist;etTitle");
    // The flavor decides which setting Line1 reads. With jazz it takes the non-classical one, so
    // the same row now starts with the artist.
    oPlayer.Flavor = ecdjazz;
    r.Artist = "Evans";
    EXPECT_EQ(oPlayer.Line1(r), QString::fromUtf8("Evans » Allegro"));
    EXPECT_EQ(oPlayer.LineNotClassical1(), "etArtist;etTitle");
}

// Switching the output needs no track: nothing is played here, and each switch must leave the
// queue stopped with a buffer of 1000 ms.
TEST_F(QueueTest, OutputLettersChooseTheEngine) {
    struct Case {
        const char* letter;
        const char* kept;
    } cases[] = {{"A", "A"}, {"W", "W"}, {"D", "D"}, {"x", "D"}};
    for (const Case& c : cases) {
        oPlayer.SetOutput(c.letter);
        EXPECT_EQ(oPlayer.Output(), c.kept);
        EXPECT_EQ(oPlayer.BufferMilliSeconds(), 1000);
        EXPECT_EQ(oPlayer.State(), bspStopped);
    }
}

// A lone image is taken whatever its name, but with several the name must be a known one, so
// back.jpg and inlay.png give nothing.
TEST_F(QueueTest, FolderImageRule) {
    struct Case {
        QStringList files;
        const char* album;
        const char* chosen; // empty: no folder image
    } cases[] = {{{"a.flac"}, "", ""},
                 {{"scan 1.PNG", "a.flac"}, "", "scan 1.PNG"},
                 {{"cover.png", "front.jpg", "x.bmp"}, "", "front.jpg"},
                 {{"Cover.JPEG", "front.jpg"}, "", "Cover.JPEG"},
                 {{"cover.png", "Kind of Blue.jpg"}, "Kind of Blue", "Kind of Blue.jpg"},
                 {{"folder.bmp", "back.jpg"}, "", "folder.bmp"},
                 {{"back.jpg", "inlay.png"}, "", ""}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        for (const QString& f : c.files) {
            // Opening for writing creates an empty file, which is enough because the choice goes
            // by name and does not read the picture.
            QFile file(dir.filePath(f));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const QString got = TPlayer::FolderImage(dir.path(), c.album);
        EXPECT_EQ(QFileInfo(got).fileName(), QString::fromUtf8(c.chosen)) << c.files.join(",").toStdString();
    }
}

// Walks down the sources in order of preference: the stored picture, the row's own picture file,
// the folder image, and last the default from the store. Each step takes away the source that won
// before.
TEST_F(QueueTest, ThumbnailRule) {
    struct TCovers : ICoverSource {
        bool Connected() const override { return true; }
        QByteArray PictureForMD5(const QString& fMD5) override {
            // Knows one real key and the key N/A, under which the default picture is asked for.
            // The answers are plain words, so a check can tell which source was used.
            return fMD5 == "ABC" ? "stored" : fMD5 == "N/A" ? "default" : "";
        }
    } covers;
    QTemporaryDir dir;
    TPlayerRow r;
    // The audio file does not exist and need not: its path is used to find the folder in which to
    // look for images.
    r.FilePath = dir.filePath("missing.flac");
    EXPECT_TRUE(oPlayer.ThumbnailFor(r).isEmpty()) << "no store, no picture: no thumbnail";
    QImage img(400, 100, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(dir.filePath("art.png")));
    oPlayer.CoversClass = &covers;
    // The folder already holds art.png at this point, so getting the stored picture shows that the
    // store goes first.
    r.MD5 = "ABC";
    EXPECT_EQ(oPlayer.ThumbnailFor(r), "stored");
    r.MD5 = "FFF";
    r.ImageFilePath = dir.filePath("art.png");
    // The image is 400 by 100 and keeps its shape: a limit of 200 gives 200 by 50, and below a
    // limit of 256 gives 256 by 64. The two sizes also tell which of the two paths was taken.
    EXPECT_EQ(QImage::fromData(oPlayer.ThumbnailFor(r)).size(), QSize(200, 50))
        << "the picture file, fitted to 200";
    r.ImageFilePath.clear();
    EXPECT_EQ(QImage::fromData(oPlayer.ThumbnailFor(r)).size(), QSize(256, 64))
        << "the folder image, fitted to 256";
    QFile::remove(dir.filePath("art.png"));
    EXPECT_EQ(oPlayer.ThumbnailFor(r), "default");
}

// Covers the two ways of dropping: a single playlist is opened and its entries are queued, while a
// mixed selection is searched for audio files.
TEST_F(QueueTest, DroppedPaths) {
    QTemporaryDir dir;
    const QString d = dir.path() + '/';
    auto touch = [](const QString& fPath, const QByteArray& fText = {}) {
        QFile f(fPath);
        f.open(QIODevice::WriteOnly);
        f.write(fText);
    };
    // A reader that needs no real audio: every file reads, titled by its name.
    SetTrackFileReader([](const QString& fPath, TTrack& fTrack) {
        fTrack.Reset();
        fTrack.Title = QFileInfo(fPath).completeBaseName();
        // Returning false stands for a file that is found but cannot be read.
        return !fPath.contains("unreadable");
    });
    QDir().mkpath(d + "album");
    touch(d + "album/B.flac");
    touch(d + "album/a.mp3");
    touch(d + "album/cover.jpg");
    touch(d + "album/unreadable.wav");
    touch(d + "z.wav");
    // The entry is a bare name, so it can be found only by looking in the playlist's own folder.
    // The extension is in capitals to show that case does not matter.
    touch(d + "list.M3U8", "#EXTM3U\r\nz.wav\r\n");

    EXPECT_EQ(oPlayer.LoadDraggedPathsIntoPlayingQueue({d + "list.M3U8"}), 1)
        << "one playlist is loaded as such";
    EXPECT_EQ(order(), QStringList({"z"}));
    // Dropping adds to the queue, so z from the playlist has to go before the second drop is
    // counted.
    oPlayer.Empty();
    // The result counts the audio files found, not the rows added: a.mp3, B.flac, unreadable.wav
    // and z.wav make 4, but the unreadable one is not queued. The cover picture does not count
    // either.
    EXPECT_EQ(oPlayer.LoadDraggedPathsIntoPlayingQueue({d + "list.M3U8", d + "z.wav", "", "#x", d + "album"}),
              4);
    EXPECT_EQ(order(), QStringList({"a", "B", "z"})) << "sorted ignoring case; the playlist is not audio";
    EXPECT_EQ(cursorTitle(), "a");
    SetTrackFileReader({});
}

} // namespace
