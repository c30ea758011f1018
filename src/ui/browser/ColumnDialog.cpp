/*
 * Splits the floating panels between two lists and reads the user's choice back from the list
 * items. Each item carries its tag in Qt::UserRole beside a translated caption. Arrow buttons,
 * double-clicks and drops end in ShowItem(), HideItem() or MoveShown(), which move the item
 * objects themselves, so the tag travels with the caption. The constructor and the presets instead
 * rebuild both lists through fill(). The constructor must create the widgets before it calls
 * fill(), SetFixed() and Retranslate(), as these use them without a null test.
 */
#include "browser/ColumnDialog.h"

#include "browser/BrowserTexts.h"
#include "browser/PanelKinds.h"

#include "Language.h"
#include "Translate.h"
#include "UserMessages.h"

#include <QDialogButtonBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace quorvel::browser {

// A list that takes the drops the dialog allows and hands them back.
class TColumnList : public QListWidget {
public:
    explicit TColumnList(QWidget* fParent) : QListWidget(fParent) {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::MoveAction);
        setSelectionMode(QAbstractItemView::SingleSelection);
    }
    TColumnList* Partner = nullptr;
    // Stays false for a list whose inner order means nothing; the constructor sets it for the
    // shown list, whose row order becomes the panel order.
    bool AcceptsOwnDrops = false;
    // Gets the source list and the row under the pointer, or -1 for a drop on empty space. The
    // dragged item is not passed: the handler takes the current row of the source list.
    std::function<void(TColumnList* fSource, int fTarget)> Dropped;

protected:
    void dragEnterEvent(QDragEnterEvent* fEvent) override { check(fEvent); }
    void dragMoveEvent(QDragMoveEvent* fEvent) override { check(fEvent); }
    void dropEvent(QDropEvent* fEvent) override {
        // The source is null for a drag from another application, and the cast also gives null for
        // a widget of another type.
        auto* source = dynamic_cast<TColumnList*>(fEvent->source());
        if (!accepts(source)) {
            fEvent->ignore();
            return;
        }
        const QModelIndex target = indexAt(fEvent->position().toPoint());
        // Handled here: the default drop would copy the item.
        fEvent->setDropAction(Qt::IgnoreAction);
        // Reporting IgnoreAction also keeps the source view from removing its selected row when
        // the drag ends, as it would after a move; the callback below moves the item itself.
        fEvent->accept();
        if (Dropped)
            Dropped(source, target.isValid() ? target.row() : -1);
    }

private:
    // Partner must be set before the list takes drops, since a null source would equal a null
    // Partner.
    bool accepts(TColumnList* fSource) const {
        return fSource == Partner || (fSource == this && AcceptsOwnDrops);
    }
    // Serves both the enter and the move event, because QDragEnterEvent derives from
    // QDragMoveEvent.
    void check(QDragMoveEvent* fEvent) {
        if (accepts(dynamic_cast<TColumnList*>(fEvent->source())))
            fEvent->acceptProposedAction();
        else
            fEvent->ignore();
    }
};

TColumnDialog::TColumnDialog(const QList<TEnumTags>& fOrder, TEnumTags fFixed, QWidget* fParent)
    : QDialog(fParent) {
    RegisterBrowserTexts();
    setObjectName(QStringLiteral("PanelFramesChoiceForm"));
    auto* main = new QVBoxLayout(this);

    auto* bar = new QToolBar(this);
    // The buttons get no text here; Retranslate() sets it. fPreset is captured by value because
    // the click comes long after this call has returned.
    auto preset = [&](TPreset fPreset) {
        auto* b = new QToolButton(bar);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(b, &QToolButton::clicked, this, [this, fPreset] { ApplyPreset(fPreset); });
        bar->addWidget(b);
        return b;
    };
    oPresetClassical = preset(TPreset::Classical);
    oPresetJazz = preset(TPreset::Jazz);
    oPresetOther = preset(TPreset::Other);
    main->addWidget(bar);

    auto* lists = new QHBoxLayout();
    auto* left = new QVBoxLayout();
    oAvailableLabel = new QLabel(this);
    oAvailable = new TColumnList(this);
    oAvailable->setObjectName(QStringLiteral("Available"));
    left->addWidget(oAvailableLabel);
    left->addWidget(oAvailable);
    auto* buttons = new QVBoxLayout();
    auto arrow = [&](const QString& fText, const QString& fName) {
        auto* b = new QPushButton(fText, this);
        b->setObjectName(fName);
        b->setFixedWidth(40);
        buttons->addWidget(b);
        return b;
    };
    buttons->addStretch();
    QPushButton* hideOne = arrow(QStringLiteral("<"), QStringLiteral("HideOne"));
    QPushButton* showOne = arrow(QStringLiteral(">"), QStringLiteral("ShowOne"));
    QPushButton* showAll = arrow(QStringLiteral(">>"), QStringLiteral("ShowAll"));
    QPushButton* hideAll = arrow(QStringLiteral("<<"), QStringLiteral("HideAll"));
    buttons->addStretch();
    auto* right = new QVBoxLayout();
    oShownLabel = new QLabel(this);
    oShown = new TColumnList(this);
    oShown->setObjectName(QStringLiteral("ToDisplay"));
    right->addWidget(oShownLabel);
    right->addWidget(oShown);
    lists->addLayout(left);
    lists->addLayout(buttons);
    lists->addLayout(right);
    main->addLayout(lists, 1);

    oAvailable->Partner = oShown;
    oShown->Partner = oAvailable;
    oShown->AcceptsOwnDrops = true;
    // A drop inside the list moves the current item to the target row, and one on empty space (-1)
    // changes nothing. A drop from the other list ignores the target and appends, as the button
    // does.
    oShown->Dropped = [this](TColumnList* fSource, int fTarget) {
        if (fSource == oShown) {
            if (fTarget >= 0)
                MoveShown(oShown->currentRow(), fTarget);
        } else {
            ShowItem(oAvailable->currentRow());
        }
    };
    // The source needs no test: this list refuses its own drops, so the item comes from the shown
    // list.
    oAvailable->Dropped = [this](TColumnList*, int) { HideItem(oShown->currentRow()); };
    connect(hideOne, &QPushButton::clicked, this, [this] { HideItem(oShown->currentRow()); });
    connect(showOne, &QPushButton::clicked, this, [this] { ShowItem(oAvailable->currentRow()); });
    connect(showAll, &QPushButton::clicked, this, &TColumnDialog::ShowAll);
    connect(hideAll, &QPushButton::clicked, this, &TColumnDialog::HideAll);
    // Uses the row of the item that was clicked, not the current row as the buttons do.
    connect(oAvailable, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* fItem) { ShowItem(oAvailable->row(fItem)); });
    connect(oShown, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* fItem) { HideItem(oShown->row(fItem)); });

    oFixedBox = new QGroupBox(this);
    auto* fixedRow = new QHBoxLayout(oFixedBox);
    // Radio buttons with the same parent exclude each other, so SetFixed() checks one and Fixed()
    // tests one.
    oAlbum = new QRadioButton(oFixedBox);
    oComposition = new QRadioButton(oFixedBox);
    fixedRow->addWidget(oAlbum);
    fixedRow->addWidget(oComposition);
    main->addWidget(oFixedBox);

    auto* box = new QDialogButtonBox(this);
    oProceed = box->addButton(QString(), QDialogButtonBox::AcceptRole);
    oCancel = box->addButton(QString(), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &TColumnDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &TColumnDialog::reject);
    main->addWidget(box);

    fill(fOrder);
    SetFixed(fFixed);
    Retranslate();
    resize(520, 420);
}

// Keeps the order of fShown, drops tags that cannot float, and puts the rest in the other list in
// FloatingTags() order. With {etGenre, etAlbum, etArtist}, genre and artist are shown, album is
// skipped and the nine remaining floating tags become available.
void TColumnDialog::fill(const QList<TEnumTags>& fShown) {
    oShown->clear();
    oAvailable->clear();
    auto add = [](QListWidget* fList, TEnumTags fTag) {
        // Constructing the item with a list as parent appends it and makes the list its owner.
        auto* item = new QListWidgetItem(MenuCaption(fTag), fList);
        item->setData(Qt::UserRole, int(fTag));
    };
    for (TEnumTags t : fShown)
        if (IsFloatingTag(t))
            add(oShown, t);
    for (TEnumTags t : FloatingTags())
        if (!fShown.contains(t))
            add(oAvailable, t);
}

QStringList TColumnDialog::Shown() const {
    QStringList out;
    for (int i = 0; i < oShown->count(); ++i)
        out << oShown->item(i)->text();
    return out;
}

QStringList TColumnDialog::Available() const {
    QStringList out;
    for (int i = 0; i < oAvailable->count(); ++i)
        out << oAvailable->item(i)->text();
    return out;
}

// Reads the stored tags, not the captions, so the result does not depend on the language. A tag
// listed twice counts once, at its first row.
QList<TEnumTags> TColumnDialog::Order() const {
    QList<TEnumTags> order;
    for (int i = 0; i < oShown->count(); ++i) {
        const auto t = static_cast<TEnumTags>(oShown->item(i)->data(Qt::UserRole).toInt());
        if (IsFloatingTag(t) && !order.contains(t))
            order << t;
    }
    return order;
}

TEnumTags TColumnDialog::Fixed() const {
    return oComposition->isChecked() ? etComposition : etAlbum;
}

// currentRow() is -1 when no item is current, so a button press without a selection ends at this
// range test.
void TColumnDialog::ShowItem(int fRow) {
    if (fRow < 0 || fRow >= oAvailable->count())
        return;
    // takeItem() gives up ownership and addItem() takes it over; an item taken but not added would
    // leak.
    oShown->addItem(oAvailable->takeItem(fRow));
}

void TColumnDialog::HideItem(int fRow) {
    if (fRow < 0 || fRow >= oShown->count())
        return;
    oAvailable->addItem(oShown->takeItem(fRow));
}

// Taking row 0 each time keeps the order of the moved items, and each pass shortens the list, so
// the loop ends.
void TColumnDialog::ShowAll() {
    while (oAvailable->count() > 0)
        ShowItem(0);
}

void TColumnDialog::HideAll() {
    while (oShown->count() > 0)
        HideItem(0);
}

// fTo is the row the item has afterwards, in both directions, with no correction for the removal.
// From A B C D, moving 0 to 2 leaves B C D and then gives B C A D; moving 3 to 1 gives A D B C.
void TColumnDialog::MoveShown(int fFrom, int fTo) {
    if (fFrom < 0 || fTo < 0 || fFrom >= oShown->count() || fTo >= oShown->count() || fFrom == fTo)
        return;
    QListWidgetItem* item = oShown->takeItem(fFrom);
    oShown->insertItem(fTo, item);
    // Keeps the moved item current, so the next button press acts on it.
    oShown->setCurrentRow(fTo);
}

// Replaces both lists and the fixed choice; an arrangement made by hand before is lost.
void TColumnDialog::ApplyPreset(TPreset fPreset) {
    fill(TBrowserLayout::PresetPanels(fPreset, true));
    SetFixed(TBrowserLayout::PresetFixed(fPreset));
}

// Any tag but etComposition selects the album button, which matches the default in Fixed().
void TColumnDialog::SetFixed(TEnumTags fFixed) {
    (fFixed == etComposition ? oComposition : oAlbum)->setChecked(true);
}

// Judges only the number of shown rows, so it can be asked at any time without changing the
// dialog.
QString TColumnDialog::CheckError() const {
    return TBrowserLayout::DialogCountError(oShown->count());
}

// Leaves the dialog open after an error, with both lists as they were, so the user can correct the
// choice.
void TColumnDialog::accept() {
    if (const QString error = CheckError(); !error.isEmpty()) {
        quorvel::ShowError(error);
        return;
    }
    QDialog::accept();
}

// Rebuilds the item captions from the stored tags, so rows keep their place and selection when the
// language changes.
void TColumnDialog::Retranslate() {
    for (QListWidget* list : {static_cast<QListWidget*>(oShown), static_cast<QListWidget*>(oAvailable)})
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setText(MenuCaption(static_cast<TEnumTags>(list->item(i)->data(Qt::UserRole).toInt())));
    setWindowTitle(quorvel::TrText("Select your columns"));
    oAvailableLabel->setText(quorvel::TrText("Available"));
    oShownLabel->setText(quorvel::TrText("To display"));
    oPresetClassical->setText(quorvel::TrText("Classical"));
    oPresetJazz->setText(quorvel::TrText("Jazz"));
    oPresetOther->setText(quorvel::TrText("Other musical style"));
    oPresetOther->setToolTip(quorvel::TrText("Rock, pop, world music etc."));
    oFixedBox->setTitle(quorvel::TrText("Right fixed column (Album or Composition)"));
    oAlbum->setText(MenuCaption(etAlbum));
    oComposition->setText(MenuCaption(etComposition));
    oProceed->setText(quorvel::TrText("Proceed"));
    oCancel->setText(quorvel::TrText("Cancel"));
}

void TColumnDialog::changeEvent(QEvent* fEvent) {
    if (quorvel::ui::IsLanguageChange(fEvent))
        Retranslate();
    QDialog::changeEvent(fEvent);
}

} // namespace quorvel::browser
