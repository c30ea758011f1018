// The main window's regions: the selection browser and the cover gallery on
// top, the titles grid below, the player panel on the right, and the windows
// their commands open (tag editing, maintenance, copy and conversion).
#include "MainQuorvelPlayForm.h"

#include "AppContext.h"
#include "Flavors.h"
#include "IOKeeper.h"
#include "LibraryWorker.h"
#include "LogDebug.h"
#include "PlayerController.h"
#include "Settings.h"
#include "Translate.h"
#include "UserMessages.h"
#include "browser/SelectionBrowser.h"
#include "convert/CopyConvertWizard.h"
#include "edit/TagEditCommands.h"
#include "gallery/CoverGallery.h"
#include "grid/TitlesGrid.h"
#include "maint/MaintenanceCommands.h"
#include "mpris/MprisService.h"
#include "player/AudioSettingsForms.h"
#include "player/BarPlayerForm.h"
#include "player/PlayerPanel.h"
#include "player/PlayerToolBar.h"
#include "shell/MainCommands.h"
#include "shell/ScanFoldersForm.h"
#include "shell/SearchBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLayout>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

using quorvel::TrText;
using quorvel::browser::TSelectionBrowser;
using quorvel::gallery::TCoverGallery;
using quorvel::grid::TTitlesGrid;

// The order matters: plugPlayer connects the panel straight to oBrowser and oGrid, so both must
// exist by then. The command objects can come last because the earlier handlers read oTagEdit and
// oMaint only when a signal fires. wireRegionCommands connects to all of these and has to run
// after this method.
void TMainQuorvelPlayForm::plugRegions() {
    plugBrowserAndGrid();
    plugPlayer();
    oTagEdit = new quorvel::ui::TTagEditCommands(oContext, this);
    oMaint = new quorvel::ui::TMaintenanceCommands(oContext, this);
    // "Reconstitute the library" chooses its folders in the folder chooser.
    oMaint->ChooseFolders = [](QWidget* fParent, const QString& fStart) {
        // The dialog runs modally on fParent. Cancelling returns an empty list, so the caller has
        // to take an empty list as no folders chosen.
        TScanFilesForLibraryForm chooser(QStringLiteral("QuorvelLite"), QString(), fParent);
        Q_UNUSED(fStart); // the chooser opens on the stored folders
        return chooser.exec() == QDialog::Accepted ? chooser.Folders() : QStringList();
    };
}

// Puts the browser into the top stack and the grid into the left splitter, then joins their
// signals to the window. The stored layout and cover setting are applied before anything is
// connected, so signals sent while restoring reach no handler here. Later requests for tag, file
// or folder work all pass through the window to oTagEdit or oMaint, which keeps the regions
// independent of each other.
void TMainQuorvelPlayForm::plugBrowserAndGrid() {
    oBrowser = new TSelectionBrowser(oContext, oTopArea);
    oTopArea->addWidget(oBrowser);
    const TQuorvelSettingsPlayer& s = *Settings();
    oBrowser->RestoreLayout(s.panelfixed, s.panelorder, s.panelwidth);
    oBrowser->SetShowCover(s.ShowCovers);
    oGrid = new TTitlesGrid(oContext, oLeftSplit);
    oGrid->setObjectName(QStringLiteral("browseArea"));
    oLeftSplit->addWidget(oGrid);

    connect(oBrowser, &TSelectionBrowser::SelectionShown, this, [this](quint64) { updatePlayingTime(); });
    connect(oBrowser, &TSelectionBrowser::FiltersCleared, this, [this] {
        // The filters are already cleared when this arrives, so the rating box only has to follow.
        // Its signals are blocked to keep the index change from acting like a choice by the user.
        // The last entry is the neutral one: with six entries the index becomes 5.
        oRating->blockSignals(true);
        oRating->setCurrentIndex(oRating->count() - 1);
        oRating->blockSignals(false);
    });
    connect(oBrowser, &TSelectionBrowser::ArtworkRequested, this, [this] { SetArtworkView(true); });
    connect(oBrowser, &TSelectionBrowser::ViewRecovered, this, [this](const QRect& fBounds) {
        // A null rectangle stands for a maximised window; it is what the save view action below
        // stores in that case. For real bounds the maximised flag is cleared first, since the
        // geometry is meant for a normal window, and the other state flags are kept.
        if (fBounds.isNull()) {
            showMaximized();
        } else {
            setWindowState(windowState() & ~Qt::WindowMaximized);
            setGeometry(fBounds);
        }
    });
    connect(oGrid, &TTitlesGrid::PlayingTimeChanged, this, [this](const QString& fText) { SetStatusText(2, fText); });
    // The folder list carried by the signal is not used; the files are read from the grid's
    // selection when the request arrives.
    connect(oGrid, &TTitlesGrid::RemoveFoldersRequested, this,
            [this](const QStringList&) { oMaint->RemoveSelectedFolders(this, SelectedFiles(), false); });
    connect(oGrid, &TTitlesGrid::EditTagsRequested, this,
            [this](const QStringList& fPaths, const QList<qint64>&) { oTagEdit->EditTags(fPaths); });
    connect(oGrid, &TTitlesGrid::UndoEditRequested, this, [this] { oTagEdit->UndoLastEdit(); });
    connect(oGrid, &TTitlesGrid::FilesInfoRequested, this,
            [this](const QStringList& fPaths) { oTagEdit->ShowFileInformation(fPaths); });
    connect(oGrid, &TTitlesGrid::CopyConvertRequested, this,
            [this](const QStringList& fPaths) { quorvel::ui::RunCopyConvert(oContext, fPaths, this, true); });
    connect(oBrowser, &TSelectionBrowser::MetadataRequested, this,
            [this](const QStringList& fPaths) { oTagEdit->ShowFileInformation(fPaths); });
    QString caption, file;
    // The caption is a by-product of the lookup and is dropped. Without a hot file the grid keeps
    // its own pick list setting.
    if (Flavors()->HotFileName(caption, file))
        oGrid->SetPickListFile(file);
}

// Creates the panel before its tool bar, which takes a reference to it, then restores the player's
// state, and last connects the mini player, the drops and the desktop controls. Expects oBrowser
// and oGrid to exist, as both are receivers of the drop signals.
void TMainQuorvelPlayForm::plugPlayer() {
    oPlayerPanel = new TPlayerPanel(oContext, oRightArea);
    oRightArea->layout()->addWidget(oPlayerPanel);
    oPlayerBar = new TPlayerToolBar(oContext.Player(), *oPlayerPanel, this);
    oPlayerBar->setObjectName(QStringLiteral("playerToolBar"));
    addToolBar(Qt::TopToolBarArea, oPlayerBar);
    oPlayerPanel->SetFlavor(Flavors()->GetHotFlavor());
    // Volume and loop mode as they were left.
    TPlayerController& player = oContext.Player();
    // Only a stored volume above zero is applied; otherwise the controller keeps the level it has.
    if (Settings()->Volume > 0)
        player.SetVolume(Settings()->Volume);
    // The setting is a plain number, so its range is checked before the cast. A value outside the
    // known modes is ignored and the controller's current mode stays.
    if (Settings()->LoopMode >= eloopNone && Settings()->LoopMode <= eLoopOnlyOne)
        player.SetLoopMode(TenumLoop(Settings()->LoopMode));
    // Comes after volume and loop mode, so whatever is restored starts out with both in place.
    oPlayerPanel->RestoreLastPlay();

    TBarPlayerForm* mini = oPlayerPanel->MiniPlayer();
    // The mini player is the context object of this connection, so Qt drops the connection when it
    // is destroyed and the captured pointer is not used afterwards.
    connect(this, &TMainQuorvelPlayForm::MinimisedChanged, mini, [mini](bool fMinimised) {
        if (fMinimised)
            mini->ShowAtCorner();
        else
            mini->hide();
    });
    // Coming back from the mini player maximises the window whatever its size was before, unlike
    // the desktop raise request below, which changes the state only of a minimised window.
    connect(mini, &TBarPlayerForm::BackClicked, this, [this, mini] {
        mini->hide();
        showMaximized();
        raise();
        activateWindow();
    });
    connect(this, &TMainQuorvelPlayForm::PlayRequested, oPlayerPanel, &TPlayerPanel::PlayClicked);
    connect(this, &TMainQuorvelPlayForm::StopRequested, oPlayerPanel, &TPlayerPanel::StopClicked);
    connect(oPlayerPanel, &TPlayerPanel::ShowFilesInfoRequested, this,
            [this](const QStringList& fPaths) { oTagEdit->ShowFileInformation(fPaths); });
    connect(oPlayerPanel, &TPlayerPanel::LocateFileRequested, this, &TMainQuorvelPlayForm::LocateFile);
    connect(oPlayerPanel, &TPlayerPanel::CopyConvertRequested, this,
            [this](const QStringList& fPaths) { quorvel::ui::RunCopyConvert(oContext, fPaths, this); });
    // Rows of the other regions dropped on the queue.
    connect(oPlayerPanel, &TPlayerPanel::PlayFromFixedPanelRequested, oBrowser, &TSelectionBrowser::DragPlay);
    // The panel reports only which region a drop came from. That region then queues its own
    // selection, so no rows travel with the signal.
    connect(oPlayerPanel, &TPlayerPanel::PlayFromTitlePanelRequested, oGrid, &TTitlesGrid::SelectedPlayLast);
    connect(oPlayerPanel, &TPlayerPanel::PlayFromCoverViewRequested, this, [this] {
        // The gallery comes and goes with SetArtworkView, so it is looked up at the moment of the
        // drop instead of being connected directly.
        if (oGallery)
            oGallery->DropToPlay();
    });

    // Desktop media controls.
    oMpris = new TMprisService(oContext.Player(), this);
    // Playing does not depend on the registration: a failure is traced and the start goes on.
    if (!oMpris->Register())
        quorvel::DebugTrace(QStringLiteral("Desktop media controls: no session bus"));
    connect(oMpris, &TMprisService::RaiseRequested, this, [this] {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
    });
    oRightArea->show();
    oRightArea->setMinimumWidth(280);
}

// Binds command ids to the regions and connects the signals that keep commands and data in step.
// Must run after plugRegions, because several connections take oBrowser, oTagEdit and oMaint as
// they are now, while the bound lambdas look the members up when triggered.
void TMainQuorvelPlayForm::wireRegionCommands() {
    quorvel::ui::TMainCommands& c = *oCommands;
    // Player
    c.Bind(QStringLiteral("actSavePlaylist"), [this] { oPlayerPanel->PlaylistSelected(0); });
    // The three playlist commands differ only in this number, so 0, 1 and 2 must stay in line with
    // what PlaylistSelected expects.
    c.Bind(QStringLiteral("actLoadPlaylistErase"), [this] { oPlayerPanel->PlaylistSelected(1); });
    c.Bind(QStringLiteral("actLoadPlaylistAdd"), [this] { oPlayerPanel->PlaylistSelected(2); });
    c.Bind(QStringLiteral("actQueueDisplay"), [this] { oPlayerPanel->EditDisplay(); });
    c.Bind(QStringLiteral("actOutputD"), [this] { ChooseOutput(*Settings(), QStringLiteral("D"), this); });
    c.Bind(QStringLiteral("actOutputW"), [this] { ChooseOutput(*Settings(), QStringLiteral("W"), this); });
    c.Bind(QStringLiteral("actBufferSize"), [this] {
        const int ms = AskBufferLength(oContext.Player(), *Settings(), this);
        // A result of zero or less leaves the status text as it was.
        if (ms > 0)
            SetStatusText(1, BufferStatusText(ms));
    });
    // Browser
    c.Bind(QStringLiteral("actColumnsTop"), [this] { oBrowser->UserPickVisiblePanels(); });
    c.Bind(QStringLiteral("actOpenPanels"), [this] { oBrowser->OpenAllPanels(); });
    c.Bind(QStringLiteral("actCoversDisplay"), [this] {
        oBrowser->SetShowCover(Command(QStringLiteral("actCoversDisplay"))->isChecked());
        // The setting is read back from the browser, not from the tick, so what is stored is the
        // state the browser really took on.
        Settings()->ShowCovers = oBrowser->ShowCover();
    });
    // The tick is set afresh each time the menu opens, so it matches the browser even if covers
    // were switched by another route.
    connect(oCommands->Menu(QStringLiteral("menuView")), &QMenu::aboutToShow, this,
            [this] { Command(QStringLiteral("actCoversDisplay"))->setChecked(oBrowser->ShowCover()); });
    c.Bind(QStringLiteral("actPickOneClear"), [this] { oBrowser->PlayRandomNow(); });
    c.Bind(QStringLiteral("actPickOneAppend"), [this] { oBrowser->PlayRandomLast(); });
    c.Bind(QStringLiteral("actPickManyClear"), [this] { oBrowser->RandomProgram(true); });
    c.Bind(QStringLiteral("actPickManyAppend"), [this] { oBrowser->RandomProgram(false); });
    // Grid
    c.Bind(QStringLiteral("actColumnsBottom"), [this] { oGrid->SetVisibleColumns(); });
    c.Bind(QStringLiteral("actPlayingTime"), [this] { updatePlayingTime(); });
    c.Bind(QStringLiteral("actPick200"), [this] {
        // The grid gets the reload as a callback: it refreshes the library data and hands back the
        // result of currentRequery, so the grid need not know how the window builds its query.
        oGrid->RandomTracks(200, true, [this] {
            LoadLibraryData(false);
            return currentRequery();
        });
    });
    c.Bind(QStringLiteral("actArtwork"),
           [this] { SetArtworkView(Command(QStringLiteral("actArtwork"))->isChecked()); });
    // Editing
    c.Bind(QStringLiteral("actEditTags"), [this] {
        const QStringList files = SelectedFiles();
        if (files.isEmpty()) {
            quorvel::ShowInformation(TrText("Please select some tracks"));
            return;
        }
        oTagEdit->EditTags(files);
    });
    c.Bind(QStringLiteral("actUndoEdit"), [this] { oTagEdit->UndoLastEdit(); });
    c.Bind(QStringLiteral("actCustomTags"), [this] {
        // Starts as false, so the question about reconstituting comes only if the dialog both
        // returns true and reports a change. For the standard tags below, the return value alone
        // decides.
        bool changed = false;
        if (oTagEdit->ShowCustomTags(&changed) && changed)
            askReconstituteAfterMapping();
    });
    c.Bind(QStringLiteral("actStandardTags"), [this] {
        if (oTagEdit->ShowTagMapping())
            askReconstituteAfterMapping();
    });
    connect(oTagEdit, &quorvel::ui::TTagEditCommands::CaptionsChanged, this, [this] {
        oBrowser->UpdateCustomLabels();
        oGrid->CustomCaptions();
    });
    // Edited tags need only a reload of the data, while an undo passes on the set of changed tags
    // so that those can be reindexed.
    connect(oTagEdit, &quorvel::ui::TTagEditCommands::TagsEdited, this, [this] { LoadLibraryData(false); });
    connect(oTagEdit, &quorvel::ui::TTagEditCommands::EditUndone, this,
            [this](TSetEnumTags fChanged) { oMaint->ReindexTags(this, fChanged); });
    c.Bind(QStringLiteral("actCopyConvert"), [this] {
        const QStringList files = SelectedFiles();
        if (files.isEmpty()) {
            quorvel::ShowInformation(TrText("Please select some tracks"));
            return;
        }
        quorvel::ui::RunCopyConvert(oContext, files, this, true);
    });
    // Maintenance
    using M = quorvel::ui::TMaintenanceCommands;
    c.Bind(QStringLiteral("actReindex"), [this] { oMaint->ReindexLibrary(this); });
    c.Bind(QStringLiteral("actCompact"), [this] {
        // Takes the gallery down before compacting starts, which also stores its cover size. With
        // no gallery open this merely clears the tick.
        SetArtworkView(false);
        oMaint->CompactLibrary(this);
    });
    c.Bind(QStringLiteral("actSyncFts"), [this] { oMaint->SynchronizeFTS(this); });
    c.Bind(QStringLiteral("actRemoveFolders"), [this] { oMaint->RemoveSelectedFolders(this, SelectedFiles()); });
    c.Bind(QStringLiteral("actReconstitute"), [this] { oMaint->ReconstituteLibrary(this); });
    c.Bind(QStringLiteral("actRemoveDuplicates"), [this] { oMaint->RemoveDuplicateEntries(this); });
    c.Bind(QStringLiteral("actEmptyLibrary"), [this] { oMaint->EmptyLibrary(this); });
    c.Bind(QStringLiteral("actUnassigned"), [this] {
        oMaint->DisplayUnassigned(this, Command(QStringLiteral("actUnassigned"))->isChecked());
    });
    c.Bind(QStringLiteral("actLibraryVersion"), [this] { oMaint->LibraryVersion(this); });
    c.Bind(QStringLiteral("actAboutLame"), [this] { oMaint->AboutLame(this); });
    connect(oMaint, &M::LibraryChanged, this, [this] { LoadLibraryData(false); });
    // Disables the commands that work on the library while a maintenance job runs, so that a
    // second one cannot be started from them. A new command of that kind belongs in this list too.
    connect(oMaint, &M::Busy, this, [this](bool fBusy) {
        for (const char* id : {"actReindex", "actCompact", "actSyncFts", "actRemoveFolders", "actReconstitute",
                               "actRemoveDuplicates", "actEmptyLibrary", "actUnassigned"})
            Command(QString::fromLatin1(id))->setEnabled(!fBusy);
    });
    // Selection tool bar items the browser carries out.
    auto bindTool = [this](const char* fId, auto fSlot) {
        if (QAction* a = oSelectionBar->findChild<QAction*>(QString::fromLatin1(fId))) {
            connect(a, &QAction::triggered, oBrowser, fSlot);
            a->setEnabled(true);
        }
    };
    bindTool("tbUrls", &TSelectionBrowser::OpenLinks);
    bindTool("tbBooklet", &TSelectionBrowser::OpenBooklets);
    if (auto* views = oSelectionBar->findChild<QToolButton*>(QStringLiteral("tbViews"))) {
        for (QAction* a : views->menu()->actions()) {
            a->setEnabled(true);
            // One entry of the menu saves; all the others are taken as saved views to recover.
            if (a->objectName() == QLatin1String("actSaveView"))
                connect(a, &QAction::triggered, this, [this] {
                    const bool maximised = windowState() & Qt::WindowMaximized;
                    // A maximised window is saved as an empty QRect, which the ViewRecovered
                    // handler turns back into showMaximized. A normal window at 50,40 sized 1200
                    // by 800 is saved with those numbers and gets them back through setGeometry.
                    oBrowser->SaveCurrentView(maximised ? QRect() : geometry());
                });
            else
                connect(a, &QAction::triggered, oBrowser, &TSelectionBrowser::RecoverView);
        }
    }
}

// Answering No leaves the new mapping in place and the library as it is. The \r characters become
// line breaks in the message box, so \r\r gives a blank line.
void TMainQuorvelPlayForm::askReconstituteAfterMapping() {
    const QString question = TrText("You have changed the tag mapping of some fields") + QStringLiteral("...\r\r") +
                             TrText("You will have to reconstitute the library and scan its music folders") +
                             QStringLiteral(".\r") + TrText("Do you want to do it now?");
    if (quorvel::AskQuestion(question))
        oMaint->ReconstituteLibrary(this);
}

void TMainQuorvelPlayForm::updatePlayingTime() { SetStatusText(2, oGrid->CalculatePlayingTime()); }

// Callers that need tracks test the result for being empty and tell the user.
QStringList TMainQuorvelPlayForm::SelectedFiles() const {
    QStringList files;
    oGrid->SelectedFileNames(files);
    return files;
}

// Searches the rows the grid currently holds, so a file that is in the library but not among them
// counts as not found. Playback is stopped only after a match; a miss shows a message, returns
// false and leaves player and selection alone.
bool TMainQuorvelPlayForm::LocateFile(const QString& fFile) {
    const quorvel::db::TResultSnapshot& titles = oGrid->Titles();
    const int col = titles.ColumnIndex(QStringLiteral("FILENAME"));
    int row = -1;
    // If the snapshot has no FILENAME column, col is negative, the loop never starts and row stays
    // -1. The comparison is exact, including case, and the first match wins.
    for (int r = 0; col >= 0 && r < titles.RowCount(); ++r)
        if (titles.Text(r, col) == fFile) {
            row = r;
            break;
        }
    if (row < 0) {
        quorvel::ShowInformation(TrText("File not found"));
        return false;
    }
    oContext.Player().Stop();
    QTableView& view = oGrid->View();
    view.clearSelection();
    view.setFocus();
    // The snapshot's row number is used directly as the view's row, so the view must show the
    // titles in snapshot order.
    view.selectRow(row);
    view.scrollTo(view.model()->index(row, 0));
    return true;
}

// Switches the top area between browser and gallery. oGallery is itself the state: it is non-null
// exactly while the gallery is shown. Menu command, browser request and compaction all come
// through here, so the tick and the other commands stay in step.
void TMainQuorvelPlayForm::SetArtworkView(bool fOn) {
    QAction* artwork = Command(QStringLiteral("actArtwork"));
    // Already in the wanted state: only the tick is corrected, so a repeated call neither builds a
    // second gallery nor touches a null pointer.
    if (fOn == (oGallery != nullptr)) {
        artwork->setChecked(fOn);
        return;
    }
    if (fOn) {
        oGallery = new TCoverGallery(oContext, oTopArea);
        oGallery->setObjectName(QStringLiteral("coverGallery"));
        oGallery->SetAlbumOrCompo(oBrowser->FixedPanelChar());
        oGallery->SetTitles(oGrid->Titles());
        oTopArea->addWidget(oGallery);
        oTopArea->setCurrentWidget(oGallery);
        connect(oGallery, &TCoverGallery::CardClicked, this,
                [this](QChar, qint64 fKey, const QString&, const QString&) {
                    // A negative key has no entry to select and is ignored; a key of 42 is passed
                    // on as the text "42".
                    if (fKey >= 0)
                        oBrowser->SelectFixedKey(QString::number(fKey));
                });
    } else {
        // The size must be read while the gallery still exists. deleteLater keeps the object alive
        // until control is back in the event loop, which matters if one of its own signals led
        // here, and clearing the pointer at once makes later drops and calls see no gallery.
        Settings()->CoverSize = oGallery->GetCoverSize();
        oTopArea->setCurrentWidget(oBrowser);
        oGallery->deleteLater();
        oGallery = nullptr;
    }
    artwork->setChecked(fOn);
    // While the gallery shows, what works on the panels is put away.
    for (const char* id : {"menuMusic", "actColumnsTop", "actOpenPanels", "actCoversDisplay", "menuLanguages"})
        Command(QString::fromLatin1(id))->setVisible(!fOn);
    // Unlike the menu commands above, these are greyed instead of hidden, and an id missing from
    // the bar is passed over.
    for (const char* id : {"tbColumns", "tbUrls", "tbBooklet", "tbOpenPanels", "tbKeyboard"})
        if (QAction* a = oSelectionBar->findChild<QAction*>(QString::fromLatin1(id)))
            a->setEnabled(!fOn);
}
