#pragma once
// TMainQuorvelPlayForm: the player's main window. The selection browser runs
// across the top (the cover gallery takes its place when switched on), the
// titles grid below it and the player panel on the right; the main menu and
// the two tool bars start every command.
#include "ConnectDBProtoForm.h"

#include "LibraryRequests.h"
#include "shell/FontSizer.h"

#include <functional>

class QAction;
class QComboBox;
class QSplitter;
class QStackedWidget;
class QToolBar;
class TFlavors;
class TQuorvelSettingsPlayer;
class TSearchBox;
class TSiblingServer;

namespace quorvel::context {
class TResultSetModel;
}
namespace quorvel::ui {
class TMainCommands;
class TMaintenanceCommands;
class TTagEditCommands;
} // namespace quorvel::ui
namespace quorvel::browser {
class TSelectionBrowser;
}
namespace quorvel::grid {
class TTitlesGrid;
}
namespace quorvel::gallery {
class TCoverGallery;
}
class TPlayerPanel;
class TPlayerToolBar;
class TMprisService;

class TMainQuorvelPlayForm : public TConnectDBSKINProtoForm {
    Q_OBJECT
public:
    // Which regions the font commands change.
    enum class TFontTarget { SearchPanel, PlayingQueue, Both };

    // Starts the library connection of the settings file on the library
    // worker; the window shows it when it is reported.
    explicit TMainQuorvelPlayForm(quorvel::context::TAppContext& fContext, QWidget* fParent = nullptr);
    ~TMainQuorvelPlayForm() override;

    TQuorvelSettingsPlayer* Settings() const;
    TFlavors* Flavors() const;
    // The titles the library data lists (the titles grid shows these).
    quorvel::context::TResultSetModel* TitlesModel() const { return oTitles; }
    // A main-menu item or submenu by its name (see the command table).
    QAction* Command(const QString& fId) const;
    quorvel::ui::TMainCommands& Commands() const { return *oCommands; }
    QToolBar* SelectionToolBar() const { return oSelectionBar; }
    TSearchBox* SearchBox() const { return oSearch; }
    QComboBox* RatingCombo() const { return oRating; }

    // Handles a text message from a sibling program: "Disconnect",
    // "ReConnect", a library path, or files to queue ("QueueFiles" and one
    // path per line).
    void HandleSiblingMessage(const QString& fText);
    // The message that hands files to a running player.
    static QString QueueFilesMessage(const QStringList& fPaths);
    // Asks for the library data again (panels and titles); the models follow
    // when the worker answers.
    void LoadLibraryData(bool fWithSplash);
    // Counts reloads asked for.
    int LibraryLoads() const { return oLibraryLoads; }
    // The filters of the window: free text, rating code, recently added.
    void FilterText(const QString& fText);
    void FilterRating(const QString& fCode);
    void FilterRecent(int fCount);
    // The request the window asked for last.
    const quorvel::context::TSelectionRequest& LastRequest() const { return oRequest; }

    // Fonts: the current size, the target regions, one step.
    int FontSize() const { return oFonts.Size(); }
    void SetFontSize(int fSize);
    void StepFont(bool fBigger);
    TFontTarget FontTarget() const { return oFontTarget; }
    void SetFontTarget(TFontTarget fTarget);
    // Makes a flavor current (its caption); see the Flavors menu.
    void ChooseFlavor(const QString& fCaption);
    // Adds dropped paths to the queue; false (and the user told) when none is
    // a file or folder.
    bool DropPaths(const QStringList& fPaths);
    // "Add folders to the library" with a given folder list (the chooser is
    // skipped; the question is asked); the scan's request number or 0.
    quint64 AddFolders(const QStringList& fFolders, bool fAsk = true);

    // Applies the stored window bounds (all zero: maximised).
    void RestoreBounds();
    // Stores the window state into the settings object and writes the
    // settings file.
    void SaveState();

    // Regions (the browser, grid and player panel plug in here).
    QStackedWidget* TopArea() const { return oTopArea; }
    QWidget* RightArea() const { return oRightArea; }
    QSplitter* MainSplitter() const { return oMainSplit; }
    QSplitter* LeftSplitter() const { return oLeftSplit; }
    quorvel::browser::TSelectionBrowser* Browser() const { return oBrowser; }
    quorvel::grid::TTitlesGrid* Grid() const { return oGrid; }
    TPlayerPanel* PlayerPanel() const { return oPlayerPanel; }
    TPlayerToolBar* PlayerToolBar() const { return oPlayerBar; }
    quorvel::gallery::TCoverGallery* Gallery() const { return oGallery; }
    quorvel::ui::TTagEditCommands& TagEdit() const { return *oTagEdit; }
    quorvel::ui::TMaintenanceCommands& Maintenance() const { return *oMaint; }

    // "Artwork view (On/Off)".
    void SetArtworkView(bool fOn);
    // "Locate selected file for editing": the grid's row of fFile becomes the
    // only one selected; false (and the user told) when the grid lacks it.
    bool LocateFile(const QString& fFile);
    // The files of the titles selected in the grid.
    QStringList SelectedFiles() const;

signals:
    void StopRequested(); // database event "STOP"
    void PlayRequested(); // database event "PLAY"
    // A library connection was reported (the status bar shows it already).
    void ConnectionReported(bool fConnected);
    // The library data asked for last is listed.
    void LibraryDataLoaded();
    // The window was minimised (true) or shown again (false).
    void MinimisedChanged(bool fMinimised);
    // The font size or its target changed.
    void FontsChanged();

protected:
    void showEvent(QShowEvent* fEvent) override;
    void closeEvent(QCloseEvent* fEvent) override;
    void resizeEvent(QResizeEvent* fEvent) override;
    void moveEvent(QMoveEvent* fEvent) override;
    void changeEvent(QEvent* fEvent) override;
    void dragEnterEvent(QDragEnterEvent* fEvent) override;
    void dropEvent(QDropEvent* fEvent) override;

private:
    void buildRegions();
    void buildSelectionToolBar();
    void retranslateSelectionToolBar();
    void wireCommands();
    void wireLibrary();
    void rebuildFlavorsMenu();
    void rebuildSkinsMenu();
    void applySettingsToCommands();
    void retranslate();
    void recordBounds();
    void updateCaption();
    void requery(const quorvel::context::TSelectionRequest& fRequest);
    void applyFonts();
    void chooseOutput(const QString& fLetter);
    void refreshFolders();
    void askFirstImport();
    void checkDuplicates(QAction* fCommand);
    void runScan(const QStringList& fFolders, const QString& fQuestionVerb, bool fAsk);
    void plugRegions();
    void plugPlayer();
    void plugBrowserAndGrid();
    void plugEditing();
    void askReconstituteAfterMapping();
    void wireRegionCommands();
    void updatePlayingTime();
    quint64 currentRequery() const;

    quorvel::ui::TMainCommands* oCommands = nullptr;
    TSiblingServer* oSibling = nullptr;
    QToolBar* oSelectionBar = nullptr;
    TSearchBox* oSearch = nullptr;
    QComboBox* oRating = nullptr;
    QSplitter* oMainSplit = nullptr;
    QSplitter* oLeftSplit = nullptr;
    QStackedWidget* oTopArea = nullptr;
    QWidget* oRightArea = nullptr;
    quorvel::browser::TSelectionBrowser* oBrowser = nullptr;
    quorvel::grid::TTitlesGrid* oGrid = nullptr;
    quorvel::gallery::TCoverGallery* oGallery = nullptr;
    TPlayerPanel* oPlayerPanel = nullptr;
    TPlayerToolBar* oPlayerBar = nullptr;
    TMprisService* oMpris = nullptr;
    quorvel::ui::TTagEditCommands* oTagEdit = nullptr;
    quorvel::ui::TMaintenanceCommands* oMaint = nullptr;
    quorvel::context::TResultSetModel* oTitles = nullptr;
    quorvel::context::TSelectionRequest oRequest;
    TFontSizerTahoma oFonts;
    TFontTarget oFontTarget = TFontTarget::SearchPanel;
    quint64 oLastRequery = 0;
    bool oShownOnce = false;
    bool oStateSaved = false;
    bool oWasMinimised = false;
    int oLibraryLoads = 0;
};
