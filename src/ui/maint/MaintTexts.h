#pragma once
// The French texts of the library maintenance commands and their windows.
namespace quorvel::ui {
void RegisterMaintTexts();
}
