/*
 * Builds a row of eight tool buttons and steers the list through its selection model. A click goes
 * through Move or GoToBookmark to setCurrentRow, and the currentChanged signal that follows leads
 * back to updateButtons, which enables buttons by the row count, the current row and the bookmark.
 * The list must have its model before the bar is built, since the constructor connects to that
 * model and its selection model.
 */
#include "browser/PanelNavBar.h"

#include "browser/BrowserTexts.h"
#include "browser/PanelModels.h"

#include "Language.h"
#include "Translate.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListView>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace quorvel::browser {

namespace {
constexpr int kIconSide = 10;
} // namespace

TPanelNavBar::TPanelNavBar(QListView& fList, QWidget* fParent) : QWidget(fParent), oList(fList) {
    RegisterBrowserTexts();
    setObjectName(QStringLiteral("NavBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const std::pair<const char*, QStyle::StandardPixmap> moves[] = {
        {"NavFirst", QStyle::SP_MediaSkipBackward},
        {"NavPriorPage", QStyle::SP_MediaSeekBackward},
        {"NavPrior", QStyle::SP_ArrowUp},
        {"NavNext", QStyle::SP_ArrowDown},
        {"NavNextPage", QStyle::SP_MediaSeekForward},
        {"NavLast", QStyle::SP_MediaSkipForward}};
    // The loop index becomes the TMove value, so moves, oMoves and the hints in Retranslate all
    // have to keep the order of the enum.
    for (int i = 0; i < 6; ++i) {
        QToolButton* b = button(moves[i].first, moves[i].second);
        connect(b, &QToolButton::clicked, this, [this, i] { Move(TMove(i)); });
        oMoves << b;
    }
    oSave = button("NavSaveBookmark", QStyle::SP_DialogSaveButton);
    oGo = button("NavGoToBookmark", QStyle::SP_ArrowRight);
    connect(oSave, &QToolButton::clicked, this, &TPanelNavBar::SaveBookmark);
    connect(oGo, &QToolButton::clicked, this, &TPanelNavBar::GoToBookmark);

    QAbstractItemModel* model = oList.model();
    // A model reset drops the current row without a currentChanged signal, so the model's own
    // signals are needed beside the selection model's.
    connect(model, &QAbstractItemModel::modelReset, this, &TPanelNavBar::updateButtons);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TPanelNavBar::updateButtons);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TPanelNavBar::updateButtons);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TPanelNavBar::updateButtons);
    connect(oList.selectionModel(), &QItemSelectionModel::currentChanged, this, &TPanelNavBar::updateButtons);
    Retranslate();
    updateButtons();
}

QToolButton* TPanelNavBar::button(const char* fName, int fIcon) {
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(fName));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(style()->standardIcon(QStyle::StandardPixmap(fIcon)));
    b->setIconSize(QSize(kIconSide, kIconSide));
    // The eight buttons share the panel's width, however narrow.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    b->setMinimumWidth(4);
    layout()->addWidget(b);
    return b;
}

int TPanelNavBar::PageRows() const {
    // The height of row 0 is taken for every row: a viewport of 205 pixels with rows of 20 gives
    // 10. An empty list, or a viewport lower than one row, gives 1, so a page move still moves.
    const int rowHeight = oList.model()->rowCount() > 0 ? oList.sizeHintForRow(0) : 0;
    if (rowHeight <= 0)
        return 1;
    return std::max(1, oList.viewport()->height() / rowHeight);
}

void TPanelNavBar::setCurrentRow(int fRow) {
    const QModelIndex i = oList.model()->index(fRow, 0);
    // As an arrow key does: current and highlighted, not chosen.
    oList.selectionModel()->setCurrentIndex(i,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    oList.scrollTo(i);
}

bool TPanelNavBar::Move(TMove fMove) {
    const int n = oList.model()->rowCount();
    if (n == 0)
        return false;
    // -1 stands for no current row: Next then lands on row 0, and Prior asks for -2, which the
    // clamp below turns into 0.
    const int current = oList.currentIndex().isValid() ? oList.currentIndex().row() : -1;
    int row = 0;
    switch (fMove) {
    case TMove::First:
        row = 0;
        break;
    case TMove::PriorPage:
        row = current - PageRows();
        break;
    case TMove::Prior:
        row = current - 1;
        break;
    case TMove::Next:
        row = current + 1;
        break;
    case TMove::NextPage:
        // Without a current row the first page ends where the next begins.
        row = (current < 0 ? 0 : current) + PageRows();
        break;
    case TMove::Last:
        row = n - 1;
        break;
    }
    // With 30 rows, current row 25 and a page of 10, NextPage asks for 35 and gets 29. n is at
    // least 1 here, so the clamp's bounds are in order.
    setCurrentRow(std::clamp(row, 0, n - 1));
    return true;
}

bool TPanelNavBar::SaveBookmark() {
    const QModelIndex i = oList.currentIndex();
    if (!i.isValid())
        return false;
    // No signal announces a new bookmark, so updateButtons is called here to enable oGo. An empty
    // key counts as no bookmark.
    oBookmark = i.data(KeyRole).toString();
    updateButtons();
    return true;
}

bool TPanelNavBar::GoToBookmark() {
    const auto* model = qobject_cast<const TPanelListModel*>(oList.model());
    if (!model || oBookmark.isEmpty())
        return false;
    // Only listed rows are searched: a key the filter hides gives -1, the current row stays, and
    // the bookmark is kept for a later try.
    const int row = model->RowOfKey(oBookmark);
    if (row < 0)
        return false;
    setCurrentRow(row);
    return true;
}

void TPanelNavBar::updateButtons() {
    const int n = oList.model()->rowCount();
    const int current = oList.currentIndex().isValid() ? oList.currentIndex().row() : -1;
    // In a filled list without a current row neither flag is set and all six moves are enabled;
    // when the only row is current both are set and all six are off.
    const bool atTop = n == 0 || current == 0;
    const bool atEnd = n == 0 || current == n - 1;
    oMoves[int(TMove::First)]->setEnabled(!atTop);
    oMoves[int(TMove::PriorPage)]->setEnabled(!atTop);
    oMoves[int(TMove::Prior)]->setEnabled(!atTop);
    oMoves[int(TMove::Next)]->setEnabled(!atEnd);
    oMoves[int(TMove::NextPage)]->setEnabled(!atEnd);
    oMoves[int(TMove::Last)]->setEnabled(!atEnd);
    oSave->setEnabled(current >= 0);
    oGo->setEnabled(!oBookmark.isEmpty() && n > 0);
}

void TPanelNavBar::Retranslate() {
    const char* hints[] = {"First", "Prior page", "Prior", "Next", "Next page", "Last"};
    for (int i = 0; i < 6; ++i)
        oMoves[i]->setToolTip(quorvel::TrText(hints[i]));
    oSave->setToolTip(quorvel::TrText("Save bookmark"));
    oGo->setToolTip(quorvel::TrText("Go to bookmark"));
}

void TPanelNavBar::changeEvent(QEvent* fEvent) {
    if (quorvel::ui::IsLanguageChange(fEvent))
        Retranslate();
    QWidget::changeEvent(fEvent);
}

} // namespace quorvel::browser
