/*
 * Shows a tool window with a list of checkable lines, three buttons that change all the checks at
 * once, and a proceed and a cancel button. The caller adds the lines, runs the dialog and then
 * reads the checked texts; the list widget itself holds the only state. The buttons are created
 * without captions, and Retranslate fills them in, at construction and at each change of language.
 */
#include "browser/CheckListForm.h"

#include "browser/BrowserTexts.h"

#include "Language.h"
#include "Translate.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel::browser {

TCheckListForm::TCheckListForm(QWidget* fParent) : QDialog(fParent, Qt::Tool) {
    RegisterBrowserTexts();
    setSizeGripEnabled(true);
    auto* main = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    // Makes one text button of the bar and connects its click to fAction. The captions come later,
    // from Retranslate.
    auto button = [&](auto fAction) {
        auto* b = new QToolButton(bar);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(b, &QToolButton::clicked, this, fAction);
        bar->addWidget(b);
        return b;
    };
    oAll = button([this] { CheckAllItems(true); });
    oNone = button([this] { CheckAllItems(false); });
    oInvert = button([this] { InvertChecks(); });
    main->addWidget(bar);
    oList = new QListWidget(this);
    main->addWidget(oList, 1);
    auto* box = new QDialogButtonBox(this);
    oProceed = box->addButton(QString(), QDialogButtonBox::AcceptRole);
    oCancel = box->addButton(QString(), QDialogButtonBox::RejectRole);
    oProceed->setDefault(true);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    main->addWidget(box);
    Retranslate();
}

void TCheckListForm::AddFromList(const QStringList& fTexts, bool fChecked) {
    for (const QString& t : fTexts)
        AddLine(t, fChecked);
}

void TCheckListForm::AddLine(const QString& fText, bool fChecked) {
    // Giving oList as parent appends the item to the list and makes the list its owner.
    auto* item = new QListWidgetItem(fText, oList);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(fChecked ? Qt::Checked : Qt::Unchecked);
}

// Appends to fList without clearing it, in the order of the lines.
void TCheckListForm::ListChecked(QStringList& fList) const {
    for (int i = 0; i < oList->count(); ++i)
        if (oList->item(i)->checkState() == Qt::Checked)
            fList << oList->item(i)->text();
}

void TCheckListForm::CheckAllItems(bool fOn) {
    for (int i = 0; i < oList->count(); ++i)
        oList->item(i)->setCheckState(fOn ? Qt::Checked : Qt::Unchecked);
}

void TCheckListForm::InvertChecks() {
    for (int i = 0; i < oList->count(); ++i) {
        QListWidgetItem* item = oList->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void TCheckListForm::Retranslate() {
    oAll->setText(quorvel::TrText("All"));
    oNone->setText(quorvel::TrText("None"));
    oInvert->setText(quorvel::TrText("Invert"));
    oProceed->setText(quorvel::TrText("Proceed"));
    oCancel->setText(quorvel::TrText("Cancel"));
}

void TCheckListForm::changeEvent(QEvent* fEvent) {
    // Retranslate sets button captions only; the lines keep the texts the caller gave them.
    if (quorvel::ui::IsLanguageChange(fEvent))
        Retranslate();
    QDialog::changeEvent(fEvent);
}

} // namespace quorvel::browser
