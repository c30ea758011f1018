#pragma once
// The French texts of the main window, its menus, tool bars and the folder
// chooser; added once to the program's texts.
namespace quorvel::ui {
void RegisterShellTexts();
}
