#pragma once
// Pick lists of the tag-editing cells: the stored values of a tag, optionally
// narrowed by what the user typed ("text" = values starting with it, "text*"
// = values containing it; case and accents ignored for the lookup tables).
#include "TagTypes.h"

#include <QString>
#include <QStringList>

class TDBObjectRoot;

namespace quorvel::picklists {

// The SELECT of a tag's pick list; empty for tags without one.
QString PickFromLibOtherSQL(TEnumTags fTag, const QString& fSearchString);
// Appends the values to fItems; 1 when values were found, 0 otherwise.
int PickFromLibOther(TDBObjectRoot* fDB, TEnumTags fTag, const QString& fSearchString, QStringList& fItems);

} // namespace quorvel::picklists
