#pragma once
// Lookup keys of the single-valued tags, given out while a full import writes
// the titles into emptied tables: each value gets its table's next key (and
// its row) the first time it comes, so that every title is written with its
// keys once instead of being updated afterwards.
#include "DBTitles.h"
#include "TagTypes.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

class TAudioDataRead;
class TCustomAudioDBObjects;
class TDBObjectRoot;
class TDBQuery;

namespace quorvel::library {

class TLibLookups;

class TImportKeys {
public:
    // fUnassigned: titles without a value point to key 0 (else NULL).
    TImportKeys(TDBObjectRoot* fDB, TLibLookups& fLookups, TDBTitles& fTitles, bool fUnassigned);
    ~TImportKeys();
    TImportKeys(const TImportKeys&) = delete;
    TImportKeys& operator=(const TImportKeys&) = delete;

    // Empties the tables; false when one cannot be used.
    bool Start();
    // The key columns of TITLES, in the order KeysOf gives them.
    QStringList Columns() const;
    // The tags handled.
    TSetEnumTags Tags() const;
    // The keys of a record's values (new rows written on the import's
    // transaction). Values compare as the library compares them: exactly,
    // trailing blanks aside.
    TDBTitles::TKeyColumns KeysOf(const TAudioDataRead& fData);
    // Moves each table's key generator past the keys given out.
    void Finish();
    // A value could not be added: some title has no key for its value.
    bool Failed() const { return oFailed; }

private:
    struct TTable;
    TDBObjectRoot* oDB;
    TLibLookups& oLookups;
    TDBTitles& oTitles;
    bool oUnassigned;
    bool oFailed = false;
    std::vector<std::unique_ptr<TTable>> oTables;
};

} // namespace quorvel::library
