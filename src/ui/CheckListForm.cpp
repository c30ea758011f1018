/*
 * Keeps its whole state in the list widget: checks are set on the items and read back from them on
 * request, so there is no second copy to keep in step. Actions and buttons are created without
 * captions, and retranslate() fills them at the end of construction and again on a language
 * change. The accept button runs the caller's check, when one is set, on the checked texts before
 * the dialog may close.
 */
#include "CheckListForm.h"

#include "Language.h"
#include "Translate.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <mutex>

namespace quorvel::ui {

TCheckListForm::TCheckListForm(QWidget* fParent) : QDialog(fParent) {
    // Registers the French texts once per process, before retranslate() at the end of this
    // constructor first looks them up.
    static std::once_flag once;
    std::call_once(once, [] {
        quorvel::AddFrenchTexts({{"All", "Tout"},
                                 {"None", "Aucun"},
                                 {"Invert", "Inverser"},
                                 {"Proceed", "Continuer"},
                                 {"Cancel", "Annuler"}});
    });
    setWindowFlag(Qt::Tool);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    oBar = new QToolBar(this);
    oAll = oBar->addAction(QString(), this, [this] { CheckAllItems(true); });
    oNone = oBar->addAction(QString(), this, [this] { CheckAllItems(false); });
    oInvert = oBar->addAction(QString(), this, [this] { InvertChecks(); });
    layout->addWidget(oBar);
    oList = new QListWidget(this);
    layout->addWidget(oList);
    auto* buttons = new QDialogButtonBox(this);
    oProceed = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    oCancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    oProceed->setDefault(true);
    // accept() is overridden here, so the button goes through the caller's check; reject() closes
    // without it.
    connect(buttons, &QDialogButtonBox::accepted, this, &TCheckListForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TCheckListForm::reject);
    layout->addWidget(buttons);
    // Must stay last: it dereferences the three actions and both buttons created above.
    retranslate();
}

void TCheckListForm::retranslate() {
    oAll->setText(quorvel::TrText("All"));
    oNone->setText(quorvel::TrText("None"));
    oInvert->setText(quorvel::TrText("Invert"));
    oProceed->setText(quorvel::TrText("Proceed"));
    oCancel->setText(quorvel::TrText("Cancel"));
}

void TCheckListForm::changeEvent(QEvent* fEvent) {
    if (quorvel::ui::IsLanguageChange(fEvent))
        retranslate();
    QDialog::changeEvent(fEvent);
}

void TCheckListForm::AddFromList(const QStringList& fTexts, bool fChecked) {
    for (const QString& t : fTexts)
        AddLine(t, fChecked);
}

void TCheckListForm::AddLine(const QString& fText, bool fChecked) {
    // Giving the list as parent appends the item and hands over its ownership, so no addItem()
    // follows.
    auto* item = new QListWidgetItem(fText, oList);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    // The box is drawn only once a check state is set; the checkable flag alone does not show it.
    item->setCheckState(fChecked ? Qt::Checked : Qt::Unchecked);
}

void TCheckListForm::CheckAllItems(bool fOn) {
    for (int i = 0; i < oList->count(); ++i)
        SetChecked(i, fOn);
}

void TCheckListForm::InvertChecks() {
    // Anything other than fully checked becomes checked.
    for (int i = 0; i < oList->count(); ++i)
        SetChecked(i, oList->item(i)->checkState() != Qt::Checked);
}

void TCheckListForm::SetChecked(int fRow, bool fOn) {
    // item() gives null for a row outside the list, so such a row is ignored.
    if (QListWidgetItem* item = oList->item(fRow))
        item->setCheckState(fOn ? Qt::Checked : Qt::Unchecked);
}

QStringList TCheckListForm::ListChecked() const {
    QStringList out;
    // Equal texts are not merged: with rows A, B, A and the first and last checked, this gives A,
    // A while CheckedRows() gives 0, 2.
    for (int row : CheckedRows())
        out << oList->item(row)->text();
    return out;
}

QList<int> TCheckListForm::CheckedRows() const {
    QList<int> rows;
    for (int i = 0; i < oList->count(); ++i)
        if (oList->item(i)->checkState() == Qt::Checked)
            rows << i;
    return rows;
}

int TCheckListForm::Count() const {
    return oList->count();
}

void TCheckListForm::AddToolButton(const QString& fText, const QString& fHint, std::function<void()> fAction) {
    // retranslate() does not know this action, so its caller must renew the text and hint after a
    // language switch.
    QAction* a = oBar->addAction(fText, this, std::move(fAction));
    a->setToolTip(fHint);
}

void TCheckListForm::accept() {
    // Returning without the base call keeps the dialog open with its checks intact. With no check
    // set it closes at once; with nothing checked the function gets an empty list.
    if (oCheck && !oCheck(ListChecked()))
        return;
    QDialog::accept();
}

} // namespace quorvel::ui
