#pragma once
// The single-valued panels of a free-text filter worked out in one pass.
//
// Each panel's own query joins its table to TITLES and to the search buffer,
// so that every panel fetches every title the filter found again. Here one
// query reads the key columns of the buffered titles once; each panel then
// opens its whole table in panel order and keeps the rows whose keys were
// seen (with the parents of the genres seen, as the genre panel lists them).
#include "TagTypes.h"

#include <QHash>
#include <QList>
#include <QSet>

class TDBObjectRoot;
class TDBFlatLookup;

namespace quorvel::library {

// Keys held by the titles listed in SBUFFER, per tag of fTags (single-valued
// tags only). False when the query fails.
bool BufferedTitleKeys(TDBObjectRoot* fDB, const QList<TEnumTags>& fTags, QHash<int, QSet<qint64>>& fKeys);

// Opens the panel dataset of fLookup with the rows its free-text panel query
// gives for titles holding fKeys. False when its query fails (the panel keeps
// its content).
bool OpenBufferPanel(TDBObjectRoot* fDB, TDBFlatLookup* fLookup, const QSet<qint64>& fKeys);

// The free-text panel query of album artists and instruments, joining their
// link table to SBUFFER directly (the link rows are those of existing titles);
// empty for other tags.
QString LinkedBufferPanelSQL(TEnumTags fTag);

} // namespace quorvel::library
