#pragma once
// Text output of the filter engine for command-line tools: the titles of the
// current titles query, and a panel selection given as tag name and value.
#include <QString>

#include <functional>

class TLibManagerPlayer;

namespace quorvel::library {

// One line per title: key, composer, composition, title, album, path
// (tab-separated). Returns the number of titles.
int PrintTitles(TLibManagerPlayer& fManager, const std::function<void(const QString&)>& fOut);

// Selects fValue in the panel of the tag named fTag ("composer",
// "etComposer", "albumartists", a caption such as "Album artist"); the value
// must be one of the panel's entries (exact text). False with the reason.
bool SelectByText(TLibManagerPlayer& fManager, const QString& fTag, const QString& fValue, QString* fWhy);

} // namespace quorvel::library
