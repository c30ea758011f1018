// The audio output engine through the null sink: states, seeking, end of
// track, error texts, and what reaches the output (captured to WAV).
#include "AudioSink.h"
#include "BassPlayer.h"
#include "BassPlayerASIO.h"
#include "BassPlayerWASAPI.h"
#include "Fixtures.h"
#include "Player.h"
#include "Translate.h"
#include "UserMessages.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The tests share one temporary folder of generated audio, while options and recorded messages
// belong to the fixture object and so start fresh for each test. The usual flow is
// SetOutputOptions, SetFileName, Play, polling HasStopped, then reading capture.wav back for
// comparison.
class EngineTest : public ::testing::Test {
protected:
    // Runs once before the first test, because making the files starts external programs. The FLAC
    // files must exist before the loop at the end decodes them to the .ref.wav files.
    static void SetUpTestSuite() {
        gDir = new QTemporaryDir;
        ASSERT_TRUE(gDir->isValid());
        const QString d = gDir->path() + QLatin1Char('/');
        ASSERT_TRUE(fixtures::MakeAudio(d + "s16.flac", 1.5, 44100, 2, 16));
        ASSERT_TRUE(fixtures::MakeAudio(d + "s24.flac", 1.5, 96000, 2, 24));
        ASSERT_TRUE(fixtures::MakeAudio(d + "mono.flac", 1.0, 44100, 1, 16));
        ASSERT_TRUE(fixtures::MakeAudio(d + "s16b.flac", 1.0, 44100, 2, 16));
        // Thirty seconds keep the seek arithmetic simple, with 50 % at 15 s, and leave the track
        // running while a test pauses and jumps. The last argument asks for silence instead of
        // noise.
        ASSERT_TRUE(fixtures::MakeAudio(d + "long.flac", 30, 44100, 2, 16, {}, {}, true));
        // Independent reference PCM: the flac program's own decoder.
        for (const char* n : {"s16", "s24", "s16b"})
            ASSERT_TRUE(fixtures::Run("flac", {"-s", "-d", "-f", "-o", d + n + ".ref.wav", d + n + ".flac"}));
    }
    // Deleting the QTemporaryDir also removes the folder with its fixtures and captures.
    static void TearDownTestSuite() { delete gDir; }

    // Starts from the null sink at full speed with no rate limit. Tests that need real time, a
    // rate limit or a device change oOptions before handing it to SetOutputOptions. The old
    // capture is removed so that a test cannot read the samples of the one before.
    void SetUp() override {
        TAudioOutputOptions& o = oOptions;
        o.ForceNull = true;
        o.Fast = true;
        o.NullMaxRate = 0;
        o.NullFixedRate = 48000;
        o.AlsaDevice = "hw:0,0";
        o.CaptureFile = path("capture.wav");
        QFile::remove(o.CaptureFile);
        oMessages.clear();
        // The handler captures this, so TearDown has to clear it before the fixture object is
        // destroyed. Messages are kept in order of arrival, and tests count them to prove that
        // nothing else was reported.
        quorvel::SetMessageHandler([this](quorvel::TMessageKind, const QString& fText) {
            oMessages << fText;
            return false;
        });
    }
    void TearDown() override { quorvel::SetMessageHandler({}); }

    static QString path(const QString& fName) { return gDir->path() + QLatin1Char('/') + fName; }

    // Plays the open stream to its end (fast null sink) as the panel's timer would.
    static bool playToEnd(TBassPlayer& fEngine) {
        // The 20 s limit turns an engine that never reports its end into a failed assertion
        // instead of a hung run.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            if (fEngine.HasStopped())
                return true;
            QThread::msleep(5);
        }
        return false;
    }

    static QTemporaryDir* gDir;
    TAudioOutputOptions oOptions;
    QStringList oMessages;
};
QTemporaryDir* EngineTest::gDir = nullptr;

TEST_F(EngineTest, StatesFollowOpenPlayPauseStop) {
    TBassPlayer e;
    e.SetOutputOptions(oOptions);
    EXPECT_EQ(e.State(), bspStopped);
    EXPECT_EQ(e.Play(), bspStopped) << "no stream: nothing to play";

    e.SetFileName(path("s16.flac"));
    ASSERT_EQ(e.State(), bspLoaded);
    EXPECT_EQ(e.DisplayDurationTime(), "00:02"); // 1.5 s rounds up
    EXPECT_NEAR(e.DurationSeconds(), 1.5, 0.01);

    oOptions.Fast = false; // so the track is still playing below: options hold from the next file
    // The s16.flac stream opened above keeps the old options. The real-time setting takes effect
    // with the SetFileName that follows, so the two calls must stay in this order.
    e.SetOutputOptions(oOptions);
    e.SetFileName(path("long.flac"));
    EXPECT_EQ(e.Play(), bspPlaying);
    EXPECT_EQ(e.Pause(), bspPaused);
    EXPECT_EQ(e.Pause(), bspPaused) << "pausing a paused stream changes nothing";
    EXPECT_FALSE(e.HasStopped()) << "a paused track has not ended";
    EXPECT_EQ(e.Play(), bspPlaying) << "play continues a paused stream";
    EXPECT_EQ(e.Stop(), bspStopped);
    EXPECT_EQ(e.FileName(), QString());
    EXPECT_EQ(e.Stop(), bspStopped);
    EXPECT_TRUE(oMessages.isEmpty()) << oMessages.join('\n').toStdString();
}

TEST_F(EngineTest, OpenFailuresGiveTheStreamMessage) {
    TBassPlayer e;
    e.SetOutputOptions(oOptions);
    struct Case {
        const char* file;
        bool create;
    } cases[] = {{"song.ogg", true}, {"missing.flac", false}, {"garbage.flac", true}};
    // Two of the files hold text instead of audio and missing.flac is never created. The state and
    // the error text must be the same in all three cases.
    for (const Case& c : cases) {
        const QString p = path(c.file);
        if (c.create) {
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("this is not audio");
        }
        e.SetFileName(p);
        EXPECT_EQ(e.State(), bspError) << c.file;
        EXPECT_EQ(e.ErrorString(), "Error creating stream!\rFile: " + p) << c.file;
    }
    // The failed opens only store their text. The single message counted below comes from
    // ShowError, which also appends the error code.
    e.ShowError();
    ASSERT_EQ(oMessages.size(), 1);
    EXPECT_TRUE(oMessages[0].startsWith("Error creating stream!\rFile: ")) << oMessages[0].toStdString();
    EXPECT_TRUE(oMessages[0].contains("\r\n(Error code: ")) << oMessages[0].toStdString();
}

TEST_F(EngineTest, MessagesFollowTheLanguage) {
    // The language is shared by the whole process, not held by the engine, so it must be set back
    // to 1 before the test ends or later tests would meet French texts. The checks in between are
    // EXPECT and not ASSERT, so a mismatch cannot skip that reset.
    quorvel::SetLanguage(2);
    TBassPlayer e;
    e.SetOutputOptions(oOptions);
    e.SetFileName(path("song.ogg"));
    EXPECT_EQ(e.ErrorString(),
              QString::fromUtf8("Erreur de création du flux musical!\rFichier: ") + path("song.ogg"));
    EXPECT_EQ(TBassDevice::StreamErrorText(2), "On ne peut pas ouvrir le fichier");
    quorvel::SetLanguage(1);
    EXPECT_EQ(TBassDevice::StreamErrorText(2), "can't open the file");
}

TEST_F(EngineTest, EveryFileTypeOfTheTableOpens) {
    // MakeAudio passes the codec text on for .m4a alone; the other types follow from the
    // extension. T.FLAC checks that the engine ignores case, which works because MakeAudio lowers
    // the suffix before choosing its arguments.
    struct Case {
        const char* file;
        const char* codec;
    } cases[] = {{"t.wav", ""},      {"t.mp3", ""},        {"t.aif", ""}, {"t.aiff", ""}, {"t.mp4", "aac"},
                 {"aac.m4a", "aac"}, {"alac.m4a", "alac"}, {"t.wma", ""}, {"T.FLAC", ""}};
    TBassPlayer e;
    e.SetOutputOptions(oOptions);
    for (const Case& c : cases) {
        const QString p = path(c.file);
        ASSERT_TRUE(fixtures::MakeAudio(p, 1.0, 44100, 2, 16, QString::fromLatin1(c.codec))) << c.file;
        e.SetFileName(p);
        EXPECT_EQ(e.State(), bspLoaded) << c.file;
        // The tolerance is wide because lossy encoders such as MP3 and AAC may pad the stream at
        // its ends.
        EXPECT_NEAR(e.DurationSeconds(), 1.0, 0.1) << c.file;
    }
}

TEST_F(EngineTest, EndOfTrackStopsTheEngineAfterEverySample) {
    TBassPlayer e;
    e.SetOutputOptions(oOptions);
    e.SetFileName(path("s16.flac"));
    ASSERT_EQ(e.Play(), bspPlaying);
    ASSERT_TRUE(playToEnd(e));
    EXPECT_EQ(e.State(), bspStopped);
    fixtures::TWavData cap;
    ASSERT_TRUE(fixtures::ReadWav(path("capture.wav"), cap));
    EXPECT_EQ(cap.Format, 3) << "the shared output takes float samples";
    EXPECT_EQ(cap.Rate, 44100);
    // 1.5 s at 44100 Hz is 66150 frames. The exact count shows that the last buffer is played out
    // before HasStopped reports the end.
    EXPECT_EQ(cap.Frames(), 66150) << "nothing lost or repeated";
}

// Compares the captured bytes with those of the flac program, so the engine's decoding is not
// checked against itself. The 16-bit and 24-bit files show that neither sample size is converted
// on its way out.
TEST_F(EngineTest, ExclusiveOutputIsBitExact) {
    for (const char* name : {"s16", "s24"}) {
        SCOPED_TRACE(name);
        // Both passes write to the same path, so the capture of the first must be gone before the
        // second is measured.
        QFile::remove(path("capture.wav"));
        TBassPlayerWASAPI e;
        e.SetOutputOptions(oOptions);
        e.SetFileName(path(QString::fromLatin1(name) + ".flac"));
        ASSERT_EQ(e.State(), bspLoaded);
        ASSERT_EQ(e.Play(), bspPlaying);
        ASSERT_TRUE(playToEnd(e));
        fixtures::TWavData cap, ref;
        ASSERT_TRUE(fixtures::ReadWav(path("capture.wav"), cap));
        ASSERT_TRUE(fixtures::ReadWav(path(QString::fromLatin1(name) + ".ref.wav"), ref));
        EXPECT_EQ(cap.Format, 1);
        EXPECT_EQ(cap.Bits, ref.Bits);
        EXPECT_EQ(cap.Rate, ref.Rate);
        // The size is compared apart from the content, because a failure here prints both numbers
        // while the comparison of the data can only say that they differ.
        EXPECT_EQ(cap.Data.size(), ref.Data.size());
        EXPECT_TRUE(cap.Data == ref.Data) << "samples changed on the way to the device";
    }
}

TEST_F(EngineTest, ChainedFilesFollowEachOtherSampleForSample) {
    TBassPlayerWASAPI e;
    e.SetOutputOptions(oOptions);
    e.SetFileName(path("s16.flac"));
    ASSERT_EQ(e.Play(), bspPlaying);
    // A refused file must not block the slot: the call after it names a file with the format of
    // the playing one, 44100 Hz, stereo and 16 bits, and that one is chained.
    e.SetNextFileName(path("s24.flac")); // another format: not chained
    e.SetNextFileName(path("s16b.flac"));
    // The end of the first file is reported even with a chained file waiting. The caller then
    // opens that file by name and plays it as it would without a chain, and the capture must still
    // run on without a gap.
    ASSERT_TRUE(playToEnd(e));
    EXPECT_EQ(e.State(), bspStopped);
    e.SetFileName(path("s16b.flac"));
    ASSERT_EQ(e.State(), bspLoaded);
    EXPECT_NEAR(e.DurationSeconds(), 1.0, 0.001) << "the chained file's length";
    ASSERT_EQ(e.Play(), bspPlaying);
    ASSERT_TRUE(playToEnd(e));

    fixtures::TWavData cap, a, b;
    ASSERT_TRUE(fixtures::ReadWav(path("capture.wav"), cap));
    ASSERT_TRUE(fixtures::ReadWav(path("s16.ref.wav"), a));
    ASSERT_TRUE(fixtures::ReadWav(path("s16b.ref.wav"), b));
    // At 4 bytes per frame the two parts are 66150 x 4 = 264600 and 44100 x 4 = 176400 bytes,
    // together 441000.
    EXPECT_EQ(cap.Data.size(), a.Data.size() + b.Data.size());
    EXPECT_TRUE(cap.Data == a.Data + b.Data) << "samples lost, repeated or changed at the join";
}

TEST_F(EngineTest, AChainIsDroppedWhenAnotherFileIsOpened) {
    TBassPlayer e;
    e.SetOutputOptions(oOptions);
    e.SetFileName(path("s16.flac"));
    ASSERT_EQ(e.Play(), bspPlaying);
    e.SetNextFileName(path("s16b.flac"));
    ASSERT_TRUE(playToEnd(e));
    e.SetFileName(path("mono.flac")); // the queue went elsewhere
    ASSERT_EQ(e.State(), bspLoaded);
    // The dropped s16b.flac also lasts 1.0 s, so the length alone could not tell the two files
    // apart. The name here and the channel count of the capture below do.
    EXPECT_NEAR(e.DurationSeconds(), 1.0, 0.001);
    EXPECT_EQ(e.FileName(), path("mono.flac"));
    ASSERT_EQ(e.Play(), bspPlaying);
    ASSERT_TRUE(playToEnd(e));
    fixtures::TWavData cap;
    ASSERT_TRUE(fixtures::ReadWav(path("capture.wav"), cap));
    EXPECT_EQ(cap.Channels, 1) << "the capture restarts with the new format";
    EXPECT_EQ(cap.Frames(), 44100);
}

// Runs a two-track queue to its end under two loop rules and uses the captured length to tell
// which tracks were heard. With eloopNone both play, 66150 + 44100 = 110250 frames; with
// eLoopOnlyOne the queue stops after one pass of the first.
TEST_F(EngineTest, TheQueueAdvancesTheEngineByItsLoopRule) {
    struct Case {
        TenumLoop loop;
        int frames; // captured at the end of the queue
    } cases[] = {{eloopNone, 66150 + 44100}, {eLoopOnlyOne, 66150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.loop));
        QFile::remove(path("capture.wav"));
        TPlayer q;
        q.SetOutput("W");
        q.SetOutputOptions(oOptions);
        TTrackArray tracks;
        for (const char* n : {"s16.flac", "s16b.flac"}) {
            tracks.push_back(std::make_unique<TTrack>());
            tracks.back()->FilePath = path(n);
        }
        q.AddTracksEnd(tracks);
        q.LoopType = c.loop;
        ASSERT_EQ(q.PlayFirstTrack(), bspPlaying);
        QElapsedTimer t;
        t.start();
        // PlayNextTrackInList is called in the same pass that sees the end, so a started track
        // makes IsPlayingState true again before the loop condition is tested. If nothing was
        // started, the loop ends there.
        while (q.IsPlayingState() && t.elapsed() < 20000) { // the player panel's timer
            if (q.HasStopped())
                q.PlayNextTrackInList();
            QThread::msleep(5);
        }
        EXPECT_EQ(q.State(), bspStopped);
        // The queue finishes on its first row in both cases, also after the second track was the
        // last one played.
        EXPECT_EQ(q.CurrentPlayingIndex(), 0);
        fixtures::TWavData cap;
        ASSERT_TRUE(fixtures::ReadWav(path("capture.wav"), cap));
        EXPECT_EQ(cap.Frames(), c.frames);
    }
    EXPECT_TRUE(oMessages.isEmpty()) << oMessages.join('\n').toStdString();
}

// With ForceNull off the engine tries the ALSA device named here, a card number no normal machine
// has. The o reference writes into oOptions itself, so the changes reach SetOutputOptions below.
TEST_F(EngineTest, AnOutputWithoutDeviceFallsBackToTheNullSink) {
    TAudioOutputOptions& o = oOptions;
    o.ForceNull = false;
    o.AlsaDevice = "hw:97,0";
    TBassPlayerWASAPI e;
    e.SetOutputOptions(oOptions);
    e.SetFileName(path("s16.flac"));
    ASSERT_EQ(e.State(), bspLoaded);
    // The name is checked before Play because the sink is already chosen when the file is opened.
    // The full frame count below shows that the fallback still plays and captures the whole track.
    EXPECT_EQ(e.OutputName(), "null");
    ASSERT_EQ(e.Play(), bspPlaying);
    ASSERT_TRUE(playToEnd(e));
    fixtures::TWavData cap;
    ASSERT_TRUE(fixtures::ReadWav(path("capture.wav"), cap));
    EXPECT_EQ(cap.Frames(), 66150);
    EXPECT_TRUE(oMessages.isEmpty()) << "a missing device is not the user's error";
}

TEST_F(EngineTest, ExclusiveOutputRefusesRatesAboveTheDevice) {
    // The limit lies between the two fixtures: 96000 Hz is refused and 44100 Hz accepted.
    // SetFileName shows the refusal at once, without the ShowError call that a failed open needs.
    oOptions.NullMaxRate = 48000;
    TBassPlayerWASAPI e;
    e.SetOutputOptions(oOptions);
    e.SetFileName(path("s24.flac"));
    EXPECT_EQ(e.State(), bspStopped) << "a refusal stops the engine, it is not an error";
    ASSERT_EQ(oMessages.size(), 1);
    EXPECT_EQ(oMessages[0], "This device max. sample rate: 48000\r" + path("s24.flac") +
                                "\rThis file sample rate: 96000\rYou cannot play this file in WASAPI!");
    e.SetFileName(path("s16.flac"));
    EXPECT_EQ(e.State(), bspLoaded) << "a file within the device's rates still plays";
}

TEST_F(EngineTest, LowLatencyOutputTakesStereoAtTheServerRate) {
    {
        // The inner scope destroys this engine before the next one opens its stream. The mono file
        // is reported when it is opened, yet Play still answers bspPlaying, and the first
        // HasStopped moves the state to stopped.
        TBassPlayerASIO e;
        e.SetOutputOptions(oOptions);
        e.SetFileName(path("mono.flac"));
        ASSERT_EQ(oMessages.size(), 1);
        EXPECT_TRUE(oMessages[0].startsWith("only stereo sources are supported"));
        EXPECT_EQ(e.Play(), bspPlaying);
        EXPECT_TRUE(e.HasStopped()) << "an unconnected stream ends at the first poll";
        EXPECT_EQ(e.State(), bspStopped);
    }
    TBassPlayerASIO e;
    e.SetOutputOptions(oOptions);
    e.SetFileName(path("s16.flac"));
    ASSERT_EQ(e.Play(), bspPlaying);
    ASSERT_TRUE(playToEnd(e));
    fixtures::TWavData cap;
    ASSERT_TRUE(fixtures::ReadWav(path("capture.wav"), cap));
    EXPECT_EQ(cap.Rate, 48000) << "resampled to the server's rate";
    // 1.5 s at the 48000 Hz set as NullFixedRate is 72000 frames. The margin is there because a
    // resampler need not return the exact count at the ends of a stream.
    EXPECT_NEAR(cap.Frames(), 72000, 100);
}

TEST_F(EngineTest, MuteHoldsForStreamsOpenedLater) {
    TBassPlayer e;
    e.SetOutputOptions(oOptions);
    // Mute is set while no stream exists, so the engine has to remember it and apply it to the
    // file opened next.
    e.SetMute(true);
    e.SetFileName(path("s16.flac"));
    ASSERT_EQ(e.Play(), bspPlaying);
    ASSERT_TRUE(playToEnd(e));
    fixtures::TWavData cap;
    ASSERT_TRUE(fixtures::ReadWav(path("capture.wav"), cap));
    // An empty capture would pass the next check with 0 equal to 0, so it is ruled out first. The
    // source is noise, which means that zero bytes throughout can only come from the mute.
    ASSERT_GT(cap.Data.size(), 0);
    EXPECT_EQ(cap.Data.count('\0'), cap.Data.size()) << "a muted player sent sound";
    EXPECT_TRUE(e.Mute());
}

TEST_F(EngineTest, SeekingAndJumpsStayInsideTheTrack) {
    oOptions.Fast = false; // positions move in real time
    TBassPlayer e;
    e.SetOutputOptions(oOptions);
    e.SetFileName(path("long.flac"));
    ASSERT_EQ(e.Play(), bspPlaying);

    e.SetCompletionRatio(50);
    EXPECT_EQ(e.CompletionRatio(), 50);
    EXPECT_NEAR(e.PositionSeconds(), 15.0, 0.5);
    // Jumps are relative to the current position: 15 - 20 gives -5, which is held at 0, and the
    // jump of 5 that follows then lands at 5 s. Its ratio of 5 / 30 is 16.7 %, rounded to 17.
    e.Jump(-20); // from 15 s
    EXPECT_LT(e.PositionSeconds(), 0.5) << "a jump back before the start lands at 0";
    e.Jump(5);
    EXPECT_NEAR(e.PositionSeconds(), 5.0, 0.5);
    EXPECT_EQ(e.DisplayRunningTime(), "00:05");
    EXPECT_EQ(e.CompletionRatio(), 17);

    ASSERT_EQ(e.Pause(), bspPaused);
    // The position is noted after Pause, when it no longer moves. The three seeks below must leave
    // it alone, although the ratio reads 0 afterwards while the position is still about 5 s.
    const double paused = e.PositionSeconds();
    e.Jump(10);
    e.SetPositionSeconds(25);
    e.SetCompletionRatio(80);
    EXPECT_EQ(e.CompletionRatio(), 0) << "seeking while paused only resets the ratio";
    EXPECT_NEAR(e.PositionSeconds(), paused, 0.05) << "nothing moves while paused";
    ASSERT_EQ(e.Play(), bspPlaying);
    EXPECT_NEAR(e.PositionSeconds(), paused, 0.3) << "play resumes where it paused";

    e.SetPositionSeconds(12.25);
    EXPECT_NEAR(e.PositionSeconds(), 12.25, 0.3) << "a seek to a time";
    e.SetPositionSeconds(-4);
    EXPECT_LT(e.PositionSeconds(), 0.3) << "a time before the start is the start";

    e.Jump(100);
    EXPECT_NEAR(e.PositionSeconds(), 30.0, 0.05) << "a jump past the end lands at the end";
    QElapsedTimer t;
    t.start();
    // The wait is far shorter than the track, so this passes only if the jump really moved
    // playback to the end rather than just the displayed position.
    while (!e.HasStopped() && t.elapsed() < 3000)
        QThread::msleep(10);
    EXPECT_EQ(e.State(), bspStopped) << "the end is found after a jump to it";

    e.SetFileName(path("long.flac"));
    e.Play();
    e.SetCompletionRatio(100);
    EXPECT_NEAR(e.PositionSeconds(), 30.0, 0.05) << "the slider at 100 goes to the last sample";
}

TEST_F(EngineTest, DecodingLibrariesOfAnotherVersionLeaveTheEngineInError) {
    EXPECT_TRUE(TBassDevice::LibraryVersionMatches());
    // The false argument stands for a failed version check, since the libraries loaded in this run
    // do match. The constructor itself reports the mismatch, which is why one message is already
    // there before any file is opened.
    struct TOtherLibraries : TBassPlayer {
        TOtherLibraries() : TBassPlayer(nullptr, false) {}
    };
    auto owned = std::make_unique<TOtherLibraries>();
    TOtherLibraries& e = *owned;
    ASSERT_EQ(oMessages.size(), 1);
    EXPECT_EQ(oMessages[0], "An incorrect version of FFmpeg was loaded");
    EXPECT_FALSE(e.LibrariesUsable());
    EXPECT_EQ(e.State(), bspError);
    // The error is permanent for this engine: opening, playing, pausing and stopping all leave it
    // in bspError. HasStopped stays false, so a polling caller does not take the error for the end
    // of a track.
    e.SetFileName(path("s16.flac"));
    EXPECT_EQ(e.State(), bspError);
    EXPECT_EQ(e.Play(), bspError);
    EXPECT_EQ(e.Pause(), bspError);
    EXPECT_EQ(e.Stop(), bspError);
    EXPECT_FALSE(e.HasStopped());
    EXPECT_EQ(e.State(), bspError);

    TPlayer q; // the queue meets the error on every track it tries
    // The queue takes ownership of the engine here, so it must outlive the uses of e above.
    // Playing through the queue adds a second message, this time with the error code.
    q.SetEngine(std::move(owned));
    TTrackArray tracks = NewTrackArray(1);
    tracks[0]->FilePath = path("s16.flac");
    q.AddTracksEnd(tracks);
    EXPECT_EQ(q.PlayFirstTrack(), bspError);
    EXPECT_EQ(q.CurrentPlayingIndex(), 0);
    ASSERT_EQ(oMessages.size(), 2);
    EXPECT_TRUE(oMessages[1].startsWith("An incorrect version of FFmpeg was loaded\r\n(Error code: "));
}

TEST_F(EngineTest, TimeTexts) {
    // Seconds are rounded, so 186.6 becomes 187 and reads 3 x 60 + 7. Minutes do not carry into
    // hours: 4502 s is 75 x 60 + 2. Negative and NaN input both give zero.
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {{0, "00:00"},    {187, "03:07"}, {186.6, "03:07"},
                 {4502, "75:02"}, {-1, "00:00"},  {NAN, "00:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(TBassPlayer::FormatTime(c.seconds), c.text) << c.seconds;

    TBassPlayer e;

    e.SetOutputOptions(oOptions);
    e.SetFileName(path("long.flac"));
    EXPECT_EQ(e.DisplayFractionDurationTime(0), "00:00"); // 1 % of 30 s
    EXPECT_EQ(e.DisplayFractionDurationTime(50), "00:15");
    EXPECT_EQ(e.DisplayFractionDurationTime(250), "00:30"); // at most the length
    EXPECT_EQ(TBassDevice::StreamErrorText(38), "the channel is a \"decoding channel\"");
    // A code without a text gives an empty string.
    EXPECT_EQ(TBassDevice::StreamErrorText(10), QString());
}

} // namespace
