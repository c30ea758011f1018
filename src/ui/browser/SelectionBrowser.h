#pragma once
// TSelectionBrowser: the upper part of the main window. Up to seven floating
// selection panels side by side, each followed by a splitter, then the fixed
// panel (albums or compositions) taking the remaining width. The browser
// owns the whole selection (panel choices, free-text, rating and
// recently-added filters) and sends it to the library worker as one
// requery; the panels and the titles grid take the rows of the newest
// answer. It also turns the fixed panel's entries into tracks for the
// playing queue, keeps its layout in three texts and saves and recalls
// named views.
#include "browser/BrowserLayout.h"

#include "LibraryRequests.h"
#include "TagTypes.h"

#include <QHash>
#include <QRect>
#include <QUrl>
#include <QWidget>

#include <functional>

struct TColumnsSettingRec;
class TLibrarySession;
class QMenu;

namespace quorvel::context {
class TAppContext;
}

namespace quorvel::browser {

class TPanelSplitter;
class TSelectionPanel;
class TWorkerCalls;

class TSelectionBrowser : public QWidget {
    Q_OBJECT
public:
    // Tracks sent to the queue without asking, more need a "Yes".
    static constexpr int kAskAbove = 300;
    // Entries taken for drag-play and the metadata viewer.
    static constexpr int kMaxEntries = 1400;

    TSelectionBrowser(quorvel::context::TAppContext& fContext, QWidget* fParent = nullptr);
    ~TSelectionBrowser() override;

    // --- panels and layout ---
    TSelectionPanel* Panel(TEnumTags fTag) const;
    TSelectionPanel* FixedPanel() const { return Panel(oLayout.Fixed); }
    const TBrowserLayout& Layout() const { return oLayout; }
    TPanelSplitter* Splitter() const { return oSplitter; }
    // "A" with albums fixed, "C" with compositions.
    QChar FixedPanelChar() const { return oLayout.Fixed == etComposition ? QLatin1Char('C') : QLatin1Char('A'); }

    // The layout texts restored at start (empty texts change nothing), and
    // written at close into the record's panelorder, panelwidth and panelfixed.
    void RestoreLayout(const QString& fFixed, const QString& fOrder, const QString& fWidths);
    void WriteLayout(TColumnsSettingRec& fRecord) const;
    // Panels and fixed panel as given (the column dialog's result), laid out
    // and requeried.
    void SetPanels(const QList<TEnumTags>& fOrder, TEnumTags fFixed);

    // Saved-view values: per shown floating panel, its display field and
    // selected caption (empty when none); and back (after the view's layout
    // was restored), chosen one after the other as the panels refill.
    void ViewValues(QStringList& fFields, QStringList& fValues) const;
    void SelectViewValues(const QStringList& fFields, const QStringList& fValues);

    // --- the selection ---
    const quorvel::context::TSelectionRequest& LastRequest() const { return oLastRequest; }
    quint64 LastRequery() const { return oLastRequery; }
    // The titles of the newest answer (the play commands' source).
    const quorvel::db::TResultSnapshot& Titles() const { return oTitles; }
    // Restorations of choices still waiting for their panel's rows.
    bool Restoring() const { return !oPending.isEmpty(); }
    // A requery or a library call not answered yet (a requery made stale by
    // another request of the worker's user counts as unanswered).
    bool Busy() const;

    // Who opens web links and booklets (tests); default: the desktop.
    void SetOpener(std::function<bool(const QUrl&)> fOpener) { oOpener = std::move(fOpener); }

public slots:
    // The library data again, every filter and choice off ("Reload library
    // data"; also run when a library is connected).
    void ReloadAll();
    void SetFilterText(const QString& fText);
    // Rating code "5".."0", "All", "No0", "NULL"; empty: off.
    void SetRatingCode(const QString& fCode);
    // Recently added: that many titles; 0: off.
    void SetRecentCount(int fCount);
    // Every choice and filter cleared, one requery (FiltersCleared tells the
    // main window to show its rating filter as off).
    void DeselectAll();

    // "Columns (Top panel)": the column menu at a point, the column dialog.
    void ShowColumnMenu(const QPoint& fGlobal);
    void UserPickVisiblePanels();
    // Column-menu item of a floating panel: shown panels lose it, others
    // gain it at the right end (seven at most, one at least).
    void ToggleFloatingPanel(TEnumTags fTag);
    // The other fixed panel (column menu, "Show Compositions"/"Show Albums").
    void SetFixedPanel(TEnumTags fTag);
    // A panel header dropped on another panel.
    void MovePanel(TEnumTags fDragged, TEnumTags fTarget);
    void ApplyPreset(TPreset fPreset);

    // "Open all panels splitters", and their reverse.
    void OpenAllPanels();
    void CloseAllPanels();
    // "Covers display".
    void SetShowCover(bool fOn);
    bool ShowCover() const;
    void SetFontSize(int fPoints);
    // Custom tag captions changed.
    void UpdateCustomLabels();
    // The genre and instrument trees among these tags opened fully again
    // (after a tag edit changed those tags).
    void ExpandTrees(const QList<TEnumTags>& fTags);

    // Fixed-panel entry by key (the cover gallery): chosen and acted on;
    // false when not listed. And its choice cleared.
    bool SelectFixedKey(const QString& fKey);
    void DeselectFixed();

    // Play commands of the fixed panel: with two or more entries selected,
    // their titles; otherwise the titles listed.
    void PlayNow();
    void PlayNext();
    void PlayLast();
    void PlayFirst();
    // The selected entries' titles to the end of the queue, not played
    // (rows of the fixed panel dropped on the queue).
    void DragPlay();
    // Titles by key (the cover gallery's play commands).
    void PlayTitlesNow(const QList<qint64>& fTitleKeys);
    void PlayTitlesFirst(const QList<qint64>& fTitleKeys);
    void PlayTitlesLast(const QList<qint64>& fTitleKeys);
    // Random play: one entry of the fixed panel now or at the end; "Pick 5
    // albums or 20 compositions", replacing the queue or appended.
    void PlayRandomNow();
    void PlayRandomLast();
    void RandomProgram(bool fErase);
    // "Booklet in PDF" and "URLs".
    void OpenBooklets();
    void OpenLinks();
    // "Show metadata for selected ...": MetadataRequested with the paths.
    void ShowMetadata();

    // "Save current view" (fBounds: the main window's geometry, a null rect
    // when maximised) and "Recover view" (ViewRecovered gives the geometry).
    void SaveCurrentView(const QRect& fBounds);
    void RecoverView();

signals:
    void Requeried(quint64 fId);
    // The newest answer was taken by the panels.
    void SelectionShown(quint64 fId);
    // The selection filters were all cleared (rating combo back to "Reload").
    void FiltersCleared();
    // "Artwork view (On/Off)" on the album or composition panel header.
    void ArtworkRequested();
    void FixedPanelChanged(TEnumTags fTag);
    void MetadataRequested(const QStringList& fPaths);
    // A view was recovered: the main window takes the geometry (a null rect: maximised).
    void ViewRecovered(const QRect& fGeometry);
    // A command sent tracks to the queue (their number).
    void TracksQueued(int fCount);

private:
    // ProgramPick: one pick of a random program, played last; with the
    // external player only appended (the queue goes to it once, after the
    // program's last pick).
    enum class TQueueOp { Now, Next, Last, First, Drag, RandomNow, RandomLast, ProgramPick };
    struct TPending {
        TEnumTags Tag;
        QString Key;   // by key (restored selections)
        QString Field; // by value (saved views)
        QString Value;
        bool ByValue = false;
    };

    void build();
    void wire(TSelectionPanel* fPanel);
    void relayout();
    void applyWidths();
    void syncWidths();
    QList<TPending> currentSelections() const;
    void rearranged(const QList<TPending>& fRestore);

    void panelSelected(TEnumTags fTag);
    void requery();
    void selectionReady(quint64 fId, const quorvel::context::TSelectionResult& fResult);
    // The panels of a reload, ahead of its titles.
    void panelsReady(quint64 fId, const QList<quorvel::context::TPanelRows>& fPanels);
    void showPanels(const QList<quorvel::context::TPanelRows>& fPanels);
    bool applyNextPending();
    void resetAllPanels();

    void showPanelMenu(const QPoint& fGlobal);
    void filterAlbumArtists();
    void fetchCover(TEnumTags fTag, const QString& fKey);

    QList<qint64> selectedFixedKeys(bool fInform, int fMax = -1) const;
    void playCommand(TQueueOp fOp);
    // fThen runs once the titles were queued or the call failed.
    void playEntries(const QList<qint64>& fKeys, TQueueOp fOp, bool fOrdered,
                     std::function<void()> fThen = {});
    // The key of a random row of the fixed panel; -1 when none.
    qint64 randomFixedKey() const;
    void playTitleKeys(const QList<qint64>& fKeys, TQueueOp fOp);
    bool queueRows(const quorvel::db::TResultSnapshot& fRows, TQueueOp fOp, bool fOrdered);
    void firstFiles(const QList<qint64>& fKeys, std::function<void(const QStringList&)> fDone);
    bool open(const QUrl& fUrl);

    quorvel::context::TAppContext& oContext;
    TWorkerCalls* oCalls = nullptr;
    TPanelSplitter* oSplitter = nullptr;
    QHash<int, TSelectionPanel*> oPanels; // by tag
    TBrowserLayout oLayout;
    QHash<int, int> oDragWidths; // PrevPanelWidths: by tag

    quorvel::context::TSelectionRequest oLastRequest;
    quint64 oLastRequery = 0;
    quint64 oShownRequery = 0;
    quint64 oPanelsShown = 0; // the requery whose panels came ahead
    QString oText, oRating;
    int oRecent = 0;
    quorvel::db::TResultSnapshot oTitles;
    QList<TPending> oPending;
    bool oApplyingPending = false;
    bool oConnected = false;
    std::function<bool(const QUrl&)> oOpener;
};

} // namespace quorvel::browser
