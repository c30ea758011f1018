#pragma once
// The coded, hierarchical tables: GENRES and INSTRUMENTS (trees through CODE
// and PARENTCODE, "00" the root) and PERIODS (an ordered list). Each row keeps
// the tag value, its code, its parent's code and its display label (the
// column ending in IO).
#include "CustomAudioDBObjects.h"
#include "FlatLookups.h"

#include <QList>

class TDBTitles;

class TDBGenres : public TDBFlatLookup {
public:
    explicit TDBGenres(TDBObjectRoot* fDBobj);

    // Derives CODE, PARENTCODE and GENREIO of every row, then adds missing parents.
    void FillIO();
    void FindMissingParent();
    // The values whose code is used more than once, each followed by "\r".
    QString CheckDuplicateCodes();
    qint64 Insert(const QString& fValue) override;
    void AddEmptyLabel(const QString& fLabel) override;
    void DeleteStray() override;
    QString SelectAllSQL(const QString& Fprefix) override;
    QString SelectPanelSQL(const QString& fConditions) override;
    // fKey is the CODE of the selected row.
    QString TitlesWhereSQL(const QString& fKey, const QString& fcaption, bool& fuseTableJoin) override;
    QString TitlesTableJoint() override;
    QString UpdateTitlesSQL() override;
    void foo(const QString& fsearch) override;
    bool RebuildFromTitles(TDBTitles& fTitles, const QString& fUnassignedLabel) override;
    void FinishRebuild(TDBTitles& fTitles, const QString& fUnassignedLabel) override;
    void FindFilesFromCode(const QString& fKey, const QString& fcaption, QStringList& fFileList);
    void FindDirectoriesFromCode(const QString& fKey, const QString& fcaption, QStringList& fDirList);
};

class TDBPeriods : public TDBFlatLookup {
public:
    explicit TDBPeriods(TDBObjectRoot* fDBobj);

    // Code and label of the rows that have no label yet.
    void FillCodeAndIO();
    qint64 Insert(const QString& fValue) override;
    void AddEmptyLabel(const QString& fLabel) override;
    QString SelectAllSQL(const QString& Fprefix) override;
    QString SelectPanelSQL(const QString& fConditions) override;
    QString UpdateTitlesSQL() override;
    void foo(const QString& fsearch) override;
    bool RebuildFromTitles(TDBTitles& fTitles, const QString& fUnassignedLabel) override;
    void FinishRebuild(TDBTitles& fTitles, const QString& fUnassignedLabel) override;
};

inline constexpr const char* kInstrumentSeparators = ";/,:";

class TDBInstruments : public TCustomAudioDBObjects {
public:
    explicit TDBInstruments(TDBObjectRoot* fDBobj);

    // Rebuilds INSTRUMENTS (with codes and missing parents) and
    // INSTRUMENT_TITLES from TITLES through DM_MEM. False on failure.
    // fValues: the titles' keys and texts when known (TITLES is not read).
    bool FillData2(TDBTitles& fTitles, const QString& fSeparators = QLatin1String(kInstrumentSeparators),
                   const QList<QPair<qint64, QString>>* fValues = nullptr);
    // fDeleteStray false: values left without titles stay until DeleteStray.
    // fNewTitles: the titles have no links yet. fKnownKeys: value -> key of
    // values met before (kept up to date; only while no value is removed).
    // fPendingLinks: the links of new titles are added there, to be written
    // later with others (crosstable::InsertLinks), instead of one by one.
    void RefreshColumn(const QString& fNewValue, const QList<qint64>& fRecordNDXs, bool fDeleteStray = true,
                       bool fNewTitles = false, QHash<QString, qint64>* fKnownKeys = nullptr,
                       QList<qint64>* fPendingLinks = nullptr);
    QString CheckDuplicateCodes();
    void AddEmptyLabel(const QString& fLabel) override;
    void DeleteStray() override;
    QString SelectAllSQL(const QString& Fprefix) override;
    QString SelectPanelSQL(const QString& fConditions) override;
    QString TitlesWhereSQL(const QString& fKey, const QString& fcaption, bool& fuseTableJoin) override;
    QString TitlesTableJoint() override;
    void foo(const QString& fsearch) override;
    void FindFilesFromCode(const QString& fKey, QStringList& fFileList);
    void FindDirectoriesFromCode(const QString& fKey, QStringList& fDirList);
};

// The instrument link table, used to empty it.
class TInstrumentsTitles : public TCustomAudioDBObjects {
public:
    explicit TInstrumentsTitles(TDBObjectRoot* fDBobj);
    QString TitlesWhereSQL(const QString& fKey, const QString& fcaption, bool& fuseTableJoin) override;
};
