#pragma once
// The player tool bar "Player controls": mute, volume (0 to 200), play,
// stop, pause, rewind, forward, previous, next, the loop mode, clear, and the
// lists of random orders, playlists, ratings and information. Its actions are
// public so that the main window can put them in its menus too; their
// enabling follows the player's state.
#include "PlayerState.h"

#include <QKeySequence>
#include <QList>
#include <QStyle>
#include <QToolBar>

class QAction;
class QComboBox;
class QSlider;
class QToolButton;
class TPlayerController;
class TPlayerPanel;

class TPlayerToolBar : public QToolBar {
    Q_OBJECT
public:
    TPlayerToolBar(TPlayerController& fController, TPlayerPanel& fPanel, QWidget* fParent = nullptr);

    QAction* MuteAction() const { return oMute; }
    QAction* PlayAction() const { return oPlay; }
    QAction* StopAction() const { return oStop; }
    QAction* PauseAction() const { return oPause; }
    QAction* RewindAction() const { return oRewind; }
    QAction* ForwardAction() const { return oForward; }
    QAction* PreviousAction() const { return oPrevious; }
    QAction* NextAction() const { return oNext; }
    QAction* ClearAction() const { return oClear; }
    // The lists' items, in order (each calls the panel with its index).
    const QList<QAction*>& RandomActions() const { return oRandomItems; }
    const QList<QAction*>& PlaylistActions() const { return oPlaylistItems; }
    const QList<QAction*>& RatingActions() const { return oRatingItems; }
    const QList<QAction*>& InformationActions() const { return oInformationItems; }
    QComboBox* LoopCombo() const { return oLoop; }
    QSlider* VolumeSlider() const { return oVolume; }
    // "12.5%" for a slider position of 25.
    static QString VolumeHint(int fPosition);

protected:
    void changeEvent(QEvent* fEvent) override;

private:
    void Retranslate();
    void applyState(TPlayerState fState);
    QAction* action(QStyle::StandardPixmap fIcon, const char* fName, const QKeySequence& fKey = {});
    QToolButton* listButton(const char* fName, QList<QAction*>& fItems, int fCount,
                            void (TPlayerPanel::*fSlot)(int));

    TPlayerController& oController;
    TPlayerPanel& oPanel;
    QAction *oMute, *oPlay, *oStop, *oPause, *oRewind, *oForward, *oPrevious, *oNext, *oClear;
    QSlider* oVolume = nullptr;
    QComboBox* oLoop = nullptr;
    QToolButton *oRandom = nullptr, *oPlaylists = nullptr, *oRating = nullptr, *oInformation = nullptr;
    QList<QAction*> oRandomItems, oPlaylistItems, oRatingItems, oInformationItems;
};
