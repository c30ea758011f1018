#pragma once
// The main window's commands as data: where each one sits in the main menu,
// its caption (English; the French text comes from the program's table), its
// shortcut and whether it is a check item or one of a group. The window builds
// its menus from this table and tests walk it.
#include <QList>

namespace quorvel::ui {

enum class TCommandKind {
    Normal,
    Check,   // check item
    Grouped, // one of a group, one checked at a time
    Menu     // a submenu (its items name it as their Menu)
};

struct TCommandSpec {
    const char* Id;       // the action's object name
    const char* Menu;     // menu path of English captions, "/"-separated
    const char* Caption;  // English caption
    const char* Shortcut; // portable text ("Ctrl+D") or nullptr
    TCommandKind Kind = TCommandKind::Normal;
    const char* Group = nullptr; // group name of Grouped items
    bool Checked = false;        // initial check state
};

// The main menu, in menu order; a menu's entry comes before its items (the
// top-level menus have an empty path).
const QList<TCommandSpec>& MainMenuCommands();

} // namespace quorvel::ui
