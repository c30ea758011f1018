/*
 * Builds the menu bar from the command table and lets the window find actions by id and attach
 * handlers to them. The constructor creates everything without text, and Retranslate() fills in
 * the captions, at the end of construction and again on a language switch. The hashes share the
 * table's ids as keys; oMenus tells submenus from items. DisableUnbound() belongs after the Bind()
 * calls, though a later Bind() enables its item again.
 */
#include "MainCommands.h"

#include "CommandTable.h"
#include "ShellTexts.h"
#include "Translate.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace quorvel::ui {

TMainCommands::TMainCommands(QMenuBar* fBar, QObject* fParent) : QObject(fParent) {
    RegisterShellTexts();
    QHash<QString, QMenu*> byPath; // "View/Recently added" -> its menu
    for (const TCommandSpec& c : MainMenuCommands()) {
        const QString path = QString::fromLatin1(c.Menu);
        const QString id = QString::fromLatin1(c.Id);
        // Null for a top-level menu, since no menu is stored under the empty path; such a menu
        // goes straight onto the bar.
        QMenu* parent = byPath.value(path);
        if (c.Kind == TCommandKind::Menu) {
            QMenu* m = parent ? parent->addMenu(QString()) : fBar->addMenu(QString());
            m->setObjectName(id);
            m->menuAction()->setObjectName(id);
            // "View" and "Recently added" give "View/Recently added". The key uses the English
            // captions, so it does not depend on the active language.
            const QString full = path.isEmpty() ? QString::fromLatin1(c.Caption)
                                                : path + QLatin1Char('/') + QString::fromLatin1(c.Caption);
            byPath.insert(full, m);
            oMenus.insert(id, m);
            oActions.insert(id, m->menuAction());
            oCaptions.insert(id, c.Caption);
            continue;
        }
        Q_ASSERT(parent);
        QAction* a = parent->addAction(QString());
        a->setObjectName(id);
        if (c.Shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(c.Shortcut)));
        if (c.Kind != TCommandKind::Normal) {
            a->setCheckable(true);
            a->setChecked(c.Checked);
        }
        if (c.Kind == TCommandKind::Grouped) {
            const QString g = QString::fromLatin1(c.Group);
            // A reference into the hash: assigning a new group through it also stores it for the
            // group's later items.
            QActionGroup*& group = oGroups[g];
            if (!group) {
                group = new QActionGroup(this);
                group->setExclusive(true);
            }
            group->addAction(a);
        }
        oActions.insert(id, a);
        oCaptions.insert(id, c.Caption);
    }
    Retranslate();
}

QAction* TMainCommands::Action(const QString& fId) const { return oActions.value(fId); }

QMenu* TMainCommands::Menu(const QString& fId) const { return oMenus.value(fId); }

void TMainCommands::Bind(const QString& fId, std::function<void()> fHandler) {
    QAction* a = Action(fId);
    Q_ASSERT_X(a, "TMainCommands::Bind", qPrintable(fId));
    if (!a)
        return;
    // The checked state that triggered() carries is not passed on; a handler that needs it asks
    // the action. Binding an id twice runs both handlers.
    connect(a, &QAction::triggered, this, [h = std::move(fHandler)] { h(); });
    a->setEnabled(true);
    oBound.insert(fId);
}

void TMainCommands::DisableUnbound() {
    // Submenus are left out because disabling a submenu's action would make all its items
    // unreachable.
    for (auto it = oActions.cbegin(); it != oActions.cend(); ++it)
        if (!oMenus.contains(it.key()) && !oBound.contains(it.key()))
            it.value()->setEnabled(false);
}

void TMainCommands::Retranslate() {
    for (auto it = oCaptions.cbegin(); it != oCaptions.cend(); ++it) {
        QAction* a = oActions.value(it.key());
        if (oMenus.contains(it.key()))
            oMenus.value(it.key())->setTitle(TrText(it.value()));
        else if (a)
            a->setText(TrText(it.value()));
    }
}

} // namespace quorvel::ui
