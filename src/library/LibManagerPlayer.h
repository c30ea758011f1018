#pragma once
// TLibManagerPlayer: the search and filter engine. Turns the panel
// selections, the free-text filter, the rating filter and the recently-added
// filter into the SQL of the titles query and of every panel's query.
#include "LibManager.h"

#include <QStringList>

#include <functional>

class TDBDataset;

class TLibManagerPlayer : public TLibManager {
public:
    explicit TLibManagerPlayer(TDBObjectRoot* fDBObj, TDevartLiteDataModule* fFTSModule = nullptr);
    ~TLibManagerPlayer() override;

    // Panels taking part, in panel order, the fixed panel last.
    QList<TEnumTags> Panels;
    QStringList SelectedValues;    // per panel, caption of the selected entry
    QStringList SelectedKeyValues; // per panel, its key
    // Told after a panel's query was reopened.
    std::function<void(TEnumTags fTag)> Call_BackDisplayPanels;

    void ClearInputs();
    void PanelSelected(bool fSelected, TEnumTags fTag);
    // Selects fCaption/fKey in the panel of fTag (appending the panel when
    // it is not there yet) and marks it as the last selection.
    void SelectInPanel(TEnumTags fTag, const QString& fKey, const QString& fCaption);

    void RequeryAllData();
    void RequeryFromSearch2();
    // Rating codes: "5".."0", "All", "No0", "NULL".
    void RequeryFromSearchFavorite(const QString& fCode);
    void RequeryLastEntries(int fCount);
    void FixedSearchPanel(TEnumTags fTag);

    // The free-text filter: "search" with fText (empty: reload). Does nothing
    // when the filter-field list is empty.
    void FilterLibrary(const QString& fText);
    QStringList FilterFields = {QStringLiteral("TITLE"),       QStringLiteral("ALBUM"),
                                QStringLiteral("ARTIST"),      QStringLiteral("COMPOSER"),
                                QStringLiteral("COMPOSITION"), QStringLiteral("ALBUMARTIST")};
    // Reloads the library data: filters off, panels and titles unfiltered.
    void ReloadLibraryData();

    // Combo item 0..8 to its rating code; empty for item 9 (reload).
    static QString RatingCode(int fItem);
    static QString RatingCondition(const QString& fCode);

    // State.
    QStringList TitleSQL;
    bool IsSelected() const { return oIsSelected; }
    TEnumTags SelectedPanelTag() const { return oSelectedPanelTag; }
    bool OtherConditions() const { return oOTHERConditions; }
    QString OtherConditionsSQL() const { return oOtherConditionsSQL; }
    QStringList WhereConditions() const { return oWhereConditions; }

    // Views of the result sets (the titles grid and the panels read these).
    TDBDataset* TitlesDataset() const;
    TDBDataset* PanelDataset(TEnumTags fTag) const;
    QList<qint64> TitleKeys() const;
    // Values (second text column) of a panel's result set.
    QStringList PanelValues(TEnumTags fTag) const;
    // The panel condition text of the current titles query.
    QString PanelConditions() const;

private:
    // With fSplitMiddle (a search buffer's middle key) the titles are read
    // in two halves side by side (TDBDataset::SetSplitRead).
    void openTitles(const QString& fSQL, bool fWithExtra, std::optional<qint64> fSplitMiddle = {});
    bool openPanel(TEnumTags fTag, const QString& fConditions);
    bool openPanelSQL(TEnumTags fTag, const QString& fSQL);
    void requeryPanelsFrom(int fFirst, const QString& fConditions);

    bool oIsSelected = false;
    TEnumTags oSelectedPanelTag = etTrackNumber;
    QStringList oWhereConditions;
    QStringList oTITLESTableJoints;
    QList<bool> oUseTableJoint;
    bool oOTHERConditions = false;
    QString oOtherConditionsSQL;
};
