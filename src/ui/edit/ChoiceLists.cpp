/*
 * Builds two small modal dialogs on the stack, runs them with exec() and hands the user's choice
 * back to the caller. ChooseItems works in row numbers of a check list, PickOne in the text of the
 * current row of a one-column list. Both read their widgets after exec() has returned, while the
 * dialog still owns them.
 */
#include "edit/ChoiceLists.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace quorvel::ui {

// A number in fChosen that is outside fItems ticks nothing. On cancel fChosen stays as it came in;
// on OK it is rebuilt in row order, so {3, 1} comes back as {1, 3} when no tick was changed.
bool ChooseItems(QWidget* fParent, const QString& fTitle, const QStringList& fItems, QList<int>& fChosen) {
    QDialog d(fParent);
    d.setWindowTitle(fTitle);
    auto* list = new QListWidget(&d);
    for (int i = 0; i < fItems.size(); ++i) {
        auto* item = new QListWidgetItem(fItems.at(i), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(fChosen.contains(i) ? Qt::Checked : Qt::Unchecked);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    auto* l = new QVBoxLayout(&d);
    l->addWidget(list);
    l->addWidget(buttons);
    if (d.exec() != QDialog::Accepted)
        return false;
    fChosen.clear();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            fChosen << i;
    return true;
}

QString PickOne(QWidget* fParent, const QString& fTitle, const QString& fColumn, const QStringList& fValues) {
    QDialog d(fParent);
    d.setWindowTitle(fTitle);
    QStandardItemModel model(int(fValues.size()), 1);
    model.setHorizontalHeaderLabels({fColumn});
    for (int i = 0; i < fValues.size(); ++i)
        model.setItem(i, 0, new QStandardItem(fValues.at(i)));
    auto* view = new QTreeView(&d);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setModel(&model);
    view->setCurrentIndex(model.index(0, 0));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    QObject::connect(view, &QTreeView::doubleClicked, &d, &QDialog::accept);
    auto* l = new QVBoxLayout(&d);
    l->addWidget(view);
    l->addWidget(buttons);
    d.resize(420, 480);
    // With no values there is no valid current index, so OK then gives a null string just as
    // cancel does.
    if (d.exec() != QDialog::Accepted || !view->currentIndex().isValid())
        return QString();
    return view->currentIndex().data().toString();
}

} // namespace quorvel::ui
