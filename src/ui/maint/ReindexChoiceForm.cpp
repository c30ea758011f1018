/*
 * Lets the user pick tag kinds from a check list and hands them back as a set. Each list item
 * carries its tag as an integer under Qt::UserRole, while its text is only a caption that
 * Retranslate can replace at any time. Reading and changing the checks therefore goes by that
 * stored number and never by the text. Choose runs the whole exchange: build, show, and read the
 * set if the window was accepted.
 */
#include "ReindexChoiceForm.h"

#include "Language.h"
#include "MaintTexts.h"
#include "Translate.h"
#include "UserMessages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel::ui {

// Items start checked and without text; Retranslate fills in the captions last, because it needs
// every button and list item to exist.
TReindexChoiceForm::TReindexChoiceForm(QWidget* fParent) : QDialog(fParent) {
    RegisterMaintTexts();
    setObjectName(QStringLiteral("ReindexChoiceForm"));
    resize(320, 400);
    auto* layout = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    oAll = new QPushButton(this);
    oNone = new QPushButton(this);
    oInvert = new QPushButton(this);
    for (QPushButton* b : {oAll, oNone, oInvert})
        tools->addWidget(b);
    tools->addStretch();
    layout->addLayout(tools);
    oList = new QListWidget(this);
    oList->setObjectName(QStringLiteral("tagList"));
    for (TEnumTags t : ListedTags()) {
        // Passing the list as parent both appends the item and gives the list ownership of it.
        auto* item = new QListWidgetItem(oList);
        item->setData(Qt::UserRole, int(t));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Checked);
    }
    layout->addWidget(oList);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    oProceed = new QPushButton(this);
    oProceed->setObjectName(QStringLiteral("proceedButton"));
    oProceed->setDefault(true);
    oCancel = new QPushButton(this);
    oCancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(oProceed);
    buttons->addWidget(oCancel);
    layout->addLayout(buttons);
    connect(oAll, &QPushButton::clicked, this, [this] { CheckAll(true); });
    connect(oNone, &QPushButton::clicked, this, [this] { CheckAll(false); });
    connect(oInvert, &QPushButton::clicked, this, &TReindexChoiceForm::Invert);
    connect(oProceed, &QPushButton::clicked, this, &TReindexChoiceForm::accept);
    connect(oCancel, &QPushButton::clicked, this, &TReindexChoiceForm::reject);
    Retranslate();
}

// The order here is the order on screen. A tag missing from this list cannot be chosen in the
// window, and SetChecked on it does nothing.
QList<TEnumTags> TReindexChoiceForm::ListedTags() {
    return {etComposer,     etArtist,      etAlbum, etComposition, etEpoque, etGenre, etGrouping,
            etAlbumArtists, etInstruments, ettech,  etcust1,       etcust2,  etcust3};
}

void TReindexChoiceForm::Retranslate() {
    setWindowTitle(quorvel::TrText("Re-index Library"));
    oAll->setText(quorvel::TrText("All"));
    oNone->setText(quorvel::TrText("None"));
    oInvert->setText(quorvel::TrText("Invert"));
    oProceed->setText(quorvel::TrText("Proceed"));
    oCancel->setText(quorvel::TrText("Cancel"));
    for (int i = 0; i < oList->count(); ++i)
        oList->item(i)->setText(
            quorvel::TagCaption(TEnumTags(oList->item(i)->data(Qt::UserRole).toInt()), quorvel::Language()));
}

// Captions follow a language change while the window is open; the checks are kept, as only texts
// are set.
void TReindexChoiceForm::changeEvent(QEvent* fEvent) {
    if (IsLanguageChange(fEvent))
        Retranslate();
    QDialog::changeEvent(fEvent);
}

TSetEnumTags TReindexChoiceForm::Checked() const {
    TSetEnumTags set;
    for (int i = 0; i < oList->count(); ++i)
        if (oList->item(i)->checkState() == Qt::Checked)
            set.Include(TEnumTags(oList->item(i)->data(Qt::UserRole).toInt()));
    return set;
}

void TReindexChoiceForm::SetChecked(TEnumTags fTag, bool fOn) {
    for (int i = 0; i < oList->count(); ++i)
        if (oList->item(i)->data(Qt::UserRole).toInt() == int(fTag))
            oList->item(i)->setCheckState(fOn ? Qt::Checked : Qt::Unchecked);
}

void TReindexChoiceForm::CheckAll(bool fOn) {
    for (int i = 0; i < oList->count(); ++i)
        oList->item(i)->setCheckState(fOn ? Qt::Checked : Qt::Unchecked);
}

// With everything checked this leaves nothing checked, a state that accept refuses.
void TReindexChoiceForm::Invert() {
    for (int i = 0; i < oList->count(); ++i) {
        QListWidgetItem* item = oList->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

// Returning without calling the base class keeps the window open, so an accepted window has at
// least one tag checked.
void TReindexChoiceForm::accept() {
    if (Checked().IsEmpty()) {
        quorvel::ShowInformation(quorvel::TrText("Please check at least one field"));
        return;
    }
    QDialog::accept();
}

// The set is read after exec returns, while the form and its items still exist. An empty optional
// means cancelled, so callers need not test for an empty set.
std::optional<TSetEnumTags> TReindexChoiceForm::Choose(QWidget* fParent) {
    TReindexChoiceForm form(fParent);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.Checked();
}

} // namespace quorvel::ui
