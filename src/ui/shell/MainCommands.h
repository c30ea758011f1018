#pragma once
// TMainCommands: the main menu built from the command table, its actions
// found by name, their captions re-translated on a language switch, and which
// of them have a handler.
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;

namespace quorvel::ui {

class TMainCommands : public QObject {
    Q_OBJECT
public:
    // Builds every menu and item of the table into fBar.
    TMainCommands(QMenuBar* fBar, QObject* fParent);

    // The item or submenu's action named fId (nullptr when unknown).
    QAction* Action(const QString& fId) const;
    QMenu* Menu(const QString& fId) const;
    // Runs fHandler when the item is triggered (its checked state for check
    // and grouped items is already set then).
    void Bind(const QString& fId, std::function<void()> fHandler);
    bool IsBound(const QString& fId) const { return oBound.contains(fId); }
    // Items without a handler yet are shown disabled.
    void DisableUnbound();
    // Re-reads every caption in the active language.
    void Retranslate();

private:
    QHash<QString, QAction*> oActions;
    QHash<QString, QMenu*> oMenus;
    QHash<QString, QActionGroup*> oGroups;
    QHash<QString, const char*> oCaptions;
    QSet<QString> oBound;
};

} // namespace quorvel::ui
