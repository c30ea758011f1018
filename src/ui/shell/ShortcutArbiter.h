#pragma once
// TShortcutArbiter: when one key is the shortcut of several commands (a main
// menu item and a command of the focused list, e.g. Ctrl+N "next" and the
// titles grid's "Play next"), Qt runs none of them. The arbiter runs the one
// closest to the focus: a command of the focused widget or of its parents
// before a command of the whole window.
#include <QObject>

class QAction;
class QWidget;

namespace quorvel::ui {

class TShortcutArbiter : public QObject {
    Q_OBJECT
public:
    explicit TShortcutArbiter(QObject* fParent = nullptr);
    // Watches every action of fWindow and of its children (made so far).
    void Watch(QWidget* fWindow);
    // The action a key should run given the focus widget (nullptr: none).
    static QAction* Choose(const QList<QAction*>& fCandidates, const QWidget* fFocus);

protected:
    bool eventFilter(QObject* fWatched, QEvent* fEvent) override;

private:
    QList<QAction*> oActions;
};

} // namespace quorvel::ui
