#pragma once
// The lookup tables of a library as one set: one table object per selectable
// tag, with the operations the library manager runs on each (rebuild from
// TITLES, patch for edited titles, stray removal, the "( Unassigned )" row).
#include "TagTypes.h"
#include "TextCallback.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class TCustomAudioDBObjects;
class TDBObjectRoot;
class TDBSQLite;
class TDBTitles;

namespace quorvel::library {

// The tags with a lookup table and a selection panel.
TSetEnumTags SelectableTags();
// Album artists and instruments: several values per title, in link tables.
bool IsMultiValued(TEnumTags fTag);
TSetEnumTags CutToSelectable(TSetEnumTags fTags);
// The multi-valued tags of a set.
TSetEnumTags MultiValuedOf(TSetEnumTags fTags);
// The selectable tags of a set in TEnumTags order.
QList<TEnumTags> TagsOf(TSetEnumTags fTags);
// Order of the lookup rebuild: composers, artists, albums, compositions,
// periods, genres, groupings, techs, custom 1 to 3, album artists, instruments.
QList<TEnumTags> RebuildOrder();

class TLibLookups {
public:
    explicit TLibLookups(TDBObjectRoot* fDB);
    ~TLibLookups();
    TLibLookups(const TLibLookups&) = delete;
    TLibLookups& operator=(const TLibLookups&) = delete;

    // The table object of a selectable tag (nullptr for others).
    TCustomAudioDBObjects* Object(TEnumTags fTag) const;
    // The link tables (emptied with their value tables).
    TCustomAudioDBObjects* AlbumArtistsTitles() const { return oAlbumArtistsTitles.get(); }
    TCustomAudioDBObjects* InstrumentsTitles() const { return oInstrumentsTitles.get(); }

    void SetCallbacks(const TTextCallback& fProgress);
    void SetScratch(TDBSQLite* fMem);

    // Rebuilds the table of fTag from TITLES; fUnassigned empty: no
    // "( Unassigned )" row. fValues (multi-valued tags): the titles' keys and
    // stored texts when known, instead of reading them from TITLES.
    // fEmptyKeys, when known: the keys of the titles without a value (linked
    // to "( Unassigned )"), instead of looking for them in TITLES.
    bool Rebuild(TEnumTags fTag, TDBTitles& fTitles, TDBSQLite* fMem, const QString& fUnassigned,
                 const QList<QPair<qint64, QString>>* fValues = nullptr,
                 const QList<qint64>* fEmptyKeys = nullptr);
    // The same for the single-valued tags, in two steps: ExtractFlat empties
    // and fills the table of one tag; LinkFlat then sets the key columns of
    // all the extracted tags in one pass over TITLES and finishes the tables.
    bool ExtractFlat(TEnumTags fTag, TDBTitles& fTitles);
    bool LinkFlat(const QList<TEnumTags>& fTags, TDBTitles& fTitles, const QString& fUnassigned);
    // Finishes the table of a single-valued tag filled and linked otherwise
    // (the key index of TITLES, codes, the "( Unassigned )" row).
    void FinishFlat(TEnumTags fTag, TDBTitles& fTitles, const QString& fUnassigned);
    // Links titles fKeys to fNewValue: multi-valued tags rebuild their link
    // rows; others look the value up, insert it when absent and set the key
    // column of those titles.
    // fNewTitles: the titles were just added (no links to drop).
    void Patch(TEnumTags fTag, TDBTitles& fTitles, const QList<qint64>& fKeys, const QString& fNewValue,
               bool fNewTitles = false);
    // The key of fValue in the flat table of fTag (inserted when absent; 0 for
    // an empty value), and the TITLES column holding it. -1 on failure.
    qint64 FlatKey(TEnumTags fTag, const QString& fValue);
    static QString TitlesKeyColumn(TEnumTags fTag);
    // Forgets the values remembered by Patch (the tables were changed otherwise).
    void ForgetCache();
    void DeleteStray(TEnumTags fTag);
    // While on (a scan), Patch leaves the album artists and instruments that
    // lost their last title in place; DeleteStray of the tag removes them.
    // Their links to new titles are kept meanwhile and written together by
    // FlushLinks (before each commit of the scan, and by this switch).
    void SetDeferStray(bool fOn);
    bool FlushLinks();
    // Adds the "( label )" entry when some title has no value for fTag. For
    // the album artists and instruments, fEmptyKeys (when given) are the
    // titles without a value, known to the caller: TITLES is not searched.
    void AddUnassigned(TEnumTags fTag, TDBTitles& fTitles, const QString& fLabel,
                       const QList<qint64>* fEmptyKeys = nullptr);

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
    std::unique_ptr<TCustomAudioDBObjects> oAlbumArtistsTitles;
    std::unique_ptr<TCustomAudioDBObjects> oInstrumentsTitles;
    bool oDeferStray = false;
};

} // namespace quorvel::library
