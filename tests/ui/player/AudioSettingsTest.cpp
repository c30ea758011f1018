// The Settings menu's audio commands: the output choice and its messages,
// and the buffer-length window.
#include "PlayerPanelFixture.h"

#include "Settings.h"
#include "player/AudioSettingsForms.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace {

// Runs fAnswer on the next modal window once it shows.
void whenModal(std::function<void(QWidget*)> fAnswer) {
    // A modal window holds its caller until it is closed, so the answer has to be armed
    // beforehand. The timer keeps firing inside the window's own event loop and finds it there.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, fAnswer] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // Stopped before answering, so that fAnswer runs once even if it lets events be
            // processed. The timer is running its own signal here, hence deleteLater rather than
            // delete.
            poll->stop();
            poll->deleteLater();
            fAnswer(w);
        }
    });
    poll->start(20);
}

TEST_F(PanelTest, OutputChoiceIsStoredAndTakesEffectAtTheNextStart) {
    TQuorvelSettingsPlayer& settings = Context->Settings();
    // Kept to show at the end that neither choice touches the running engine; only the stored
    // setting changes.
    const QString engineOutput = Ctl().Player().Output();
    ChooseOutput(settings, QStringLiteral("D"), nullptr);
    EXPECT_EQ(settings.Output, QStringLiteral("D"));
    EXPECT_EQ(Messages, QStringList{"Please close and restart the player to take effect"});

    QString shown;
    whenModal([&](QWidget* fWindow) {
        auto* box = qobject_cast<QMessageBox*>(fWindow);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->buttons().first()->text(), QStringLiteral("Proceed"));
        box->buttons().first()->click();
    });
    ChooseOutput(settings, QStringLiteral("W"), nullptr);
    EXPECT_EQ(settings.Output, QStringLiteral("W"));
    EXPECT_TRUE(shown.contains(QStringLiteral("<B>test with headphones</B>")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Warning!")));
    EXPECT_EQ(Messages.size(), 1); // only the window
    EXPECT_EQ(Ctl().Player().Output(), engineOutput);
}

TEST_F(PanelTest, BufferWindowStartsAtTheEngineMinimumAndStoresTheLength) {
    TQuorvelSettingsPlayer& settings = Context->Settings();
    const int minimum = Ctl().Player().GetBestBufferMilliSeconds();
    int shownMinimum = -1;
    whenModal([&](QWidget* fWindow) {
        auto* form = qobject_cast<TBufferLengthForm*>(fWindow);
        ASSERT_NE(form, nullptr);
        shownMinimum = form->SpinBox()->minimum();
        form->SpinBox()->setValue(1500);
        // Closes the window, which lets the waiting AskBufferLength return.
        form->accept();
    });
    EXPECT_EQ(AskBufferLength(Ctl(), settings, nullptr), 1500);
    // An engine minimum of 0 still gives 1 in the window, so an accepted length cannot be mistaken
    // for the 0 that stands for cancelling.
    EXPECT_EQ(shownMinimum, std::max(1, minimum));
    EXPECT_EQ(Ctl().Player().BufferMilliSeconds(), 1500);
    EXPECT_EQ(settings.AudioBufferSizems, 1500);
    EXPECT_EQ(BufferStatusText(1500), QStringLiteral("1500 ms"));

    whenModal([](QWidget* fWindow) { static_cast<QDialog*>(fWindow)->reject(); });
    EXPECT_EQ(AskBufferLength(Ctl(), settings, nullptr), 0);
    // Cancelling keeps the length stored before.
    EXPECT_EQ(settings.AudioBufferSizems, 1500);
}

} // namespace
