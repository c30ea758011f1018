/*
 * Shows the playing track as rich text and lets a right-click menu choose which of its fields
 * appear. A new track, a toggled field and a language change all end in rebuild(), which makes the
 * HTML anew and touches the label only when it differs from the text kept in oHtml. A menu
 * action's index is also the index of its flag in oSelection.On and of its caption, so these must
 * keep one order.
 */
#include "player/TrackInfoFrame.h"

#include "Language.h"
#include "Translate.h"
#include "player/PlayerTexts.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace {
const char* const kToggleNames[kTrackInfoFields] = {"Sample rate", "Artist",   "Album",     "Title",
                                                    "Composition", "Composer", "Performers"};
}

TTrackInfoFrame::TTrackInfoFrame(QWidget* fParent) : QLabel(fParent) {
    RegisterPlayerTexts();
    setObjectName(QStringLiteral("TrackInfoFrame"));
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    oMenu = new QMenu(this);
    for (int i = 0; i < kTrackInfoFields; ++i) {
        QAction* a = oMenu->addAction(QString());
        a->setCheckable(true);
        a->setChecked(oSelection.On[size_t(i)]);
        connect(a, &QAction::toggled, this, [this, i](bool fOn) {
            // SetSelection stores the flags before it ticks the boxes, so a box that merely
            // catches up with its flag ends here.
            if (oSelection.On[size_t(i)] == fOn)
                return;
            oSelection.On[size_t(i)] = fOn;
            rebuild();
            emit SelectionChanged();
        });
    }
    Retranslate();
}

void TTrackInfoFrame::Retranslate() {
    setToolTip(quorvel::TrText("Right-click to change the info displayed"));
    const QList<QAction*> actions = oMenu->actions();
    for (int i = 0; i < kTrackInfoFields && i < actions.size(); ++i)
        actions[i]->setText(quorvel::TrText(kToggleNames[i]));
    rebuild();
}

void TTrackInfoFrame::changeEvent(QEvent* fEvent) {
    if (quorvel::ui::IsLanguageChange(fEvent))
        Retranslate();
    QLabel::changeEvent(fEvent);
}

void TTrackInfoFrame::contextMenuEvent(QContextMenuEvent* fEvent) {
    oMenu->popup(fEvent->globalPos());
}

void TTrackInfoFrame::SetSelection(const TTrackInfoSelection& fSelection) {
    oSelection = fSelection;
    const QList<QAction*> actions = oMenu->actions();
    for (int i = 0; i < kTrackInfoFields && i < actions.size(); ++i) {
        // A selection set from code is applied quietly; SelectionChanged is emitted only from the
        // toggled handler.
        const QSignalBlocker block(actions[i]);
        actions[i]->setChecked(oSelection.On[size_t(i)]);
    }
    rebuild();
}

bool TTrackInfoFrame::SetTrack(const TTrack& fTrack) {
    // Only the TTrack part of oTrack is assigned; whatever TTrackRecNo adds to it keeps its value.
    static_cast<TTrack&>(oTrack) = fTrack;
    oHasTrack = true;
    return rebuild();
}

void TTrackInfoFrame::ClearTrack() {
    oHasTrack = false;
    rebuild();
}

bool TTrackInfoFrame::rebuild() {
    const QString html = oHasTrack ? TrackInfoHtml(oTrack, oSelection) : QString();
    if (html == oHtml)
        return false;
    oHtml = html;
    setText(html);
    setVisible(oHasTrack);
    return true;
}
