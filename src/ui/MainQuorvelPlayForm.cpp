/*
 * Joins the regions, the menu commands, the player and the library worker in one window. A filter
 * or reload goes through requery() to the browser, which sends it; the answers come back as worker
 * signals and fill oTitles only while their number is that of the newest request. Desktop drops
 * and queued files from sibling messages meet in DropPaths(). Moves and resizes are noted in the
 * settings, and SaveState() gathers the rest and writes them out once.
 */
#include "MainQuorvelPlayForm.h"

#include "AppContext.h"
#include "AppFolders.h"
#include "Flavors.h"
#include "Language.h"
#include "LibCoreManager.h"
#include "LibraryWorker.h"
#include "LogDebug.h"
#include "PlayerController.h"
#include "ResultSetModel.h"
#include "Settings.h"
#include "SiblingChannel.h"
#include "Translate.h"
#include "UserMessages.h"
#include "IOKeeper.h"
#include "browser/SelectionBrowser.h"
#include "gallery/CoverGallery.h"
#include "grid/TitlesGrid.h"
#include "player/PlayerPanel.h"
#include "shell/DesktopActions.h"
#include "shell/MainCommands.h"
#include "shell/ShortcutArbiter.h"
#include "shell/SearchBox.h"
#include "shell/ShellTexts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using quorvel::TrText;
using quorvel::context::TLibraryWorker;
using quorvel::context::TResultSetModel;
using quorvel::context::TSelectionRequest;

TMainQuorvelPlayForm::TMainQuorvelPlayForm(quorvel::context::TAppContext& fContext, QWidget* fParent)
    : TConnectDBSKINProtoForm(fContext, fParent) {
    setObjectName(QStringLiteral("MainQuorvelPlayForm"));
    quorvel::ui::RegisterShellTexts();
    // Made current before the commands and regions are built, so that texts fetched during
    // construction are in the saved language.
    quorvel::SetLanguage(Settings()->DefLang);
    SetStatusText(1, QString::number(Settings()->AudioBufferSizems) + QStringLiteral(" ") + TrText("ms"));
    setAcceptDrops(true);
    oCommands = new quorvel::ui::TMainCommands(menuBar(), this);
    // Has to come before wireLibrary(), whose handlers use the titles model and the browser.
    buildRegions();
    buildSelectionToolBar();
    wireCommands();
    applySettingsToCommands();
    // A key shared by a window command and a command of the focused list
    // runs the list's.
    (new quorvel::ui::TShortcutArbiter(this))->Watch(this);
    wireLibrary();

    // Connected before Start(), so no message can arrive without a receiver. A failed start is
    // only logged and the window works on without these messages.
    oSibling = new TSiblingServer(this);
    connect(oSibling, &TSiblingServer::MessageReceived, this, &TMainQuorvelPlayForm::HandleSiblingMessage);
    if (!oSibling->Start())
        quorvel::DebugTrace(QStringLiteral("Sibling messages are not received by this window"));

    // Comes last because it touches the commands and the selection toolbar as well as the caption
    // and status bar.
    retranslate();
}

// QObject would drop the connections too, but only in its own destructor, after the members used
// by the handlers are gone.
TMainQuorvelPlayForm::~TMainQuorvelPlayForm() {
    // Nothing the worker still sends may reach this window any more.
    Library().disconnect(this);
}

TQuorvelSettingsPlayer* TMainQuorvelPlayForm::Settings() const { return &oContext.Settings(); }

TFlavors* TMainQuorvelPlayForm::Flavors() const { return &oContext.Flavors(); }

QAction* TMainQuorvelPlayForm::Command(const QString& fId) const { return oCommands->Action(fId); }

void TMainQuorvelPlayForm::buildRegions() {
    // The titles of the library data (the grid keeps its own model of them).
    oTitles = new TResultSetModel(this);
    oTopArea = new QStackedWidget(this);
    oTopArea->setObjectName(QStringLiteral("topArea"));
    oRightArea = new QWidget(this);
    oRightArea->setObjectName(QStringLiteral("rightArea"));
    auto* rightLayout = new QVBoxLayout(oRightArea);
    rightLayout->setContentsMargins(0, 0, 0, 0);

    oLeftSplit = new QSplitter(Qt::Vertical, this);
    oLeftSplit->setObjectName(QStringLiteral("leftSplit"));
    oLeftSplit->addWidget(oTopArea);
    oMainSplit = new QSplitter(Qt::Horizontal, this);
    oMainSplit->setObjectName(QStringLiteral("mainSplit"));
    oMainSplit->addWidget(oLeftSplit);
    oMainSplit->addWidget(oRightArea);
    oMainSplit->setStretchFactor(0, 3);
    oMainSplit->setStretchFactor(1, 1);
    // Keeps the left side from being dragged down to nothing; the right side may be collapsed.
    oMainSplit->setCollapsible(0, false);
    setCentralWidget(oMainSplit);
    plugRegions();
    // Set after plugRegions() because a stretch factor takes effect only for a pane already in the
    // splitter, and just the top area was added above.
    oLeftSplit->setStretchFactor(0, 1);
    oLeftSplit->setStretchFactor(1, 1);
}

void TMainQuorvelPlayForm::wireLibrary() {
    TLibraryWorker& lib = Library();
    connect(&lib, &TLibraryWorker::ConnectionChanged, this,
            [this](quint64, bool fConnected, const QString& fFile, const QString&) {
                RefreshStatusPanel0();
                // The settings file is written on this thread only.
                if (fConnected)
                    TLibCoreManager::SaveLastFDBToXMLSettingFile(QString::fromLatin1(quorvel::kAppName), fFile);
                // Titles of a library that is no longer connected must not stay listed.
                if (!fConnected) {
                    SetStatusText(1, TrText("No libraries connected"));
                    oTitles->Clear();
                }
                // The browser lists every library connected to.
                emit ConnectionReported(fConnected);
            });
    // STOP and PLAY are passed on as signals, LOADLIB reloads everything and so drops the current
    // filter, and other names are ignored.
    connect(&lib, &TLibraryWorker::DatabaseEvent, this, [this](const QString& fName) {
        if (fName == QLatin1String("STOP"))
            emit StopRequested();
        else if (fName == QLatin1String("PLAY"))
            emit PlayRequested();
        else if (fName == QLatin1String("LOADLIB"))
            LoadLibraryData(false); // another program changed the library
    });
    // These rows go into the model ahead of the SelectionReady answer with the same number, which
    // then replaces them.
    connect(&lib, &TLibraryWorker::TitlesHead, this, [this](quint64 fId, const quorvel::db::TResultSnapshot& fRows) {
        if (fId == currentRequery())
            oTitles->SetSnapshot(fRows, fId);
    });
    connect(&lib, &TLibraryWorker::SelectionReady, this,
            [this](quint64 fId, const quorvel::context::TSelectionResult& fResult) {
                // With requests 7 and 8 sent, the answer to 7 ends here and leaves the busy cursor
                // on; the answer to 8 fills the model and restores it.
                if (fId != currentRequery())
                    return;
                oTitles->SetSnapshot(fResult.Titles, fId);
                QApplication::restoreOverrideCursor();
                // A filter may well match nothing, so only a full reload without rows leads to
                // askFirstImport().
                if (oBrowser->LastRequest().Reload && oTitles->rowCount() == 0)
                    askFirstImport();
                emit LibraryDataLoaded();
            });
    // Called after the connections are made, so that the first connection report finds its
    // handlers.
    lib.OpenForPlayer();
}

// Without a hot flavor the title stands alone; with one named X it ends in " (X)".
void TMainQuorvelPlayForm::updateCaption() {
    const QString hot = Flavors()->GetHotFlavor();
    const QString title = QString::fromLatin1(quorvel::kAppTitle);
    setWindowTitle(hot.isEmpty() ? title : title + QStringLiteral(" (") + hot + QLatin1Char(')'));
}

quint64 TMainQuorvelPlayForm::currentRequery() const { return oBrowser->LastRequery(); }

// Applies a single criterion, the first that is set in the order reload, rating, recent count,
// text; others in the same request are not used. Qt stacks override cursors, so pushing one for
// each replaced request would need as many restores.
void TMainQuorvelPlayForm::requery(const TSelectionRequest& fRequest) {
    ++oLibraryLoads;
    // A request made while another runs replaces it; the cursor waits for
    // the newest.
    if (oLastRequery == 0 || oTitles->Read() == oLastRequery)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    // The browser keeps the whole selection: it sends the request.
    if (fRequest.Reload)
        oBrowser->ReloadAll();
    else if (!fRequest.Rating.isEmpty())
        oBrowser->SetRatingCode(fRequest.Rating);
    else if (fRequest.Recent > 0)
        oBrowser->SetRecentCount(fRequest.Recent);
    else
        oBrowser->SetFilterText(fRequest.Text);
    // Read back after the browser's call, since before it these are still the values of the
    // previous request.
    oRequest = oBrowser->LastRequest();
    oLastRequery = oBrowser->LastRequery();
    RefreshStatusPanel0();
}

void TMainQuorvelPlayForm::LoadLibraryData(bool fWithSplash) {
    Q_UNUSED(fWithSplash);
    oSearch->ResetFiltered();
    // Signals are blocked so that putting the box back on its last entry is not taken for a choice
    // by the user, which would start a second request. For an empty box the index is -1, meaning
    // no selection.
    oRating->blockSignals(true);
    oRating->setCurrentIndex(oRating->count() - 1);
    oRating->blockSignals(false);
    requery(TSelectionRequest::ReloadAll());
}

// A blank text means no filter and becomes a full reload. Otherwise outer blanks are cut, so "
// bach " searches for "bach".
void TMainQuorvelPlayForm::FilterText(const QString& fText) {
    if (fText.trimmed().isEmpty()) {
        LoadLibraryData(false);
        return;
    }
    // A free-text filter clears the rating and recently-added filters.
    oRating->blockSignals(true);
    oRating->setCurrentIndex(oRating->count() - 1);
    oRating->blockSignals(false);
    TSelectionRequest r;
    r.Text = fText.trimmed();
    requery(r);
}

void TMainQuorvelPlayForm::FilterRating(const QString& fCode) {
    // No code means no rating filter, so everything is loaded again.
    if (fCode.isEmpty()) {
        LoadLibraryData(false);
        return;
    }
    TSelectionRequest r;
    r.Rating = fCode;
    requery(r);
}

void TMainQuorvelPlayForm::FilterRecent(int fCount) {
    // The list will no longer follow the typed text, so the search box is emptied along with its
    // filtered state.
    oSearch->clear();
    oSearch->ResetFiltered();
    TSelectionRequest r;
    // A count of zero or less is not treated as recent by requery() and ends there as an empty
    // text filter.
    r.Recent = fCount;
    requery(r);
}

// Tries the queue prefix first, then the two fixed words, then the path of the open library, then
// any existing file. Text that fits none of these is dropped after the trace.
void TMainQuorvelPlayForm::HandleSiblingMessage(const QString& fText) {
    // Cut to 200 characters because a queue message can carry a long list of paths.
    quorvel::DebugTrace(QStringLiteral("Sibling message: ") + fText.left(200));
    if (fText.startsWith(QLatin1String("QueueFiles\n"))) {
        QStringList paths = fText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The first part is the keyword itself: "QueueFiles\n/a.mp3\n/b.mp3" leaves /a.mp3 and
        // /b.mp3.
        paths.removeFirst();
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls.append(QUrl::fromLocalFile(p));
        // The paths are turned into URLs so that they pass through the same DroppedPaths() step as
        // a desktop drop. The window comes to the front even when nothing was queued.
        DropPaths(quorvel::ui::DroppedPaths(urls));
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
        return;
    }
    if (fText == QLatin1String("Disconnect")) {
        Library().Disconnect();
        return;
    }
    if (fText == QLatin1String("ReConnect")) {
        Library().Reconnect();
        return;
    }
    // Tested before the general file case, so that naming the open library reloads it instead of
    // connecting again. Letter case is ignored in the comparison.
    if (Library().IsConnected() && fText.compare(Library().LibraryFile(), Qt::CaseInsensitive) == 0) {
        LoadLibraryData(false);
        return;
    }
    if (QFileInfo(fText).isFile())
        ConnectToFile(fText);
}

// Writes the form that HandleSiblingMessage() splits, one path to a line after the keyword; the
// two must change together.
QString TMainQuorvelPlayForm::QueueFilesMessage(const QStringList& fPaths) {
    return QStringLiteral("QueueFiles\n") + fPaths.join(QLatin1Char('\n'));
}

// An empty list is reported to the user here, for drops and sibling messages alike, so callers
// need no message of their own.
bool TMainQuorvelPlayForm::DropPaths(const QStringList& fPaths) {
    if (fPaths.isEmpty()) {
        quorvel::ShowError(TrText("Audio files format not supported"));
        return false;
    }
    oContext.Player().AddDraggedPaths(fPaths);
    return true;
}

void TMainQuorvelPlayForm::dragEnterEvent(QDragEnterEvent* fEvent) {
    // Takes a drag on the presence of URLs alone; whether they yield paths to play shows only at
    // the drop.
    if (fEvent->mimeData()->hasUrls())
        fEvent->acceptProposedAction();
}

void TMainQuorvelPlayForm::dropEvent(QDropEvent* fEvent) {
    DropPaths(quorvel::ui::DroppedPaths(fEvent->mimeData()->urls()));
    fEvent->acceptProposedAction();
}

void TMainQuorvelPlayForm::RestoreBounds() {
    const TQuorvelSettingsPlayer& s = *Settings();
    // Four zeros are what SaveState() stores for a maximised window, so they bring it back
    // maximised.
    if (s.UsrH + s.UsrW + s.usrL + s.UsrT == 0) {
        // Sized to the screen as well, for desktops whose window manager
        // ignores the maximised state.
        if (const QScreen* sc = screen())
            setGeometry(sc->availableGeometry());
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    setGeometry(s.usrL, s.UsrT, s.UsrW, s.UsrH);
}

void TMainQuorvelPlayForm::recordBounds() {
    // Events before the first show, or while maximised, minimised or full screen, do not give the
    // bounds the user chose and must not overwrite them.
    if (!oShownOnce || windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    const QRect g = geometry();
    Settings()->usrL = g.left();
    Settings()->UsrT = g.top();
    Settings()->UsrW = g.width();
    Settings()->UsrH = g.height();
}

void TMainQuorvelPlayForm::showEvent(QShowEvent* fEvent) {
    TConnectDBSKINProtoForm::showEvent(fEvent);
    if (oShownOnce)
        return;
    // From here on recordBounds() takes moves and resizes into the settings, and the set-up below
    // is not repeated on later shows.
    oShownOnce = true;
    // The playing queue starts wide enough for its two-line rows.
    const int total = oMainSplit->width();
    // At least 380 wide, but at most half the window: with a hint of 300, a width of 1600 gives
    // 1220 and 380, and a width of 700 gives 350 and 350.
    const int right = qMin(qMax(380, oRightArea->sizeHint().width()), total / 2);
    oMainSplit->setSizes({total - right, right});
    RefreshStatusPanel0();
    // A library connected before the window showed is listed by now (the
    // browser lists every library connected to).
    if (Library().IsConnected() && oBrowser->LastRequery() == 0)
        LoadLibraryData(true);
}

void TMainQuorvelPlayForm::resizeEvent(QResizeEvent* fEvent) {
    TConnectDBSKINProtoForm::resizeEvent(fEvent);
    recordBounds();
}

void TMainQuorvelPlayForm::moveEvent(QMoveEvent* fEvent) {
    TConnectDBSKINProtoForm::moveEvent(fEvent);
    recordBounds();
}

void TMainQuorvelPlayForm::changeEvent(QEvent* fEvent) {
    if (quorvel::ui::IsLanguageChange(fEvent))
        retranslate();
    if (fEvent->type() == QEvent::WindowStateChange) {
        const bool minimised = windowState() & Qt::WindowMinimized;
        // Maximising and full screen raise this event as well, so the signal is sent only when the
        // minimised state really changes.
        if (minimised != oWasMinimised) {
            oWasMinimised = minimised;
            emit MinimisedChanged(minimised);
        }
    }
    TConnectDBSKINProtoForm::changeEvent(fEvent);
}

void TMainQuorvelPlayForm::retranslate() {
    oCommands->Retranslate();
    retranslateSelectionToolBar();
    updateCaption();
    RefreshStatusPanel0();
}

void TMainQuorvelPlayForm::SaveState() {
    // Only the first call stores anything; settings changed after it are not written by a later
    // one.
    if (oStateSaved)
        return;
    oStateSaved = true;
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    // Zeros stand for maximised, as RestoreBounds() reads them. A window that was never shown has
    // no bounds worth keeping, so the stored ones stay.
    if (windowState() & Qt::WindowMaximized) {
        Settings()->usrL = Settings()->UsrT = Settings()->UsrW = Settings()->UsrH = 0;
    } else if (oShownOnce) {
        // normalGeometry() is the restored window's geometry even while minimised.
        const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
        Settings()->usrL = g.left();
        Settings()->UsrT = g.top();
        Settings()->UsrW = g.width();
        Settings()->UsrH = g.height();
    }
    // Taken from the running program, since the language can be switched after the start.
    Settings()->DefLang = quorvel::Language();
    Settings()->FontSize = oFonts.Size();
    // The regions keep their own state.
    TColumnsSettingRec layout;
    // The browser fills a temporary record, of which only the three panel fields are kept.
    oBrowser->WriteLayout(layout);
    Settings()->panelorder = layout.panelorder;
    Settings()->panelwidth = layout.panelwidth;
    Settings()->panelfixed = layout.panelfixed;
    Settings()->ShowCovers = oBrowser->ShowCover();
    // Without a gallery the stored cover size stays as it was.
    if (oGallery)
        Settings()->CoverSize = oGallery->GetCoverSize();
    oPlayerPanel->SaveOnClose();
    Settings()->Volume = oContext.Player().Volume();
    Settings()->LoopMode = int(oContext.Player().LoopMode());
    // The grid layout and the last library are stored only while connected; otherwise the earlier
    // values remain for the next start.
    if (Library().IsConnected())
        oGrid->StoreLayout();
    if (Library().IsConnected())
        Settings()->LastLib = Library().LibraryFile();
    // Emptied before the copy so that no caption of the earlier list survives.
    Settings()->Flavors.clear();
    Flavors()->CopyCaptions(Settings()->Flavors);
    Settings()->FlavorsHotIndex = Flavors()->GetHotIndex();
    // Comes after every assignment above, as it writes them all. A failure is only traced and does
    // not hold up the close.
    if (!Settings()->WriteXML())
        quorvel::DebugTrace(QStringLiteral("Settings not written: %1").arg(Settings()->FileName()));
}

void TMainQuorvelPlayForm::closeEvent(QCloseEvent* fEvent) {
    // Runs before the stop request because it asks the worker for the connection and the library
    // file. The close is accepted whatever the outcome.
    SaveState();
    Library().RequestStop();
    fEvent->accept();
}
