#pragma once
// The French texts of the selection browser, its panels and its windows.
namespace quorvel::browser {
// Adds them to the dispatcher once; every widget of the region calls it.
void RegisterBrowserTexts();
} // namespace quorvel::browser
