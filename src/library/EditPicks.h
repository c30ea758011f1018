#pragma once
// The values a tag editor's pick button lists: the library's stored values of
// that tag (the lookup table, or the distinct values of TITLES), narrowed by
// the field's text ("text": starting with it, "text*": containing it).
#include "TagTypes.h"

#include <QString>
#include <QStringList>

class TDBObjectRoot;

namespace quorvel::library {

QStringList EditPickValues(TDBObjectRoot* fDB, TEnumTags fTag, const QString& fText);

// The code of a coded value ("(03.01) Classical>Baroque" gives "03.01");
// empty when the value has none.
QString ValueCode(const QString& fValue);
// For a genre, period or instrument value carrying a code: the name the
// library's code table stores under that code when it is another name than
// fValue; empty otherwise.
QString OtherNameOfCode(TDBObjectRoot* fDB, TEnumTags fTag, const QString& fValue);

} // namespace quorvel::library
