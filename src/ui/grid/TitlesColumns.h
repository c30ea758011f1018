#pragma once
// The columns of the titles grid: which TITLES field each shows, its caption
// in the current language, and how a stored value is shown.
#include "TagTypes.h"

#include <QList>
#include <QString>

namespace quorvel::grid {

struct TTitlesColumn {
    const char* Field;    // TITLES column
    int Tag = -1;         // tag kind shown, -1 for the file columns
    const char* English;  // file columns: the caption (tag columns take the tag's)
    bool Number = false;  // shown left-aligned as a number
    bool Visible = false; // shown in the default layout
};

// Every column, in grid order: the number column, one per tag kind from
// etTrackNumber to etcust6, then the file columns.
const QList<TTitlesColumn>& TitlesColumns();
int TitlesColumnCount();
// Grid column of a TITLES field (case-insensitive); -1 when none.
int TitlesColumnOf(const QString& fField);
int TitlesColumnOfTag(TEnumTags fTag);
// The caption in the current language (custom tags: their custom caption).
QString TitlesColumnCaption(int fColumn);

// How a stored value of a column is shown.
enum class TDisplayRule {
    AsStored,
    JoinedLines,    // one value per line: joined with " & ", bracketed numbers removed
    NoBracketCodes  // bracketed numbers removed
};
TDisplayRule DisplayRuleOf(int fColumn);
// fText as fRule shows it.
QString DisplayedText(const QString& fText, TDisplayRule fRule);

} // namespace quorvel::grid
