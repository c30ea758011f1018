#pragma once
// The flat lookup tables: one row per distinct value of one tag, pointed at by
// a key column of TITLES (artists, albums, composers, compositions, groupings,
// technical data, custom tags 1 to 3).
#include "CustomAudioDBObjects.h"
#include "TagTypes.h"

class TDBTitles;

// What distinguishes one flat lookup from another.
struct TLookupDef {
    TEnumTags Tag;
    const char* Table;       // ARTISTS
    const char* Column;      // ARTIST (value column, also the TITLES text column)
    const char* TitlesKey;   // ARTISTNDX
    const char* PanelAlias;  // AP
    const char* SearchAlias; // alias of the search-buffer statement
};

class TDBFlatLookup : public TCustomAudioDBObjects {
public:
    TDBFlatLookup(TDBObjectRoot* fDBobj, const TLookupDef& fDef);

    const TLookupDef& Def() const { return oDef; }
    TEnumTags Tag() const { return oDef.Tag; }

    QString TitlesWhereSQL(const QString& fKey, const QString& fcaption, bool& fuseTableJoin) override;
    QString SelectPanelSQL(const QString& fConditions) override;
    void foo(const QString& fsearch) override;
    // Links every title with a value to the key of that value.
    virtual QString UpdateTitlesSQL();

    // The whole rebuild from TITLES: empty, extract the distinct values, link
    // the titles, clear the keys of empty values and, with fUnassignedLabel
    // not empty, add the "( label )" row of key 0 when titles lack a value.
    // False when the extraction or the linking failed.
    virtual bool RebuildFromTitles(TDBTitles& fTitles, const QString& fUnassignedLabel);

    // The rebuild in three steps, so that several tables can link their titles
    // in one pass over TITLES (one new version of each title instead of one
    // per table): empty and extract; then one UPDATE of TITLES setting the
    // LinkAssignment of each table; then finish each table.
    bool ExtractFromTitles(TDBTitles& fTitles);
    // "T.<key> = CASE WHEN <value empty> THEN <NULL, or 0 with fUnassigned>
    // ELSE (SELECT the key of the value) END".
    QString LinkAssignment(bool fUnassigned) const;
    // After the link: the titles' key index, the code columns of coded
    // tables and the "( label )" row of key 0 when titles lack a value.
    virtual void FinishRebuild(TDBTitles& fTitles, const QString& fUnassignedLabel);

protected:
    TLookupDef oDef;
};

class TDBArtists : public TDBFlatLookup {
public:
    explicit TDBArtists(TDBObjectRoot* fDBobj);
};

class TDBAlbums : public TDBFlatLookup {
public:
    explicit TDBAlbums(TDBObjectRoot* fDBobj);
    // Cover key and picture file of the first title of an album.
    bool FindCoverForAnAlbum(qint64 fndx, QString& fAudioFilePath, QString& fCoverFilePath);
};

class TDBComposers : public TDBFlatLookup {
public:
    explicit TDBComposers(TDBObjectRoot* fDBobj);
    QString SelectAllSQL(const QString& Fprefix) override;
};

class TDBCompositions : public TDBFlatLookup {
public:
    explicit TDBCompositions(TDBObjectRoot* fDBobj);
    bool FindCoverForAnAlbum(qint64 fndx, QString& fAudioFilePath, QString& fCoverFilePath);
};

class TDBGroupings : public TDBFlatLookup {
public:
    explicit TDBGroupings(TDBObjectRoot* fDBobj);
    QString UpdateGroupingsSQL() { return UpdateTitlesSQL(); }
};

class TDBTechs : public TDBFlatLookup {
public:
    explicit TDBTechs(TDBObjectRoot* fDBobj);
    QString UpdateTechsSQL() { return UpdateTitlesSQL(); }
};

class TDBCusts1 : public TDBFlatLookup {
public:
    explicit TDBCusts1(TDBObjectRoot* fDBobj);
    QString UpdateCUST1sSQL() { return UpdateTitlesSQL(); }
};

class TDBCusts2 : public TDBFlatLookup {
public:
    explicit TDBCusts2(TDBObjectRoot* fDBobj);
    QString UpdateCUST2sSQL() { return UpdateTitlesSQL(); }
};

class TDBCusts3 : public TDBFlatLookup {
public:
    explicit TDBCusts3(TDBObjectRoot* fDBobj);
    QString UpdateCUST3sSQL() { return UpdateTitlesSQL(); }
};

namespace quorvel::lookups {
// The definition of the flat lookup of a tag; nullptr for other tags.
const TLookupDef* FlatLookupDef(TEnumTags fTag);
} // namespace quorvel::lookups
