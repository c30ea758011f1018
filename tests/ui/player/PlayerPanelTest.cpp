// The panel and its tool bar over the queue: transport states and button
// enabling, the end-of-track rule of each loop mode, seeking from the slider,
// the line records and toggles, and what other regions add to the queue.
#include "PlayerPanelFixture.h"

#include "Language.h"
#include "player/BarPlayerForm.h"
#include "player/PlayerControlFrame.h"
#include "player/QueueDelegate.h"
#include "player/QueueModel.h"
#include "player/QueueView.h"
#include "player/TrackInfoFrame.h"

#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Drives the panel through its tool bar and public methods, then checks each change where it
// shows: the controller's state, the files recorded by the fake engine, the panel's texts and the
// mini player. The end-of-track test moves time by hand through the engine's Ended flag and Tick,
// while the tests on NullOutputPanelTest play real WAV files and wait in the event loop. Rows
// count from 0 in the shown order, whereas SelectedRecNos gives record numbers, so row 1 holds
// record 2 until the order changes. Shown reads through the model and therefore reflects random
// order and grouping.
QStringList PanelTest::Shown() const {
    QStringList out;
    const TQueueModel* m = Panel->Model();
    for (int row = 0; row < m->rowCount(); ++row)
        out << m->QueueRow(row)->Title;
    return out;
}

namespace {

// The tests fill these flags by position, so their order must not change. PauseDown is the checked
// mark of the pause button, not its enabling, and Skip covers rewind, forward, previous and next,
// which are expected to switch together.
struct TButtons {
    bool Play, Stop, Pause, PauseDown, Skip;
};

// Uses EXPECT so that one wrong button does not hide the others. A failure is reported at a line
// in this helper, so fWhen has to name the step that called it.
void expectButtons(TPlayerToolBar& fBar, TButtons fWant, const char* fWhen) {
    EXPECT_EQ(fBar.PlayAction()->isEnabled(), fWant.Play) << fWhen;
    EXPECT_EQ(fBar.StopAction()->isEnabled(), fWant.Stop) << fWhen;
    EXPECT_EQ(fBar.PauseAction()->isEnabled(), fWant.Pause) << fWhen;
    EXPECT_EQ(fBar.PauseAction()->isChecked(), fWant.PauseDown) << fWhen;
    for (QAction* a : {fBar.RewindAction(), fBar.ForwardAction(), fBar.PreviousAction(), fBar.NextAction()})
        EXPECT_EQ(a->isEnabled(), fWant.Skip) << fWhen << " " << a->objectName().toStdString();
}

TEST_F(PanelTest, TransportCommandsSetTheButtonsTheDisplayAndTheMiniPlayer) {
    Add({"one", "two", "three"});
    TBarPlayerForm& mini = *Panel->MiniPlayer();
    // A filled queue alone enables only play. The skip buttons need a track that is playing, and
    // go off again while it is paused.
    expectButtons(*Bar, {true, false, false, false, false}, "stopped");
    EXPECT_EQ(Panel->StatusDuration(), QStringLiteral("3 minutes"));

    Bar->PlayAction()->trigger();
    EXPECT_EQ(Ctl().State(), bspPlaying);
    EXPECT_EQ(Engine->Played, QStringList{"/music/one.flac"});
    expectButtons(*Bar, {false, true, true, false, true}, "playing");
    EXPECT_EQ(Panel->StatusPosition(), QStringLiteral("1 out of 3"));
    EXPECT_TRUE(Panel->ControlFrame()->Summary().contains(QStringLiteral("<B>Satie </B>Gymnopédies")));
    // isVisibleTo asks whether the frame would show if the panel did. The panel is not shown in
    // this test, so isVisible would be false in either case.
    EXPECT_TRUE(Panel->TrackInfo()->isVisibleTo(Panel.get()));
    EXPECT_FALSE(Panel->Cover().isNull()); // the picture for missing art
    EXPECT_EQ(mini.Text(), QStringLiteral("Satie>Gymnopédies>one>"));
    EXPECT_TRUE(mini.Scrolling());
    EXPECT_FALSE(mini.PlayButton()->isEnabled());

    Bar->PauseAction()->trigger();
    EXPECT_EQ(Ctl().State(), bspPaused);
    // Paused differs from playing in two ways: the pause button stays down and the skip buttons go
    // off. Stop remains possible.
    expectButtons(*Bar, {false, true, true, true, false}, "paused");
    EXPECT_FALSE(mini.Scrolling());
    EXPECT_FALSE(mini.NextButton()->isEnabled());
    // Pause while paused continues the same track.
    Bar->PauseAction()->trigger();
    EXPECT_EQ(Ctl().State(), bspPlaying);
    // Played gets an entry for each start, so a size still at 1 proves that the track was
    // continued and not started again.
    EXPECT_EQ(Engine->Played.size(), 1);
    expectButtons(*Bar, {false, true, true, false, true}, "continued");

    Bar->NextAction()->trigger();
    EXPECT_EQ(Engine->Played.last(), QStringLiteral("/music/two.flac"));
    EXPECT_EQ(Panel->View()->SelectedRecNos(), QList<int>{2}); // the selection follows
    EXPECT_EQ(Panel->StatusPosition(), QStringLiteral("2 out of 3"));

    Bar->StopAction()->trigger();
    EXPECT_EQ(Ctl().State(), bspStopped);
    expectButtons(*Bar, {true, false, false, false, false}, "stopped again");
    EXPECT_EQ(Panel->ControlFrame()->Elapsed(), QStringLiteral("00:00"));
    EXPECT_EQ(Panel->ControlFrame()->Summary(), QString());
    EXPECT_FALSE(Panel->TrackInfo()->isVisibleTo(Panel.get()));
    EXPECT_TRUE(Panel->Cover().isNull());
    EXPECT_EQ(mini.Text(), QString());
    EXPECT_TRUE(mini.PlayButton()->isEnabled());
}

TEST_F(PanelTest, EndOfTrackFollowsTheLoopModeChosenInTheToolBar) {
    // The cases fix the meaning of each combo index: 0 goes on to the next track and stops after
    // the last, 1 goes from the last back to the first, 2 repeats the same track, and 3 stops
    // after one track even when others follow.
    struct Case {
        int Loop;
        const char* Start;
        const char* Then; // file started after the end, "" when stopped
    } cases[] = {{0, "three", ""}, {0, "one", "two"}, {1, "three", "one"}, {2, "two", "two"}, {3, "one", ""}};
    Add({"one", "two", "three"});
    for (const Case& c : cases) {
        Bar->LoopCombo()->setCurrentIndex(c.Loop);
        ASSERT_EQ(Ctl().LoopMode(), c.Loop);
        const int row = Shown().indexOf(QString::fromUtf8(c.Start));
        // PlayClicked starts the current row, so the row has to be made current first.
        Panel->View()->setCurrentIndex(Panel->Model()->index(row));
        Panel->PlayClicked();
        ASSERT_EQ(Engine->Played.last(), QStringLiteral("/music/%1.flac").arg(c.Start));
        // Counting the starts, and not just comparing file names, is what reveals a repeat: in
        // mode 2 the last name is two.flac both before and after the end.
        const int started = int(Engine->Played.size());
        // Setting the flag changes nothing by itself; the end is acted on in Tick, which is called
        // here directly so that the test does not depend on a timer.
        Engine->Ended = true;
        Ctl().Tick();
        if (*c.Then) {
            ASSERT_EQ(Engine->Played.size(), started + 1) << c.Loop;
            EXPECT_EQ(Engine->Played.last(), QStringLiteral("/music/%1.flac").arg(c.Then)) << c.Loop;
            EXPECT_EQ(Ctl().State(), bspPlaying);
        } else {
            EXPECT_EQ(Engine->Played.size(), started) << c.Loop;
            EXPECT_EQ(Ctl().State(), bspStopped) << c.Loop;
            EXPECT_TRUE(Bar->PlayAction()->isEnabled());
        }
        // Cases that went on to another track are still playing here, so each is stopped before
        // the next one begins.
        Ctl().Stop();
    }
    // A language switch keeps the chosen loop mode.
    Bar->LoopCombo()->setCurrentIndex(2);
    quorvel::ui::SwitchLanguage(2);
    EXPECT_EQ(Bar->LoopCombo()->currentIndex(), 2);
    EXPECT_EQ(Bar->LoopCombo()->currentText(), QStringLiteral("Une en boucle"));
    // The language holds for the whole process, and other tests compare English texts, so it must
    // be put back.
    quorvel::ui::SwitchLanguage(1);
}

TEST_F(PanelTest, LineRecordsAndTogglesAreKeptAsTexts) {
    // A record is three flags, then the fields of the first and second line, parted by @, with
    // semicolons between the fields of one line.
    EXPECT_EQ(Panel->GetLinesClassical(), QStringLiteral("YYY@etComposer;etComposition@etTitle"));
    EXPECT_TRUE(Panel->SetLinesClassical(QStringLiteral("NNN@etTitle@")));
    EXPECT_FALSE(Panel->SetLinesClassical(QStringLiteral("garbage")));
    EXPECT_EQ(Panel->GetLinesClassical(), QStringLiteral("NNN@etTitle@")); // kept
    // An empty text is accepted, unlike garbage, and brings the default record back.
    EXPECT_TRUE(Panel->SetLinesNotClassical(QString()));
    EXPECT_EQ(Panel->GetLinesNotClassical(), QStringLiteral("YYY@etArtist;etAlbum@etTitle;etAlbumArtists"));

    // The rows show the active flavour's lines.
    Add({"one"});
    const QModelIndex row = Panel->Model()->index(0);
    Panel->SetFlavor(QStringLiteral("classical"));
    EXPECT_EQ(Panel->Flavor(), ecdclassical);
    // NNN@etTitle@ is still in force for classical, so the first line holds the title and not the
    // composer.
    EXPECT_EQ(row.data(TQueueModel::Line1Role).toString().trimmed(), QStringLiteral("one"));
    // A field without a value leaves no separator behind.
    Panel->SetLinesClassical(QString());
    EXPECT_EQ(row.data(TQueueModel::Line1Role).toString(), QStringLiteral("Satie » Gymnopédies"));
    // The row is changed behind the model's back, with no signal sent. The next check passes only
    // if the line is built from the row when it is read.
    Ctl().Player().Table().Rows().front().Composition.clear();
    EXPECT_EQ(row.data(TQueueModel::Line1Role).toString(), QStringLiteral("Satie"));
    // Jazz uses the other record, whose default puts the title on the second line. The capital
    // letter in the name does not matter.
    Panel->SetFlavor(QStringLiteral("Jazz"));
    EXPECT_EQ(Panel->Flavor(), ecdjazz);
    EXPECT_TRUE(row.data(TQueueModel::Line2Role).toString().contains(QStringLiteral("one")));

    // Each digit is the index of a toggle in the menu, so 36 turns on entries 3 and 6 and leaves
    // entry 0 off.
    Panel->SetPlayRecord(QStringLiteral("36"));
    EXPECT_EQ(Panel->PlayRecord(), QStringLiteral("36"));
    QList<QAction*> toggles = Panel->TrackInfo()->ToggleMenu()->actions();
    EXPECT_TRUE(toggles[3]->isChecked());
    EXPECT_FALSE(toggles[0]->isChecked());
    toggles[0]->trigger(); // turning a toggle on from the menu
    // The digits are written in ascending order, so the toggle turned on last still comes first.
    EXPECT_EQ(Panel->PlayRecord(), QStringLiteral("036"));

    Panel->SetFontsize(12);
    EXPECT_EQ(Panel->View()->font().pointSize(), 12);
}

TEST_F(PanelTest, TracksAddedByOtherRegionsShowAtOnce) {
    Add({"one", "two"});
    EXPECT_EQ(Shown(), (QStringList{"one", "two"}));
    EXPECT_EQ(Panel->StatusDuration(), QStringLiteral("2 minutes"));
    Add({"three"});
    EXPECT_EQ(Shown(), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(Panel->StatusPosition(), QStringLiteral("none out of 3"));

    // Back to the original order after a random one; the first row is the only selection.
    Bar->RandomActions()[0]->trigger();
    EXPECT_EQ(Panel->View()->SelectedRecNos().size(), 1);
    Bar->RandomActions()[3]->trigger();
    EXPECT_EQ(Shown(), (QStringList{"one", "two", "three"}));
    // Record 1 is the track "one", which is at the top again once the original order is back.
    EXPECT_EQ(Panel->View()->SelectedRecNos(), QList<int>{1});

    Panel->View()->selectAll();
    Panel->RemoveSelected();
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Panel->StatusDuration(), QStringLiteral("Empty"));
}

TEST_F(PanelTest, ThumbnailsAreReadWhenARowIsDrawnNotWhenItIsAdded) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.wav"));
    ASSERT_TRUE(MakeSilentWav(file, 0.2));
    QImage folder(40, 40, QImage::Format_RGB32);
    // The red folder.jpg beside the silent file is the picture the test expects to find, so the
    // colour checked at the end tells where the thumbnail came from.
    folder.fill(Qt::red);
    ASSERT_TRUE(folder.save(dir.filePath(QStringLiteral("folder.jpg"))));
    ASSERT_EQ(Panel->AddDroppedPaths({file}), 1);
    EXPECT_TRUE(Ctl().Player().Table().Rows().front().Thumbnail.isEmpty());
    // Read on the loader's thread; the row is drawn again when it is ready.
    const QModelIndex row = Panel->Model()->index(0);
    // The spy has to exist before the first read of the thumbnail, because that read starts the
    // loading whose end it waits for.
    QSignalSpy changed(Panel->Model(), &QAbstractItemModel::dataChanged);
    // The first read gives a null pixmap at once instead of blocking until the picture is loaded.
    EXPECT_TRUE(row.data(TQueueModel::ThumbnailRole).value<QPixmap>().isNull());
    ASSERT_TRUE(changed.wait(5000));
    const QPixmap thumb = row.data(TQueueModel::ThumbnailRole).value<QPixmap>();
    ASSERT_FALSE(thumb.isNull());
    // JPEG is lossy, so the centre is only required to be strongly red, not exactly 255.
    EXPECT_EQ(thumb.toImage().pixelColor(thumb.width() / 2, thumb.height() / 2).red() > 200, true);
}

TEST_F(PanelTest, TheQueueOfTheLastSessionComesBackAtStart) {
    Add({"one", "two", "three"});
    Panel->View()->setCurrentIndex(Panel->Model()->index(1));
    Panel->PlayClicked();
    // Saving on close also stops the playback, as the next check shows.
    Panel->SaveOnClose();
    EXPECT_EQ(Ctl().State(), bspStopped);

    // A new session: another context and panel over the same data folder.
    struct TSession : PanelTest {
        using PanelTest::Panel;
        using PanelTest::Shown;
        // gtest leaves TestBody pure virtual, so a fixture made by hand needs an empty one. The
        // using lines above make the protected members reachable from this test.
        void TestBody() override {}
    } next;
    next.Panel->RestoreLastPlay();
    EXPECT_EQ(next.Shown(), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(next.Panel->View()->SelectedRecNos().size(), 1);
    EXPECT_EQ(next.Panel->StatusDuration(), QStringLiteral("3 minutes"));
}

TEST_F(PanelTest, GroupingNeedsTwoLinesAndCollapsesEachGroup) {
    TTrackArray a = NewTrackArray(4);
    // The composers alternate, so grouping has to move rows, and the titles reveal the order
    // within each group.
    const char* rows[][2] = {{"Satie", "b1"}, {"Bach", "a1"}, {"Satie", "b2"}, {"Bach", "a2"}};
    for (int i = 0; i < 4; ++i) {
        a[size_t(i)]->FilePath = QStringLiteral("/music/%1.flac").arg(i);
        a[size_t(i)]->Composer = QString::fromLatin1(rows[i][0]);
        a[size_t(i)]->Title = QString::fromLatin1(rows[i][1]);
        a[size_t(i)]->TrackNumber = i + 1;
    }
    Ctl().AddTracksEnd(a);
    // With no second line, track number or rating, each row has one line only. Grouping is then
    // refused with a message, and the order stays as it was.
    Panel->SetLinesClassical(QStringLiteral("NNN@etComposer@"));
    Panel->GroupRows();
    EXPECT_EQ(Messages, QStringList{"This action makes sense only for a 2 lines display"});
    EXPECT_FALSE(Panel->Grouped());
    EXPECT_EQ(Shown(), (QStringList{"b1", "a1", "b2", "a2"}));

    Panel->SetLinesClassical(QStringLiteral("YYN@etComposer@etTitle"));
    Panel->GroupRows();
    EXPECT_TRUE(Panel->Grouped());
    // Bach comes before Satie, and within each composer the tracks keep their relative order: a1,
    // a2, then b1, b2.
    EXPECT_EQ(Shown(), (QStringList{"a1", "a2", "b1", "b2"}));
    QList<bool> hidden;
    for (int row = 0; row < 4; ++row)
        hidden << Panel->View()->isRowHidden(row);
    // The first row of each group stays visible to stand for it, so rows 1 and 3 are the hidden
    // ones.
    EXPECT_EQ(hidden, (QList<bool>{false, true, false, true}));
    Panel->ExpandGroups();
    EXPECT_FALSE(Panel->View()->isRowHidden(1));
    Panel->UngroupRows();
    EXPECT_FALSE(Panel->Grouped());
    EXPECT_EQ(Shown(), (QStringList{"b1", "a1", "b2", "a2"}));
}

class NullOutputPanelTest : public PanelTest {
protected:
    // Passing false leaves the controller with its own engine. The fixture's Engine pointer stays
    // null, so tests of this class must not use it.
    NullOutputPanelTest() : PanelTest(false) {}
};

TEST_F(NullOutputPanelTest, ReleasingTheSliderSeeksThePlayingTrack) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.wav"));
    ASSERT_TRUE(MakeSilentWav(file, 8.0));
    ASSERT_EQ(Panel->AddDroppedPaths({file}), 1);
    Panel->PlayClicked();
    ASSERT_EQ(Ctl().State(), bspPlaying);

    QSlider* slider = Panel->ControlFrame()->Slider();
    slider->setFocus();
    slider->setSliderDown(true);
    // While the slider is held, the display stops following the playback; otherwise the timer
    // could pull the handle away from the user.
    EXPECT_FALSE(Panel->ControlFrame()->Following());
    slider->setSliderPosition(50);
    slider->setSliderDown(false);
    EXPECT_TRUE(Panel->ControlFrame()->Following());
    // Position 50 should land near the middle of the 8 s file, about 4000 ms. The bounds leave
    // room for an inexact seek and for the time played since.
    const qint64 at = Ctl().PositionMs();
    EXPECT_GE(at, 3500);
    EXPECT_LE(at, 5000);
    // The timer moves the slider on from there.
    QTest::qWait(700);
    // A slider that fell back to the start after the release would fail here; the small margin
    // below 50 allows for rounding.
    EXPECT_GE(slider->value(), 48);
}

TEST_F(NullOutputPanelTest, TheTimerPlaysAQueueOfShortFilesToItsEnd) {
    QTemporaryDir dir;
    QStringList files;
    for (const char* n : {"a", "b", "c"}) {
        files << dir.filePath(QStringLiteral("%1.wav").arg(n));
        ASSERT_TRUE(MakeSilentWav(files.last(), 0.5));
    }
    ASSERT_EQ(Panel->AddDroppedPaths(files), 3);
    QStringList started;
    QObject::connect(&Ctl(), &TPlayerController::TrackChanged, [&](int fRecNo, const TTrackRecNo& fTrack) {
        // The signal also comes with record numbers that are not positive, which do not name a
        // started track and are left out.
        if (fRecNo > 0)
            started << QFileInfo(fTrack.FilePath).fileName();
    });
    // Mode 0 is needed for the queue to end at all: mode 1 would start over after c.wav, and the
    // wait below would run out.
    Bar->LoopCombo()->setCurrentIndex(0);
    Panel->LoadListAndPlay(true);
    // The files last 1.5 s in total, so 15 s is only a limit for slow machines. The wait would
    // also succeed at once if nothing had started, which the check of the started names rules out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Ctl().State() == bspStopped; }, 15000));
    EXPECT_EQ(started, (QStringList{"a.wav", "b.wav", "c.wav"}));
    EXPECT_TRUE(Bar->PlayAction()->isEnabled());
}

} // namespace
