/*
 * Shows the playing position and the track summary, and turns a drag of the slider into a seek.
 * Position reports from the controller move the slider and the times while oFollowing is true;
 * pressing the slider during playback clears it, and releasing sets it again and seeks. During the
 * drag the summary label is borrowed for the time sought, which is why the summary's HTML is also
 * kept in oSummaryHtml, to be put back afterwards.
 */
#include "player/PlayerControlFrame.h"

#include "BassPlayer.h"
#include "PlayerController.h"
#include "Translate.h"
#include "player/PlayerTexts.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>

TPlayerControlFrame::TPlayerControlFrame(TPlayerController& fController, QWidget* fParent)
    : QWidget(fParent), oController(fController) {
    RegisterPlayerTexts();
    setObjectName(QStringLiteral("PlayerControlFrame"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    oElapsed = new QLabel(QStringLiteral("00:00"), this);
    oElapsed->setObjectName(QStringLiteral("elapsed"));
    oTotal = new QLabel(QStringLiteral("00:00"), this);
    oTotal->setObjectName(QStringLiteral("total"));
    oSlider = new QSlider(Qt::Horizontal, this);
    oSlider->setObjectName(QStringLiteral("progress"));
    // The slider counts in percent: showPosition() computes that unit and onReleased() passes it
    // to SeekPercent().
    oSlider->setRange(0, 100);
    oSlider->setCursor(Qt::PointingHandCursor);
    oSlider->setTracking(true);
    oSummary = new QLabel(this);
    oSummary->setObjectName(QStringLiteral("summary"));
    oSummary->setTextFormat(Qt::RichText);
    oSummary->setAlignment(Qt::AlignCenter);
    oSummary->setWordWrap(true);
    grid->addWidget(oElapsed, 0, 0);
    grid->addWidget(oSlider, 0, 1);
    grid->addWidget(oTotal, 0, 2);
    grid->addWidget(oSummary, 1, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    connect(&oController, &TPlayerController::PositionChanged, this, &TPlayerControlFrame::showPosition);
    connect(oSlider, &QSlider::sliderPressed, this, &TPlayerControlFrame::onPressed);
    connect(oSlider, &QSlider::sliderMoved, this, &TPlayerControlFrame::onMoved);
    connect(oSlider, &QSlider::sliderReleased, this, &TPlayerControlFrame::onReleased);
}

void TPlayerControlFrame::SetSummary(const QString& fHtml) {
    // The comparison uses the stored HTML and not the label's text, which may be showing the time
    // sought.
    if (fHtml == oSummaryHtml)
        return;
    oSummaryHtml = fHtml;
    oSummary->setText(fHtml);
}

QString TPlayerControlFrame::Summary() const {
    return oSummaryHtml;
}

QString TPlayerControlFrame::Elapsed() const {
    return oElapsed->text();
}

QString TPlayerControlFrame::Total() const {
    return oTotal->text();
}

void TPlayerControlFrame::SetFontSize(int fPoints) {
    QFont f = oSummary->font();
    f.setPointSize(fPoints);
    oSummary->setFont(f);
    oSummary->setFixedHeight(90);
}

void TPlayerControlFrame::showPosition(qint64 fElapsedMs, qint64 fTotalMs) {
    if (fTotalMs <= 0 && fElapsedMs <= 0) {
        // Stopped: everything back to zero.
        oElapsed->setText(QStringLiteral("00:00"));
        oTotal->setText(QStringLiteral("00:00"));
        // A slider still held by the user is not pulled away from the pointer.
        if (oFollowing)
            oSlider->setValue(0);
        return;
    }
    if (!oFollowing)
        return;
    const QString elapsed = TBassPlayer::FormatTime(double(fElapsedMs) / 1000.0);
    const QString total = TBassPlayer::FormatTime(double(fTotalMs) / 1000.0);
    if (oElapsed->text() != elapsed)
        oElapsed->setText(elapsed);
    if (oTotal->text() != total)
        oTotal->setText(total);
    // 90000 ms of 240000 ms gives 37. Multiplying first matters, as the integer division alone
    // would give 0 until the end. An unknown total leaves the slider at 0.
    const int ratio = fTotalMs > 0 ? int(fElapsedMs * 100 / fTotalMs) : 0;
    if (oSlider->value() != ratio)
        oSlider->setValue(ratio);
}

void TPlayerControlFrame::onPressed() {
    // When nothing plays the display is not held, and onReleased() then sees that there is nothing
    // to seek.
    if (oController.State() == bspPlaying)
        oFollowing = false;
}

void TPlayerControlFrame::onMoved(int fValue) {
    if (oController.State() != bspPlaying)
        return;
    if (oSlider->hasFocus() || !oFollowing)
        oSummary->setText(quorvel::TrText("Seeking time") + QStringLiteral(": ") +
                          oController.Player().DisplayFractionDurationTime(fValue));
}

void TPlayerControlFrame::onReleased() {
    // Read before the flag is set again. Playback may also have ended during the drag, so the
    // state is checked once more before seeking.
    const bool wasHeld = !oFollowing;
    oFollowing = true;
    if (!wasHeld || oController.State() != bspPlaying) {
        oSummary->setText(oSummaryHtml);
        return;
    }
    oController.SeekPercent(oSlider->value());
    oSummary->setText(oSummaryHtml);
}
