/*
 * Lets the user build a sort order by moving captions between two lists, or take a predefined one.
 * Buttons, double clicks and the predefined sorts all end in Choose or Unchoose. reset puts every
 * caption into the available list and Choose moves it out, so a caption is in one list at a time.
 * The order list itself holds the result, which SortOrder reads from it.
 */
#include "gallery/GallerySortForm.h"

#include "Translate.h"
#include "gallery/GalleryCards.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel::gallery {

TGallerySortForm::TGallerySortForm(const QStringList& fChosen, QWidget* fParent) : QDialog(fParent) {
    setWindowTitle(quorvel::TrText("Sorting album covers"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(quorvel::TrText("Predefined sorts"), this), 0, 0);
    oPredefined = new QComboBox(this);
    // The empty first entry stands for no predefined sort. It shifts the others by one, so combo
    // index 1 is predefined sort 0.
    oPredefined->addItem(QString());
    oPredefined->addItems(PredefinedSorts());
    grid->addWidget(oPredefined, 0, 1, 1, 2);
    grid->addWidget(new QLabel(quorvel::TrText("Available"), this), 1, 0);
    grid->addWidget(new QLabel(quorvel::TrText("Sort order"), this), 1, 2);
    oAvailable = new QListWidget(this);
    oOrder = new QListWidget(this);
    grid->addWidget(oAvailable, 2, 0);
    grid->addWidget(oOrder, 2, 2);
    auto* add = new QPushButton(QStringLiteral(">"), this);
    auto* remove = new QPushButton(QStringLiteral("<"), this);
    add->setToolTip(quorvel::TrText("Add"));
    remove->setToolTip(quorvel::TrText("Remove"));
    auto* middle = new QVBoxLayout();
    middle->addStretch();
    middle->addWidget(add);
    middle->addWidget(remove);
    middle->addStretch();
    grid->addLayout(middle, 2, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(quorvel::TrText("Proceed"), QDialogButtonBox::AcceptRole);
    buttons->addButton(quorvel::TrText("Cancel"), QDialogButtonBox::RejectRole);
    grid->addWidget(buttons, 3, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* i = oAvailable->currentItem())
            Choose(i->text());
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* i = oOrder->currentItem())
            Unchoose(i->text());
    });
    connect(oAvailable, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) { Choose(i->text()); });
    connect(oOrder, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) { Unchoose(i->text()); });
    // Qt emits activated only when the user picks an entry, so filling the box does not apply a
    // sort and close the dialog.
    connect(oPredefined, &QComboBox::activated, this, [this](int fIndex) {
        if (fIndex > 0)
            ChoosePredefined(fIndex - 1);
    });
    // Both lists must exist and be filled before the captions are chosen, since Choose takes only
    // what it finds in the available list.
    reset();
    for (const QString& c : fChosen)
        Choose(c);
}

void TGallerySortForm::reset() {
    oAvailable->clear();
    oOrder->clear();
    for (const TSortField& f : GallerySortFields())
        oAvailable->addItem(f.Caption);
}

// A caption that is unknown or already chosen is not in the available list and is ignored. New
// captions go to the end, so the order of the calls is the sort priority.
void TGallerySortForm::Choose(const QString& fCaption) {
    const QList<QListWidgetItem*> found = oAvailable->findItems(fCaption, Qt::MatchExactly);
    if (found.isEmpty())
        return;
    // Deleting a list widget item also takes it out of its list.
    delete found.first();
    oOrder->addItem(fCaption);
}

void TGallerySortForm::Unchoose(const QString& fCaption) {
    const QList<QListWidgetItem*> found = oOrder->findItems(fCaption, Qt::MatchExactly);
    if (found.isEmpty())
        return;
    // The item must go before SortOrder is read, and the order must be read before reset clears
    // it. With A, B, C chosen, removing B keeps A and C; reset makes all captions available in
    // sorted order, and Choose moves A and C back.
    delete found.first();
    // Back in its place among the available captions.
    const QStringList kept = SortOrder();
    reset();
    for (const QString& c : kept)
        Choose(c);
}

QStringList TGallerySortForm::SortOrder() const {
    QStringList out;
    for (int i = 0; i < oOrder->count(); ++i)
        out << oOrder->item(i)->text();
    return out;
}

void TGallerySortForm::ChoosePredefined(int fIndex) {
    // This list has no empty first entry, so fIndex counts from 0. An index outside it leaves the
    // dialog open and unchanged.
    const QStringList sorts = PredefinedSorts();
    if (fIndex < 0 || fIndex >= sorts.size())
        return;
    reset();
    // Parts that are no known captions drop out here, and the dialog is confirmed with whatever
    // remains.
    for (const QString& c : KnownSortCaptions(sorts[fIndex]))
        Choose(c);
    accept();
}

} // namespace quorvel::gallery
