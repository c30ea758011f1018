#pragma once
// TLibManagerPlayer: the search and filter engine. Turns the panel
// selections, the free-text filter, the rating filter and the recently-added
// filter into the SQL of the titles query and of every panel's query.
#include "LibManager.h"
#include "ResultSnapshot.h"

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
    // Prepares, in the background on the second attachments, the statements
    // the free-text filter runs there, so that the first search does not
    // wait for them (a new attachment also loads the tables' descriptions
    // on its first statement).
    void PrepareSearch();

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

    // Every titles read from now on hands its first fRows rows to fHook as
    // soon as they are fetched, while the rest is read (fHook empty: off).
    // Called on the thread that reads.
    void SetFirstTitlesHook(int fRows, std::function<void(const quorvel::db::TResultSnapshot&)> fHook);
    // Called when a reload has read the panels, before it reads the titles
    // (fHook empty: off). Called on the thread that reads.
    void SetPanelsReadHook(std::function<void()> fHook);

    // Views of the result sets (the titles grid and the panels read these).
    TDBDataset* TitlesDataset() const;
    TDBDataset* PanelDataset(TEnumTags fTag) const;
    QList<qint64> TitleKeys() const;
    // Values (second text column) of a panel's result set.
    QStringList PanelValues(TEnumTags fTag) const;
    // The panel condition text of the current titles query.
    QString PanelConditions() const;

private:
    // With fHeadMiddle the titles up to that key of the search buffer are
    // being read by the second attachment already (startTitlesHead).
    void openTitles(const QString& fSQL, bool fWithExtra, std::optional<qint64> fHeadMiddle = {});
    // The titles query of a free-text filter: the titles with the key
    // columns of the single-valued panels (fFlat receives those panels).
    QString searchTitlesSelect(QList<TEnumTags>* fFlat = nullptr) const;
    // Starts reading the first titles of fKeys (sorted) by key through the
    // second attachment, while this connection writes the search buffer (or
    // reads the rest of them through it: the buffer's rows are this
    // connection's own, the second attachment cannot see them).
    // Their last key; nothing when not worth it (few keys) or not possible.
    std::optional<qint64> startTitlesHead(const QList<qint64>& fKeys);
    bool openPanel(TEnumTags fTag, const QString& fConditions);
    bool openPanelSQL(TEnumTags fTag, const QString& fSQL);
    void requeryPanelsFrom(int fFirst, const QString& fConditions);
    // The statements of the album-artist and instrument panels' link keys
    // for the titles found, and their panels.
    QStringList searchLinkSQL(QList<TEnumTags>& fPanels, const QList<TEnumTags>& fFlat) const;

    int oFirstTitlesRows = 0;
    std::function<void(const quorvel::db::TResultSnapshot&)> oFirstTitlesHook;
    std::function<void()> oPanelsReadHook;
    bool oIsSelected = false;
    TEnumTags oSelectedPanelTag = etTrackNumber;
    // Set by the free-text filter for its next titles read (startTitlesHead).
    std::optional<qint64> oTitlesHead;
    QStringList oWhereConditions;
    QStringList oTITLESTableJoints;
    QList<bool> oUseTableJoint;
    bool oOTHERConditions = false;
    QString oOtherConditionsSQL;
};
