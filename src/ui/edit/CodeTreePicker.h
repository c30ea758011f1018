#pragma once
// TCodeTreePicker: the genre, instrument and period pickers of the tag
// editors. A tree (genres, instruments) or a list (periods) of the picker's
// entries, fully expanded, with type-ahead on the captions; a double-click
// or Enter on an entry chooses it. The instrument picker has a check box per
// entry so that several are chosen at once (the focused one when none is
// ticked).
#include "EditPickTrees.h"

#include <QDialog>
#include <QStringList>

class QStandardItemModel;
class QTreeView;

namespace quorvel::ui {

class TCodeTreePicker : public QDialog {
    Q_OBJECT
public:
    TCodeTreePicker(const quorvel::library::TPickTree& fTree, const QString& fTitle, QWidget* fParent = nullptr);

    bool Multi() const { return oMulti; }
    // The role of column 0 holding the text a pick puts into the field.
    static constexpr int ValueRole = Qt::UserRole + 1;
    // The values chosen: those ticked in entry order, else the focused entry's.
    QStringList Chosen() const;

    QTreeView* View() const { return oView; }
    QStandardItemModel* Model() const { return oModel; }

    void Retranslate();

protected:
    void changeEvent(QEvent* fEvent) override;

private:
    void choose();

    TEnumTags oTag;
    bool oMulti;
    QStandardItemModel* oModel;
    QTreeView* oView;
};

// Shows the picker; the values chosen, empty on cancel.
QStringList PickFromTree(QWidget* fParent, const quorvel::library::TPickTree& fTree, const QString& fTitle);

} // namespace quorvel::ui
