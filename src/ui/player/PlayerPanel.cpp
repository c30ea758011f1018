/*
 * Joins the queue list, control strip, cover, track information, status line and mini player to
 * one player controller. Buttons and menu entries send commands to the controller, and its state,
 * track and queue signals come back to refresh what is shown. The handlers share oTrack, the track
 * last reported, and oCoverRecNo, the record whose cover is loaded, where -1 forces a fresh read.
 * Changes of flavour, line records or font end in applyLineRecord(), which lays out the list
 * again. Ratings are written by the library worker and matched to their rows when it reports back.
 */
#include "player/PlayerPanel.h"

#include "AppContext.h"
#include "AppFolders.h"
#include "DBTitles.h"
#include "Language.h"
#include "LibrarySession.h"
#include "LibraryWorker.h"
#include "PlayListFiles.h"
#include "PlayerController.h"
#include "Settings.h"
#include "Tagger.h"
#include "TrackReader.h"
#include "Translate.h"
#include "UserMessages.h"
#include "player/BarPlayerForm.h"
#include "player/ExternalPlayer.h"
#include "player/PayingQConfigForm.h"
#include "player/PlayerControlFrame.h"
#include "player/PlayerTexts.h"
#include "player/QueueDelegate.h"
#include "player/QueueModel.h"
#include "player/QueueReorder.h"
#include "player/QueueView.h"
#include "player/TrackInfoFrame.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using quorvel::TrText;

namespace {
// Width divided by height of the cover area. A width of 200 gives a height of 193, and dragging
// the splitter to 193 gives 200 back.
constexpr double kCoverRatio = 1.0366598778004072;

// The picture shown when a track has no cover.
QPixmap missingArt(int fSide) {
    QPixmap p(fSide, fSide);
    p.fill(QColor(0xe0, 0xe0, 0xe0));
    QPainter painter(&p);
    painter.setPen(QColor(0x90, 0x90, 0x90));
    QFont f = painter.font();
    f.setPixelSize(fSide / 2);
    painter.setFont(f);
    painter.drawText(p.rect(), Qt::AlignCenter, QString(QChar(0x266B)));
    return p;
}

// The dialogs preselect "Ansi M3u (*.m3u)", which must stay the same text as the entry here; that
// entry is therefore not translated.
QString playlistFilter() {
    return TrText("Quorvel playlist files") +
           QStringLiteral(" (*.xml);;Unicode M3u (*.m3u8);;Ansi M3u (*.m3u);;") + TrText("All files") +
           QStringLiteral(" (*)");
}

// Returned by reference because saving and loading a playlist assign the folder through it.
QString& lastPlaylistFolder() {
    static QString folder; // kept for the program's run
    return folder;
}
} // namespace

TPlayerPanel::TPlayerPanel(quorvel::context::TAppContext& fContext, QWidget* fParent)
    : QWidget(fParent), oContext(fContext), oController(fContext.Player()) {
    RegisterPlayerTexts();
    setObjectName(QStringLiteral("PlayerPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    oControl = new TPlayerControlFrame(oController, this);
    layout->addWidget(oControl);

    oSplitter = new QSplitter(Qt::Vertical, this);
    oModel = new TQueueModel(oController, this);
    oDelegate = new TQueueDelegate(this);
    oView = new TQueueView(oSplitter);
    oView->setModel(oModel);
    oView->setItemDelegate(oDelegate);
    oSplitter->addWidget(oView);
    oBottom = new QWidget(oSplitter);
    auto* bottom = new QHBoxLayout(oBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    oCover = new QLabel(oBottom);
    oCover->setObjectName(QStringLiteral("cover"));
    oCover->setAlignment(Qt::AlignCenter);
    oInfo = new TTrackInfoFrame(oBottom);
    bottom->addWidget(oCover);
    bottom->addWidget(oInfo, 1);
    oSplitter->addWidget(oBottom);
    // Extra height goes to the queue; the pane with the cover keeps its own.
    oSplitter->setStretchFactor(0, 1);
    oSplitter->setStretchFactor(1, 0);
    layout->addWidget(oSplitter, 1);

    auto* status = new QHBoxLayout;
    oStatusPosition = new QLabel(this);
    oStatusPosition->setObjectName(QStringLiteral("statusPosition"));
    oStatusDuration = new QLabel(this);
    oStatusDuration->setObjectName(QStringLiteral("statusDuration"));
    oStatusDuration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status->addWidget(oStatusPosition, 1);
    status->addWidget(oStatusDuration, 1);
    layout->addLayout(status);

    // The mini player's buttons end in the same slots as the panel's own commands, so both behave
    // alike.
    oMini = new TBarPlayerForm(this);
    connect(oMini, &TBarPlayerForm::StopClicked, this, &TPlayerPanel::StopClicked);
    connect(oMini, &TBarPlayerForm::PreviousClicked, this, &TPlayerPanel::PreviousClicked);
    connect(oMini, &TBarPlayerForm::PauseClicked, this, &TPlayerPanel::PauseClicked);
    connect(oMini, &TBarPlayerForm::PlayClicked, this, &TPlayerPanel::PlayClicked);
    connect(oMini, &TBarPlayerForm::NextClicked, this, &TPlayerPanel::NextClicked);

    connect(&oController, &TPlayerController::StateChanged, this, &TPlayerPanel::onStateChanged);
    connect(&oController, &TPlayerController::TrackChanged, this, &TPlayerPanel::onTrackChanged);
    connect(&oController, &TPlayerController::QueueChanged, this, &TPlayerPanel::onQueueChanged);
    connect(oView, &TQueueView::RowActivated, this, [this](int fRecNo) {
        // Makes the next refresh read the cover again, even when the activated row is the one
        // already shown.
        oCoverRecNo = -1;
        oController.PlayRow(fRecNo);
    });
    connect(oView, &TQueueView::DeletePressed, this, &TPlayerPanel::RemoveSelected);
    connect(oView, &TQueueView::RowsDropped, this, &TPlayerPanel::onRowsDropped);
    connect(oView, &TQueueView::PathsDropped, this, &TPlayerPanel::AddDroppedPaths);
    connect(oView, &TQueueView::RegionDropped, this, [this](TQueueView::TSource fSource) {
        if (fSource == TQueueView::esrcFixedPanel)
            emit PlayFromFixedPanelRequested();
        else if (fSource == TQueueView::esrcCoverView)
            emit PlayFromCoverViewRequested();
        else if (fSource == TQueueView::esrcTitlePanel)
            emit PlayFromTitlePanelRequested();
    });
    // The list's current row is the queue's cursor.
    auto followCurrent = [this] {
        // The view gets a new selection model with setModel(), so this connection has to be made
        // after that call, and again should the model ever be replaced.
        connect(oView->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& fIndex) {
                    if (fIndex.isValid())
                        oController.Player().Table().SetCursor(fIndex.data(TQueueModel::RecNoRole).toInt());
                });
    };
    followCurrent();
    connect(oInfo, &TTrackInfoFrame::SelectionChanged, this, [this] {
        refreshCover();
        emit LayoutChanged();
    });
    connect(oSplitter, &QSplitter::splitterMoved, this, [this] {
        // The cover keeps its ratio: its width follows the height given to it.
        const int h = oBottom->height() - 31;
        // The 31 taken off here is the same that applyPictureSize() adds. A pane dragged almost
        // shut leaves nothing for the cover, and the last size is kept.
        if (h > 0) {
            oPictureWidth = int(std::lround(h * kCoverRatio));
            oCover->setFixedSize(oPictureWidth, h);
            refreshCover();
        }
    });
    // Thumbnails are read when a row is drawn, not for every track added.
    oController.Player().LazyThumbnails = true;
    // The duration is counted in days, so 1/24 becomes 3600000 ms. From here on onQueueChanged()
    // delivers the total.
    oQueueMs = std::llround(oController.Player().ComputeDuration() * 86400000.0);
    // The menu comes before the flavour, because SetFlavorKind() checks two of its entries. The
    // steps that follow also need the view, the model and the delegate built above.
    buildMenu();
    SetFlavorKind(oController.Player().Flavor);
    applyPictureSize();
    SetFontsize(oFontSize);
    clearDisplay();
    refreshStatus();
    Retranslate();
}

TPlayerPanel::~TPlayerPanel() = default;

void TPlayerPanel::buildMenu() {
    oQueueMenu = new QMenu(this);
    oGroupMenu = oQueueMenu->addMenu(QString());
    oGroup = oGroupMenu->addAction(QString(), this, &TPlayerPanel::GroupRows);
    oGroup->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    oUngroup = oGroupMenu->addAction(QString(), this, &TPlayerPanel::UngroupRows);
    oUngroup->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    oExpand = oGroupMenu->addAction(QString(), this, &TPlayerPanel::ExpandGroups);
    oExpand->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    oContract = oGroupMenu->addAction(QString(), this, &TPlayerPanel::ContractGroups);
    // Ctrl+R stays the tool bar's "previous": one key cannot do both.
    for (QAction* a : {oGroup, oUngroup, oExpand, oContract}) {
        // The shortcut works while the list has the focus, and for that the action must belong to
        // the list as well as to the menu.
        a->setShortcutContext(Qt::WidgetShortcut);
        oView->addAction(a);
    }
    oFieldsMenu = oQueueMenu->addMenu(QString());
    oEditDisplay = oFieldsMenu->addAction(QString(), this, &TPlayerPanel::EditDisplay);
    oClassicalFormat = oFieldsMenu->addAction(QString(), this, [this] { SetFlavorKind(ecdclassical); });
    oOtherFormat = oFieldsMenu->addAction(QString(), this, [this] { SetFlavorKind(ecdjazz); });
    oClassicalFormat->setCheckable(true);
    oOtherFormat->setCheckable(true);
    oRemove = oQueueMenu->addAction(QString(), this, &TPlayerPanel::RemoveSelected);
    oRemove->setShortcut(QKeySequence(Qt::Key_Delete));
    // Not added to the list like the others: there the key arrives as DeletePressed, which is
    // connected to the same method.
    oRemove->setShortcutContext(Qt::WidgetShortcut);
    oOpenFolder = oQueueMenu->addAction(QString(), this, &TPlayerPanel::OpenContainingFolder);
    oOpenFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    oCopyConvert = oQueueMenu->addAction(QString(), this, &TPlayerPanel::CopyConvertTracks);
    oCopyConvert->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    for (QAction* a : {oOpenFolder, oCopyConvert}) {
        a->setShortcutContext(Qt::WidgetShortcut);
        oView->addAction(a);
    }
    oView->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in the coordinates of its viewport, so the viewport does
    // the mapping to the screen.
    connect(oView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& fPos) { oQueueMenu->popup(oView->viewport()->mapToGlobal(fPos)); });
}

void TPlayerPanel::Retranslate() {
    oGroupMenu->setTitle(TrText("Group actions"));
    oGroup->setText(TrText("Group"));
    oUngroup->setText(TrText("Ungroup"));
    oExpand->setText(TrText("Expand tree"));
    oContract->setText(TrText("Contract tree"));
    oFieldsMenu->setTitle(TrText("Display fields"));
    oEditDisplay->setText(TrText("Edit display"));
    oClassicalFormat->setText(TrText("Classical format"));
    oOtherFormat->setText(TrText("Other format"));
    oRemove->setText(TrText("Remove track(s)"));
    oOpenFolder->setText(TrText("Open containing folder"));
    oCopyConvert->setText(TrText("Copy or convert tracks"));
    // The status line is composed from translated words and has to be put together again.
    refreshStatus();
    if (oController.CurrentRecNo() > 0)
        refreshTrackDisplay();
}

void TPlayerPanel::changeEvent(QEvent* fEvent) {
    if (quorvel::ui::IsLanguageChange(fEvent))
        Retranslate();
    QWidget::changeEvent(fEvent);
}

// Start and close.

void TPlayerPanel::RestoreLastPlay() {
    // The running track and the old queue go first, so that the restored queue does not mix with
    // them.
    oController.Stop();
    oController.Clear();
    oController.RestoreLastPlay();
    // A cursor of 0 or less means there is no row to select.
    const int cursor = oController.Player().Table().Cursor();
    if (cursor > 0)
        selectOnly(cursor);
    refreshStatus();
}

void TPlayerPanel::SaveOnClose() {
    oController.Stop();
    oController.SaveLastPlay();
}

// Flavour, line records, toggles, sizes.

void TPlayerPanel::SetFlavor(const QString& fName) {
    RegisterPlayerTexts();
    const QString name = fName.trimmed();
    // The name is accepted in the current language, in English and in French, ignoring case and
    // outer blanks: " classique " selects ecdclassical. Any other name, an empty one included,
    // selects ecdjazz.
    const bool classical = name.compare(TrText("Classical"), Qt::CaseInsensitive) == 0 ||
                           name.compare(QStringLiteral("Classical"), Qt::CaseInsensitive) == 0 ||
                           name.compare(QStringLiteral("Classique"), Qt::CaseInsensitive) == 0;
    SetFlavorKind(classical ? ecdclassical : ecdjazz);
}

void TPlayerPanel::SetFlavorKind(TEnumflavor fFlavor) {
    // Set first, since applyLineRecord() and refreshTrackDisplay() both read the flavour from the
    // player. The two menu entries are kept exclusive by hand below.
    oController.Player().Flavor = fFlavor;
    oClassicalFormat->setChecked(fFlavor == ecdclassical);
    oOtherFormat->setChecked(fFlavor != ecdclassical);
    applyLineRecord();
    if (oController.CurrentRecNo() > 0)
        refreshTrackDisplay();
}

TEnumflavor TPlayerPanel::Flavor() const {
    return oController.Player().Flavor;
}

bool TPlayerPanel::SetLinesClassical(const QString& fText) {
    // A text that cannot be read leaves the present record in force; the layout is applied in
    // either case. Unlike SetLineRecords(), this does not emit LayoutChanged.
    const bool ok = TLineRecord::Parse(fText, TLineRecord::DefaultClassical(), oClassical);
    applyLineRecord();
    return ok;
}

bool TPlayerPanel::SetLinesNotClassical(const QString& fText) {
    const bool ok = TLineRecord::Parse(fText, TLineRecord::DefaultOther(), oOther);
    applyLineRecord();
    return ok;
}

void TPlayerPanel::SetLineRecords(const TLineRecord& fClassical, const TLineRecord& fOther) {
    oClassical = fClassical;
    oOther = fOther;
    applyLineRecord();
    emit LayoutChanged();
}

// Brings the player, delegate, model and view in line with the two records. The player gets the
// lines of both flavours, the delegate just the record of the current one.
void TPlayerPanel::applyLineRecord() {
    TPlayer& player = oController.Player();
    player.SetLineClassical1(oClassical.Line1);
    player.SetLineClassical2(oClassical.Line2);
    player.SetLineNotClassical1(oOther.Line1);
    player.SetLineNotClassical2(oOther.Line2);
    oDelegate->SetLineRecord(player.Flavor == ecdclassical ? oClassical : oOther);
    // Asked after SetLineRecord(), because the height depends on the record as well as on the
    // font. Thumbnails are made as high as a row.
    const int rowHeight = oDelegate->RowHeight(oView->font());
    oModel->SetThumbnailSide(rowHeight);
    oModel->RefreshTexts();
    // Resetting the view also drops its selection and scroll position, so code that needs a row
    // selected must select it after this call.
    oView->reset();
    oView->doItemsLayout();
}

void TPlayerPanel::SetPlayRecord(const QString& fText) {
    oInfo->SetSelection(TTrackInfoSelection::FromText(fText));
}

QString TPlayerPanel::PlayRecord() const {
    return oInfo->Selection().ToText();
}

void TPlayerPanel::SetPictureWidth(int fWidth) {
    // Zero or less is ignored and the present width stays.
    if (fWidth <= 0)
        return;
    oPictureWidth = fWidth;
    applyPictureSize();
}

void TPlayerPanel::applyPictureSize() {
    // A width of 200 gives a cover 193 high and a lower pane of 224.
    const int height = int(std::lround(oPictureWidth / kCoverRatio));
    oCover->setFixedSize(oPictureWidth, height);
    oBottom->setFixedHeight(height + 31);
    // Lifts the fixed height just set; with it in place the user could not drag the splitter.
    oBottom->setMinimumHeight(0);
    oBottom->setMaximumHeight(QWIDGETSIZE_MAX);
    // With a splitter 600 high the queue gets 376 and the lower pane 224. The minimum of 1 keeps
    // the size positive while the splitter is still lower than the pane.
    oSplitter->setSizes({std::max(1, oSplitter->height() - height - 31), height + 31});
    oCoverRecNo = -1;
    refreshCover();
}

// A size outside the table keeps the current width: 12 points give 50, while 13 points change
// nothing.
int TPlayerPanel::TrackColumnWidth(int fPoints, int fCurrent) {
    static const QHash<int, int> widths = {{8, 28},   {9, 32},   {10, 32},  {11, 40}, {12, 50},  {14, 58},
                                           {16, 62},  {18, 75},  {20, 85},  {22, 95}, {24, 105}, {26, 110},
                                           {28, 120}, {36, 160}, {48, 220}, {72, 265}};
    return widths.value(fPoints, fCurrent);
}

void TPlayerPanel::SetFontsize(int fPoints) {
    if (fPoints <= 0)
        return;
    // Font and column width are set before applyLineRecord() at the end, which measures the row
    // height from the list's font. The information frame is kept two points larger than the list.
    oFontSize = fPoints;
    QFont f = oView->font();
    f.setPointSize(fPoints);
    oView->setFont(f);
    oDelegate->SetTrackColumnWidth(TrackColumnWidth(fPoints, oDelegate->TrackColumnWidth()));
    QFont info = oInfo->font();
    info.setPointSize(fPoints + 2);
    oInfo->setFont(info);
    oControl->SetFontSize(fPoints);
    applyLineRecord();
}

// Transport.

void TPlayerPanel::PlayClicked() {
    // With the external player chosen, the own engine is not started and the cover is left as it
    // is.
    if (oContext.Settings().UseExternalPlayer) {
        SendToExternalPlayer();
        return;
    }
    oCoverRecNo = -1;
    // A paused track resumes, even if another row has been selected since.
    if (oController.State() == bspPaused) {
        oController.Play();
        return;
    }
    const int recNo = cursorRecNo();
    // Without a usable row, or when that row cannot be started, the controller picks what to play.
    if (recNo <= 0 || !oController.PlayRow(recNo))
        oController.Play();
}

// Pressing pause a second time resumes. In the other states the button does nothing.
void TPlayerPanel::PauseClicked() {
    if (oController.State() == bspPaused)
        oController.Play();
    else if (oController.State() == bspPlaying)
        oController.Pause();
}

void TPlayerPanel::StopClicked() {
    oController.Stop();
}

void TPlayerPanel::NextClicked() {
    oController.Next();
}

void TPlayerPanel::PreviousClicked() {
    oController.Previous();
}

void TPlayerPanel::RewindClicked() {
    oController.JumpBack();
}

void TPlayerPanel::ForwardClicked() {
    oController.JumpFront();
}

void TPlayerPanel::LoopSelected(int fIndex) {
    // The index is checked before the cast, so no value outside the enum's range reaches the
    // controller.
    if (fIndex >= eloopNone && fIndex <= eLoopOnlyOne)
        oController.SetLoopMode(TenumLoop(fIndex));
}

void TPlayerPanel::RandomizeSelected(int fIndex) {
    if (fIndex < 0 || fIndex > 3)
        return; // the French list's fifth item does nothing
    // Indexes 0 to 2 are randomize modes; 3 goes back to the order by position.
    if (fIndex == 3)
        oController.SetOrder(erstIPosition);
    else
        oController.Randomize(TEnumRandomizeMode(fIndex));
    // After a new order the cursor and the selection go to the top row, so that the next
    // PlayClicked() begins there. An empty queue has no such row.
    const int first = oModel->RecNoAt(0);
    if (first > 0) {
        oController.Player().Table().SetCursor(first);
        selectOnly(first);
    }
}

void TPlayerPanel::LoadListAndPlay(bool fForce) {
    oCoverRecNo = -1;
    oController.LoadListAndPlay(fForce);
}

void TPlayerPanel::ClearPlayList() {
    oController.Clear();
}

// The list's current row wins; the table's cursor is used when the list has none. Playing, rating
// and opening the folder all choose their row this way.
int TPlayerPanel::cursorRecNo() const {
    const QModelIndex current = oView->currentIndex();
    if (current.isValid())
        return current.data(TQueueModel::RecNoRole).toInt();
    return oController.Player().Table().Cursor();
}

QStringList TPlayerPanel::SelectedFileNames() const {
    QStringList out;
    // Records no longer in the table and rows with a blank path are left out, so there may be
    // fewer names than selected rows.
    for (int recNo : oView->SelectedRecNos())
        if (const TPlayerRow* row = oController.Player().Table().Find(recNo);
            row && !row->FilePath.trimmed().isEmpty())
            out << row->FilePath;
    return out;
}

QString TPlayerPanel::SelectedFileName() const {
    const QStringList files = SelectedFileNames();
    return files.isEmpty() ? QString() : files.first();
}

void TPlayerPanel::selectOnly(int fRecNo) {
    const int row = oModel->RowOf(fRecNo);
    if (row < 0)
        return;
    const QModelIndex index = oModel->index(row);
    // Changing the current index also moves the table's cursor, through the connection made in the
    // constructor.
    oView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    oView->scrollTo(index);
}

// Playlists, the external player, ratings, information.

QString TPlayerPanel::PlayListFolder() {
    // The folder last used comes first, then "Playlists" inside the music folder if it exists,
    // then the music folder itself.
    if (!lastPlaylistFolder().isEmpty())
        return lastPlaylistFolder();
    const QString music = quorvel::MusicFolder();
    const QString playlists = QDir(music).filePath(QStringLiteral("Playlists"));
    return QFileInfo(playlists).isDir() ? playlists : music;
}

bool TPlayerPanel::SavePlayListTo(const QString& fFile) {
    // A cancelled file dialog arrives here as an empty name and must not change the remembered
    // folder.
    if (fFile.isEmpty())
        return false;
    lastPlaylistFolder() = QFileInfo(fFile).absolutePath();
    return oController.SavePlayList(fFile, Flavor() == ecdclassical);
}

int TPlayerPanel::LoadPlayListFrom(const QString& fFile, bool fReplace) {
    if (fFile.isEmpty())
        return 0;
    lastPlaylistFolder() = QFileInfo(fFile).absolutePath();
    return oController.LoadPlayList(fFile, fReplace);
}

void TPlayerPanel::PlaylistSelected(int fIndex) {
    switch (fIndex) {
    case 0: {
        QString filter = QStringLiteral("Ansi M3u (*.m3u)");
        QString file =
            QFileDialog::getSaveFileName(this, TrText("Save as playlist"), PlayListFolder(), playlistFilter(),
                                         &filter, QFileDialog::DontConfirmOverwrite);
        // A name typed without a suffix gets one: "evening" becomes "evening.m3u", while
        // "evening.m3u8" stays as it is.
        if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".m3u");
        SavePlayListTo(file);
        break;
    }
    case 1:
    // Both entries use the same dialog; index 1 replaces the queue and index 2 adds to it.
    case 2: {
        QString filter = QStringLiteral("Ansi M3u (*.m3u)");
        const QString file = QFileDialog::getOpenFileName(
            this,
            TrText(fIndex == 1 ? "Load playlist, replacing current" : "Load playlist, adding to current"),
            PlayListFolder(), playlistFilter(), &filter, QFileDialog::DontConfirmOverwrite);
        LoadPlayListFrom(file, fIndex == 1);
        break;
    }
    case 3:
        SendToExternalPlayer();
        break;
    default:
        break;
    }
}

void TPlayerPanel::SendToExternalPlayer() {
    SendQueueToExternalPlayer(oController.Player(), oContext.Settings().ExternalPlayer);
}

void TPlayerPanel::RatingSelected(int fIndex) {
    // Entry 1 gives "5", entry 6 gives "0" and entry 7 an empty rating. Entry 0 is not a rating
    // and is ignored.
    static const char* const ratings[] = {"5", "4", "3", "2", "1", "0", ""};
    if (fIndex < 1 || fIndex > 7)
        return;
    RateCursorRow(QString::fromLatin1(ratings[fIndex - 1]));
}

void TPlayerPanel::RateCursorRow(const QString& fRating) {
    const int recNo = cursorRecNo();
    const TPlayerRow* row = oController.Player().Table().Find(recNo);
    if (!row)
        return;
    // Copied, because the row may be gone from the table by the time the worker uses the path.
    const QString path = row->FilePath;
    if (!QFileInfo(path).isFile()) {
        quorvel::ShowInformation(path + QLatin1Char('\r') + TrText("Not found"));
        return;
    }
    if (!oRatingsWired) {
        // The library worker starts with the first rating.
        oRatingsWired = true;
        // Connected once for the panel's life; connecting at each rating would run the handler
        // several times for one command.
        connect(&oContext.Worker(), &quorvel::context::TLibraryWorker::CommandFinished, this,
                [this](quint64 fId, bool fOk) {
                    // The worker also reports commands that did not come from here; their ids are
                    // not in oRatings.
                    const auto it = oRatings.constFind(fId);
                    if (it == oRatings.cend())
                        return;
                    // Both values are copied out first, as erasing the entry invalidates the
                    // iterator.
                    const auto [ratedRecNo, rating] = *it;
                    oRatings.erase(it);
                    // The row may have been removed while the rating was being written; the signal
                    // then carries an empty path.
                    const TPlayerRow* rated = oController.Player().Table().Find(ratedRecNo);
                    const QString ratedPath = rated ? rated->FilePath : QString();
                    if (fOk)
                        oController.SetRowRating(ratedRecNo, rating);
                    emit RatingWritten(ratedPath, rating, fOk);
                });
    }
    // The file's tag is written first, and a failure there ends the command before the library is
    // touched. Without a connected library the rating still counts as written. The function holds
    // copies and uses no member of the panel, so it can run after this method has returned.
    const quint64 id = oContext.Worker().Run([path, fRating](TLibrarySession& fSession) {
        TTagger tagger;
        if (!tagger.SetRating(path, fRating))
            return false;
        if (fSession.Connected() && fSession.Manager() && fSession.Manager()->Titles())
            fSession.Manager()->Titles()->UpdateRating(path, fRating);
        return true;
    });
    // The finished handler finds the row and the rating through this id.
    oRatings.insert(id, {recNo, fRating});
}

void TPlayerPanel::InformationSelected(int fIndex) {
    // Neither entry does anything without a selected file. The first passes the whole selection
    // on, the second just its first file.
    const QStringList files = SelectedFileNames();
    if (fIndex == 0 && !files.isEmpty())
        emit ShowFilesInfoRequested(files);
    else if (fIndex == 1 && !files.isEmpty())
        emit LocateFileRequested(files.first());
}

// The queue's menu.

void TPlayerPanel::EditDisplay() {
    // The dialog is shown over the ungrouped list, and grouping returns even after Cancel. If the
    // new record no longer fills both lines, GroupRows() reports that and the list stays
    // ungrouped.
    const bool grouped = Grouped();
    if (grouped)
        UngroupRows();
    TPayingQConfigForm form(oClassical, oOther, this);
    if (form.exec() == QDialog::Accepted)
        SetLineRecords(form.Classical(), form.Other());
    if (grouped)
        GroupRows();
}

// Group actions.

bool TPlayerPanel::Grouped() const {
    return oDelegate->Grouped();
}

void TPlayerPanel::GroupRows() {
    const TLineRecord& record = oDelegate->LineRecord();
    // The first line serves as the heading of a group and the second as its rows, so both have to
    // be shown.
    if (!record.FirstLineShown() || !record.SecondLineShown()) {
        quorvel::ShowError(TrText("This action makes sense only for a 2 lines display"));
        return;
    }
    // The flag comes first, since ContractGroups() returns at once without it. The sort has to
    // precede the contraction, which compares neighbouring rows only.
    oDelegate->SetGrouped(true);
    oController.SetOrder(Flavor() == ecdclassical ? esrtComposerCompostion : esrtArtistAlbum);
    ContractGroups();
}

void TPlayerPanel::UngroupRows() {
    if (!Grouped())
        return;
    // Once the flag is off, the hidden rows are shown again and the queue returns to its order by
    // position.
    oDelegate->SetGrouped(false);
    ExpandGroups();
    oController.SetOrder(erstIPosition);
}

// Rows become visible but the list stays grouped, so ContractGroups() can fold it again.
void TPlayerPanel::ExpandGroups() {
    for (int row = 0; row < oModel->rowCount(); ++row)
        oView->setRowHidden(row, false);
}

void TPlayerPanel::ContractGroups() {
    if (!Grouped())
        return;
    // Each group shows its first row under its heading.
    QVariant previous;
    for (int row = 0; row < oModel->rowCount(); ++row) {
        const QVariant line1 = oModel->index(row).data(TQueueModel::Line1Role);
        // A row is hidden when its first line equals that of the row above. Headings A, A, B, A
        // hide just the second row. The test for row 0 keeps the top row visible even if its first
        // line is empty.
        oView->setRowHidden(row, row > 0 && line1 == previous);
        previous = line1;
    }
}

void TPlayerPanel::RemoveSelected() {
    const QList<int> recNos = oView->SelectedRecNos();
    if (recNos.isEmpty())
        return;
    oController.RemoveRows(recNos);
    // Gives the keyboard back to the list, so its shortcuts go on working after a removal.
    oView->setFocus();
}

void TPlayerPanel::OpenContainingFolder() {
    const int recNo = cursorRecNo();
    // OpenPath() takes no row, so the cursor is moved to the chosen one beforehand.
    if (recNo > 0)
        oController.Player().Table().SetCursor(recNo);
    if (!oController.Player().OpenPath())
        quorvel::ShowInformation(TrText("The path does not exist"));
}

void TPlayerPanel::CopyConvertTracks() {
    if (oController.Player().Table().IsEmpty()) {
        quorvel::ShowInformation(TrText("The list is empty"));
        return;
    }
    QStringList files;
    // Goes through the model and not the view: the files come in the order shown, including rows
    // hidden by grouping, and whatever the selection is.
    for (int row = 0; row < oModel->rowCount(); ++row)
        if (const TPlayerRow* r = oModel->QueueRow(row))
            files << r->FilePath;
    emit CopyConvertRequested(files);
}

int TPlayerPanel::AddDroppedPaths(const QStringList& fPaths) {
    QStringList existing;
    for (const QString& p : fPaths)
        if (QFileInfo::exists(p))
            existing << p;
    // Tracks are added by path ignoring case, not in the order of the drop: "b.mp3" and "A.mp3" go
    // in as A, then b.
    std::sort(existing.begin(), existing.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // A drop without an existing path skips the controller and ends in the same message as one
    // with nothing playable.
    const int added = existing.isEmpty() ? 0 : oController.AddDraggedPaths(existing);
    if (added == 0)
        quorvel::ShowError(TrText("Audio files format not supported"));
    return added;
}

void TPlayerPanel::onRowsDropped(const QList<int>& fRecNos, int fTarget) {
    bool moved = false;
    // The move is made inside EditOrder(), and the function stores its result in a local variable,
    // which is read as soon as the call returns.
    oController.EditOrder([&](TPlayerTable& fTable) { moved = MoveQueueRows(fTable, fRecNos, fTarget); });
    if (!moved)
        return;
    // The move changes row numbers but not record numbers, so the selection is rebuilt from the
    // latter.
    QItemSelection selection;
    for (int recNo : fRecNos)
        if (const int row = oModel->RowOf(recNo); row >= 0)
            selection.select(oModel->index(row), oModel->index(row));
    oView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    oView->setFocus();
}

// What the controller reports.

void TPlayerPanel::onStateChanged(TPlayerState fState) {
    switch (fState) {
    // An error clears the display just as a stop does.
    case bspError:
    case bspStopped:
        clearDisplay();
        oMini->SetStopped();
        break;
    case bspPaused:
        oMini->SetPaused();
        break;
    case bspPlaying:
        refreshTrackDisplay();
        oMini->SetPlaying();
        break;
    // A loaded track changes just the status line; the rest waits until it plays.
    case bspLoaded:
        break;
    }
    refreshStatus();
}

void TPlayerPanel::onTrackChanged(int fRecNo, const TTrackRecNo& fTrack) {
    oTrack = fTrack;
    if (fRecNo <= 0)
        return;
    // A selection of several rows is the user's work and is not replaced when the next track
    // starts.
    if (oView->selectionModel()->selectedRows().size() <= 1)
        selectOnly(fRecNo);
    refreshTrackDisplay();
}

void TPlayerPanel::onQueueChanged(const TQueueChange& fChange) {
    oQueueMs = fChange.DurationMs;
    refreshStatus();
}

void TPlayerPanel::refreshTrackDisplay() {
    if (oController.CurrentRecNo() <= 0)
        return;
    const bool classical = Flavor() == ecdclassical;
    // While the slider is held the label shows the time sought, which a new summary would
    // overwrite.
    if (oControl->Following())
        oControl->SetSummary(SummaryHtml(oTrack, classical));
    refreshStatus();
    // SetTrack() stands first so that it runs at each refresh; on the right of the || it would be
    // skipped whenever the cover is out of date.
    if (oInfo->SetTrack(oTrack) || oCoverRecNo != oController.CurrentRecNo())
        refreshCover();
    oMini->SetTrackText(MiniPlayerText(oTrack, classical));
}

void TPlayerPanel::refreshCover() {
    const int recNo = oController.CurrentRecNo();
    // Without a current track the cover is emptied here and in the mini player; the placeholder
    // picture is for tracks that have none.
    if (recNo <= 0) {
        oCoverRecNo = -1;
        oCoverPicture = QPixmap();
        oCover->clear();
        oMini->SetCover({});
        return;
    }
    // Files are read when the record changes or after oCoverRecNo was set to -1. Resizing the pane
    // reuses the picture already loaded.
    if (recNo != oCoverRecNo) {
        oCoverRecNo = recNo;
        QPixmap picture;
        const TTrackRecNo& t = oTrack;
        // The sources are tried in turn while the picture is still null: embedded in the file, the
        // track's image file, an image from its folder, then the placeholder. Data that cannot be
        // decoded also leaves it null and leads to the next source.
        if (const QByteArray embedded = ReadEmbeddedPicture(t.FilePath); !embedded.isEmpty())
            picture.loadFromData(embedded);
        if (picture.isNull() && !t.ImageFilePath.isEmpty() && QFileInfo(t.ImageFilePath).isFile())
            picture.load(t.ImageFilePath);
        if (picture.isNull()) {
            const TPlayerRow* cursor =
                oController.Player().Table().Find(oController.Player().Table().Cursor());
            const QString folderImage =
                TPlayer::FolderImage(QFileInfo(t.FilePath).absolutePath(), cursor ? cursor->Album : t.Album);
            if (!folderImage.isEmpty())
                picture.load(folderImage);
        }
        if (picture.isNull())
            picture = missingArt(256);
        oCoverPicture = picture;
        oCover->setToolTip(QStringLiteral("%1 X %2").arg(picture.width()).arg(picture.height()));
        oMini->SetCover(picture);
    }
    // Scaled from the full picture each time, so repeated resizing does not blur it further.
    oCover->setPixmap(oCoverPicture.scaled(oCover->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TPlayerPanel::clearDisplay() {
    oControl->SetSummary(QString());
    oInfo->ClearTrack();
    // The next track then loads its cover even if it has the same record number.
    oCoverRecNo = -1;
    oCoverPicture = QPixmap();
    oCover->clear();
    oMini->SetCover({});
}

QString TPlayerPanel::StatusPosition() const {
    return oStatusPosition->text();
}

QString TPlayerPanel::StatusDuration() const {
    return oStatusDuration->text();
}

void TPlayerPanel::refreshStatus() {
    const int count = oController.Player().Table().Count();
    // Rows count from 0, so row 2 of 12 reads "3 out of 12". Without a current row the place is
    // the word for "none".
    const int row = oModel->RowOf(oController.CurrentRecNo());
    const QString place = row >= 0 ? QString::number(row + 1) : TrText("none");
    const QString position =
        place + QLatin1Char(' ') + TrText("out of") + QLatin1Char(' ') + QString::number(count);
    if (oStatusPosition->text() != position)
        oStatusPosition->setText(position);
    // An empty queue shows a zero duration, whatever total was last reported.
    const QString duration = QueueDurationText(count == 0 ? 0 : oQueueMs);
    if (oStatusDuration->text() != duration)
        oStatusDuration->setText(duration);
}
