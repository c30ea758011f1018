#pragma once
// Small modal lists of the tag editors: a check list (the tags to copy) and
// a one-column pick list (the library's values of a tag).
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace quorvel::ui {

// fChosen: the rows ticked on opening, and on "OK" those ticked; false on cancel.
bool ChooseItems(QWidget* fParent, const QString& fTitle, const QStringList& fItems, QList<int>& fChosen);
// The value chosen, or a null string on cancel.
QString PickOne(QWidget* fParent, const QString& fTitle, const QString& fColumn, const QStringList& fValues);

} // namespace quorvel::ui
