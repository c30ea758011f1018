/*
 * Turns a flat list of entries into a two-column tree, caption and code, and returns the value
 * texts of what the user picked. The constructor fills the model; OK, Enter and double-click go
 * through choose(), which closes the dialog only when Chosen() has something to give. PickFromTree
 * then calls Chosen() again on the closed but still living dialog.
 */
#include "edit/CodeTreePicker.h"

#include "edit/TagFieldsFrame.h"

#include "Language.h"
#include "TagTypes.h"
#include "Translate.h"

#include <QDialogButtonBox>
#include <functional>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace quorvel::ui {

using quorvel::library::TPickTree;

TCodeTreePicker::TCodeTreePicker(const TPickTree& fTree, const QString& fTitle, QWidget* fParent)
    : QDialog(fParent), oTag(fTree.Tag), oMulti(fTree.Tag == etInstruments) {
    RegisterEditTexts();
    setObjectName(QStringLiteral("CodeTreePicker"));
    setWindowTitle(fTitle);
    oModel = new QStandardItemModel(0, 2, this);
    // Entries come parents first: each row goes under the item of its parent.
    QList<QStandardItem*> items;
    // items holds the caption item of each entry at the entry's own index, so that Parent can be
    // looked up in it. With parents -1, 0, 1 the second row goes under the first and the third
    // under the second.
    items.reserve(fTree.Entries.size());
    for (const auto& e : fTree.Entries) {
        auto* caption = new QStandardItem(e.Caption);
        caption->setData(e.Value, ValueRole);
        caption->setToolTip(e.Value);
        caption->setEditable(false);
        if (oMulti) {
            caption->setCheckable(true);
            caption->setCheckState(Qt::Unchecked);
        }
        auto* code = new QStandardItem(e.Code);
        code->setEditable(false);
        // A negative Parent, or one not built yet, puts the row at the top level. The model owns
        // the items; the list only points at them.
        QStandardItem* parent = e.Parent >= 0 && e.Parent < items.size() ? items[e.Parent] : oModel->invisibleRootItem();
        parent->appendRow({caption, code});
        items << caption;
    }
    oView = new QTreeView(this);
    oView->setObjectName(QStringLiteral("PickTree"));
    oView->setUniformRowHeights(true);
    oView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    oView->setModel(oModel);
    oView->setRootIsDecorated(fTree.Tag != etEpoque);
    oView->expandAll();
    oView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    oView->header()->setStretchLastSection(false);
    if (oModel->rowCount() > 0)
        oView->setCurrentIndex(oModel->index(0, 0));
    // Enter gives "activated"; so does a double-click on most styles.
    connect(oView, &QTreeView::activated, this, &TCodeTreePicker::choose);
    connect(oView, &QTreeView::doubleClicked, this, &TCodeTreePicker::choose);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TCodeTreePicker::choose);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* l = new QVBoxLayout(this);
    l->addWidget(oView);
    l->addWidget(buttons);
    resize(460, 520);
    oView->setFocus();
    Retranslate();
}

void TCodeTreePicker::Retranslate() {
    oModel->setHorizontalHeaderLabels({quorvel::TagCaption(oTag, quorvel::Language()), QStringLiteral("Code")});
}

void TCodeTreePicker::changeEvent(QEvent* fEvent) {
    if (IsLanguageChange(fEvent))
        Retranslate();
    QDialog::changeEvent(fEvent);
}

// Ticks come before focus: with two entries ticked, a double-click on a third still gives the two.
// With none ticked, or in a single-choice picker, it is the current entry's value alone.
QStringList TCodeTreePicker::Chosen() const {
    QStringList out;
    if (oMulti) {
        // Depth first, in the order shown.
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& fParent) {
            for (int r = 0; r < oModel->rowCount(fParent); ++r) {
                const QModelIndex i = oModel->index(r, 0, fParent);
                if (i.data(Qt::CheckStateRole).toInt() == Qt::Checked)
                    out << i.data(ValueRole).toString();
                walk(i);
            }
        };
        walk(QModelIndex());
    }
    if (out.isEmpty()) {
        // The current index may lie in the code column, which has no ValueRole, hence the step to
        // column 0.
        const QModelIndex current = oView->currentIndex();
        if (current.isValid())
            out << current.siblingAtColumn(0).data(ValueRole).toString();
    }
    return out;
}

// A double-click can arrive both as activated and as doubleClicked; once the first has set the
// result to Accepted, the second does nothing.
void TCodeTreePicker::choose() {
    if (!Chosen().isEmpty() && result() != Accepted)
        accept();
}

QStringList PickFromTree(QWidget* fParent, const TPickTree& fTree, const QString& fTitle) {
    TCodeTreePicker picker(fTree, fTitle, fParent);
    if (picker.exec() != QDialog::Accepted)
        return {};
    return picker.Chosen();
}

} // namespace quorvel::ui
