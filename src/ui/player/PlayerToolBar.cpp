/*
 * Builds the player's tool bar and keeps it in step with the controller. Transport, list and
 * rating clicks go to the panel's slots, while mute and volume go straight to the controller. The
 * controller's signals come back to update the widgets, so a change made elsewhere shows here too.
 * Widgets are created without texts; Retranslate fills them in at the end of the constructor and
 * again at each language change. The bar holds references to the controller and the panel, so both
 * must exist as long as it can react to clicks.
 */
#include "player/PlayerToolBar.h"

#include "Language.h"
#include "PlayerController.h"
#include "Translate.h"
#include "player/PlayerPanel.h"
#include "player/PlayerTexts.h"

#include <QComboBox>
#include <QMenu>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

using quorvel::TrText;

TPlayerToolBar::TPlayerToolBar(TPlayerController& fController, TPlayerPanel& fPanel, QWidget* fParent)
    : QToolBar(fParent), oController(fController), oPanel(fPanel) {
    // Must come before Retranslate, which asks for the first translated texts.
    RegisterPlayerTexts();
    setObjectName(QStringLiteral("PlayerToolBar"));

    oMute = action(QStyle::SP_MediaVolume, "mute");
    oMute->setCheckable(true);
    // Set before the connection below, so that taking over the current state does not send it back
    // to the controller.
    oMute->setChecked(oController.Mute());
    connect(oMute, &QAction::toggled, &oController, &TPlayerController::SetMute);
    // The echo ends here: setChecked with an unchanged value emits no toggled signal.
    connect(&oController, &TPlayerController::MuteChanged, this, [this](bool fMute) {
        oMute->setChecked(fMute);
        oMute->setIcon(style()->standardIcon(fMute ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
    });

    oVolume = new QSlider(Qt::Horizontal, this);
    oVolume->setObjectName(QStringLiteral("volume"));
    // The range comes before the value, because a slider clamps its value to the range in force.
    oVolume->setRange(0, TPlayerController::kMaxVolume);
    oVolume->setFixedWidth(110);
    oVolume->setValue(oController.Volume());
    oVolume->setToolTip(VolumeHint(oVolume->value()));
    addWidget(oVolume);
    connect(oVolume, &QSlider::valueChanged, this, [this](int fValue) {
        oVolume->setToolTip(VolumeHint(fValue));
        oController.SetVolume(fValue);
    });
    // Moves the slider when the volume changes elsewhere. That runs the handler above, which
    // refreshes the hint; setting the same value again emits nothing, so the exchange stops.
    connect(&oController, &TPlayerController::VolumeChanged, oVolume, &QSlider::setValue);

    oPlay = action(QStyle::SP_MediaPlay, "play", QKeySequence(Qt::CTRL | Qt::Key_P));
    oStop = action(QStyle::SP_MediaStop, "stop", QKeySequence(Qt::CTRL | Qt::Key_S));
    oPause = action(QStyle::SP_MediaPause, "pause", QKeySequence(Qt::CTRL | Qt::Key_U));
    oPause->setCheckable(true);
    oRewind = action(QStyle::SP_MediaSeekBackward, "rewind");
    oForward = action(QStyle::SP_MediaSeekForward, "forward");
    oPrevious = action(QStyle::SP_MediaSkipBackward, "previous", QKeySequence(Qt::CTRL | Qt::Key_R));
    oNext = action(QStyle::SP_MediaSkipForward, "next", QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(oPlay, &QAction::triggered, &oPanel, &TPlayerPanel::PlayClicked);
    connect(oStop, &QAction::triggered, &oPanel, &TPlayerPanel::StopClicked);
    // The pressed look follows the state, not the click.
    connect(oPause, &QAction::triggered, this, [this] {
        oPanel.PauseClicked();
        // Qt has already flipped the check mark when triggered arrives. Applying the state again
        // undoes that if the click did not change it.
        applyState(oController.State());
    });
    connect(oRewind, &QAction::triggered, &oPanel, &TPlayerPanel::RewindClicked);
    connect(oForward, &QAction::triggered, &oPanel, &TPlayerPanel::ForwardClicked);
    connect(oPrevious, &QAction::triggered, &oPanel, &TPlayerPanel::PreviousClicked);
    connect(oNext, &QAction::triggered, &oPanel, &TPlayerPanel::NextClicked);

    oLoop = new QComboBox(this);
    oLoop->setObjectName(QStringLiteral("loopMode"));
    for (int i = 0; i < 4; ++i)
        oLoop->addItem(QString());
    // The entry's index is the loop mode's number, so the order of entries is fixed. Connected
    // only afterwards, so filling the box does not call LoopSelected.
    oLoop->setCurrentIndex(oController.LoopMode());
    addWidget(oLoop);
    connect(oLoop, &QComboBox::currentIndexChanged, &oPanel, &TPlayerPanel::LoopSelected);
    connect(&oController, &TPlayerController::LoopModeChanged, this, [this](TenumLoop fMode) {
        // Without the blocker, a mode set by the controller would return to the panel as if the
        // user had chosen it.
        const QSignalBlocker block(oLoop);
        oLoop->setCurrentIndex(fMode);
    });

    oClear = action(QStyle::SP_DialogDiscardButton, "clear");
    connect(oClear, &QAction::triggered, &oPanel, &TPlayerPanel::ClearPlayList);

    // The counts here must cover the indexes that Retranslate uses on the item lists.
    oRandom = listButton("randomMode", oRandomItems, 5, &TPlayerPanel::RandomizeSelected);
    oPlaylists = listButton("playlists", oPlaylistItems, 4, &TPlayerPanel::PlaylistSelected);
    oRating = listButton("rating", oRatingItems, 8, &TPlayerPanel::RatingSelected);
    oInformation = listButton("information", oInformationItems, 2, &TPlayerPanel::InformationSelected);
    oRandom->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    oPlaylists->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    oRating->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    oInformation->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));

    connect(&oController, &TPlayerController::StateChanged, this, &TPlayerToolBar::applyState);
    // The signal reports only later changes, so the present state is applied once by hand.
    applyState(oController.State());
    Retranslate();
}

QAction* TPlayerToolBar::action(QStyle::StandardPixmap fIcon, const char* fName, const QKeySequence& fKey) {
    QAction* a = addAction(style()->standardIcon(fIcon), QString());
    a->setObjectName(QString::fromLatin1(fName));
    if (!fKey.isEmpty()) {
        a->setShortcut(fKey);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    return a;
}

QToolButton* TPlayerToolBar::listButton(const char* fName, QList<QAction*>& fItems, int fCount,
                                        void (TPlayerPanel::*fSlot)(int)) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(fName));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    for (int i = 0; i < fCount; ++i) {
        QAction* item = menu->addAction(QString());
        // The item's position is captured by value and becomes the slot's argument: the third
        // rating item calls RatingSelected(2), which is 4 stars.
        connect(item, &QAction::triggered, &oPanel, [this, fSlot, i] { (oPanel.*fSlot)(i); });
        fItems << item;
    }
    button->setMenu(menu);
    addWidget(button);
    return button;
}

QString TPlayerToolBar::VolumeHint(int fPosition) {
    // One slider step is half a percent: position 55 gives "27.5%". Dividing by 2.0 keeps the
    // half.
    return QString::number(fPosition / 2.0, 'f', 1) + QLatin1Char('%');
}

void TPlayerToolBar::applyState(TPlayerState fState) {
    // An error counts as stopped, so Play is available again after a failure.
    const bool stopped = fState == bspStopped || fState == bspError;
    const bool paused = fState == bspPaused;
    oPlay->setEnabled(stopped);
    oStop->setEnabled(!stopped);
    oPause->setEnabled(!stopped);
    // setChecked emits toggled but not triggered, so this does not call PauseClicked.
    oPause->setChecked(paused);
    // Seeking and skipping need a running track; while paused, only Stop and Pause stay enabled.
    for (QAction* a : {oRewind, oForward, oPrevious, oNext})
        a->setEnabled(!stopped && !paused);
}

void TPlayerToolBar::Retranslate() {
    setWindowTitle(TrText("Player controls"));
    oMute->setText(TrText("Mute"));
    oPlay->setText(TrText("Play"));
    oStop->setText(TrText("Stop"));
    oPause->setText(TrText("Pause"));
    oRewind->setText(TrText("Rewind"));
    oForward->setText(TrText("Forward"));
    oPrevious->setText(TrText("Previous"));
    oNext->setText(TrText("Next"));
    oClear->setText(TrText("Clear list"));
    {
        // Keeps the index set below from reaching LoopSelected during a mere change of language.
        const QSignalBlocker block(oLoop);
        const char* const loops[] = {"Play list", "Loop list", "Loop one", "One & stop"};
        for (int i = 0; i < 4; ++i)
            oLoop->setItemText(i, TrText(loops[i]));
        oLoop->setCurrentIndex(oController.LoopMode());
    }
    oLoop->setToolTip(TrText("Loop mode"));
    oRandom->setToolTip(TrText("Random mode/Order list manually"));
    oPlaylists->setToolTip(TrText("Playlists/Export to external player"));
    oRating->setToolTip(TrText("Assign rating to the selected track"));
    oInformation->setToolTip(TrText("Selected files information/edit"));
    const char* const randoms[] = {"Randomize by Titles/Tracks", "Randomize by Compositions",
                                   "Randomize by Albums", "Back to Original Order"};
    for (int i = 0; i < 4; ++i)
        oRandomItems[i]->setText(TrText(randoms[i]));
    // The French list has a fifth item that changes nothing.
    oRandomItems[4]->setText(QStringLiteral("Réorganiser la liste manuellement"));
    // Hidden rather than left out, so the item lists have the same length in each language.
    oRandomItems[4]->setVisible(quorvel::Language() == 2);
    const char* const playlists[] = {"Save as playlist", "Load playlist, replacing current",
                                     "Load playlist, adding to current", "Send playlist to external player"};
    for (int i = 0; i < 4; ++i)
        oPlaylistItems[i]->setText(TrText(playlists[i]));
    // The order must match RatingSelected: for positions 1 to 6 the stars are 6 minus the
    // position.
    const char* const ratings[] = {"No action",
                                   "Assign a rating of 5 stars",
                                   "Assign a rating of 4 stars",
                                   "Assign a rating of 3 stars",
                                   "Assign a rating of 2 stars",
                                   "Assign a rating of 1 star",
                                   "Assign a rating of 0 star",
                                   "Delete track rating"};
    for (int i = 0; i < 8; ++i)
        oRatingItems[i]->setText(TrText(ratings[i]));
    oInformationItems[0]->setText(TrText("Selected files information"));
    oInformationItems[1]->setText(TrText("Locate selected file for editing"));
}

void TPlayerToolBar::changeEvent(QEvent* fEvent) {
    if (quorvel::ui::IsLanguageChange(fEvent))
        Retranslate();
    // The base class gets every event, including the language change handled above.
    QToolBar::changeEvent(fEvent);
}
