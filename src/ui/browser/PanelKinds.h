#pragma once
// What distinguishes the thirteen selection panels: their tag kind, whether
// they list a tree, the field they display, their header and count words, and
// the count line built from them.
#include "TagTypes.h"

#include <QList>
#include <QString>

namespace quorvel::browser {

// The thirteen panel tag kinds in the browser's frame order.
const QList<TEnumTags>& FrameTags();
// The eleven tags that can be floating panels, in tag order.
const QList<TEnumTags>& FloatingTags();
bool IsFloatingTag(TEnumTags fTag);
bool IsFixedTag(TEnumTags fTag); // etAlbum or etComposition
bool IsTreeTag(TEnumTags fTag);  // genres and instruments

// The column the panel shows (ARTIST, GENREIO, CUST1...) and its key column
// (NDX, or CODE for the trees).
QString DisplayField(TEnumTags fTag);
QString KeyField(TEnumTags fTag);

// In the current language.
QString HeaderCaption(TEnumTags fTag);
// Menus and the column dialog name a panel by its tag caption.
QString MenuCaption(TEnumTags fTag);
QString CountWord(TEnumTags fTag, bool fPlural);

// The count line without a selection: "All (12 composers)", "No composer",
// or empty when the panel has no rows to count (fHasRows false).
QString CountLine(TEnumTags fTag, int fRows, bool fHasRows);

} // namespace quorvel::browser
