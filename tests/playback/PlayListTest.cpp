// Playlist files: the XML form, UTF-8 and ANSI M3U, the last-play file.
#include "AudioDecoder.h"
#include "Fixtures.h"
#include "PlayListFiles.h"
#include "PlayLists.h"
#include "Player.h"
#include "UserMessages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps playlists, audio files and the last-play file in one temporary folder shared by the tests,
// so a file written by one test is still there for the next. Messages are recorded per test, and
// oAnswer is what the program gets back when it asks a question.
class PlayListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gDir = new QTemporaryDir;
        ASSERT_TRUE(gDir->isValid());
        // Points the data, state and home folders into the temporary one before a test asks for
        // LastPlayFileName, so the user's own last-play file is not touched.
        qputenv("XDG_DATA_HOME", (gDir->path() + "/data").toUtf8());
        qputenv("XDG_STATE_HOME", (gDir->path() + "/state").toUtf8());
        qputenv("HOME", gDir->path().toUtf8());
        QDir().mkpath(gDir->path() + "/música");
        // The tags feed the M3U test: the track number "5/12" must be read as 5, ALBUMARTISTS
        // supplies the interpreters, and the hyphen in the composer shows how names are written in
        // an EXTINF line.
        ASSERT_TRUE(fixtures::MakeAudio(file("Café.flac"), 1.0, 44100, 2, 16, {},
                                        {"title=Chaconne", "composer=Bach-Busoni", "artist=Hélène Grimaud",
                                         "COMPOSITION=Partita 2", "track=5/12", "ALBUMARTISTS=Grimaud"}));
        ASSERT_TRUE(fixtures::MakeAudio(file("b.flac"), 2.0, 48000, 2, 16, {},
                                        {"title=Gigue", "composer=Bach", "artist=Jean-Guihen Queyras"}));
    }
    static void TearDownTestSuite() { delete gDir; }
    // The folder name is not ASCII, so every path made here also tests the encoding of the
    // playlist forms.
    static QString file(const QString& fName) { return gDir->path() + "/música/" + fName; }
    static QString tmp(const QString& fName) { return gDir->path() + '/' + fName; }

    void SetUp() override {
        // oAnswer is read when a message arrives, so a test can change its answer between two
        // calls. TearDown removes the handler because it refers to this object.
        quorvel::SetMessageHandler([this](quorvel::TMessageKind, const QString& fText) {
            oMessages << fText;
            return oAnswer;
        });
    }
    void TearDown() override { quorvel::SetMessageHandler({}); }

    static QByteArray read(const QString& fFile) {
        QFile f(fFile);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    static void write(const QString& fFile, const QByteArray& fBytes) {
        QFile f(fFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fBytes);
    }
    // Follows Order() and not the storage order of Rows(), so a sorted queue is compared as the
    // user would hear it.
    static QStringList paths(const TPlayer& fPlayer) {
        QStringList out;
        for (int recNo : fPlayer.Table().Order())
            out << fPlayer.Table().Find(recNo)->FilePath;
        return out;
    }
    // The texts hold what an XML attribute cannot carry plainly: quotes, ampersands, angle
    // brackets and a line break. "Album <%1>" keeps its percent sign because arg() is not applied
    // to it, which tests the escaping of that sign itself. Picture, rating and MD5 differ by row
    // to cover filled and blank values.
    static TTrackArray sampleTracks() {
        TTrackArray a;
        for (int i = 0; i < 3; ++i) {
            auto t = std::make_unique<TTrack>();
            t->FilePath = QStringLiteral("/música/Dvořák %1 & \"friends\".flac").arg(i);
            t->ImageFilePath = i == 0 ? "/covers/a.jpg" : "";
            t->Album = "Album <%1>";
            t->Artist = "Artist/Band";
            t->TrackNumber = i + 1;
            t->Title = QStringLiteral("Title %1 A/B & C").arg(i);
            t->Composer = "Dvořák";
            t->Composition = "Symphony 9";
            t->Interpreters = "Kertész\r\nWiener Philharmoniker";
            t->Rating = i == 1 ? "4" : "";
            // Durations are fractions of a day: 187 s is 187 / 86400. Comparisons multiply by
            // 86400 again and allow for rounding.
            t->Duration = (187.0 + i) / 86400;
            t->Samplerate = 96000;
            t->MD5 = i == 2 ? "N/A" : "0123456789ABCDEF0123456789ABCDEF";
            a.push_back(std::move(t));
        }
        return a;
    }

    static QTemporaryDir* gDir;
    QStringList oMessages;
    bool oAnswer = false;
};
QTemporaryDir* PlayListTest::gDir = nullptr;

TEST_F(PlayListTest, XmlRoundTripKeepsEveryFieldAndTheCurrentTrack) {
    TPlayer out;
    out.AddTracksEnd(sampleTracks());
    out.Table().Next(); // the second row is current
    const QString name = LastPlayFileName();
    EXPECT_EQ(name, tmp("data/QuorvelLite/LastPlay.xml"));
    ASSERT_TRUE(out.SavePlayList(name, true));

    const QString text = QString::fromUtf8(read(name));
    EXPECT_TRUE(
        text.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<smil>\r\n<track>\r\n2\r\n</track>\r\n"
                        "<body>\r\n<seq>\r\n<audio src=\""))
        << text.left(200).toStdString();
    EXPECT_TRUE(text.endsWith("/>\r\n</seq>\r\n</body>\r\n</smil>\r\n"));
    // Slash and ampersand are written as percent codes. The line break below must be one too,
    // because an XML parser turns a plain line break in an attribute into a space.
    EXPECT_TRUE(text.contains("title=\"Title 0 A%2FB %26 C\" "));
    EXPECT_TRUE(text.contains("interpreters=\"Kertész%0D%0AWiener Philharmoniker\" "));
    EXPECT_TRUE(text.contains(
        "duration=\"00:03:07\" samplerate=\"96000\" md5=\"0123456789ABCDEF0123456789ABCDEF\" />"));
    EXPECT_FALSE(text.contains("rating=\"\"")) << "blank values are left out";

    TPlayer in;
    EXPECT_EQ(in.LoadPlayListXML(name, true, true), 3);
    ASSERT_EQ(in.Table().Count(), 3);
    const TTrackArray want = sampleTracks();
    for (int i = 0; i < 3; ++i) {
        const TPlayerRow& r = in.Table().Rows()[size_t(i)];
        const TTrack& t = *want[size_t(i)];
        EXPECT_EQ(r.FilePath, t.FilePath);
        EXPECT_EQ(r.ImageFilePath, t.ImageFilePath);
        EXPECT_EQ(r.Album, t.Album);
        EXPECT_EQ(r.Artist, t.Artist);
        EXPECT_EQ(r.TrackNumber, t.TrackNumber);
        EXPECT_EQ(r.Title, t.Title);
        EXPECT_EQ(r.Composer, t.Composer);
        EXPECT_EQ(r.Composition, t.Composition);
        EXPECT_EQ(r.Interpreters, t.Interpreters);
        EXPECT_EQ(r.Rating, t.Rating);
        EXPECT_NEAR(r.Duration * 86400, t.Duration * 86400, 0.01);
        EXPECT_EQ(r.Samplerate, t.Samplerate);
        EXPECT_EQ(r.MD5, t.MD5);
        // Rows are indexed from 0 while record numbers and positions start at 1. The cursor
        // checked after the loop holds a record number, so 2 means the second row.
        EXPECT_EQ(r.RecNo, i + 1);
        EXPECT_EQ(r.IPosition, i + 1);
    }
    EXPECT_EQ(in.Table().Cursor(), 2) << "the current track comes back";
}

TEST_F(PlayListTest, LastPlayFileRestoresTheQueueAtStart) {
    // Another test may have left a last-play file in the shared folder, so it is removed to get a
    // real first start.
    QFile::remove(LastPlayFileName());
    TPlayer first;
    EXPECT_EQ(RestoreLastPlay(first), 0) << "no file yet: an empty queue";
    EXPECT_TRUE(oMessages.isEmpty());
    first.AddTracksEnd(sampleTracks());
    first.Table().Last();
    ASSERT_TRUE(SaveLastPlay(first));
    TPlayer next;
    EXPECT_EQ(RestoreLastPlay(next), 3);
    EXPECT_EQ(paths(next), paths(first));
    EXPECT_EQ(next.Table().CursorOrdinal(), 3);
}

TEST_F(PlayListTest, ARandomOrderIsSavedAsThePlainSequence) {
    TPlayer out;
    out.AddTracksEnd(sampleTracks());
    // The keys 30, 10 and 20 put the rows in the order 2, 3, 1. The file stores that order as its
    // plain sequence, so the reading queue needs neither the keys nor the sort to play the same
    // way.
    out.Table().Rows()[0].RandomNdx = 30;
    out.Table().Rows()[1].RandomNdx = 10;
    out.Table().Rows()[2].RandomNdx = 20;
    out.Sort(esrtRandom);
    out.Table().SetCursor(3); // second in the random order
    ASSERT_TRUE(out.SavePlayList(tmp("random.txt"), true)) << "any other extension writes the XML form";
    EXPECT_TRUE(read(tmp("random.txt")).startsWith("<?xml"));
    TPlayer in;
    in.LoadPlayListXML(tmp("random.txt"), true, true);
    EXPECT_EQ(paths(in), paths(out));
    EXPECT_EQ(in.Table().Current()->FilePath, out.Table().Current()->FilePath);
}

TEST_F(PlayListTest, LoadingIntoAQueueGivesFreshKeys) {
    TPlayer out;
    out.AddTracksEnd(sampleTracks());
    out.Table().Next();
    ASSERT_TRUE(out.SavePlayList(tmp("add.xml"), true));

    // Two rows remain after the removal and three are added, so positions go on with 4, 5 and 6.
    // The file's second track is current, which makes it row 2 + 2 = 4 of the joined queue.
    TPlayer in;
    in.AddTracksEnd(sampleTracks());
    in.RemoveTrack(1); // rows 2, 3 with positions 2, 3 remain
    EXPECT_EQ(in.LoadPlayList(tmp("add.xml"), false), 3);
    // A set drops duplicates, so a size of 5 proves that no loaded row reused a key of the rows
    // already there.
    std::set<int> recNos, positions;
    for (const TPlayerRow& r : in.Table().Rows()) {
        recNos.insert(r.RecNo);
        positions.insert(r.IPosition);
    }
    EXPECT_EQ(recNos.size(), 5u);
    EXPECT_EQ(positions, (std::set<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(in.Table().CursorOrdinal(), 4) << "the file's current track among its own rows";
}

TEST_F(PlayListTest, TextFieldsOfTheXmlForm) {
    // The first run of digits counts, up to six of them: "x12y" gives 12 and "1234567" gives
    // 123456. Text without a digit falls back to 1, while an empty text and "-1" give -1.
    struct TrackCase {
        const char* text;
        int n;
    } tracks[] = {{"", -1}, {"-1", -1}, {"abc", 1}, {"x12y", 12}, {"1234567", 123456}, {" 3 ", 3}};
    for (const TrackCase& c : tracks)
        EXPECT_EQ(TSmilPlayLists::ParseCurrentTrack(c.text), c.n) << c.text;
    // Three numeric parts are required, but minutes may exceed 59: "01:75:30" is 3600 + 4500 + 30
    // = 8130 s. A fraction of a second is dropped. Refused texts leave the 0 that d was set to
    // before the call.
    struct DurationCase {
        const char* text;
        bool ok;
        int seconds;
    } durations[] = {{"00:03:07", true, 187},
                     {"01:75:30", true, 8130},
                     {"00:01:05.9", true, 65},
                     {"3:07", false, 0},
                     {"aa:bb:cc", false, 0}};
    for (const DurationCase& c : durations) {
        double d = 0;
        EXPECT_EQ(TSmilPlayLists::ParseDurationText(c.text, d), c.ok) << c.text;
        EXPECT_NEAR(d * 86400, c.seconds, 0.01) << c.text;
    }
    // Writing brings the parts back into range, so the 75 minutes accepted above come out as
    // 02:15:30.
    EXPECT_EQ(TSmilPlayLists::DurationText(8130.0 / 86400), "02:15:30");
}

// Saves the same two files in both M3U forms and loads them again. The .m3u8 form starts with a
// byte order mark and the .m3u form does not, yet both are UTF-8. The classical flag selects the
// composer instead of the artist for the EXTINF text, and a hyphen inside that name is written as
// a slash.
TEST_F(PlayListTest, M3UFormsRoundTrip) {
    struct Case {
        const char* name;
        bool bom;
        bool classical;
        const char* firstInfo;
    } cases[] = {{"list.m3u8", true, true, "#EXTINF:1,Bach/Busoni - Chaconne"},
                 {"list.m3u", false, false, "#EXTINF:1,Hélène Grimaud - Chaconne"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlayer out;
        ASSERT_EQ(out.AddFilesByPath({file("Café.flac"), file("b.flac")}), 2);
        const TPlayerRow& first = out.Table().Rows()[0];
        EXPECT_EQ(first.Title, "Chaconne");
        EXPECT_EQ(first.Composition, "Partita 2");
        EXPECT_EQ(first.TrackNumber, 5);
        EXPECT_EQ(first.Interpreters, "Grimaud");
        EXPECT_EQ(first.Samplerate, 44100);
        ASSERT_TRUE(out.SavePlayList(tmp(c.name), c.classical));
        const QByteArray bytes = read(tmp(c.name));
        EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), c.bom);
        // The byte order mark is taken off so that the first line can be compared in the same way
        // for both forms.
        const QStringList lines = QString::fromUtf8(bytes).remove(QChar(0xFEFF)).split("\r\n");
        EXPECT_EQ(lines.value(0), "#EXTM3U");
        EXPECT_EQ(lines.value(1), QString::fromUtf8(c.firstInfo));
        EXPECT_EQ(lines.value(2), file("Café.flac"));
        EXPECT_EQ(lines.value(3),
                  c.classical ? "#EXTINF:2,Bach - Gigue" : "#EXTINF:2,Jean/Guihen Queyras - Gigue");

        TPlayer in;
        // The row already in the queue is also in the list, so a load that did not clear first
        // would end with three rows instead of two.
        in.AddFilesByPath({file("b.flac")});
        EXPECT_EQ(in.LoadPlayList(tmp(c.name), true), 2);
        EXPECT_EQ(paths(in), QStringList({file("Café.flac"), file("b.flac")}))
            << "the clear flag empties first";
    }
}

TEST_F(PlayListTest, M3UFromWindowsIsReadAsWindows1252WithBackslashes) {
    const QString folder = gDir->path() + "/música/";
    // Latin-1 and Windows-1252 agree on the accented letter of the folder name, so this gives the
    // bytes that Windows would write.
    QByteArray windowsPath = folder.toLatin1(); // as Windows writes it
    windowsPath.replace('/', '\\');
    // The lone byte E9 is not valid UTF-8, which makes the reader fall back to Windows-1252. The
    // list also mixes the case of its directives and holds a comment, a name relative to the
    // list's folder, an absolute path with backslashes, a missing file and an empty line. Two
    // entries remain.
    const QByteArray bytes = "#EXTm3u\r\n#extINF:1,x - y\r\n#comment\r\nCaf\xE9.flac\r\n" + windowsPath +
                             "b.flac\r\nsub\\missing.flac\r\n\r\n";
    write(folder + "win.m3u", bytes);
    TPlayer in;
    EXPECT_EQ(in.LoadPlayList(folder + "win.m3u", false), 2);
    EXPECT_EQ(paths(in), QStringList({file("Café.flac"), file("b.flac")}));
    EXPECT_TRUE(oMessages.isEmpty()) << "missing entries are skipped silently";

    // The XML form: a backslash path that exists with slashes is taken so; another is kept as written.
    QString xmlPath = file("b.flac");
    xmlPath.replace('/', '\\');
    write(tmp("win.xml"), ("<smil><body><seq><audio src=\"" + xmlPath +
                           "\" /><audio src=\"C:\\a.flac\" />"
                           "</seq></body></smil>")
                              .toUtf8());
    TPlayer x;
    EXPECT_EQ(x.LoadPlayListXML(tmp("win.xml"), true, true), 2);
    EXPECT_EQ(paths(x), QStringList({file("b.flac"), "C:\\a.flac"}));

    // Byte 81 has no character in Windows-1252 and is kept as U+0081, which is C2 81 in UTF-8. The
    // other three bytes map to the euro sign, a quotation mark and an accented letter.
    EXPECT_EQ(DecodeWindows1252("\x80\x93\xE9\x81"), QString::fromUtf8("€“é\xC2\x81"));
    // Valid UTF-8 is recognised even with the flag off: C3 A9 becomes one letter and not two.
    EXPECT_EQ(DecodeM3ULines("caf\xC3\xA9\r\nx", false), QStringList({QString::fromUtf8("café"), "x"}));
}

TEST_F(PlayListTest, LoadErrorsAreReported) {
    TPlayer p;
    EXPECT_EQ(p.LoadPlayList(tmp("nothing.xml"), true), 0);
    write(tmp("list.pls"), "[playlist]");
    EXPECT_EQ(p.LoadPlayList(tmp("list.pls"), true), 0);
    write(tmp("broken.xml"), "<smil><body><seq><audio src=");
    EXPECT_EQ(p.LoadPlayList(tmp("broken.xml"), true), 0);
    // Each of the three failed loads gives one message, in the order of the calls. The third is
    // checked in parts because the parser words its own reason.
    ASSERT_EQ(oMessages.size(), 3);
    EXPECT_EQ(oMessages.mid(0, 2), QStringList({tmp("nothing.xml") + "\rDoes not exists",
                                                tmp("list.pls") + "\r.pls Audio format is not supported"}));
    EXPECT_TRUE(oMessages[2].startsWith(tmp("broken.xml") + "\r")) << oMessages[2].toStdString();
    EXPECT_TRUE(oMessages[2].contains("line 1")) << "the parser's reason";
    // LoadPlayListFrom has its own text for a missing file, different from the one LoadPlayList
    // gives above.
    EXPECT_EQ(LoadPlayListFrom(p, tmp("gone.m3u"), true), 0);
    EXPECT_EQ(oMessages.last(), tmp("gone.m3u") + "\rNot found");
}

TEST_F(PlayListTest, SaveAsAsksBeforeReplacing) {
    TPlayer p;
    p.AddTracksEnd(sampleTracks());
    write(tmp("old.xml"), "old");
    // With the answer no, the file must keep its old bytes and the question must be the last
    // message. With yes, the question is followed by the "Saved" message, so last() then finds
    // that one.
    oAnswer = false;
    EXPECT_FALSE(SavePlayListAs(p, tmp("old.xml"), true));
    EXPECT_EQ(read(tmp("old.xml")), "old");
    EXPECT_EQ(oMessages.last(), "File " + tmp("old.xml") + " Exists\rDo you want to replace it?");
    oAnswer = true;
    EXPECT_TRUE(SavePlayListAs(p, tmp("old.xml"), true));
    EXPECT_EQ(oMessages.last(), tmp("old.xml") + "\rSaved");
    TPlayer in;
    EXPECT_EQ(in.LoadPlayListXML(tmp("old.xml"), true, true), 3);
}

// Files from outside: the program never crashes on them, never opens
// anything but a regular local file from them, and tells why it refuses one.
TEST_F(PlayListTest, HostilePlaylistsAreRefusedOrFilteredWithoutBlocking) {
    // A reader that calls itself for each level could run out of stack at 60000 nested elements.
    // The load must give up at a depth limit and report it, although the XML is well formed.
    QByteArray deep = "<smil><body>";
    for (int i = 0; i < 60000; ++i)
        deep += "<seq>";
    for (int i = 0; i < 60000; ++i)
        deep += "</seq>";
    deep += "</body></smil>";
    write(tmp("deep.xml"), deep);
    TPlayer p;
    EXPECT_EQ(p.LoadPlayList(tmp("deep.xml"), true), 0);
    ASSERT_EQ(oMessages.size(), 1);
    EXPECT_TRUE(oMessages[0].contains("nested deeper than")) << oMessages[0].toStdString();

    {
        // The content is one byte more than 64 MiB. The block closes the file, so the full size is
        // on disk before the load looks at it.
        QFile big(tmp("big.m3u"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(64 * 1024 * 1024 + 1, '\n'));
    }
    EXPECT_EQ(p.LoadPlayList(tmp("big.m3u"), true), 0);
    EXPECT_EQ(oMessages.last(), tmp("big.m3u") + "\rfile too large");
    QFile::remove(tmp("big.m3u"));

    // A FIFO as a row's file and as its picture, and a URL: reading any of
    // them would block the window thread (thumbnails are made as the list
    // loads). A watchdog opens the FIFO's other end should a reader wait on it.
    const QByteArray fifo = QFile::encodeName(tmp("pipe.flac"));
    ::unlink(fifo.constData());
    // mkfifo fails if the name exists, so a leftover is unlinked first.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const QString real = file("b.flac");
    // Three rows with one usable among them: the percent codes of the first decode to an http
    // address, the second is the FIFO itself, and the third is a real file whose picture is the
    // FIFO. The third must be kept without its picture.
    write(tmp("hostile.xml"), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<smil><body><seq>\r\n"
                              "<audio src=\"http:%2F%2F127.0.0.1:9%2Fa.flac\" title=\"net\" />\r\n"
                              "<audio src=\"" + fifo + "\" title=\"fifo\" />\r\n"
                              "<audio src=\"" + real.toUtf8() + "\" img=\"" + fifo + "\" title=\"real\" />\r\n"
                              "</seq></body></smil>\r\n");
    std::atomic<bool> done{false};
    std::atomic<bool> blocked{false};
    // Waits up to 100 x 100 ms = 10 s for the main thread and then counts it as blocked.
    // O_NONBLOCK makes the open fail at once when nobody is reading, so the watchdog cannot hang
    // on the FIFO itself. Opening and closing the write end lets a waiting reader see the end of
    // file, and the loop repeats this for further reads.
    std::thread watchdog([&] {
        for (int i = 0; i < 100 && !done.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        while (!done.load()) {
            blocked = true;
            const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    TPlayer h;
    const int n = h.LoadPlayList(tmp("hostile.xml"), true);
    // The decoder makes the same check for rows that became FIFOs since.
    QString why;
    EXPECT_FALSE(TAudioDecoder().Open(QString::fromUtf8(fifo), why));
    EXPECT_EQ(why, "not a regular file");
    EXPECT_FALSE(TAudioDecoder().Open("http://127.0.0.1:9/a.flac", why));
    // Must be set before join, since the watchdog loops until it sees it. No ASSERT may stand
    // between starting the thread and joining it: leaving the test with a joinable std::thread
    // would end the whole program.
    done = true;
    watchdog.join();
    EXPECT_FALSE(blocked.load()) << "a reader waited on the FIFO";
    EXPECT_EQ(n, 1);
    ASSERT_EQ(h.Table().Count(), 1);
    EXPECT_EQ(h.Table().Rows()[0].FilePath, real);
    EXPECT_TRUE(h.Table().Rows()[0].ImageFilePath.isEmpty());
    ::unlink(fifo.constData());
}

// A control character in a tag (an old tagger's leftover) neither makes the
// last-play file unreadable nor loses the queue; a file the last start could
// not read is set aside, never written over.
TEST_F(PlayListTest, ControlCharactersSurviveASaveAndReloadOfTheQueue) {
    TPlayer out;
    TTrackArray tracks = sampleTracks();
    // XML 1.0 does not allow these characters at all, not even as numeric references, so they have
    // to be dropped on the way. The rest of the text, spaces included, must come back unchanged.
    tracks[0]->Title = QStringLiteral("Largo\x01 e\x1F pianissimo\x0B");
    tracks[1]->Composer = QStringLiteral("Dvo\x02řák");
    out.AddTracksEnd(std::move(tracks));
    ASSERT_TRUE(SaveLastPlay(out));
    TPlayer in;
    EXPECT_EQ(RestoreLastPlay(in), 3);
    ASSERT_EQ(in.Table().Count(), 3);
    EXPECT_EQ(in.Table().Rows()[0].Title, QStringLiteral("Largo e pianissimo"));
    EXPECT_EQ(in.Table().Rows()[1].Composer, QStringLiteral("Dvořák"));

    // Cut off before the closing tags and with a control character in the title, so the restore
    // gives an empty queue.
    const QByteArray broken = "<smil><track>1</track><body><seq><audio src=\"/a.flac\" title=\"\x01\"/>";
    write(LastPlayFileName(), broken);
    TPlayer next;
    EXPECT_EQ(RestoreLastPlay(next), 0);
    next.AddTracksEnd(sampleTracks());
    // The save after the failed restore moves the unreadable file aside before writing the new
    // one. The old bytes must be found under the added suffix, and the last-play file must load
    // again.
    ASSERT_TRUE(SaveLastPlay(next));
    EXPECT_EQ(read(LastPlayFileName() + ".unreadable"), broken);
    TPlayer last;
    EXPECT_EQ(RestoreLastPlay(last), 3);
}

// A dropped folder holding a name Qt cannot carry: the others are queued and
// the name is reported with its bytes escaped.
TEST_F(PlayListTest, NamesThatAreNotUtf8AreReportedWhenQueued) {
    const QString folder = tmp("drop");
    QDir().mkpath(folder + "/sub");
    ASSERT_TRUE(QFile::copy(file("b.flac"), folder + "/good.flac"));
    const QByteArray native = QFile::encodeName(folder);
    ASSERT_TRUE(QFile::copy(file("b.flac"), folder + "/sub/x.flac"));
    // The copy is made under a plain name first and then renamed through the system call, because
    // a QString cannot carry the single byte E9 to the file system.
    ASSERT_EQ(::rename((native + "/sub/x.flac").constData(), (native + "/sub/Caf\xe9.flac").constData()), 0);
    TPlayer p;
    // The folder is searched with its subfolders: good.flac is the one track queued, and the file
    // under sub is reached but only reported.
    EXPECT_EQ(p.LoadDraggedPathsIntoPlayingQueue({folder}), 1);
    ASSERT_EQ(oMessages.size(), 1);
    EXPECT_EQ(oMessages[0], folder + "/sub/Caf\\xE9.flac: file name is not valid UTF-8: rename it");
    ::unlink((native + "/sub/Caf\xe9.flac").constData()); // Qt could not remove it
}

} // namespace
