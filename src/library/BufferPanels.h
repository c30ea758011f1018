#pragma once
// The panels of a free-text filter worked out without joining each lookup
// table to the titles found.
//
// Each panel's own query joins its table to TITLES and to the search buffer,
// so that every panel fetches every title the filter found again. Here the
// titles are read once with their key columns; each panel then reads the rows
// of the keys seen (by key when they are few for the size of the table, else
// the whole table, keeping those rows) and puts them in panel order; the
// trees list the parents of the rows seen too, as their panels do. Album
// artists and instruments take their keys from their link tables.
#include "TagTypes.h"

#include <QHash>
#include <QList>
#include <QSet>

class TDBObjectRoot;
class TCustomAudioDBObjects;
class TDBDataset;

namespace quorvel::library {

// fColumnList (a "SELECT ... FROM TITLES T" text) with the key columns of the
// single-valued tags of fTags added to its columns.
QString WithKeyColumns(const QString& fColumnList, const QList<TEnumTags>& fTags);

// The keys each tag of fTags has in the titles read (their key columns).
// False when the dataset is closed or lacks one of the columns.
bool TitleKeysOf(TDBDataset* fTitles, const QList<TEnumTags>& fTags, QHash<int, QSet<qint64>>& fKeys);

// The query of the keys of album artists or instruments linked to the titles
// listed in SBUFFER (one integer column); empty when fTag has no link table.
QString BufferedLinkKeysSQL(TEnumTags fTag);
// The same keys for the titles of a key list instead of SBUFFER (whose rows
// only the connection that wrote them sees): a KeyListBlock (see
// KeyListRuns) giving the album artist or instrument key of each link of each
// title, a key as often as it is linked; empty when fTag has no link table.
QString LinkKeysByKeySQL(TEnumTags fTag);
// The keys that query gives. False when it fails or fTag has no link table.
bool BufferedLinkKeys(TDBObjectRoot* fDB, TEnumTags fTag, QSet<qint64>& fKeys);

// Opens the panel dataset of fLookup (the table of fTag) with the rows its
// free-text panel query gives for titles holding fKeys. False when its query
// fails (the panel keeps its content).
bool OpenBufferPanel(TDBObjectRoot* fDB, TCustomAudioDBObjects* fLookup, TEnumTags fTag,
                     const QSet<qint64>& fKeys);

} // namespace quorvel::library
