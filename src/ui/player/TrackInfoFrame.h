#pragma once
// The track-information label beside the cover: the playing track's values
// by the seven toggles of its right-click menu.
#include "Track.h"
#include "player/TrackTexts.h"

#include <QLabel>

class QMenu;

class TTrackInfoFrame : public QLabel {
    Q_OBJECT
public:
    explicit TTrackInfoFrame(QWidget* fParent = nullptr);

    // Rebuilds the label for the playing track; true when its text changed.
    bool SetTrack(const TTrack& fTrack);
    void ClearTrack();
    const TTrackInfoSelection& Selection() const { return oSelection; }
    void SetSelection(const TTrackInfoSelection& fSelection);
    QString Html() const { return oHtml; }
    // The toggles' menu (shown on right-click).
    QMenu* ToggleMenu() const { return oMenu; }

signals:
    void SelectionChanged();

protected:
    void changeEvent(QEvent* fEvent) override;
    void contextMenuEvent(QContextMenuEvent* fEvent) override;

private:
    void Retranslate();
    bool rebuild();

    TTrackInfoSelection oSelection;
    TTrackRecNo oTrack;
    bool oHasTrack = false;
    QString oHtml;
    QMenu* oMenu = nullptr;
};
