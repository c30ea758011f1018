/*
 * Owns one table object for each selectable tag and sends each operation to it by kind.
 * Multi-valued tags (album artists, instruments) have a value table plus a link table, while the
 * others are flat tables whose key sits in a column of TITLES. Bulk work goes through Rebuild, or
 * through ExtractFlat followed by LinkFlat; edits to single titles go through Patch, which uses
 * FlatKey for the flat tags. Both paths share a cache of value to key, which has to be dropped
 * whenever a table changes by another route. During a scan SetDeferStray makes Patch collect new
 * links, which FlushLinks then writes together.
 */
#include "LibLookups.h"

#include "AlbumArtists.h"
#include "CodeTables.h"
#include "CrossTable.h"
#include "DBObjectRoot.h"
#include "DBSQLite.h"
#include "DBTitles.h"
#include "FlatLookups.h"

#include <QElapsedTimer>
#include <QHash>

#include <map>
#include <tuple>

namespace quorvel::library {

namespace {

// The same thirteen tags appear in the TLibLookups constructor, in RebuildOrder and in the
// clearing order of LibMaintenance.cpp. A tag added here needs an entry in each of them, otherwise
// Object returns nullptr for it or it is skipped when tables are rebuilt or emptied.
constexpr TEnumTags kSelectable[] = {etArtist,      etAlbum,       etAlbumArtists, etGenre,    etComposer,
                                     etComposition, etInstruments, etEpoque,       etGrouping, ettech,
                                     etcust1,       etcust2,       etcust3};

} // namespace

TSetEnumTags SelectableTags() {
    TSetEnumTags s;
    for (TEnumTags t : kSelectable)
        s.Include(t);
    return s;
}

// MultiValuedOf names the same two tags in its own list, so the two must change together.
bool IsMultiValued(TEnumTags fTag) {
    return fTag == etAlbumArtists || fTag == etInstruments;
}

// Intersects the two sets as bit masks, so tags without a lookup table drop out and an empty set
// stays empty.
TSetEnumTags CutToSelectable(TSetEnumTags fTags) {
    return TSetEnumTags::FromBits(fTags.Bits() & SelectableTags().Bits());
}

TSetEnumTags MultiValuedOf(TSetEnumTags fTags) {
    TSetEnumTags multi;
    for (TEnumTags t : {etAlbumArtists, etInstruments})
        if (fTags.Contains(t))
            multi.Include(t);
    return multi;
}

QList<TEnumTags> TagsOf(TSetEnumTags fTags) {
    QList<TEnumTags> out;
    const TSetEnumTags s = CutToSelectable(fTags);
    // Walking the enum values, not kSelectable, gives the enum order whatever order the tags were
    // added in.
    for (int t = 0; t < kTagKindCount; ++t)
        if (s.Contains(TEnumTags(t)))
            out << TEnumTags(t);
    return out;
}

QList<TEnumTags> RebuildOrder() {
    // The two multi-valued tags come last, after the flat tables.
    return {etComposer, etArtist, etAlbum, etComposition, etEpoque,       etGenre,      etGrouping,
            ettech,     etcust1,  etcust2, etcust3,       etAlbumArtists, etInstruments};
}

struct TLibLookups::TImpl {
    TDBObjectRoot* DB = nullptr;
    // Keyed by the tag's enum value; the map owns the table objects.
    std::map<int, std::unique_ptr<TCustomAudioDBObjects>> Objects;
    // value -> key of the flat tables, filled as Patch looks values up.
    QHash<int, QHash<QString, qint64>> Cache;
    // Links of new titles not written yet (album artists, instruments), while
    // removals wait: value key then title key, for each link.
    QList<qint64> PendingAlbumArtists, PendingInstruments;
};

TLibLookups::TLibLookups(TDBObjectRoot* fDB) : d(std::make_unique<TImpl>()) {
    d->DB = fDB;
    d->Objects[etArtist] = std::make_unique<TDBArtists>(fDB);
    d->Objects[etAlbum] = std::make_unique<TDBAlbums>(fDB);
    d->Objects[etComposer] = std::make_unique<TDBComposers>(fDB);
    d->Objects[etComposition] = std::make_unique<TDBCompositions>(fDB);
    d->Objects[etGrouping] = std::make_unique<TDBGroupings>(fDB);
    d->Objects[ettech] = std::make_unique<TDBTechs>(fDB);
    d->Objects[etcust1] = std::make_unique<TDBCusts1>(fDB);
    d->Objects[etcust2] = std::make_unique<TDBCusts2>(fDB);
    d->Objects[etcust3] = std::make_unique<TDBCusts3>(fDB);
    d->Objects[etGenre] = std::make_unique<TDBGenres>(fDB);
    d->Objects[etEpoque] = std::make_unique<TDBPeriods>(fDB);
    d->Objects[etAlbumArtists] = std::make_unique<TAlbumArtists>(fDB);
    d->Objects[etInstruments] = std::make_unique<TDBInstruments>(fDB);
    oAlbumArtistsTitles = std::make_unique<TAlbumArtistsTitles>(fDB);
    oInstrumentsTitles = std::make_unique<TInstrumentsTitles>(fDB);
}

TLibLookups::~TLibLookups() = default;

TCustomAudioDBObjects* TLibLookups::Object(TEnumTags fTag) const {
    // Uses find, not the index operator, so asking for an unknown tag does not add an empty entry
    // that the loops over Objects would then dereference.
    auto it = d->Objects.find(fTag);
    return it == d->Objects.end() ? nullptr : it->second.get();
}

void TLibLookups::SetCallbacks(const TTextCallback& fProgress) {
    // Reaches the value tables only: the two link table objects are held outside this map.
    for (auto& [tag, obj] : d->Objects)
        obj->CallBack_Progress = fProgress;
}

void TLibLookups::SetScratch(TDBSQLite* fMem) {
    for (auto& [tag, obj] : d->Objects)
        obj->DM_MEM = fMem;
}

bool TLibLookups::FlushLinks() {
    bool ok = true;
    // The tuples hold pointers to the pending lists, so clearing through the pointer empties the
    // member itself and not a copy.
    for (auto [pending, table, key] :
         {std::tuple{&d->PendingAlbumArtists, "ALBUMARTIST_TITLES", "ALBUMARTISTNDX"},
          std::tuple{&d->PendingInstruments, "INSTRUMENT_TITLES", "INSTRUMENTNDX"}}) {
        // InsertLinks stands before "&& ok" so that the instruments are still written when the
        // album artists failed; the result is true only if both succeeded.
        if (!pending->isEmpty() && d->DB)
            ok =
                quorvel::crosstable::InsertLinks(d->DB, QLatin1String(table), QLatin1String(key), *pending) &&
                ok;
        pending->clear();
    }
    return ok;
}

void TLibLookups::SetDeferStray(bool fOn) {
    // Must run before the switch changes: links gathered under the old setting are written while
    // their value rows are still in place.
    FlushLinks();
    // The keys of album artists and instruments are remembered only while
    // removals wait: start and end from nothing.
    d->Cache.remove(etAlbumArtists);
    d->Cache.remove(etInstruments);
    oDeferStray = fOn;
}

void TLibLookups::ForgetCache() {
    d->Cache.clear();
}

bool TLibLookups::Rebuild(TEnumTags fTag, TDBTitles& fTitles, TDBSQLite* fMem, const QString& fUnassigned,
                          const QList<QPair<qint64, QString>>* fValues, const QList<qint64>* fEmptyKeys) {
    // The rebuild gives the values new rows, so keys remembered for this tag would point to the
    // wrong ones.
    d->Cache.remove(fTag);
    TCustomAudioDBObjects* obj = Object(fTag);
    if (!obj)
        return false;
    if (IsMultiValued(fTag)) {
        // Values and links are emptied together, since a link row left behind would refer to a
        // value key that no longer exists.
        obj->ClearWithIOFeedBack();
        (fTag == etAlbumArtists ? oAlbumArtistsTitles : oInstrumentsTitles)->ClearWithIOFeedBack();
        obj->DM_MEM = fMem;
        bool ok = false;
        // FillData2 needs either the scratch database or the values handed over. With neither, the
        // tables stay empty and the result is false, but the unassigned step below still runs.
        if (fMem || fValues)
            ok = fTag == etAlbumArtists
                     ? static_cast<TAlbumArtists*>(obj)->FillData2(fTitles, QString(), fValues)
                     : static_cast<TDBInstruments*>(obj)->FillData2(
                           fTitles, QLatin1String(kInstrumentSeparators), fValues);
        if (!fUnassigned.isEmpty()) {
            CallText(obj->CallBack_Progress, fUnassigned);
            if (fTag == etAlbumArtists)
                fTitles.HaveEmptyAlbumArtists(fUnassigned, fEmptyKeys);
            else
                fTitles.HaveEmptyInstruments(fUnassigned, fEmptyKeys);
        }
        return ok;
    }
    // The cast yields nullptr for an object that is not a flat table, which makes the result
    // false.
    auto* flat = dynamic_cast<TDBFlatLookup*>(obj);
    return flat && flat->RebuildFromTitles(fTitles, fUnassigned);
}

bool TLibLookups::ExtractFlat(TEnumTags fTag, TDBTitles& fTitles) {
    d->Cache.remove(fTag);
    auto* flat = dynamic_cast<TDBFlatLookup*>(Object(fTag));
    return flat && flat->ExtractFromTitles(fTitles);
}

bool TLibLookups::LinkFlat(const QList<TEnumTags>& fTags, TDBTitles& fTitles, const QString& fUnassigned) {
    QStringList assignments;
    QList<TDBFlatLookup*> tables;
    for (TEnumTags t : fTags)
        if (auto* flat = dynamic_cast<TDBFlatLookup*>(Object(t))) {
            // Each table supplies its own piece of the SET clause. Two tags give "UPDATE TITLES T
            // SET first, second", so TITLES is passed over once and not once per tag.
            assignments << flat->LinkAssignment(!fUnassigned.isEmpty());
            tables << flat;
        }
    // With no flat table among the tags there would be nothing after SET, so this counts as done.
    if (tables.isEmpty())
        return true;
    // The key indexes are rebuilt once afterwards instead of being updated
    // for every title.
    for (TDBFlatLookup* f : std::as_const(tables))
        fTitles.ActivateIndex(f->Tag(), false);
    // Times the UPDATE alone; 1534 ms is logged as "1.534 s".
    QElapsedTimer timer;
    timer.start();
    const bool linked = d->DB && d->DB->EXECQuery(QStringLiteral("UPDATE TITLES T SET ") +
                                                      assignments.join(QStringLiteral(", ")),
                                                  true, true);
    fTitles.Log(QStringLiteral("Link %1 tables to TITLES").arg(tables.size()),
                QStringLiteral("%1 s").arg(double(timer.elapsed()) * 0.001, 0, 'f', 3), linked ? 0 : 3);
    // Runs after a failed UPDATE too, because the key indexes were switched off above and
    // finishing a table includes its index.
    for (TDBFlatLookup* f : std::as_const(tables))
        f->FinishRebuild(fTitles, fUnassigned);
    return linked;
}

void TLibLookups::FinishFlat(TEnumTags fTag, TDBTitles& fTitles, const QString& fUnassigned) {
    d->Cache.remove(fTag);
    if (auto* flat = dynamic_cast<TDBFlatLookup*>(Object(fTag)))
        flat->FinishRebuild(fTitles, fUnassigned);
}

void TLibLookups::Patch(TEnumTags fTag, TDBTitles& fTitles, const QList<qint64>& fKeys, const QString& fNewValue,
                        bool fNewTitles) {
    // An unknown tag or an empty key list changes nothing.
    TCustomAudioDBObjects* obj = Object(fTag);
    if (!obj || fKeys.isEmpty())
        return;
    if (fTag == etAlbumArtists) {
        // While removals wait for the end of the scan, keys found stay valid.
        static_cast<TAlbumArtists*>(obj)->RefreshColumn(fNewValue, fKeys, !oDeferStray, fNewTitles,
                                                        oDeferStray ? &d->Cache[fTag] : nullptr,
                                                        oDeferStray ? &d->PendingAlbumArtists : nullptr);
        return;
    }
    if (fTag == etInstruments) {
        // Same scheme as for the album artists: with deferral on, the key cache and the pending
        // list are passed and stray removal is left for later; with it off, both pointers are
        // null.
        static_cast<TDBInstruments*>(obj)->RefreshColumn(fNewValue, fKeys, !oDeferStray, fNewTitles,
                                                         oDeferStray ? &d->Cache[fTag] : nullptr,
                                                         oDeferStray ? &d->PendingInstruments : nullptr);
        return;
    }
    // A blank value gives key 0, which is written like any other key. A negative key means the
    // lookup or insert failed, and the titles then keep the key they have.
    const qint64 key = FlatKey(fTag, fNewValue);
    if (key >= 0)
        fTitles.ChangeKeys(fTag, key, fKeys);
}

qint64 TLibLookups::FlatKey(TEnumTags fTag, const QString& fValue) {
    TCustomAudioDBObjects* obj = Object(fTag);
    if (!obj || IsMultiValued(fTag))
        return -1;
    // An empty value points to key 0, the "( Unassigned )" row.
    if (fValue.trimmed().isEmpty())
        return 0;
    // The cache is keyed by the text as given, untrimmed. For a new "Jazz" the first call misses,
    // IndexOf finds nothing and Insert returns, say, 17; the next call returns 17 without touching
    // the table.
    QHash<QString, qint64>& cache = d->Cache[fTag];
    auto it = cache.constFind(fValue);
    if (it != cache.constEnd())
        return *it;
    qint64 key = obj->IndexOf(fValue);
    if (key < 0)
        key = obj->Insert(fValue);
    // A failed insert is not remembered, so the next call for the same value tries again.
    if (key >= 0)
        cache.insert(fValue, key);
    return key;
}

QString TLibLookups::TitlesKeyColumn(TEnumTags fTag) {
    // Genres and periods have their column names here; the other flat tags take theirs from the
    // table definition. A tag without a definition gives an empty string.
    if (fTag == etGenre)
        return QStringLiteral("GENRENDX");
    if (fTag == etEpoque)
        return QStringLiteral("PERIODNDX");
    const TLookupDef* def = quorvel::lookups::FlatLookupDef(fTag);
    return def ? QLatin1String(def->TitlesKey) : QString();
}

void TLibLookups::DeleteStray(TEnumTags fTag) {
    // With deferral off this only clears the cache for the two multi-valued tags. A caller that
    // wants their strays removed anyway has to call DeleteStray on the table object, as
    // RemoveFolders does.
    if (IsMultiValued(fTag)) {
        // Patch removes them itself unless told to leave them for now.
        d->Cache.remove(fTag);
        if (oDeferStray)
            if (TCustomAudioDBObjects* obj = Object(fTag))
                obj->DeleteStray();
        return;
    }
    // Removed rows may still be in the cache, and FlatKey would hand out their dead keys.
    d->Cache.remove(fTag);
    if (TCustomAudioDBObjects* obj = Object(fTag))
        obj->DeleteStray();
}

void TLibLookups::AddUnassigned(TEnumTags fTag, TDBTitles& fTitles, const QString& fLabel,
                                const QList<qint64>* fEmptyKeys) {
    if (fTag == etAlbumArtists) {
        fTitles.HaveEmptyAlbumArtists(fLabel, fEmptyKeys);
        return;
    }
    if (fTag == etInstruments) {
        fTitles.HaveEmptyInstruments(fLabel, fEmptyKeys);
        return;
    }
    // Flat tags ignore fEmptyKeys: TITLES is asked first, and the label is added only if some
    // title has no value.
    if (TCustomAudioDBObjects* obj = Object(fTag))
        if (fTitles.HaveEmpty(fTag))
            obj->AddEmptyLabel(fLabel);
}

} // namespace quorvel::library
