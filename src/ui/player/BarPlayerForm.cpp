/*
 * Builds and drives a small floating player window. Button clicks go out as signals, and the owner
 * answers by calling SetStopped, SetPlaying or SetPaused, which set the enabled buttons and run or
 * halt the text timer. SetTrackText and SetCover supply the content, and SetStopped clears it, so
 * both are needed again after a stop. Presses on the cover and text line are routed to the
 * window's own mouse handlers for dragging.
 */
#include "player/BarPlayerForm.h"

#include "Language.h"
#include "Translate.h"
#include "player/PlayerTexts.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TBarPlayerForm::TBarPlayerForm(QWidget* fParent)
    : QWidget(fParent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    RegisterPlayerTexts();
    setObjectName(QStringLiteral("BarPlayerForm"));
    setFixedSize(kSide, kSide);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    oCover = new QLabel(this);
    oCover->setObjectName(QStringLiteral("cover"));
    oCover->setAlignment(Qt::AlignCenter);
    // A label showing a pixmap otherwise asks for at least the pixmap's size, which could squeeze
    // the text line and buttons in the fixed-size window.
    oCover->setMinimumSize(1, 1);
    oCover->installEventFilter(this);
    oLine = new QLabel(this);
    oLine->setObjectName(QStringLiteral("textLine"));
    oLine->installEventFilter(this);
    layout->addWidget(oCover, 1);
    layout->addWidget(oLine);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    oStop = button(QStyle::SP_MediaStop, "stop");
    oPrevious = button(QStyle::SP_MediaSkipBackward, "previous");
    oPause = button(QStyle::SP_MediaPause, "pause");
    oPlay = button(QStyle::SP_MediaPlay, "play");
    oNext = button(QStyle::SP_MediaSkipForward, "next");
    oBack = button(QStyle::SP_TitleBarMaxButton, "back");
    for (QToolButton* b : {oStop, oPrevious, oPause, oPlay, oNext, oBack})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // Forgetting the received text makes the next SetTrackText count as new, even for the same
    // track, so its line starts from the beginning.
    connect(oStop, &QToolButton::clicked, this, [this] {
        oReceived.clear();
        emit StopClicked();
    });
    connect(oPrevious, &QToolButton::clicked, this, &TBarPlayerForm::PreviousClicked);
    connect(oPause, &QToolButton::clicked, this, &TBarPlayerForm::PauseClicked);
    connect(oPlay, &QToolButton::clicked, this, &TBarPlayerForm::PlayClicked);
    connect(oNext, &QToolButton::clicked, this, &TBarPlayerForm::NextClicked);
    // The window is already hidden when listeners of BackClicked run.
    connect(oBack, &QToolButton::clicked, this, [this] {
        hide();
        emit BackClicked();
    });
    oRotate.setInterval(kRotateMs);
    connect(&oRotate, &QTimer::timeout, this, &TBarPlayerForm::Rotate);
    // Puts the buttons, text and timer in the stopped state, so it needs the widgets created
    // above.
    SetStopped();
    Retranslate();
}

QToolButton* TBarPlayerForm::button(QStyle::StandardPixmap fIcon, const char* fName) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(fName));
    b->setIcon(style()->standardIcon(fIcon));
    b->setAutoRaise(true);
    b->setIconSize(QSize(16, 16));
    return b;
}

void TBarPlayerForm::Retranslate() {
    oStop->setToolTip(quorvel::TrText("Stop"));
    oPrevious->setToolTip(quorvel::TrText("Previous"));
    oPause->setToolTip(quorvel::TrText("Pause"));
    oPlay->setToolTip(quorvel::TrText("Play"));
    oNext->setToolTip(quorvel::TrText("Next"));
    oBack->setToolTip(quorvel::TrText("Back to the main window"));
}

void TBarPlayerForm::changeEvent(QEvent* fEvent) {
    if (quorvel::ui::IsLanguageChange(fEvent))
        Retranslate();
    QWidget::changeEvent(fEvent);
}

void TBarPlayerForm::ShowAtCorner() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With the fallback area of 1024 x 768 the window lands at x = 5 and y = 768 - 167 - 45 = 556.
    // The real screen's left and top are added because its origin need not be 0,0.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    move(area.left() + 5, area.top() + area.height() - height() - 45);
    show();
    raise();
}

void TBarPlayerForm::SetTrackText(const QString& fText) {
    // oReceived holds the text as given and oShown the rotated copy, so repeats are detected
    // against the former. Comparing with oShown would fail after the first rotation step and
    // restart the scroll on each repeat.
    if (fText == oReceived && !oShown.isEmpty())
        return;
    oReceived = fText;
    oShown = fText + QLatin1Char('>');
    oLine->setText(oShown);
}

void TBarPlayerForm::SetCover(const QPixmap& fPicture) {
    if (fPicture.isNull()) {
        oCover->clear();
        return;
    }
    // 167 - 50 leaves a square of 117 pixels for the picture, with the rest for the text line,
    // buttons and margins. The aspect ratio is kept, so a 600 x 300 cover becomes 117 x 58 or 59.
    const int side = kSide - 50;
    oCover->setPixmap(fPicture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TBarPlayerForm::Rotate() {
    // An empty text has no front character, and a single one would not change.
    if (oShown.size() < 2)
        return;
    // "abc>" becomes "bc>a"; the added ">" marks where the text begins again. At one step per 100
    // ms, a 20-character line comes round in 2 seconds.
    oShown = oShown.mid(1) + oShown.front();
    oLine->setText(oShown);
}

// Previous and next share one flag. Back is left out, so it stays usable in every state.
void TBarPlayerForm::setButtons(bool fStop, bool fPause, bool fPlay, bool fSkip) {
    oStop->setEnabled(fStop);
    oPause->setEnabled(fPause);
    oPlay->setEnabled(fPlay);
    oPrevious->setEnabled(fSkip);
    oNext->setEnabled(fSkip);
}

void TBarPlayerForm::SetStopped() {
    setButtons(false, false, true, false);
    oReceived.clear();
    oShown.clear();
    oLine->clear();
    oCover->clear();
    oRotate.stop();
}

void TBarPlayerForm::SetPlaying() {
    setButtons(true, true, false, true);
    oRotate.start();
}

// Only the timer stops: text and cover stay, and SetPlaying resumes the scroll from the same
// place. Skipping is disabled while paused.
void TBarPlayerForm::SetPaused() {
    setButtons(true, true, false, false);
    oRotate.stop();
}

void TBarPlayerForm::mousePressEvent(QMouseEvent* fEvent) {
    if (fEvent->button() == Qt::LeftButton)
        oDragOffset = fEvent->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(fEvent);
}

void TBarPlayerForm::mouseMoveEvent(QMouseEvent* fEvent) {
    if (fEvent->buttons() & Qt::LeftButton)
        move(fEvent->globalPosition().toPoint() - oDragOffset);
    QWidget::mouseMoveEvent(fEvent);
}

bool TBarPlayerForm::eventFilter(QObject* fWatched, QEvent* fEvent) {
    // The cover and the text line pass their presses on, to drag the window.
    if (fEvent->type() == QEvent::MouseButtonPress || fEvent->type() == QEvent::MouseMove) {
        // The cast is valid because both event types tested are mouse events. The handlers use
        // global positions, so it does not matter that local ones refer to a label.
        auto* e = static_cast<QMouseEvent*>(fEvent);
        if (fEvent->type() == QEvent::MouseButtonPress)
            mousePressEvent(e);
        else
            mouseMoveEvent(e);
        // Consuming the event keeps it from also reaching the window through the label, which
        // would handle it twice.
        return true;
    }
    return QWidget::eventFilter(fWatched, fEvent);
}
