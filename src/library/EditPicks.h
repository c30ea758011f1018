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

} // namespace quorvel::library
