/*
 * Builds and runs one selection panel: a header row, a count line and a view that is a tree or a
 * list depending on the tag, plus a cover picture on fixed panels. Two states live side by side.
 * The view has its own current and selected rows, while oSelected, oKey and oCaption hold the
 * reported choice, which outlives a refill. Clicks, Return and the select-by-key or by-value calls
 * end in choose(), which stores the choice and emits Selected. Clearing through DeselectAndAct
 * emits the same signal, so a listener has to read the panel's state to tell the two apart. Rows
 * come in through SetRows and covers through SetCover, the latter as the answer to CoverWanted.
 */
#include "browser/SelectionPanel.h"

#include "browser/AlbumArtistFilter.h"
#include "browser/BrowserTexts.h"
#include "browser/PanelKinds.h"
#include "browser/PanelModels.h"
#include "browser/PanelNavBar.h"

#include "DBCovers.h"
#include "Language.h"
#include "Translate.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

namespace quorvel::browser {

using quorvel::db::TResultSnapshot;

namespace {
// Side in pixels, shared by the scaling of pictures, the cover label's fixed size and placeCover's
// arithmetic, which must agree.
constexpr int kCoverSide = 128;
// Text colour of the count line for a choice, once oFirstShow is off.
const QColor kChosenColour(247, 138, 9);

// Loaded and scaled once, on the first call. A QPixmap needs the running GUI application, so this
// must not be called during static initialisation.
QPixmap noCoverPicture() {
    static const QPixmap picture = [] {
        QPixmap p(TDBCovers::NoCoverFileName());
        // With no readable picture file a plain grey square takes its place, so callers get a
        // drawable picture.
        if (p.isNull()) {
            p = QPixmap(kCoverSide, kCoverSide);
            p.fill(QColor(200, 200, 200));
        }
        // The aspect ratio is kept, so a 256x128 picture becomes 128x64 and the label's centring
        // fills the rest.
        return p.scaled(kCoverSide, kCoverSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }();
    return picture;
}
} // namespace

// A one-line label whose text, when the panel is too narrow for it, ends
// with an ellipsis instead of being cut (text() keeps the whole text).
class TElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Replaces QLabel's painting entirely, so rich text or a pixmap would not show; the labels
    // built here are set to plain text. The text is shortened to the width inside the contents
    // margins: the count line has 4 on either side, so at 100 pixels wide, without frame or
    // margin, it elides at 92. The colour comes from the label's palette, which is how
    // RefreshCountLine changes it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int m = margin();
        const QRect r = contentsRect().adjusted(m, m, -m, -m);
        style()->drawItemText(&p, r, QStyle::visualAlignment(layoutDirection(), alignment()), palette(), isEnabled(),
                              fontMetrics().elidedText(text(), Qt::ElideRight, r.width()), foregroundRole());
    }
};

// The header caption: drag handle, menus, double-click.
class TPanelHeader : public TElidedLabel {
public:
    explicit TPanelHeader(TSelectionPanel* fPanel) : TElidedLabel(fPanel), oPanel(fPanel) {}
    std::function<void()> Clicked, DoubleClicked;

protected:
    void mousePressEvent(QMouseEvent* fEvent) override {
        if (fEvent->button() == Qt::RightButton) {
            // Leaves before oPress and oDragged are touched, so a right click can't begin a drag.
            emit oPanel->HeaderMenuRequested(fEvent->globalPosition().toPoint());
            return;
        }
        oPress = fEvent->position().toPoint();
        // Cleared at a press and set when a drag starts, so that the release after a drag isn't
        // taken for a click.
        oDragged = false;
    }
    void mouseMoveEvent(QMouseEvent* fEvent) override {
        if (!(fEvent->buttons() & Qt::LeftButton) || !oPanel->PanelDrag() || oDragged)
            return;
        // Small jitters during a click stay below the platform's drag distance and still count as
        // a click.
        if ((fEvent->position().toPoint() - oPress).manhattanLength() < QApplication::startDragDistance())
            return;
        oDragged = true;
        // Emitted before exec(), which doesn't return until the drag has ended; listeners must do
        // their preparation here.
        emit oPanel->HeaderDragStarted(oPanel->Tag());
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData();
        // The payload is the tag's identifier as UTF-8; dropEvent turns it back with
        // TagFromIdentifier, so both ends must keep the same encoding.
        mime->setData(TSelectionPanel::PanelMimeType(), quorvel::TagIdentifier(oPanel->Tag()).toUtf8());
        drag->setMimeData(mime);
        drag->setPixmap(grab());
        // oPress is in the label's own coordinates and the picture is a grab of that label, so it
        // stays under the pointer where it was gripped.
        drag->setHotSpot(oPress);
        drag->exec(Qt::MoveAction);
    }
    void mouseReleaseEvent(QMouseEvent* fEvent) override {
        if (fEvent->button() == Qt::LeftButton && !oDragged && Clicked)
            Clicked();
    }
    void mouseDoubleClickEvent(QMouseEvent*) override {
        if (DoubleClicked)
            DoubleClicked();
    }

private:
    TSelectionPanel* oPanel;
    QPoint oPress;
    bool oDragged = false;
};

// The count line: a click clears the panel's choice.
class TCountLine : public TElidedLabel {
public:
    using TElidedLabel::TElidedLabel;
    std::function<void()> Clicked;

protected:
    void mousePressEvent(QMouseEvent* fEvent) override {
        if (fEvent->button() == Qt::LeftButton && Clicked)
            Clicked();
    }
};

TSelectionPanel::TSelectionPanel(TEnumTags fTag, QWidget* fParent) : QWidget(fParent), oTag(fTag) {
    RegisterBrowserTexts();
    setObjectName(quorvel::TagIdentifier(fTag));
    setAcceptDrops(true);
    setMinimumWidth(40);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* headerRow = new QHBoxLayout();
    headerRow->setContentsMargins(2, 0, 2, 0);
    auto tool = [this](const QString& fName, QStyle::StandardPixmap fIcon) {
        auto* b = new QToolButton(this);
        b->setObjectName(fName);
        b->setAutoRaise(true);
        b->setIcon(style()->standardIcon(fIcon));
        return b;
    };
    // These buttons exist for fixed tags, as the filter button does for etAlbumArtists. Elsewhere
    // the pointers stay null, and later code tests them before use.
    if (IsFixedTag(fTag)) {
        oCoverButton = tool(QStringLiteral("ButtCover"), QStyle::SP_FileDialogContentsView);
        oSwitchButton = tool(QStringLiteral("ButtCol"), QStyle::SP_BrowserReload);
        headerRow->addWidget(oCoverButton);
        headerRow->addWidget(oSwitchButton);
        connect(oCoverButton, &QToolButton::clicked, this, &TSelectionPanel::ArtworkClicked);
        connect(oSwitchButton, &QToolButton::clicked, this, &TSelectionPanel::SwitchFixedClicked);
    }
    if (fTag == etAlbumArtists) {
        oFilterButton = tool(QStringLiteral("ButtFilter"), QStyle::SP_FileDialogListView);
        headerRow->addWidget(oFilterButton);
        connect(oFilterButton, &QToolButton::clicked, this, &TSelectionPanel::NameFilterClicked);
    }
    oHeader = new TPanelHeader(this);
    oHeader->setObjectName(QStringLiteral("LBHeader"));
    QFont bold = oHeader->font();
    bold.setBold(true);
    bold.setPixelSize(13);
    oHeader->setFont(bold);
    oHeader->setTextFormat(Qt::PlainText);
    headerRow->addWidget(oHeader, 1);
    oSelectButton = tool(QStringLiteral("Buttselect"), QStyle::SP_FileDialogDetailedView);
    headerRow->addWidget(oSelectButton);
    column->addLayout(headerRow);

    // A click on the caption does the same as the filter button.
    if (fTag == etAlbumArtists)
        oHeader->Clicked = [this] { emit NameFilterClicked(); };
    if (IsFixedTag(fTag))
        oHeader->DoubleClicked = [this] {
            // SetShowCover itself emits nothing. CoversToggled is sent by the user's double-clicks
            // here and in eventFilter, so code that sets the state gets no echo.
            SetShowCover(!oShowCover);
            emit CoversToggled(oShowCover);
        };

    oCount = new TCountLine(this);
    oCount->setObjectName(QStringLiteral("LbTotal"));
    oCount->setTextFormat(Qt::PlainText);
    oCount->setContentsMargins(4, 2, 4, 2);
    // Goes through DeselectAndAct, so Selected is emitted even when nothing was chosen.
    oCount->Clicked = [this] {
        oFirstShow = false;
        DeselectAndAct();
    };
    column->addWidget(oCount);

    // One of the two pairs, oTree with oTreeModel or oList with oListModel, is created. View(),
    // Rows(), RowCount() and the others pick their branch by testing oTree or oListModel for null.
    QAbstractItemView* view = nullptr;
    if (IsTreeTag(fTag)) {
        oTree = new QTreeView(this);
        oTreeModel = new TPanelTreeModel(DisplayField(fTag), this);
        oTree->setModel(oTreeModel);
        oTree->setHeaderHidden(true);
        // The user can neither open nor close branches, which also leaves the double-click free
        // for PlayFirst. The tree is therefore opened by code, in ExpandAll, after its rows
        // change.
        oTree->setRootIsDecorated(false);
        oTree->setItemsExpandable(false);
        oTree->setExpandsOnDoubleClick(false);
        oTree->setUniformRowHeights(true);
        oTree->setIndentation(12);
        oTree->header()->setStretchLastSection(true);
        oTree->header()->setSectionResizeMode(QHeaderView::Stretch);
        view = oTree;
    } else {
        oList = new QListView(this);
        oListModel = new TPanelListModel(DisplayField(fTag), KeyField(fTag), this);
        oList->setModel(oListModel);
        oList->setUniformItemSizes(true);
        // Long lists are laid out 200 rows at a time, with events handled in between, so the
        // window stays responsive.
        oList->setLayoutMode(QListView::Batched);
        oList->setBatchSize(200);
        // Fixed panels allow several selected rows, read through SelectedKeys, and their rows can
        // be dragged out but nothing dropped in.
        if (IsFixedTag(fTag)) {
            oList->setSelectionMode(QAbstractItemView::ExtendedSelection);
            oList->setDragDropMode(QAbstractItemView::DragOnly);
            oList->setDragEnabled(true);
            oListModel->SetDragSource(quorvel::TagIdentifier(fTag));
        }
        view = oList;
    }
    view->setObjectName(QStringLiteral("View"));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setTextElideMode(Qt::ElideRight);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Texts too long for the panel are cut with an ellipsis (the hint shows them).
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both objects are needed: key presses arrive at the view, wheel events at its viewport.
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    column->addWidget(view, 1);
    if (oList) {
        oNav = new TPanelNavBar(*oList, this);
        column->addWidget(oNav);
    }

    // The choice is made on a click, not on a change of the current row, so moving with the arrow
    // keys doesn't report until Return is pressed.
    connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& fIndex) {
        oFirstShow = false;
        choose(fIndex, true);
    });
    // The first click of the pair has already reported the row as the choice.
    connect(view, &QAbstractItemView::doubleClicked, this, &TSelectionPanel::PlayFirst);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& fPos) { emit PanelMenuRequested(view->viewport()->mapToGlobal(fPos)); });
    // The selection model is created by setModel, so this must follow it, and giving the view
    // another model later would lose the connection. New rows are put into the same model instead.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { currentChanged(); });
    connect(oSelectButton, &QToolButton::clicked, this, [this, view] {
        oFirstShow = false;
        view->setFocus();
        view->keyboardSearch(QString()); // a new search starts with the next key
    });

    oNoData = new QLabel(view->viewport());
    oNoData->setAlignment(Qt::AlignCenter);
    oNoData->setWordWrap(true); // a narrow panel shows the whole text on several lines
    // The label covers the viewport; without this it would swallow clicks and the context menu of
    // an empty panel.
    oNoData->setAttribute(Qt::WA_TransparentForMouseEvents);
    oNoData->hide();

    if (IsFixedTag(fTag)) {
        // A child of the panel that is not in the layout: it floats over the view's lower right
        // corner and has to be moved by placeCover.
        oCover = new QLabel(this);
        oCover->setObjectName(QStringLiteral("Cover"));
        oCover->setFixedSize(kCoverSide, kCoverSide);
        oCover->setAlignment(Qt::AlignCenter);
        oCover->setPixmap(noCoverPicture());
        oCover->installEventFilter(this);
        oCover->hide();
    }
    // Must stay last: it writes to the count line, the no-data label and the cover, and the count
    // line reads the model.
    Retranslate();
}

TSelectionPanel::~TSelectionPanel() = default;

QString TSelectionPanel::PanelMimeType() {
    return QStringLiteral("application/x-quorvel-panel");
}

QAbstractItemView* TSelectionPanel::View() const {
    return oTree ? static_cast<QAbstractItemView*>(oTree) : static_cast<QAbstractItemView*>(oList);
}

const TResultSnapshot& TSelectionPanel::Rows() const {
    return oTree ? oTreeModel->Snapshot() : oListModel->Snapshot();
}

int TSelectionPanel::RowCount() const {
    return oTree ? oTreeModel->NodeCount() : oListModel->rowCount();
}

void TSelectionPanel::SetRows(const TResultSnapshot& fRows) {
    // Identical rows leave the model alone, so the scroll position, the highlight and the current
    // row survive an answer that changes nothing here.
    if (oHasRows && Rows().SameRows(fRows)) {
        RefreshCountLine();
        return;
    }
    // A null snapshot means no rows were given yet; an empty one that isn't null counts as loaded
    // and brings up the no-data text.
    oHasRows = !fRows.IsNull();
    if (oTree) {
        oTreeModel->SetSnapshot(fRows);
        ExpandAll();
    } else {
        oListModel->SetSnapshot(fRows);
    }
    // If the key is no longer listed the highlight is cleared, but oSelected, oKey and oCaption
    // stay, so the count line goes on naming the choice. No Selected is emitted.
    if (oSelected)
        setCurrent(indexOfKey(oKey)); // the choice stays highlighted when listed
    RefreshCountLine();
    showNoData();
}

void TSelectionPanel::ClearRows() {
    if (!oHasRows)
        return;
    if (oTree)
        oTreeModel->SetSnapshot({});
    else
        oListModel->SetSnapshot({});
    oHasRows = false;
    // Drops the choice silently, without Selected.
    Reset();
    RefreshCountLine();
    showNoData();
}

QModelIndex TSelectionPanel::indexOfKey(const QString& fKey) const {
    if (oTree)
        return oTreeModel->IndexOfKey(fKey);
    const int r = oListModel->RowOfKey(fKey);
    // The model's negative "not found" becomes an invalid index, which setCurrent takes as "clear"
    // and choose() as "do nothing".
    return r < 0 ? QModelIndex() : oListModel->index(r);
}

void TSelectionPanel::setCurrent(const QModelIndex& fIndex) {
    QAbstractItemView* v = View();
    if (!fIndex.isValid()) {
        // clear() drops the current index as well as the selection, unlike the clearSelection() in
        // Deselect.
        v->selectionModel()->clear();
        return;
    }
    // Moves the highlight without making a choice. The currentChanged connection still fires, so
    // on a fixed panel this can request a cover.
    v->selectionModel()->setCurrentIndex(fIndex, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    v->scrollTo(fIndex);
}

void TSelectionPanel::choose(const QModelIndex& fIndex, bool fReport) {
    if (!fIndex.isValid())
        return;
    // Key and caption are copied out of the row, because the index becomes useless when the rows
    // are replaced.
    oKey = fIndex.data(KeyRole).toString();
    oCaption = fIndex.data(Qt::DisplayRole).toString();
    oSelected = true;
    // Handlers run before the count line is refreshed, so the line shows the state they leave
    // behind.
    if (fReport)
        emit Selected(oTag);
    RefreshCountLine();
}

void TSelectionPanel::ChooseCurrent() {
    // Cleared even when there is no current row, in which case choose() reports nothing.
    oFirstShow = false;
    choose(View()->currentIndex(), true);
}

void TSelectionPanel::Reset() {
    // Forgets the choice alone; highlight and count line are left to the caller.
    oSelected = false;
    oKey.clear();
    oCaption.clear();
}

void TSelectionPanel::Deselect() {
    if (!oSelected)
        return;
    Reset();
    // The current row remains, so CurrentKey() and a shown cover don't change.
    View()->selectionModel()->clearSelection();
    RefreshCountLine();
}

void TSelectionPanel::DeselectAndAct() {
    Deselect();
    emit Selected(oTag);
}

bool TSelectionPanel::GoToKey(const QString& fKey) {
    // A key that isn't listed leaves the existing choice as it was. Unlike SelectValue this keeps
    // oFirstShow, so the count line may show the choice in bold but in the normal colour.
    const QModelIndex i = indexOfKey(fKey);
    if (!i.isValid())
        return false;
    setCurrent(i);
    choose(i, true);
    return true;
}

// The value is looked up in the given field, which need not be the panel's key. When it is
// missing, false is returned and nothing changes.
bool TSelectionPanel::SelectValue(const QString& fField, const QString& fValue) {
    QModelIndex i;
    if (oTree) {
        i = oTreeModel->IndexOfValue(fField, fValue);
    } else {
        const int r = oListModel->RowOfValue(fField, fValue);
        i = r < 0 ? QModelIndex() : oListModel->index(r);
    }
    if (!i.isValid())
        return false;
    oFirstShow = false; // shown highlighted
    setCurrent(i);
    choose(i, true);
    return true;
}

QList<qint64> TSelectionPanel::SelectedKeys() const {
    QList<qint64> keys;
    if (!oHasRows)
        return keys;
    // Reads the view's selection, not oKey, so it can hold several entries or rows that were never
    // reported as the choice.
    for (const QModelIndex& i : View()->selectionModel()->selectedIndexes()) {
        bool ok = false;
        const qint64 k = i.data(KeyRole).toString().toLongLong(&ok);
        // A key that isn't a number becomes -1 instead of being skipped: "412" and "abc" give 412
        // and -1, and the list keeps the length of the selection.
        keys << (ok ? k : -1);
    }
    return keys;
}

QString TSelectionPanel::CurrentKey() const {
    // The row under the cursor, which can differ from oKey after arrow keys or a filter.
    const QModelIndex i = View()->currentIndex();
    return i.isValid() ? i.data(KeyRole).toString() : QString();
}

QString TSelectionPanel::KeyAt(int fRow) const {
    return oListModel ? oListModel->Key(fRow) : QString();
}

QString TSelectionPanel::CountText() const {
    // While something is chosen, its caption stands in place of the number of rows.
    if (oSelected)
        return oCaption;
    return CountLine(oTag, RowCount(), oHasRows);
}

bool TSelectionPanel::CountBold() const {
    return oSelected;
}

void TSelectionPanel::RefreshCountLine() {
    oCount->setText(CountText());
    // Starts from the label's present font, so the size given by SetFontSize survives, just as
    // that method keeps the bold set here.
    QFont f = oCount->font();
    f.setBold(oSelected);
    oCount->setFont(f);
    QPalette p = oCount->palette();
    // The normal colour is read from the panel's palette, not the label's, since the label's may
    // still hold the chosen colour.
    p.setColor(QPalette::WindowText,
               oSelected && !oFirstShow ? kChosenColour : palette().color(QPalette::WindowText));
    oCount->setPalette(p);
}

void TSelectionPanel::showNoData() {
    // Shown for rows that are loaded but empty, not while the panel waits for its first rows.
    oNoData->setVisible(oHasRows && RowCount() == 0);
    oNoData->resize(View()->viewport()->size());
}

// --- covers ---

void TSelectionPanel::SetShowCover(bool fOn) {
    if (!oCover)
        return;
    oShowCover = fOn;
    oCover->setVisible(fOn);
    if (fOn) {
        placeCover();
        // Covers aren't requested while they are off, so the current row's picture is asked for
        // now.
        currentChanged();
    }
}

void TSelectionPanel::SetCover(const QImage& fImage, const QString& fKey) {
    // Drops late answers. If the user moves from key "12" to "15" before the first picture
    // arrives, oCoverKey is "15" and the picture for "12" is ignored.
    if (!oCover || fKey != oCoverKey)
        return;
    if (fImage.isNull())
        oCover->setPixmap(noCoverPicture());
    else
        oCover->setPixmap(QPixmap::fromImage(
            fImage.scaled(kCoverSide, kCoverSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool TSelectionPanel::CoverShown() const {
    return oCover && oCover->isVisible();
}

void TSelectionPanel::currentChanged() {
    if (!oCover)
        return;
    // Recorded even with covers off, and before the request, so that an answer given at once
    // already matches.
    oCoverKey = CurrentKey();
    // Until the picture comes (or with covers off) the no-cover picture.
    oCover->setPixmap(noCoverPicture());
    if (oShowCover && !oCoverKey.isEmpty())
        emit CoverWanted(oCoverKey);
}

void TSelectionPanel::placeCover() {
    if (!oCover)
        return;
    // The view's geometry is in panel coordinates, as is the cover's position. With a right edge
    // of 299 and a 16-pixel scroll bar, x is 299 - 128 - 16 = 155, so the cover ends at 282, just
    // clear of the bar.
    const QRect r = View()->geometry();
    const int sb = View()->verticalScrollBar()->isVisible() ? View()->verticalScrollBar()->width() : 0;
    oCover->move(r.right() - kCoverSide - sb, r.bottom() - kCoverSide);
    // Keeps the picture above the view, its sibling.
    oCover->raise();
}

void TSelectionPanel::resizeEvent(QResizeEvent* fEvent) {
    QWidget::resizeEvent(fEvent);
    // Neither the cover nor the no-data label is managed by a layout, so both are fitted by hand
    // on a resize.
    placeCover();
    showNoData();
}

// --- album artists ---

QStringList TSelectionPanel::ListedNames() const {
    QStringList names;
    if (!oListModel)
        return names;
    for (int r = 0; r < oListModel->rowCount(); ++r)
        names << oListModel->Text(r);
    return names;
}

void TSelectionPanel::SetNameFilter(const QStringList& fChecked) {
    if (!oListModel)
        return;
    oNameFilter = fChecked;
    // Taken before the filter changes the rows, then looked up again below. If the filter hides
    // that row, the highlight is cleared while the reported choice stays.
    const QString current = CurrentKey();
    if (fChecked.isEmpty()) {
        // No checked names means no filter, not an empty list.
        oListModel->SetFilter({});
    } else {
        const QString ensemble = quorvel::TrText("Ensemble/Orchestra");
        // Names and text are captured by copy, so the predicate doesn't depend on this call's
        // arguments and locals.
        oListModel->SetFilter(
            [fChecked, ensemble](const QString& fName) { return AlbumArtistPasses(fName, fChecked, ensemble); });
    }
    setCurrent(indexOfKey(current));
    RefreshCountLine();
    showNoData();
}

void TSelectionPanel::ExpandAll() {
    if (oTree)
        oTree->expandAll();
}

// --- look ---

void TSelectionPanel::SetFontSize(int fPoints) {
    if (fPoints <= 0)
        return;
    QFont h = oHeader->font();
    // Replaces the pixel size set in the constructor. With 10 points the header gets 12 and the
    // count line and view 10.
    h.setPointSize(fPoints + 2);
    oHeader->setFont(h);
    oHeader->setFixedHeight(QFontMetrics(h).height() + 13);
    QFont c = oCount->font();
    c.setPointSize(fPoints);
    oCount->setFont(c);
    oCount->setFixedHeight(QFontMetrics(c).height() + 13);
    // setFixedHeight resizes at once, so this is already the new height: a font 18 pixels high
    // gives 31, and the buttons become 31x31 squares.
    const int side = oHeader->height();
    for (QToolButton* b : {oSelectButton, oCoverButton, oSwitchButton, oFilterButton})
        if (b)
            b->setFixedSize(side, side);
    QFont v = View()->font();
    v.setPointSize(fPoints);
    View()->setFont(v);
}

void TSelectionPanel::SetPanelDrag(bool fOn) {
    // Governs both directions: TPanelHeader asks PanelDrag() before starting a drag, and the drop
    // handlers check the same flag.
    oPanelDrag = fOn;
    setAcceptDrops(fOn);
}

void TSelectionPanel::UpdateLabels() {
    oHeader->setText(HeaderCaption(oTag));
    RefreshCountLine();
}

void TSelectionPanel::Retranslate() {
    UpdateLabels();
    oCount->setToolTip(quorvel::TrText("Click here to clear the selection for this column"));
    oSelectButton->setToolTip(quorvel::TrText("Click to select an item in this column by typing"));
    oHeader->setToolTip(quorvel::TrText("You can re-order the columns by dragging them"));
    oNoData->setText(quorvel::TrText("<No data to display>"));
    if (oCoverButton)
        oCoverButton->setToolTip(quorvel::TrText("Artwork view (On/Off)"));
    // The tip names the panel that the button switches to, not the one shown.
    if (oSwitchButton)
        oSwitchButton->setToolTip(quorvel::TrText(oTag == etAlbum ? "Show Compositions" : "Show Albums"));
    if (oFilterButton)
        oFilterButton->setToolTip(quorvel::TrText("Filter instruments or orchestras"));
    // On fixed panels this replaces the reordering tip set above, so it must come after it.
    if (IsFixedTag(oTag)) {
        const QString hint = quorvel::TrText(
            oTag == etAlbum ? "Double-click here or on the <Album> header above to show/hide album covers"
                            : "Double-click here or on the <Composition> header above to show/hide album covers");
        oHeader->setToolTip(hint);
        oCover->setToolTip(hint);
    }
}

void TSelectionPanel::changeEvent(QEvent* fEvent) {
    if (quorvel::ui::IsLanguageChange(fEvent))
        Retranslate();
    QWidget::changeEvent(fEvent);
}

bool TSelectionPanel::eventFilter(QObject* fObject, QEvent* fEvent) {
    QAbstractItemView* v = View();
    if (fObject == v && fEvent->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(fEvent);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // The key is consumed here, so the view's own handling of Return doesn't run as well.
            ChooseCurrent();
            return true;
        }
    } else if (fObject == v->viewport() && fEvent->type() == QEvent::Wheel) {
        // One row per notch; the current row stays.
        const auto* w = static_cast<QWheelEvent*>(fEvent);
        // 120 units make one notch and the division truncates: -240 gives -2, which moves the bar
        // two steps down.
        const int notches = w->angleDelta().y() / 120;
        if (notches != 0) {
            QScrollBar* bar = v->verticalScrollBar();
            // sizeHintForRow gives -1 when there is no row; the lower bound keeps the step
            // positive.
            const int rowHeight = std::max(1, v->sizeHintForRow(0));
            // The bar counts rows in per-item mode and pixels otherwise, so with rows 18 pixels
            // high two notches move it by 2 or by 36.
            const int step = v->verticalScrollMode() == QAbstractItemView::ScrollPerItem ? 1 : rowHeight;
            bar->setValue(bar->value() - notches * step);
        }
        // Consumed even without a full notch, so the view's default wheel scrolling doesn't add to
        // this one.
        return true;
    } else if (fObject == oCover && fEvent->type() == QEvent::MouseButtonDblClick) {
        SetShowCover(!oShowCover);
        emit CoversToggled(oShowCover);
        return true;
    }
    return QWidget::eventFilter(fObject, fEvent);
}

// --- panel drops ---

void TSelectionPanel::dragEnterEvent(QDragEnterEvent* fEvent) {
    // Rows dragged out of a fixed panel carry another format and are refused, as is everything
    // while panel dragging is off.
    if (oPanelDrag && fEvent->mimeData()->hasFormat(PanelMimeType()))
        fEvent->acceptProposedAction();
    else
        fEvent->ignore();
}

void TSelectionPanel::dragMoveEvent(QDragMoveEvent* fEvent) {
    if (oPanelDrag && fEvent->mimeData()->hasFormat(PanelMimeType()))
        fEvent->acceptProposedAction();
    else
        fEvent->ignore();
}

void TSelectionPanel::dropEvent(QDropEvent* fEvent) {
    if (!oPanelDrag || !fEvent->mimeData()->hasFormat(PanelMimeType())) {
        fEvent->ignore();
        return;
    }
    const auto dragged =
        quorvel::TagFromIdentifier(QString::fromUtf8(fEvent->mimeData()->data(PanelMimeType())));
    fEvent->acceptProposedAction();
    // An unknown identifier or a panel dropped on itself is accepted as a drop but not reported.
    // The signal gives the dragged tag first, then the target.
    if (dragged && *dragged != oTag)
        emit PanelDropped(*dragged, oTag);
}

} // namespace quorvel::browser
