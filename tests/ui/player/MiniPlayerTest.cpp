// The mini player: its place, its scrolling text and its buttons by state.
#include "player/BarPlayerForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(MiniPlayer, ButtonsFollowTheStateAndTheTextRotates) {
    TBarPlayerForm mini;
    EXPECT_EQ(mini.size(), QSize(167, 167));
    EXPECT_TRUE(mini.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(mini.windowFlags() & Qt::FramelessWindowHint);
    struct Case {
        // The setter to call, followed by the state expected after it. Skip covers both the
        // previous and the next button. Paused keeps Pause enabled and Play disabled, so playing
        // resumes through Pause.
        void (TBarPlayerForm::*Set)();
        bool Stop, Pause, Play, Skip, Scrolling;
    } cases[] = {{&TBarPlayerForm::SetPlaying, true, true, false, true, true},
                 {&TBarPlayerForm::SetPaused, true, true, false, false, false},
                 {&TBarPlayerForm::SetStopped, false, false, true, false, false}};
    for (const Case& c : cases) {
        (mini.*c.Set)();
        EXPECT_EQ(mini.StopButton()->isEnabled(), c.Stop);
        EXPECT_EQ(mini.PauseButton()->isEnabled(), c.Pause);
        EXPECT_EQ(mini.PlayButton()->isEnabled(), c.Play);
        EXPECT_EQ(mini.PreviousButton()->isEnabled(), c.Skip);
        EXPECT_EQ(mini.NextButton()->isEnabled(), c.Skip);
        EXPECT_EQ(mini.Scrolling(), c.Scrolling);
    }

    mini.SetTrackText(QStringLiteral("Satie>Gymnopédies>Lent"));
    // A separator is added at the end, so that the last word and the first stay apart once the
    // text wraps round.
    EXPECT_EQ(mini.Text(), QStringLiteral("Satie>Gymnopédies>Lent>"));
    // Moves the first character to the end: the "S" of "Satie" goes behind the final ">".
    mini.Rotate();
    EXPECT_EQ(mini.Text(), QStringLiteral("atie>Gymnopédies>Lent>S"));
    // The same text again does not start the rotation over.
    mini.SetTrackText(QStringLiteral("Satie>Gymnopédies>Lent"));
    EXPECT_EQ(mini.Text(), QStringLiteral("atie>Gymnopédies>Lent>S"));

    // While playing it moves by one character every 100 ms.
    const QString before = mini.Text();
    // Every rotation of a text is contained in that text written twice, so the check holds however
    // many steps the timer has made.
    const QString twice = QStringLiteral("Satie>Gymnopédies>Lent>").repeated(2);
    mini.SetPlaying();
    EXPECT_TRUE(QTest::qWaitFor([&] { return mini.Text() != before; }, 1000));
    EXPECT_TRUE(twice.contains(mini.Text())) << mini.Text().toStdString();
    mini.SetPaused();
    const QString held = mini.Text();
    // Long enough for two steps of 100 ms, had the timer gone on.
    QTest::qWait(250);
    EXPECT_EQ(mini.Text(), held);

    // Stopping empties the text.
    mini.SetStopped();
    EXPECT_EQ(mini.Text(), QString());
}

TEST(MiniPlayer, ShowsAtTheBottomLeftAndBackHidesIt) {
    TBarPlayerForm mini;
    mini.ShowAtCorner();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(mini.pos().x(), screen.left() + 5);
    // Measured from the height and not from bottom(), which in QRect is one less. On a screen 1080
    // high starting at 0 this gives 868.
    EXPECT_EQ(mini.pos().y(), screen.top() + screen.height() - 167 - 45);
    EXPECT_TRUE(mini.isVisible());
    QSignalSpy back(&mini, &TBarPlayerForm::BackClicked);
    QSignalSpy stop(&mini, &TBarPlayerForm::StopClicked);
    mini.BackButton()->click();
    EXPECT_EQ(back.count(), 1);
    EXPECT_FALSE(mini.isVisible());
    // The Stop button is disabled until playing starts, and click() on a disabled button does
    // nothing.
    mini.SetPlaying();
    mini.StopButton()->click();
    EXPECT_EQ(stop.count(), 1);
}

} // namespace
