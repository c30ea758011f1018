// The queue's controller as a state machine: what its commands and its timer
// do to the queue and the engine, and the signals they emit, over an engine
// without audio; and two controllers side by side on the null output.
#include "FakeEngine.h"
#include "Fixtures.h"
#include "PlayerController.h"
#include "UserMessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Gives the controller a fake engine, sends it commands and compares the exact signals that
// follow. The fixture keeps a plain pointer to the engine, so a test can set Ended and call Tick
// instead of waiting for a track to finish. Once record has connected the signals they become
// lines in oLog, which takeLog hands over and empties; messages meant for the user go to
// oMessages. The state words in that log are looked up by enum value, so the array in stateName
// must keep the order of TPlayerState. The last test does without the fixture and compares what
// two controllers write to their capture files.
const char* stateName(TPlayerState fState) {
    static const char* names[] = {"error", "stopped", "loaded", "playing", "paused"};
    return names[fState];
}

// QCoreApplication keeps references to argc and argv for as long as it lives, which is why they
// are static and not locals. An instance that already exists is kept, since Qt allows one
// application object at a time, so the call can be repeated.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "playback_controller_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives for the whole run: the timer needs it
}

// SetUp runs anew for each test, so keys, cursor, loop mode and log start fresh each time. The
// application object is the one thing the tests share.
class ControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    void SetUp() override {
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        // The controller owns the engine; oEngine just looks at it and is valid while the
        // controller keeps that engine.
        auto e = std::make_unique<TFakeEngine>();
        oEngine = e.get();
        oCtl.SetEngine(std::move(e));
        // The handler captures this fixture and is set globally, so TearDown has to remove it
        // before the fixture is destroyed; otherwise a later message would write into a dead
        // object.
        quorvel::SetMessageHandler([this](quorvel::TMessageKind, const QString& fText) {
            oMessages << fText;
            return false;
        });
    }
    void TearDown() override { quorvel::SetMessageHandler({}); }

    // Tracks of 60 s each (fSeconds when given), titled by their names.
    static TTrackArray tracks(std::initializer_list<const char*> fNames, int fSeconds = 60) {
        TTrackArray a = NewTrackArray(int(fNames.size()));
        int i = 0;
        for (const char* n : fNames) {
            TTrack& t = *a[size_t(i++)];
            t.FilePath = QStringLiteral("/music/") + n + ".flac";
            t.Title = n;
            // Durations are fractions of a day: 60 s is 60 / 86400, about 0.000694. The controller
            // reports milliseconds, so three such tracks come back as 180000.
            t.Duration = fSeconds / 86400.0;
        }
        return a;
    }

    // Every signal, in order, as text.
    void record() {
        QObject::connect(&oCtl, &TPlayerController::TrackChanged, [this](int fRecNo, const TTrackRecNo& fTrack) {
            // When playback stops the title is empty and the text would end in a space; trimmed
            // turns it into "track -1".
            oLog << QStringLiteral("track %1 %2").arg(fRecNo).arg(fTrack.Title).trimmed();
        });
        QObject::connect(&oCtl, &TPlayerController::StateChanged,
                         [this](TPlayerState fState) { oLog << QStringLiteral("state ") + stateName(fState); });
        QObject::connect(&oCtl, &TPlayerController::PositionChanged, [this](qint64 fElapsed, qint64 fTotal) {
            oLog << QStringLiteral("position %1 %2").arg(fElapsed).arg(fTotal);
        });
        // The kind is logged as its number, so an addition reads "queue 1 [1,2] 2 rows 120 s": the
        // keys concerned, then the count and total length of the whole queue after the change.
        QObject::connect(&oCtl, &TPlayerController::QueueChanged, [this](const TQueueChange& fChange) {
            QStringList keys;
            for (int k : fChange.RecNos)
                keys << QString::number(k);
            oLog << QStringLiteral("queue %1 [%2] %3 rows %4 s")
                        .arg(fChange.Kind)
                        .arg(keys.join(','))
                        .arg(fChange.Count)
                        .arg(fChange.DurationMs / 1000);
        });
        QObject::connect(&oCtl, &TPlayerController::ErrorRaised,
                         [this](const QString& fText) { oLog << QStringLiteral("error ") + fText.section('\r', 0, 0); });
    }
    // Returns the lines and leaves the log empty in one step, so each comparison covers just the
    // signals since the previous call.
    QStringList takeLog() { return std::exchange(oLog, {}); }

    // Finds a row's key by title, the first match winning. Keys start at 1, so 0 means that no row
    // has the title.
    int recNoOf(const QString& fTitle) const {
        for (const TPlayerRow& r : oCtl.Player().Table().Rows())
            if (r.Title == fTitle)
                return r.RecNo;
        return 0;
    }
    QString playing() const { return oCtl.Player().PlayingTrackInfo().Title; }

    TPlayerController oCtl;
    TFakeEngine* oEngine = nullptr;
    QStringList oMessages;
    QStringList oLog;
};

// Each row of the table is one start, one trigger and the expected result. With eloopOne the
// buttons repeat the same track just as its end does, and with eLoopOnlyOne each trigger stops.
TEST_F(ControllerTest, EndOfTrackAndNextPreviousFollowTheLoopMode) {
    enum TTrigger { EndOfTrack, NextButton, PreviousButton };
    struct Case {
        TenumLoop loop;
        const char* from;
        TTrigger trigger;
        const char* then; // the track playing afterwards; empty: stopped
    } cases[] = {
        {eloopNone, "a", EndOfTrack, "b"},     {eloopNone, "c", EndOfTrack, ""},
        {eloopAll, "c", EndOfTrack, "a"},      {eloopOne, "b", EndOfTrack, "b"},
        {eLoopOnlyOne, "a", EndOfTrack, ""},   {eloopNone, "c", NextButton, ""},
        {eloopNone, "a", PreviousButton, ""},  {eloopNone, "b", PreviousButton, "a"},
        {eloopAll, "c", NextButton, "a"},      {eloopAll, "a", PreviousButton, "c"},
        {eloopOne, "c", NextButton, "c"},      {eloopOne, "a", PreviousButton, "a"},
        {eLoopOnlyOne, "a", NextButton, ""},   {eLoopOnlyOne, "b", PreviousButton, ""},
    };
    record();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loop " << c.loop << " from " << c.from << " trigger " << c.trigger);
        // Replaces the queue of the previous case, so the keys are 1 to 3 again and what that case
        // left playing does not matter.
        oCtl.AddTracksNow(tracks({"a", "b", "c"}));
        oCtl.SetLoopMode(c.loop);
        ASSERT_TRUE(oCtl.PlayRow(recNoOf(c.from)));
        ASSERT_EQ(oCtl.State(), bspPlaying);
        ASSERT_TRUE(oCtl.TimerActive());
        // Drops the signals of filling the queue and starting the track, leaving those of the
        // trigger alone.
        takeLog();
        switch (c.trigger) {
        case EndOfTrack:
            // Ended may still be set by an earlier case, so this first tick also shows that
            // starting a track clears it in the engine; otherwise the queue would advance here.
            oCtl.Tick();
            EXPECT_EQ(takeLog(), QStringList{"position 0 0"}) << "a tick before the end only reports the position";
            oEngine->Ended = true;
            oCtl.Tick();
            break;
        case NextButton:
            oCtl.Next();
            break;
        case PreviousButton:
            oCtl.Previous();
            break;
        }
        const QString then = QString::fromLatin1(c.then);
        if (then.isEmpty()) {
            EXPECT_EQ(oCtl.State(), bspStopped);
            // The controller says -1 for no track, while the queue underneath says 0 in
            // CurrentPlayingIndex. Keys are positive, so neither can be mistaken for a row.
            EXPECT_EQ(oCtl.CurrentRecNo(), -1);
            EXPECT_FALSE(oCtl.TimerActive());
            // The order is part of the contract: the track goes first, then the state, then the
            // position is put back to zero.
            EXPECT_EQ(takeLog(), QStringList({"track -1", "state stopped", "position 0 0"}));
        } else {
            EXPECT_EQ(oCtl.State(), bspPlaying);
            EXPECT_EQ(playing(), then);
            EXPECT_EQ(oCtl.CurrentRecNo(), recNoOf(then));
            EXPECT_TRUE(oCtl.TimerActive());
            // The track signal comes even when eloopOne starts the same key again, so a listener
            // can tell a restart. The state was playing before and after, hence no state line.
            EXPECT_EQ(takeLog(), QStringList({QStringLiteral("track %1 ").arg(recNoOf(then)) + then,
                                              "position 0 0"}))
                << "a new track (or the same one again) and no change of state";
        }
    }
}

// The commands run without a check of the log in between, and one list at the end covers them all.
// Commands that should do nothing, the second Play and the second Stop, show up as missing lines.
TEST_F(ControllerTest, SignalsOfACommandSequence) {
    record();
    oCtl.AddTracksEnd(tracks({"a", "b"}));
    oCtl.Play();
    EXPECT_TRUE(oCtl.TimerActive());
    oCtl.Pause();
    EXPECT_FALSE(oCtl.TimerActive()) << "no timer while paused";
    oCtl.Tick(); // nothing to do while paused but the position
    oCtl.Play(); // continues
    EXPECT_TRUE(oCtl.TimerActive());
    oCtl.Play(); // already playing: nothing
    oCtl.PlayPause();
    oCtl.PlayPause();
    // Moves from a to b while playing, so the log gets a track and a position but no state. The
    // cursor goes along, which is why the last PlayPause starts track 2 and not track 1.
    oCtl.Next();
    oCtl.Stop();
    EXPECT_FALSE(oCtl.TimerActive()) << "no timer once stopped";
    oCtl.Stop();
    oCtl.PlayPause(); // from stopped: plays the cursor row
    EXPECT_EQ(takeLog(), QStringList({"queue 1 [1,2] 2 rows 120 s",
                                      "track 1 a",
                                      "state playing",
                                      "position 0 0",
                                      "state paused",
                                      "position 0 0",
                                      "state playing",
                                      "state paused",
                                      "state playing",
                                      "track 2 b",
                                      "position 0 0",
                                      "track -1",
                                      "state stopped",
                                      "position 0 0",
                                      "track 2 b",
                                      "state playing",
                                      "position 0 0"}));
    // Three openings for the whole sequence: the first Play, Next, and PlayPause after the stop.
    // The two resumes from pause add nothing.
    EXPECT_EQ(oEngine->Played, QStringList({"/music/a.flac", "/music/b.flac", "/music/b.flac"}))
        << "continuing after a pause does not open the file again";

    // Playing a row that is not in the queue does nothing.
    EXPECT_FALSE(oCtl.PlayRow(99));
    EXPECT_TRUE(takeLog().isEmpty());
}

// The other tests call Tick by hand; here the controller's own timer has to fire, which needs a
// running event loop.
TEST_F(ControllerTest, TheTimerFindsTheEndOfTheTrackByItself) {
    oCtl.AddTracksEnd(tracks({"a", "b"}));
    oCtl.Play();
    // The spy is made after Play, so the start of a is not recorded and entry 0 is the change to
    // b.
    QSignalSpy track(&oCtl, &TPlayerController::TrackChanged);
    oEngine->Ended = true;
    // Runs the event loop until the signal arrives or 5 s have passed, so a working timer ends the
    // wait early.
    ASSERT_TRUE(track.wait(5000)) << "no tick came from the event loop";
    EXPECT_EQ(track.at(0).at(0).toInt(), recNoOf("b"));
    EXPECT_EQ(playing(), "b");
}

TEST_F(ControllerTest, QueueChangesCarryTheRowsCountAndDuration) {
    QSignalSpy spy(&oCtl, &TPlayerController::QueueChanged);
    // Takes the newest signal out of the spy, so its size is back to 0 after each step and a size
    // of 1 means exactly one new signal.
    auto last = [&spy] { return spy.takeLast().at(0).value<TQueueChange>(); };

    oCtl.AddTracksEnd(tracks({"a", "b", "c"}));
    ASSERT_EQ(spy.size(), 1);
    TQueueChange c = last();
    EXPECT_EQ(c.Kind, TQueueChange::Added);
    EXPECT_EQ(c.RecNos, QList<int>({1, 2, 3}));
    EXPECT_EQ(c.Count, 3);
    EXPECT_EQ(c.DurationMs, 180000);

    oCtl.AddTracksNext(tracks({"n"}, 30));
    ASSERT_EQ(spy.size(), 1);
    c = last();
    EXPECT_EQ(c.Kind, TQueueChange::Added);
    // The new row gets the next key, 4, although it is not placed at the end: a key tells when a
    // row was added, not where it stands.
    EXPECT_EQ(c.RecNos, QList<int>({4}));
    EXPECT_EQ(c.Count, 4);
    EXPECT_EQ(c.DurationMs, 210000);

    // Key 99 does not exist and is left out of the reported keys. Removing b (60 s) and n (30 s)
    // takes the total from 210 s to 120 s.
    oCtl.RemoveRows({2, 99, 4});
    ASSERT_EQ(spy.size(), 1) << "one change for the whole removal";
    c = last();
    EXPECT_EQ(c.Kind, TQueueChange::Removed);
    EXPECT_EQ(c.RecNos, QList<int>({2, 4}));
    EXPECT_EQ(c.Count, 2);
    EXPECT_EQ(c.DurationMs, 120000);

    // An unknown key, an empty array and the mode erndRecNo each leave the queue as it is, so none
    // of them may emit.
    oCtl.RemoveRows({99});
    oCtl.AddTracksEnd({});
    oCtl.Randomize(erndRecNo);
    EXPECT_EQ(spy.size(), 0) << "nothing changed, nothing reported";

    oCtl.Randomize(erndAll);
    oCtl.SetOrder(erstIPosition);
    ASSERT_EQ(spy.size(), 2);
    // last takes from the back, so this is the signal of SetOrder and the next call gets that of
    // Randomize.
    EXPECT_EQ(last().Kind, TQueueChange::Reordered);
    c = last();
    EXPECT_EQ(c.Kind, TQueueChange::Reordered);
    EXPECT_EQ(c.Count, 2);

    // Going round the controller loses the detail of what was removed, so listeners get a reset
    // and must read the whole queue again. Of the keys 1 and 3, only 3 remains.
    oCtl.Player().RemoveTrack(1); // straight on the queue: reported at once, as a reset
    ASSERT_EQ(spy.size(), 1);
    c = last();
    EXPECT_EQ(c.Kind, TQueueChange::Reset);
    EXPECT_EQ(c.Count, 1);

    oCtl.AddTracksNow(tracks({"x", "y"}));
    ASSERT_EQ(spy.size(), 1) << "emptying and filling are one change";
    c = last();
    EXPECT_EQ(c.Kind, TQueueChange::Reset);
    EXPECT_EQ(c.Count, 2);
    EXPECT_EQ(oCtl.Player().Table().Rows().front().RecNo, 1);

    // Play emits no queue change, so the single signal counted below belongs to Clear, which also
    // has to stop the track that is playing.
    oCtl.Play();
    oCtl.Clear();
    ASSERT_EQ(spy.size(), 1);
    c = last();
    EXPECT_EQ(c.Kind, TQueueChange::Cleared);
    EXPECT_EQ(c.Count, 0);
    EXPECT_EQ(c.DurationMs, 0);
    EXPECT_EQ(oCtl.State(), bspStopped);
    EXPECT_FALSE(oCtl.TimerActive());
}

// The track titled bad is the one the fake engine fails to open. Errors go to the listeners of
// ErrorRaised, or to the message handler when there are none.
TEST_F(ControllerTest, EngineErrorsAreRaisedAndStopTheTimer) {
    record();
    oCtl.AddTracksEnd(tracks({"a", "bad", "c"}));
    oCtl.Play();
    takeLog();
    oCtl.Next();
    EXPECT_EQ(oCtl.State(), bspError);
    EXPECT_FALSE(oCtl.TimerActive());
    // The error text comes last, so a listener that asks for the state while handling it already
    // finds bspError.
    EXPECT_EQ(takeLog(), QStringList({"track -1", "state error", "position 0 0", "error Error creating stream!"}));
    EXPECT_TRUE(oMessages.isEmpty()) << "a listened error is not shown a second time";

    // Unlike a tick while paused, a tick in the error state does not even report the position.
    oEngine->Ended = true;
    oCtl.Tick(); // a tick in the error state does not advance the queue
    EXPECT_EQ(oCtl.State(), bspError);
    EXPECT_TRUE(takeLog().isEmpty());

    // Null for the receiver and the slot disconnects all listeners of this one signal, lambdas
    // included. The other signals stay connected.
    QObject::disconnect(&oCtl, &TPlayerController::ErrorRaised, nullptr, nullptr);
    oCtl.PlayRow(recNoOf("bad"));
    ASSERT_EQ(oMessages.size(), 1) << "without a listener the error is shown";
    EXPECT_TRUE(oMessages[0].startsWith("Error creating stream!\rFile: /music/bad.flac\r\n(Error code: "));

    oCtl.Next(); // the queue goes on from the failed row
    EXPECT_EQ(playing(), "c");
    EXPECT_TRUE(oCtl.TimerActive());
}

// The flag decides between continuing and restarting: false starts the cursor row unless something
// already plays, true goes to the first row in either case.
TEST_F(ControllerTest, LoadListAndPlayStartsOnlyWhenNothingPlays) {
    oCtl.AddTracksEnd(tracks({"a", "b"}));
    oCtl.Player().Table().SetCursor(recNoOf("b"));
    oCtl.LoadListAndPlay(false);
    EXPECT_EQ(playing(), "b") << "stopped: the cursor row plays";
    oCtl.AddTracksEnd(tracks({"c"}));
    oCtl.LoadListAndPlay(false);
    EXPECT_EQ(oEngine->Played.size(), 1) << "playing: nothing restarts";
    oCtl.LoadListAndPlay(true);
    EXPECT_EQ(playing(), "a") << "forced: from the first row";

    // Appending does not interrupt the playing track. The failed PlayRow then leaves the cursor on
    // bad, so the next unforced call runs into the same error.
    oCtl.AddTracksEnd(tracks({"bad"}));
    oCtl.PlayRow(recNoOf("bad"));
    ASSERT_EQ(oCtl.State(), bspError);
    oCtl.LoadListAndPlay(false);
    EXPECT_EQ(oCtl.State(), bspError) << "after an error the cursor row (the failed one) is tried again";
    oCtl.Player().Table().SetCursor(recNoOf("c"));
    oCtl.LoadListAndPlay(false);
    EXPECT_EQ(playing(), "c") << "an error is not playing: the cursor row plays";
}

TEST_F(ControllerTest, VolumeMuteAndLoopModeReportChangesAndFollowANewEngine) {
    QSignalSpy volume(&oCtl, &TPlayerController::VolumeChanged);
    QSignalSpy mute(&oCtl, &TPlayerController::MuteChanged);
    QSignalSpy loop(&oCtl, &TPlayerController::LoopModeChanged);
    // Four calls give three signals: 150, silence for the repeat, 500 held to 200, and -3 held to
    // 0. Listeners get the limited value, not the one passed in.
    oCtl.SetVolume(150);
    oCtl.SetVolume(150);
    oCtl.SetVolume(500);
    oCtl.SetVolume(-3);
    ASSERT_EQ(volume.size(), 3);
    EXPECT_EQ(volume.at(0).at(0).toInt(), 150);
    EXPECT_EQ(volume.at(1).at(0).toInt(), 200);
    EXPECT_EQ(volume.at(2).at(0).toInt(), 0);
    oCtl.SetVolume(100);
    // 100 / 200 is 0.5 exactly, so the two sides can be compared without a tolerance.
    EXPECT_DOUBLE_EQ(oEngine->Volume, 0.5) << "the slider's 0 to 200 is the engine's 0 to 1";

    oCtl.SetMute(true);
    oCtl.SetMute(true);
    ASSERT_EQ(mute.size(), 1);
    EXPECT_TRUE(mute.at(0).at(0).toBool());
    EXPECT_TRUE(oEngine->Mute());

    oCtl.SetLoopMode(eloopAll);
    oCtl.SetLoopMode(eloopAll);
    ASSERT_EQ(loop.size(), 1);
    EXPECT_EQ(loop.at(0).at(0).value<TenumLoop>(), eloopAll);
    EXPECT_EQ(oCtl.Player().LoopType, eloopAll);

    auto other = std::make_unique<TFakeEngine>();
    TFakeEngine* e = other.get();
    // Volume and mute live in the controller and are handed to each new engine. oEngine still
    // points to the first one, so the checks go through e.
    oCtl.SetEngine(std::move(other));
    EXPECT_DOUBLE_EQ(e->Volume, 0.5);
    EXPECT_TRUE(e->Mute());
}

// Two controllers on the null output: each plays its own files into its own
// capture, from arrays their caller keeps.
TEST(TwoControllers, ShareNoTrackBufferAndNoOutputOptions) {
    ensureApplication();
    // Declared before the controllers and so destroyed after them: the folder with the sources and
    // captures is removed once nothing plays from it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path() + '/';
    ASSERT_TRUE(fixtures::MakeAudio(d + "short.flac", 0.5));
    ASSERT_TRUE(fixtures::MakeAudio(d + "long.flac", 0.8));

    // Both controllers get the same settings apart from the capture file, so mixed-up options
    // would show as a wrong name or a wrong length.
    auto options = [&d](const char* fCapture) {
        TAudioOutputOptions o;
        o.ForceNull = true;
        o.Fast = true;
        o.CaptureFile = d + fCapture;
        return o;
    };
    auto oneTrack = [&d](const char* fFile) {
        TTrackArray a = NewTrackArray(1);
        a[0]->FilePath = d + fFile;
        a[0]->Title = fFile;
        return a;
    };
    // The arrays are const and stay with the test, so a queue has to manage without taking their
    // tracks away.
    const TTrackArray first = oneTrack("short.flac");
    const TTrackArray second = oneTrack("long.flac");

    TPlayerController a, b;
    a.SetOutputOptions(options("a.wav"));
    b.SetOutputOptions(options("b.wav"));
    a.AddTracksEnd(first);
    {
        // Destroyed at the end of this block, before a starts playing. If a queue freed or shared
        // the tracks it was given, the checks on first, or a's playback, would suffer.
        TPlayerController gone; // a controller that takes the same array and goes away
        gone.AddTracksEnd(first);
    }
    ASSERT_EQ(first.size(), 1u) << "the caller's array outlives the queues it fed";
    EXPECT_EQ(first[0]->Title, "short.flac");
    b.AddTracksEnd(second);
    EXPECT_EQ(a.Player().Table().Count(), 1);
    EXPECT_EQ(b.Player().Table().Count(), 1);
    EXPECT_EQ(a.Player().OutputOptions().CaptureFile, d + "a.wav");
    EXPECT_EQ(b.Player().OutputOptions().CaptureFile, d + "b.wav");

    // Connected before Play, so entry 0 is the report made at the start; its second argument is
    // the total, 0.5 s as 500 ms.
    QSignalSpy position(&a, &TPlayerController::PositionChanged);
    a.Play();
    b.Play();
    ASSERT_EQ(a.State(), bspPlaying);
    ASSERT_EQ(b.State(), bspPlaying);
    ASSERT_GE(position.size(), 1);
    EXPECT_EQ(position.at(0).at(1).toLongLong(), 500) << "a track's start reports its length";
    QElapsedTimer t;
    t.start();
    // No event loop runs here, so the timers cannot fire and Tick is called by hand for both
    // controllers in turn. The limit of 20 s turns a track that never ends into a failure instead
    // of a hang.
    while ((a.State() != bspStopped || b.State() != bspStopped) && t.elapsed() < 20000) {
        a.Tick();
        b.Tick();
        QThread::msleep(5);
    }
    EXPECT_EQ(a.State(), bspStopped);
    EXPECT_EQ(b.State(), bspStopped);
    EXPECT_FALSE(a.TimerActive());

    fixtures::TWavData capA, capB;
    ASSERT_TRUE(fixtures::ReadWav(d + "a.wav", capA));
    ASSERT_TRUE(fixtures::ReadWav(d + "b.wav", capB));
    // At 44100 frames a second, 0.5 s is 22050 frames and 0.8 s is 35280. Exact counts mean that
    // nothing was lost at the end and nothing of the other track got in.
    EXPECT_EQ(capA.Frames(), 22050);
    EXPECT_EQ(capB.Frames(), 35280);
}

} // namespace
