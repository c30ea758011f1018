/*
 * Turns edits of a line edit into two signals, one asking for a filter and one asking for a
 * reload. User edits restart a single-shot timer whose timeout goes through ask(), while Enter
 * stops the timer and goes there with force. oAsked keeps the trimmed text last sent, so each path
 * compares with it or clears it before emitting.
 */
#include "SearchBox.h"

#include "Language.h"
#include "Translate.h"

#include <QKeyEvent>
#include <QTimer>

TSearchBox::TSearchBox(QWidget* fParent) : QLineEdit(fParent) {
    setObjectName(QStringLiteral("searchBox"));
    setClearButtonEnabled(true);
    oTimer = new QTimer(this);
    oTimer->setSingleShot(true);
    oTimer->setInterval(200);
    connect(oTimer, &QTimer::timeout, this, [this] { ask(false); });
    // textEdited fires for user edits only, so text set by code starts no timer.
    connect(this, &QLineEdit::textEdited, this, [this] { oTimer->start(); });
    // The clear button empties the box without a key: reload at once.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& fText) {
        if (fText.isEmpty() && !oAsked.isEmpty()) {
            oTimer->stop();
            oAsked.clear();
            emit ReloadRequested();
        }
    });
    retranslate();
}

void TSearchBox::SetDelay(int fMs) { oTimer->setInterval(fMs); }

void TSearchBox::FilterNow() {
    oTimer->stop();
    ask(true);
}

void TSearchBox::ask(bool fForce) {
    const QString t = text().trimmed();
    if (t.isEmpty()) {
        // A timeout on an empty box with nothing asked stays silent; Enter still emits the reload.
        if (!oAsked.isEmpty() || fForce) {
            oAsked.clear();
            emit ReloadRequested();
        }
        return;
    }
    if (t == oAsked && !fForce)
        return;
    oAsked = t;
    emit FilterRequested(t);
}

void TSearchBox::keyPressEvent(QKeyEvent* fEvent) {
    if (fEvent->key() == Qt::Key_Return || fEvent->key() == Qt::Key_Enter) {
        FilterNow();
        return;
    }
    if (fEvent->key() == Qt::Key_Escape) {
        oTimer->stop();
        oAsked.clear(); // before clear(), which would ask for a reload too
        clear();
        emit ReloadRequested();
        return;
    }
    QLineEdit::keyPressEvent(fEvent);
}

void TSearchBox::changeEvent(QEvent* fEvent) {
    if (quorvel::ui::IsLanguageChange(fEvent))
        retranslate();
    QLineEdit::changeEvent(fEvent);
}

void TSearchBox::retranslate() { setPlaceholderText(quorvel::TrText("Filter library here")); }
