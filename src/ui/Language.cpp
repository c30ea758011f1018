/*
 * Sets the language first and then sends the change event to the widgets in turn, so the texts
 * they fetch while handling it are already the new ones.
 */
#include "Language.h"

#include "Translate.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace quorvel::ui {

void SwitchLanguage(int fLanguage) {
    quorvel::SetLanguage(fLanguage);
    // A widget may delete others while it re-translates: guard each one.
    QList<QPointer<QWidget>> widgets;
    for (QWidget* w : QApplication::allWidgets())
        widgets.append(w);
    for (const QPointer<QWidget>& w : widgets) {
        if (!w)
            continue;
        // sendEvent() does not take ownership, so a local event will do.
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(w, &event);
    }
}

bool IsLanguageChange(const QEvent* fEvent) { return fEvent && fEvent->type() == QEvent::LanguageChange; }

} // namespace quorvel::ui
