#pragma once
// The genre, instrument and period pickers of the tag editors: the entries of
// the flavor's pick lists (its data file) joined with the coded values the
// library already holds, each with the text a pick puts into the field.
//
// Genres and instruments form a tree by CODE and PARENTCODE; periods are a
// flat list in the flavor's order. A genre pick gives "(code) " + the captions
// from the top-level ancestor down to the entry joined by ">"; an instrument
// pick "(code) parent>caption" (or "(code) caption" at the top level); a
// period pick "(nn) period". A library value without a code is offered at the
// top level as it stands.
#include "TagTypes.h"

#include <QList>
#include <QString>

class TDBObjectRoot;
class TCodeTreeList;
class TPeriods;

namespace quorvel::library {

struct TPickEntry {
    QString Code;    // empty for a value without a code
    QString Caption; // what the picker shows
    QString Value;   // what a pick puts into the field
    int Parent = -1; // index of the parent entry, -1 at the top level
};

struct TPickTree {
    TEnumTags Tag = etGenre;
    QList<TPickEntry> Entries; // a parent always comes before its children
    bool IsEmpty() const { return Entries.isEmpty(); }
};

// One row of the library's GENRES, INSTRUMENTS or PERIODS table (key 0 left out).
struct TLibraryCodeRow {
    QString Value;      // GENRE, INSTRUMENT, PERIOD: the tag value as found
    QString Code;       // CODE ("R" + key for a genre or instrument without one)
    QString ParentCode; // PARENTCODE (empty for periods)
    QString Caption;    // GENREIO, INSTRUMENTIO, PERIODIO
};
QList<TLibraryCodeRow> LibraryCodeRows(TDBObjectRoot* fDB, TEnumTags fTag);

// fTag: etGenre or etInstruments. The flavor's entries (its root row left
// out) in their order, then the library's coded values whose code the flavor
// lacks, then the library's values without a code. A parent walk that loops
// is cut where it comes back.
TPickTree CodeTree(TEnumTags fTag, const TCodeTreeList& fFlavor, const QList<TLibraryCodeRow>& fLibrary);
// The flavor's periods in order, then the library's periods whose number and
// text the flavor lacks.
TPickTree PeriodList(const TPeriods& fFlavor, const QList<TLibraryCodeRow>& fLibrary);

// The picker of fTag (etGenre, etInstruments or etEpoque) from the flavor's
// data file (empty or unreadable: no flavor entries) and the library's rows.
TPickTree LoadPickTree(TEnumTags fTag, const QString& fFlavorFile, const QList<TLibraryCodeRow>& fLibrary);

} // namespace quorvel::library
