/*
 * Settles ambiguous shortcuts by filtering the events sent to the watched actions. Watch()
 * collects the actions that have a shortcut; eventFilter() gathers those sharing the pressed key,
 * and Choose() ranks them by distance from the focus widget. Events that are not ambiguous go on
 * to Qt unchanged.
 */
#include "ShortcutArbiter.h"

#include <QAction>
#include <QApplication>
#include <QShortcutEvent>
#include <QWidget>

#include <limits>

namespace quorvel::ui {

TShortcutArbiter::TShortcutArbiter(QObject* fParent) : QObject(fParent) {}

void TShortcutArbiter::Watch(QWidget* fWindow) {
    for (QAction* a : fWindow->findChildren<QAction*>()) {
        if (a->shortcuts().isEmpty() || oActions.contains(a))
            continue;
        oActions.append(a);
        a->installEventFilter(this);
        // Drops the pointer when the action dies, so oActions holds no dangling entry.
        connect(a, &QObject::destroyed, this, [this, a] { oActions.removeAll(a); });
    }
}

namespace {
// How far fFocus is from the widgets fAction belongs to (0: the focus widget
// itself); the window's commands come after every local one.
int distance(const QAction* fAction, const QWidget* fFocus) {
    // Half the maximum keeps window commands behind any real parent chain, yet ahead of the
    // maximum, which means not reachable.
    constexpr int kWindow = std::numeric_limits<int>::max() / 2;
    const Qt::ShortcutContext context = fAction->shortcutContext();
    if (context == Qt::WindowShortcut || context == Qt::ApplicationShortcut)
        return kWindow;
    int best = std::numeric_limits<int>::max();
    for (const QObject* o : fAction->associatedObjects()) {
        const auto* w = qobject_cast<const QWidget*>(o);
        if (!w)
            continue;
        int hops = 0;
        // With the focus in a grid inside a panel, a panel action scores 1 if its context includes
        // children, otherwise it stays unreachable.
        for (const QWidget* f = fFocus; f; f = f->parentWidget(), ++hops) {
            if (f == w) {
                if (hops == 0 || context == Qt::WidgetWithChildrenShortcut)
                    best = std::min(best, hops);
                break;
            }
        }
    }
    return best;
}
} // namespace

QAction* TShortcutArbiter::Choose(const QList<QAction*>& fCandidates, const QWidget* fFocus) {
    QAction* chosen = nullptr;
    int best = std::numeric_limits<int>::max();
    for (QAction* a : fCandidates) {
        if (!a->isEnabled())
            continue;
        const int d = distance(a, fFocus);
        // Strictly less: a tie keeps the earlier candidate, and an unreachable action is never
        // chosen.
        if (d < best) {
            best = d;
            chosen = a;
        }
    }
    return chosen;
}

bool TShortcutArbiter::eventFilter(QObject* fWatched, QEvent* fEvent) {
    if (fEvent->type() != QEvent::Shortcut)
        return QObject::eventFilter(fWatched, fEvent);
    auto* e = static_cast<QShortcutEvent*>(fEvent);
    if (!e->isAmbiguous())
        return QObject::eventFilter(fWatched, fEvent);
    QList<QAction*> candidates;
    for (QAction* a : std::as_const(oActions))
        if (a->shortcuts().contains(e->key()))
            candidates.append(a);
    if (QAction* a = Choose(candidates, QApplication::focusWidget()))
        a->trigger();
    // Consumed even when nothing was triggered.
    return true;
}

} // namespace quorvel::ui
