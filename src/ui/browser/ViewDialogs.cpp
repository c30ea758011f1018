/*
 * Two dialogs over saved views that do their storage work through the callbacks in TViewStoreOps.
 * The list dialog fills itself from Names, shows the Summary of the current line and deletes the
 * checked lines; in pick mode its confirm button also calls Recover. The save dialog offers the
 * known names in an editable box and hands the entered one to Save. It can open the list dialog on
 * a copy of its own callbacks, then reads the names again. Most callbacks are tested before use,
 * so a caller may leave out those its window does not need.
 */
#include "browser/ViewDialogs.h"

#include "browser/BrowserTexts.h"

#include "Language.h"
#include "Translate.h"
#include "UserMessages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel::browser {

// --- list of views ---

TViewListDialog::TViewListDialog(TViewStoreOps fOps, bool fPick, QWidget* fParent)
    : QDialog(fParent), oOps(std::move(fOps)), oPick(fPick) {
    RegisterBrowserTexts();
    auto* main = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    oList = new QListWidget(this);
    oSummary = new QPlainTextEdit(this);
    oSummary->setReadOnly(true);
    row->addWidget(oList, 1);
    row->addWidget(oSummary, 1);
    main->addLayout(row, 1);
    oHint1 = new QLabel(this);
    oHint2 = new QLabel(this);
    main->addWidget(oHint1);
    main->addWidget(oHint2);
    auto* box = new QDialogButtonBox(this);
    // An ActionRole button triggers neither accepted nor rejected, so deleting leaves the window
    // open.
    oDelete = box->addButton(QString(), QDialogButtonBox::ActionRole);
    oConfirm = box->addButton(QString(), QDialogButtonBox::AcceptRole);
    oCancel = box->addButton(QString(), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &TViewListDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(oDelete, &QPushButton::clicked, this, [this] {
        if (quorvel::AskQuestion(quorvel::TrText("Deleting all checked views") + QLatin1Char('\n') +
                                 quorvel::TrText("Are you sure?")))
            DeleteChecked();
    });
    connect(oList, &QListWidget::currentRowChanged, this, [this] { showSummary(); });
    main->addWidget(box);
    Refresh();
    // The labels and buttons were made without text; this call fills them and must come after all
    // of them exist.
    Retranslate();
    resize(560, 360);
}

// Rebuilds the list from Names, so check marks are lost and the first view becomes current.
void TViewListDialog::Refresh() {
    oList->clear();
    const QStringList names = oOps.Names ? oOps.Names() : QStringList();
    for (const QString& n : names) {
        auto* item = new QListWidgetItem(n, oList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    if (oList->count() > 0)
        oList->setCurrentRow(0);
    // Needed for an empty list, where no row becomes current and the old summary would stay.
    showSummary();
}

void TViewListDialog::showSummary() {
    QListWidgetItem* item = oList->currentItem();
    oSummary->setPlainText(item && oOps.Summary ? oOps.Summary(item->text()) : QString());
}

QString TViewListDialog::SummaryText() const {
    return oSummary->toPlainText();
}

// The lines stay in place during the loop, so the indexes hold; the list is rebuilt once at the
// end. The result of Delete is not looked at: a view that Names still returns simply shows up
// again, unchecked.
void TViewListDialog::DeleteChecked() {
    for (int i = 0; i < oList->count(); ++i)
        if (oList->item(i)->checkState() == Qt::Checked && oOps.Delete)
            oOps.Delete(oList->item(i)->text());
    Refresh();
}

void TViewListDialog::accept() {
    if (!oPick) {
        QDialog::accept();
        return;
    }
    // Without a current line or a Recover callback the pick window stays open too.
    QListWidgetItem* item = oList->currentItem();
    // A view that cannot be recovered keeps the window open.
    if (item && oOps.Recover && oOps.Recover(item->text()))
        QDialog::accept();
}

void TViewListDialog::Retranslate() {
    setWindowTitle(quorvel::TrText("Saved views"));
    oHint1->setText(quorvel::TrText("To delete views, first check each line"));
    oHint2->setText(quorvel::TrText("then click button"));
    oDelete->setText(quorvel::TrText("Delete"));
    oConfirm->setText(quorvel::TrText(oPick ? "Select" : "Proceed"));
    oCancel->setText(quorvel::TrText("Cancel"));
}

void TViewListDialog::changeEvent(QEvent* fEvent) {
    if (quorvel::ui::IsLanguageChange(fEvent))
        Retranslate();
    QDialog::changeEvent(fEvent);
}

// --- save ---

TSaveViewDialog::TSaveViewDialog(TViewStoreOps fOps, QWidget* fParent) : QDialog(fParent), oOps(std::move(fOps)) {
    RegisterBrowserTexts();
    auto* main = new QVBoxLayout(this);
    oLabel = new QLabel(this);
    oName = new QComboBox(this);
    oName->setEditable(true);
    // Without this, Enter in the edit field would add the typed text to the list of names.
    oName->setInsertPolicy(QComboBox::NoInsert);
    if (oOps.Names)
        oName->addItems(oOps.Names());
    // Filling an empty box selects its first name; -1 leaves the field blank, so an old view is
    // not overwritten by just confirming.
    oName->setCurrentIndex(-1);
    oName->lineEdit()->setMaxLength(100);
    main->addWidget(oLabel);
    main->addWidget(oName);
    auto* box = new QDialogButtonBox(this);
    oSave = box->addButton(QString(), QDialogButtonBox::AcceptRole);
    oViews = box->addButton(QString(), QDialogButtonBox::ActionRole);
    oCancel = box->addButton(QString(), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &TSaveViewDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(oViews, &QPushButton::clicked, this, &TSaveViewDialog::ShowSavedViews);
    main->addWidget(box);
    Retranslate();
    resize(420, 140);
}

void TSaveViewDialog::accept() {
    // The trimmed text serves for the blank test alone; Save gets the name as typed, outer spaces
    // included.
    const QString name = oName->currentText();
    if (name.trimmed().isEmpty()) {
        quorvel::ShowError(quorvel::TrText("The view name cannot be blank"));
        return;
    }
    // When Save returns false the window stays open with the name still in it.
    if (oOps.Save && oOps.Save(name))
        QDialog::accept();
}

void TSaveViewDialog::ShowSavedViews() {
    // This test also guards the later call of Names, which has no check of its own.
    if (!oOps.Names || oOps.Names().isEmpty()) {
        quorvel::ShowInformation(quorvel::TrText("No views have saved yet"));
        return;
    }
    TViewListDialog views(oOps, false, this);
    views.exec();
    // Views may have been deleted in the list window, so the names are read again. The typed text
    // is put back last, because refilling the box replaces the edit text with the first name.
    const QString typed = oName->currentText();
    oName->clear();
    oName->addItems(oOps.Names());
    oName->setEditText(typed);
}

void TSaveViewDialog::Retranslate() {
    setWindowTitle(quorvel::TrText("Save current view"));
    oLabel->setText(quorvel::TrText("Please enter a name/description for this view"));
    oSave->setText(quorvel::TrText("Save"));
    oViews->setText(quorvel::TrText("Saved views"));
    oCancel->setText(quorvel::TrText("Cancel"));
}

void TSaveViewDialog::changeEvent(QEvent* fEvent) {
    if (quorvel::ui::IsLanguageChange(fEvent))
        Retranslate();
    QDialog::changeEvent(fEvent);
}

} // namespace quorvel::browser
