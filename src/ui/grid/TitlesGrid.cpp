#include "grid/TitlesGrid.h"

#include "AppContext.h"
#include "DBFirebirdIBDAC.h"
#include "IOKeeper.h"
#include "Language.h"
#include "LibManagerPlayer.h"
#include "LibraryWorker.h"
#include "LibrarySession.h"
#include "Translate.h"
#include "gallery/CoverForm.h"
#include "gallery/OffThread.h"
#include "grid/ElidingHeader.h"
#include "grid/GridLayout.h"
#include "grid/GridRows.h"
#include "grid/GridTexts.h"
#include "grid/TitlesColumns.h"
#include "grid/TitlesDelegate.h"
#include "grid/TitlesGridPending.h"
#include "grid/TitlesModel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QThreadPool>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel::grid {

using quorvel::context::TLibraryWorker;
using quorvel::context::TSelectionResult;
using quorvel::db::TResultSnapshot;

namespace {
// Right only while RandomTracks is the last command of the enumeration.
constexpr int kCommandCount = int(TTitlesGrid::TCommand::RandomTracks) + 1;
// Lists shorter than this have their playing time summed at once.
constexpr int kPlayingTimeInline = 20000;
} // namespace

// The default layout and the actions are set up before the signals are connected, so that building
// the grid does not start a sort. The last two calls fill in the texts and the count for a grid
// that has no titles yet.
TTitlesGrid::TTitlesGrid(quorvel::context::TAppContext& fContext, QWidget* fParent)
    : QWidget(fParent), oContext(fContext), d(std::make_unique<TPending>()) {
    RegisterGridTexts();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    oCount = new QLabel(this);
    layout->addWidget(oCount);
    oModel = new TTitlesModel(this);
    oView = new QTableView(this);
    oView->setModel(oModel);
    // The view does not take ownership of a delegate; the parent given here deletes it.
    oView->setItemDelegate(new TTitlesDelegate(oView));
    oView->setSelectionBehavior(QAbstractItemView::SelectRows);
    oView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    oView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    oView->setWordWrap(false);
    oView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    oView->setDragEnabled(true);
    oView->setDragDropMode(QAbstractItemView::DragOnly);
    oView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Rows of one height and no row header: nothing is measured per row, so
    // 100,000 rows cost the view what the visible ones cost.
    QHeaderView* rows = oView->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(oView->fontMetrics().height() + 6);
    rows->hide();
    // The header is replaced before the pointer to it is fetched, so that the settings below reach
    // the one in use.
    oView->setHorizontalHeader(new TElidingHeader(Qt::Horizontal, oView));
    QHeaderView* header = oView->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Section -1 means no sort column, which onHead and onSelection read as titles in stored
    // order.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    header->setHighlightSections(false);
    ApplyDefaultLayout(*header);
    layout->addWidget(oView, 1);
    oView->installEventFilter(this);

    oCoverForm = new quorvel::gallery::TCoverForm(this);
    oOpenFolder = [](const QString& fFolder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(fFolder)); };
    makeActions();

    connect(oView, &QWidget::customContextMenuRequested, this, &TTitlesGrid::showMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this] { SetVisibleColumns(); });
    connect(oView, &QAbstractItemView::doubleClicked, this, [this] { Play(TPlay::First); });
    // Applying a layout can move the indicator too. That must not start a sort here; onSelection
    // reads the indicator when the next titles arrive.
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int fColumn, Qt::SortOrder fOrder) {
        if (!oApplyingLayout)
            SortBy(fColumn, fOrder);
    });
    // Rows can also be added without a reset, and the count and playing time have to follow in
    // both cases.
    connect(oModel, &QAbstractItemModel::modelReset, this, &TTitlesGrid::titlesChanged);
    connect(oModel, &QAbstractItemModel::rowsInserted, this, &TTitlesGrid::titlesChanged);

    TLibraryWorker& worker = oContext.Worker();
    connect(&worker, &TLibraryWorker::TitlesHead, this, &TTitlesGrid::onHead);
    connect(&worker, &TLibraryWorker::SelectionReady, this, &TTitlesGrid::onSelection);
    connect(&worker, &TLibraryWorker::CommandFinished, this, &TTitlesGrid::onFinished);
    // A lost connection empties the grid; with a null snapshot the count line is blank instead of
    // saying that there are no tracks.
    connect(&worker, &TLibraryWorker::ConnectionChanged, this, [this](quint64, bool fConnected) {
        if (!fConnected)
            SetTitles({}, 0);
    });
    retranslate();
    titlesChanged();
}

// The override cursor belongs to the whole application, so a grid that goes away during a sort has
// to take its own off.
TTitlesGrid::~TTitlesGrid() {
    if (d->BusyCursor)
        QApplication::restoreOverrideCursor();
}

// --- Rows ---

void TTitlesGrid::SetTitles(const TResultSnapshot& fRows, quint64 fRead) {
    d->Unsorted = {};
    ++d->SortId; // a sort under way is of other rows
    oModel->SetTitles(fRows, fRead);
    // Laid out now rather than by the view's own timer, which would come after
    // a first paint of the new rows and paint them again.
    if (oView->isVisible())
        oView->doItemsLayout();
}

const TResultSnapshot& TTitlesGrid::Titles() const {
    return oModel->Snapshot();
}

int TTitlesGrid::RowCount() const {
    return oModel->rowCount();
}

void TTitlesGrid::onHead(quint64 fId, const TResultSnapshot& fRows) {
    // Sorted titles are shown once sorted.
    if (!oContext.Worker().IsLatestRequery(fId) || oView->horizontalHeader()->sortIndicatorSection() >= 0)
        return;
    SetTitles(fRows, fId);
}

// Titles of an outdated requery are ignored. When a sort column is set, the old rows stay in view
// until the new ones are in order.
void TTitlesGrid::onSelection(quint64 fId, const TSelectionResult& fResult) {
    if (!oContext.Worker().IsLatestRequery(fId))
        return;
    const int sorted = oView->horizontalHeader()->sortIndicatorSection();
    // The section number is checked against the columns before it is used to find a field. A null
    // result has nothing to sort and goes straight to the model.
    const bool sort = sorted >= 0 && sorted < TitlesColumnCount() && !fResult.Titles.IsNull();
    if (sort) {
        // The new titles in the grid's order.
        d->Unsorted = fResult.Titles;
        SortBy(sorted, oView->horizontalHeader()->sortIndicatorOrder());
    } else {
        SetTitles(fResult.Titles, fId);
    }
    // ReloadId has three states: 0 for no draw waiting, a request id while the reload runs, and
    // the largest value while its rows are being sorted. Drawing before the sort ends would pick
    // from the old rows.
    if (d->ReloadId != 0 && fId == d->ReloadId) {
        d->ReloadId = 0;
        if (!sort)
            drawRandom(d->RandomCount, d->RandomClear);
        else
            d->ReloadId = quint64(-1); // the draw waits for the sorted rows
    }
}

void TTitlesGrid::titlesChanged() {
    oCount->setText(CountLine());
    emit CountChanged(RowCount());
    // Summing the durations of a whole library takes milliseconds: done off
    // the window thread (the newest sum wins); a short list at once.
    const quint64 id = ++d->PlayingId;
    const TResultSnapshot rows = Titles();
    // The id has already moved on, so a sum still running for an earlier, longer list is dropped
    // when it arrives.
    if (rows.RowCount() < kPlayingTimeInline) {
        oPlayingSeconds = quorvel::grid::PlayingSeconds(rows);
        emit PlayingTimeChanged(CalculatePlayingTime());
        return;
    }
    quorvel::gallery::RunOffThread(
        this, [rows] { return quorvel::grid::PlayingSeconds(rows); },
        [this, id](qint64 fSeconds) {
            if (id != d->PlayingId)
                return;
            oPlayingSeconds = fSeconds;
            emit PlayingTimeChanged(CalculatePlayingTime());
        });
}

// A null snapshot gives no text, while a result without rows says so. In English, 0, 1 and 250
// rows read "No track #", "All (1 track #)" and "All (250 tracks)".
QString TTitlesGrid::CountLine() const {
    if (Titles().IsNull())
        return {};
    const int n = RowCount();
    if (n == 0)
        return quorvel::TrText("No") + QLatin1Char(' ') + quorvel::TrText("track #");
    return QStringLiteral("%1 (%2 %3)")
        .arg(quorvel::TrText("All"))
        .arg(n)
        .arg(quorvel::TrText(n == 1 ? "track #" : "tracks"));
}

QList<int> TTitlesGrid::SelectedRows() const {
    QList<int> rows;
    if (!oView->selectionModel())
        return rows;
    // The view counts rows as shown, while callers need snapshot rows. If the sorted order is 2,
    // 0, 1, the first row in view stands for snapshot row 2.
    for (const QModelIndex& i : oView->selectionModel()->selectedRows())
        rows << oModel->SourceRow(i.row());
    return rows;
}

// The current cell comes first, then the first selected row; -1 means neither exists, and callers
// must test for it before reading a row.
int TTitlesGrid::focusedRow() const {
    const QModelIndex current = oView->currentIndex();
    if (current.isValid())
        return oModel->SourceRow(current.row());
    const QList<int> rows = SelectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

// --- Sorting ---

void TTitlesGrid::SortBy(int fColumn, Qt::SortOrder fOrder) {
    // Any column outside the list means the stored order.
    if (fColumn < 0 || fColumn >= TitlesColumnCount())
        fColumn = -1;
    const quint64 sort = ++d->SortId;
    d->SortColumn = fColumn;
    d->SortOrder = fOrder;
    // Titles waiting in Unsorted come before those of the model, which may still show the former
    // selection. They are also kept as the base of later sorts.
    const TResultSnapshot rows = d->Unsorted.IsNull() ? Titles() : d->Unsorted;
    d->Unsorted = rows;
    // Grid columns and result columns are numbered separately, so the field name links them. If
    // the result lacks the field, the rows keep their stored order.
    const int source = fColumn < 0 ? -1 : rows.ColumnIndex(QLatin1String(TitlesColumns().at(fColumn).Field));
    // Qt stacks override cursors. Overlapping sorts therefore share one, and the flag records that
    // one restore is due.
    if (!d->BusyCursor) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        d->BusyCursor = true;
    }
    // The rows are put in order off the window thread; the newest sort is shown.
    QPointer<TTitlesGrid> self(this);
    // The task works on its own snapshot handle and touches no member of the grid, which may be
    // closed meanwhile. The answer is posted to the application object, since the grid may no
    // longer be there to receive it.
    QThreadPool::globalInstance()->start([self, sort, rows, source, fOrder] {
        QList<int> order = source < 0 ? QList<int>() : SortedRows(rows, source, fOrder);
        // Back on the window thread, where the pointer may be read.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, sort, rows, order = std::move(order)]() mutable {
                if (self)
                    self->sorted(sort, rows, std::move(order));
            },
            Qt::QueuedConnection);
    });
}

// Runs on the window thread and shows the result only if no newer sort or list of titles has come
// since.
void TTitlesGrid::sorted(quint64 fSort, const TResultSnapshot& fRows, QList<int> fOrder) {
    if (fSort != d->SortId)
        return;
    if (d->BusyCursor) {
        QApplication::restoreOverrideCursor();
        d->BusyCursor = false;
    }
    // Empty either because no column was to be sorted or because there are no rows; both are shown
    // as stored. The model is set directly, as the grid's own SetTitles would count as a new list
    // and raise SortId.
    if (fOrder.isEmpty()) {
        d->Unsorted = {};
        oModel->SetTitles(fRows, 0);
    } else {
        oModel->SetSortedTitles(fRows, std::move(fOrder));
    }
    emit Sorted(d->SortColumn, d->SortOrder);
    // Comes after the model has its new rows, because the draw is made from what the grid holds.
    if (d->ReloadId == quint64(-1)) {
        d->ReloadId = 0;
        drawRandom(d->RandomCount, d->RandomClear);
    }
}

void TTitlesGrid::onFinished(quint64 fId, bool fOk) {
    // 0 is also the idle value of CountId and LayoutId, so letting it through would match a
    // command that was not started.
    if (fId == 0)
        return;
    if (fId == d->CountId) {
        d->CountId = 0;
        const qint64 count = d->LibraryCount ? *d->LibraryCount : -1;
        d->LibraryCount.reset();
        // Taken out and cleared before the call, so one count leads to one reload at most.
        auto reload = std::move(d->Reload);
        d->Reload = {};
        // If the library count differs from the rows shown, the grid does not hold the whole
        // library, and a reload comes first. A failed count, given as -1, draws from the rows at
        // hand, and so does a reload that returns 0.
        if (fOk && count >= 0 && count != RowCount() && reload) {
            d->ReloadId = reload();
            if (d->ReloadId != 0)
                return;
        }
        drawRandom(d->RandomCount, d->RandomClear);
    } else if (fId == d->LayoutId) {
        d->LayoutId = 0;
        // A failed command, or stored bytes that cannot be used, leaves the default layout.
        // LoadIOGridSettings sets its own guard, so it is called outside applyLayout.
        if (!fOk || !d->Layout || !LoadIOGridSettings(*d->Layout))
            applyLayout([this] { ApplyDefaultLayout(*oView->horizontalHeader()); });
        d->Layout.reset();
    }
}

// --- Layout ---

void TTitlesGrid::applyLayout(const std::function<void()>& fApply) {
    // A plain flag, not a counter: calls must not be nested, as the inner one would clear it while
    // the outer still changes the header.
    oApplyingLayout = true;
    fApply();
    oApplyingLayout = false;
}

QByteArray TTitlesGrid::SaveIOGridSettings() const {
    return EncodeGridLayout(HeaderLayout(*oView->horizontalHeader()));
}

// A layout can fail in two places, when it is decoded and when the header takes it. Either way the
// default is applied, so a half-applied layout does not stay, and false tells the caller.
bool TTitlesGrid::LoadIOGridSettings(const QByteArray& fBytes) {
    TGridLayout layout;
    bool ok = DecodeGridLayout(fBytes, layout);
    applyLayout([&] {
        if (ok)
            ok = ApplyHeaderLayout(*oView->horizontalHeader(), layout);
        if (!ok)
            ApplyDefaultLayout(*oView->horizontalHeader());
    });
    return ok;
}

quint64 TTitlesGrid::StoreLayout() {
    // Read here because the header is a widget and belongs to the window thread; the worker gets
    // only the bytes.
    const QByteArray bytes = SaveIOGridSettings();
    return oContext.Worker().Run([bytes](TLibrarySession& fSession) {
        if (!fSession.Connected() || !fSession.DB())
            return false;
        TIOKeeperClass keeper(fSession.DB());
        keeper.MemStrm() = bytes;
        return keeper.SaveGridSetting();
    });
}

quint64 TTitlesGrid::RestoreLayout() {
    // Shared between the worker, which fills it, and onFinished, which reads it once the id
    // matches. A second restore replaces both the buffer and the id, while the older command keeps
    // its own buffer alive until it ends.
    auto bytes = std::make_shared<QByteArray>();
    d->Layout = bytes;
    d->LayoutId = oContext.Worker().Run([bytes](TLibrarySession& fSession) {
        if (!fSession.Connected() || !fSession.DB())
            return false;
        TIOKeeperClass keeper(fSession.DB());
        if (!keeper.LoadGridSetting())
            return false;
        *bytes = keeper.MemStrm();
        return true;
    });
    return d->LayoutId;
}

// --- Look ---

void TTitlesGrid::SetFontSize(int fPoints) {
    // Qt accepts only point sizes above 0.
    if (fPoints <= 0)
        return;
    QFont font = oView->font();
    font.setPointSize(fPoints);
    oView->setFont(font);
    oCount->setFont(font);
    QFont headerFont = font;
    headerFont.setPointSize(fPoints + 2);
    oView->horizontalHeader()->setFont(headerFont);
    // Row heights are fixed, so they do not follow the font by themselves. The 6 extra pixels
    // match the constructor: a font 15 pixels high gives rows of 21.
    oView->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 6);
}

void TTitlesGrid::CustomCaptions() {
    oModel->CaptionsChanged();
}

// The event still goes to the base class after the texts are renewed.
void TTitlesGrid::changeEvent(QEvent* fEvent) {
    if (quorvel::ui::IsLanguageChange(fEvent))
        retranslate();
    QWidget::changeEvent(fEvent);
}

// Plain Return plays the selection, and the true result keeps the table from acting on the key as
// well. Focus is only observed: the commands are updated and the event goes on to the table.
bool TTitlesGrid::eventFilter(QObject* fWatched, QEvent* fEvent) {
    if (fWatched == oView) {
        if (fEvent->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(fEvent);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                key->modifiers() == Qt::NoModifier) {
                Play(TPlay::First);
                return true;
            }
        } else if (fEvent->type() == QEvent::FocusIn) {
            UpdateCommands();
        }
    }
    return QWidget::eventFilter(fWatched, fEvent);
}

} // namespace quorvel::grid
