// The titles grid's commands: the context menu, the play commands, random
// tracks, the clipboard, the cover window, folders and the column pickers.
#include "AppContext.h"
#include "LibManagerPlayer.h"
#include "LibraryWorker.h"
#include "LibrarySession.h"
#include "DBTitles.h"
#include "PlayerController.h"
#include "Translate.h"
#include "UserMessages.h"
#include "gallery/CoverForm.h"
#include "CheckListForm.h"
#include "grid/ColumnPicking.h"
#include "grid/GridRows.h"
#include "grid/TitlesColumns.h"
#include "grid/TitlesGrid.h"
#include "grid/TitlesGridPending.h"
#include "grid/TitlesModel.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTableView>
#include <QVBoxLayout>

namespace quorvel::grid {

using quorvel::db::TResultSnapshot;

namespace {
// One row of the command table. Text is the untranslated caption handed to TrText, so it must stay
// the exact key of the translation; an empty Shortcut means the command has no key.
struct TCommandText {
    TTitlesGrid::TCommand Command;
    const char* Text;
    const char* Shortcut;
};

// The rows must stand in the order of TCommand. makeActions appends one action per row and
// Action() uses the enum value as the index, so ViewCover, value 8, has to be the ninth row. A row
// out of place would give a command another one's action.
const TCommandText kCommands[] = {
    {TTitlesGrid::TCommand::PlayNow, "Play now", "Ctrl+Y"},
    {TTitlesGrid::TCommand::PlayNext, "Play next", "Ctrl+N"},
    {TTitlesGrid::TCommand::PlayLast, "Play last", "Ctrl+L"},
    {TTitlesGrid::TCommand::PlayFirst, "Play first", "Ctrl+F"},
    {TTitlesGrid::TCommand::FilesInfo, "Selected files information", "Ctrl+M"},
    {TTitlesGrid::TCommand::CopyComposition, "Composition", "Ctrl+K"},
    {TTitlesGrid::TCommand::CopyTitles, "Selected \"Name, title or movement\"", ""},
    {TTitlesGrid::TCommand::CopyFolders, "Selected folders path", ""},
    {TTitlesGrid::TCommand::ViewCover, "View cover", "Ctrl+J"},
    {TTitlesGrid::TCommand::ShowHideColumns, "Show/hide columns", ""},
    {TTitlesGrid::TCommand::EditTags, "Manually", "Ctrl+I"},
    {TTitlesGrid::TCommand::RemoveFolders, "Remove selected folders from library", "Ctrl+D"},
    {TTitlesGrid::TCommand::UndoEdit, "Undo last manual edit", "Ctrl+Z"},
    {TTitlesGrid::TCommand::CopyConvert, "Copy or convert files", "Ctrl+C"},
    {TTitlesGrid::TCommand::ExploreDirectory, "Explore directory", "Ctrl+O"},
    {TTitlesGrid::TCommand::RandomTracks, "Random tracks", ""},
};
} // namespace

// Fills oActions and the three menus. It appends, so it may run only once, and it has to run
// before retranslate and UpdateCommands, which use the result of Action() without testing it for
// null.
void TTitlesGrid::makeActions() {
    for (const TCommandText& c : kCommands) {
        auto* a = new QAction(this);
        if (*c.Shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(c.Shortcut)));
        // The keys work only while the grid or one of its children has the focus, so Ctrl+C in
        // another part of the window is not taken by "Copy or convert files".
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const TCommand command = c.Command;
        connect(a, &QAction::triggered, this, [this, command] { run(command); });
        oActions << a;
        // The action must belong to the widget for its shortcut to work; having the grid as its
        // parent object is not enough.
        addAction(a);
    }
    oMenu = new QMenu(this);
    oCopyMenu = new QMenu(this);
    oEditMenu = new QMenu(this);
    // The menus share the actions that carry the shortcuts, so a caption or an enabled state set
    // once holds for both the menu item and the key.
    auto add = [this](QMenu* fMenu, TCommand fCommand) { fMenu->addAction(Action(fCommand)); };
    for (TCommand c : {TCommand::PlayNow, TCommand::PlayNext, TCommand::PlayLast, TCommand::PlayFirst})
        add(oMenu, c);
    oMenu->addSeparator();
    add(oMenu, TCommand::FilesInfo);
    oMenu->addMenu(oCopyMenu);
    add(oCopyMenu, TCommand::CopyComposition);
    add(oCopyMenu, TCommand::CopyTitles);
    add(oCopyMenu, TCommand::CopyFolders);
    add(oMenu, TCommand::ViewCover);
    add(oMenu, TCommand::ShowHideColumns);
    oMenu->addSeparator();
    oMenu->addMenu(oEditMenu);
    add(oEditMenu, TCommand::EditTags);
    add(oEditMenu, TCommand::RemoveFolders);
    add(oMenu, TCommand::UndoEdit);
    add(oMenu, TCommand::CopyConvert);
    add(oMenu, TCommand::ExploreDirectory);
    oMenu->addSeparator();
    add(oMenu, TCommand::RandomTracks);
    UpdateCommands();
}

// Finds the action by position. A value outside the list, or a call before makeActions has filled
// it, gives nullptr.
QAction* TTitlesGrid::Action(TCommand fCommand) const {
    const int i = int(fCommand);
    return i >= 0 && i < oActions.size() ? oActions.at(i) : nullptr;
}

// Sets every text that depends on the language. The actions and submenus are made without
// captions, so this has to run once after makeActions as well as after a language change.
void TTitlesGrid::retranslate() {
    for (const TCommandText& c : kCommands)
        Action(c.Command)->setText(quorvel::TrText(c.Text));
    Action(TCommand::RemoveFolders)->setToolTip(quorvel::TrText("Invoke the library manager to remove selected folders"));
    oCopyMenu->setTitle(quorvel::TrText("Copy data to clipboard"));
    oEditMenu->setTitle(quorvel::TrText("Edit tags"));
    oModel->CaptionsChanged();
    oCount->setText(CountLine());
    // The playing time is given in words, so its receivers need it again in the new language
    // although the seconds are the same.
    emit PlayingTimeChanged(CalculatePlayingTime());
}

// True means that the command's signal has no receiver at this moment. The commands the grid
// carries out itself fall to the default and are never held back.
bool TTitlesGrid::needsReceiver(TCommand fCommand) const {
    switch (fCommand) {
    case TCommand::FilesInfo:
        return !isSignalConnected(QMetaMethod::fromSignal(&TTitlesGrid::FilesInfoRequested));
    case TCommand::EditTags:
        return !isSignalConnected(QMetaMethod::fromSignal(&TTitlesGrid::EditTagsRequested));
    case TCommand::UndoEdit:
        return !isSignalConnected(QMetaMethod::fromSignal(&TTitlesGrid::UndoEditRequested));
    case TCommand::CopyConvert:
        return !isSignalConnected(QMetaMethod::fromSignal(&TTitlesGrid::CopyConvertRequested));
    case TCommand::RemoveFolders:
        return !isSignalConnected(QMetaMethod::fromSignal(&TTitlesGrid::RemoveFoldersRequested));
    default:
        return false;
    }
}

// Connecting a signal does not call this by itself. An action keeps its old state until the next
// call, such as the one in showMenu.
void TTitlesGrid::UpdateCommands() {
    for (const TCommandText& c : kCommands)
        Action(c.Command)->setEnabled(!needsReceiver(c.Command));
}

// fAt is in viewport coordinates, as indexAt and the mapping below expect. A click on the empty
// area under the last row opens no menu.
void TTitlesGrid::showMenu(const QPoint& fAt) {
    if (!oView->indexAt(fAt).isValid())
        return;
    UpdateCommands();
    oMenu->popup(oView->viewport()->mapToGlobal(fAt));
}

void TTitlesGrid::run(TCommand fCommand) {
    // Asked again here because the enabled state may be older than the last connect or disconnect.
    if (needsReceiver(fCommand))
        return;
    switch (fCommand) {
    case TCommand::PlayNow:
        return Play(TPlay::Now);
    case TCommand::PlayNext:
        return Play(TPlay::Next);
    case TCommand::PlayLast:
        return Play(TPlay::Last);
    case TCommand::PlayFirst:
        return Play(TPlay::First);
    case TCommand::FilesInfo: {
        QStringList paths;
        if (SelectedFileNames(paths) > 0)
            emit FilesInfoRequested(paths);
        return;
    }
    case TCommand::CopyComposition:
        return CopyCompositionToClipboard();
    case TCommand::CopyTitles:
        return CopyTitlesToClipboard();
    case TCommand::CopyFolders:
        return CopyFoldersToClipboard();
    case TCommand::ViewCover:
        return ViewCover();
    case TCommand::ShowHideColumns:
        return SetVisibleColumns();
    case TCommand::EditTags: {
        QStringList paths;
        if (SelectedFileNames(paths) == 0) {
            quorvel::ShowError(quorvel::TrText("No files selected"));
            return;
        }
        emit EditTagsRequested(paths, SelectedKeys());
        return;
    }
    case TCommand::RemoveFolders: {
        QStringList folders;
        if (SelectedDirectories(folders) == 0)
            return;
        // Folders told apart by case alone are two folders here.
        folders.sort();
        // The signal names a folder once, however many of the selected titles lie in it.
        folders.removeDuplicates();
        emit RemoveFoldersRequested(folders);
        return;
    }
    case TCommand::UndoEdit:
        emit UndoEditRequested();
        return;
    case TCommand::CopyConvert: {
        QStringList paths;
        if (SelectedFileNames(paths) == 0) {
            quorvel::ShowError(quorvel::TrText("No files selected"));
            return;
        }
        emit CopyConvertRequested(paths);
        return;
    }
    case TCommand::ExploreDirectory:
        return ExploreDirectory();
    case TCommand::RandomTracks:
        // From the menu the draw takes up to 100 of the listed titles, replaces the queue and
        // reloads nothing.
        return RandomTracks(100, true);
    }
}

// --- Queue ---

void TTitlesGrid::Play(TPlay fCommand) {
    const QList<int> rows = SelectedRows();
    if (Titles().IsNull() || rows.isEmpty())
        return;
    // Override cursors are stacked, so this call needs its restore below. An early return added
    // between the two would leave the busy cursor on.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const TTrackArray tracks = TracksOfRows(Titles(), rows);
    using TPlacement = TPlayerController::TPlacement;
    // In the order of TPlay.
    const TPlacement where[] = {TPlacement::Now, TPlacement::Next, TPlacement::Last, TPlacement::First};
    // TPlay::First has the value 3 and picks where[3]. A new TPlay value needs its own entry in
    // the array, or the index runs past its end.
    oContext.Player().Enqueue(tracks, where[int(fCommand)]);
    QApplication::restoreOverrideCursor();
}

void TTitlesGrid::SelectedPlayLast() {
    const QList<int> rows = SelectedRows();
    if (Titles().IsNull() || rows.isEmpty())
        return;
    // Append is a placement of its own, apart from the Last that Play uses: the rows join the
    // queue and nothing is started.
    oContext.Player().Enqueue(TracksOfRows(Titles(), rows), TPlayerController::TPlacement::Append);
}

void TTitlesGrid::RandomTracks(int fCount, bool fClear, std::function<quint64()> fReload) {
    if (Titles().IsNull() || fCount <= 0)
        return;
    // Kept in the pending state because a draw with fReload ends long after this call has
    // returned.
    d->RandomCount = fCount;
    d->RandomClear = fClear;
    if (!fReload) {
        drawRandom(fCount, fClear);
        return;
    }
    // The library's count is read on the worker; the draw follows its answer.
    auto count = std::make_shared<qint64>(-1);
    // The number is shared between the grid and the task, so the task can still write it after a
    // newer request has replaced this one. It stays -1 when the count could not be read.
    d->LibraryCount = count;
    d->Reload = std::move(fReload);
    // The task runs on the worker's thread, so it captures the shared number and not the grid. The
    // returned number is kept to recognize this request's answer.
    d->CountId = oContext.Worker().Run([count](TLibrarySession& fSession) {
        TLibManagerPlayer* man = fSession.Manager();
        if (!man || !fSession.Connected() || !man->Titles())
            return false;
        *count = man->Titles()->CountRecords();
        return true;
    });
}

// Draws from the rows listed now, not from the whole library; that is why RandomTracks can ask for
// a reload first. With no rows there is nothing to draw and the queue stays as it is.
void TTitlesGrid::drawRandom(int fCount, bool fClear) {
    const int m = RowCount();
    if (Titles().IsNull() || m == 0)
        return;
    const TTrackArray tracks = TracksOfRows(Titles(), RandomRows(fCount, m, *QRandomGenerator::global()));
    oContext.Player().Enqueue(tracks, fClear ? TPlayerController::TPlacement::Now : TPlayerController::TPlacement::Last);
}

QString TTitlesGrid::CalculatePlayingTime() const {
    return PlayingTimeText(oPlayingSeconds);
}

// --- Selected values ---

int TTitlesGrid::SelectedFileNames(QStringList& fList) const {
    // Names are added to what fList already holds, and the answer is the size of the whole list:
    // two old entries and three new ones give 5. The callers here pass an empty list, so 0 tells
    // them that nothing was found.
    const QList<int> rows = SelectedRows();
    if (Titles().IsNull() || rows.isEmpty())
        return 0;
    fList << FileNamesOfRows(Titles(), rows);
    return int(fList.size());
}

int TTitlesGrid::SelectedColumnInfo(const QString& fField, QStringList& fList) const {
    const QList<int> rows = SelectedRows();
    if (Titles().IsNull() || rows.isEmpty())
        return 0;
    fList << ValuesOfRows(Titles(), rows, fField);
    return int(fList.size());
}

QList<qint64> TTitlesGrid::SelectedKeys() const {
    QList<qint64> keys;
    // The column is looked up by name, as its position depends on the query. A result without NDX
    // gives an empty list even when rows are selected.
    const int c = Titles().ColumnIndex(QStringLiteral("NDX"));
    if (c < 0)
        return keys;
    for (int row : SelectedRows())
        keys << Titles().Integer(row, c);
    return keys;
}

// --- Clipboard ---

void TTitlesGrid::showClipboard(const QString& fText) {
    // The window is built at the first copy and used again afterwards. oClipWindow is a QPointer
    // and turns null if the dialog is destroyed; the text field, its child, is then made anew
    // along with it.
    if (!oClipWindow) {
        auto* w = new QDialog(this);
        // Closing only hides the dialog, so oClipText stays valid for the next copy.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(w);
        oClipText = new QPlainTextEdit(w);
        oClipText->setReadOnly(true);
        layout->addWidget(oClipText);
        w->resize(480, 320);
        oClipWindow = w;
    }
    oClipWindow->setWindowTitle(quorvel::TrText("Copied to clipboard"));
    oClipText->setPlainText(fText);
    oClipWindow->show();
    oClipWindow->raise();
}

void TTitlesGrid::CopyTitlesToClipboard() {
    QStringList titles;
    // With nothing selected the clipboard keeps its former content.
    if (SelectedTracks(titles) == 0)
        return;
    const QString text = titles.join(QLatin1Char('\n'));
    QApplication::clipboard()->setText(text);
    showClipboard(text);
}

void TTitlesGrid::CopyFoldersToClipboard() {
    QStringList folders;
    if (SelectedDirectories(folders) == 0)
        return;
    const QString text = SortedWithoutDuplicates(folders).join(QLatin1Char('\n'));
    QApplication::clipboard()->setText(text);
    showClipboard(text);
}

// Works on the focused row and not on the selection, so it copies a single text. Unlike the other
// two copy commands it does not open the clipboard window.
void TTitlesGrid::CopyCompositionToClipboard() {
    const int row = focusedRow();
    const int c = Titles().ColumnIndex(QStringLiteral("COMPOSITION"));
    if (row < 0 || c < 0 || row >= RowCount())
        return;
    QApplication::clipboard()->setText(CompositionHead(Titles().Text(row, c)));
}

// --- Cover and folder ---

void TTitlesGrid::ViewCover() {
    const int row = focusedRow();
    if (row < 0 || row >= RowCount())
        return;
    const int picture = Titles().ColumnIndex(QStringLiteral("PICTUREFILENAME"));
    // A result without the picture column gives an empty name. The cover window is still called,
    // with the title's own file name as the second argument.
    const QString file = picture < 0 ? QString() : Titles().Text(row, picture).trimmed();
    // Read and decoded off the window thread; the window shows itself when the picture comes.
    oCoverForm->ShowCoverOf(file, FileNameOfRow(Titles(), row));
}

void TTitlesGrid::ExploreDirectory() {
    const int row = focusedRow();
    const int c = Titles().ColumnIndex(QStringLiteral("FILEDIR"));
    if (row < 0 || c < 0 || row >= RowCount())
        return;
    const QString folder = Titles().Text(row, c).trimmed();
    // The stored path may be gone from the disk since the library was read, so it is tested before
    // the opener is called.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        quorvel::ShowError(folder + QLatin1Char('\n') + quorvel::TrText("The path does not exist"));
        return;
    }
    // Calling an empty std::function throws, so a cleared opener means that nothing happens.
    if (oOpenFolder)
        oOpenFolder(folder);
}

// --- Column pickers ---

void TTitlesGrid::SetVisibleColumns() {
    const QList<TPickItem> items = ChooserItems();
    QHeaderView* header = oView->horizontalHeader();
    quorvel::ui::TCheckListForm form(this);
    form.setWindowTitle(quorvel::TrText("Select the columns you want visible"));
    form.resize(320, 500);
    // Lines are added in the order of items, so line i of the form stands for items[i] when the
    // checked rows are read back. Column is the logical section and stays right when the user has
    // moved columns.
    for (const TPickItem& i : items)
        form.AddLine(i.Caption, !header->isSectionHidden(i.Column));
    // An empty choice is refused, as it would hide every column offered here.
    form.SetAcceptCheck([](const QStringList& fChecked) { return !fChecked.isEmpty(); });
    if (form.exec() != QDialog::Accepted)
        return;
    const QList<int> checked = form.CheckedRows();
    // Painting is held back while the sections change one by one, so the view is redrawn once at
    // the end.
    oView->setUpdatesEnabled(false);
    for (int i = 0; i < items.size(); ++i)
        header->setSectionHidden(items[i].Column, !checked.contains(i));
    oView->setUpdatesEnabled(true);
}

bool TTitlesGrid::PickFilterFields(QStringList& fFields, quint64& fCheckState) {
    const QList<TPickItem> items = FilterFieldItems();
    quorvel::ui::TCheckListForm form(this);
    form.setWindowTitle(quorvel::TrText("Select the columns you want to search on"));
    const QList<bool> checks = ChecksFromState(int(items.size()), fCheckState);
    for (int i = 0; i < items.size(); ++i)
        form.AddLine(items[i].Caption, checks[i]);
    // The form is captured by reference, which holds because the buttons that use this live no
    // longer than the form. All checks are cleared first, so a preset replaces the earlier choice
    // instead of adding to it.
    auto preset = [&form, items](const QList<TEnumTags>& fTags) {
        form.CheckAllItems(false);
        for (int row : RowsOfTags(items, fTags))
            form.SetChecked(row, true);
    };
    form.AddToolButton(quorvel::TrText("Classical"), quorvel::TrText("Classical"),
                       [preset] { preset(ClassicalFilterTags()); });
    form.AddToolButton(quorvel::TrText("Jazz or other"), quorvel::TrText("Jazz or other styles of music"),
                       [preset] { preset(JazzFilterTags()); });
    form.SetAcceptCheck([](const QStringList& fChecked) {
        if (fChecked.isEmpty()) {
            quorvel::ShowError(quorvel::TrText("Please check at least one field"));
            return false;
        }
        return true;
    });
    if (form.exec() != QDialog::Accepted)
        return false;
    // Both arguments are written only after the form was accepted, so a cancel leaves the caller's
    // values untouched.
    fFields = FieldsOfRows(items, form.CheckedRows());
    fCheckState = StateFromRows(form.CheckedRows());
    return true;
}

} // namespace quorvel::grid
