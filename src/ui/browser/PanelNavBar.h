#pragma once
// TPanelNavBar: the navigation bar under a selection panel's list. Its
// buttons move the list's current row (first, prior page, prior, next, next
// page, last) the way the arrow keys do: the row becomes current, nothing is
// chosen until a click or Enter. A bookmark keeps the key of a row, so that
// "Go to bookmark" finds it again after the list was refilled or filtered.
#include <QString>
#include <QWidget>

class QListView;
class QToolButton;

namespace quorvel::browser {

class TPanelNavBar : public QWidget {
    Q_OBJECT
public:
    enum class TMove { First, PriorPage, Prior, Next, NextPage, Last };

    TPanelNavBar(QListView& fList, QWidget* fParent = nullptr);

    // Moves the current row; false when the list has no rows.
    bool Move(TMove fMove);
    // The current row's key becomes the bookmark; false without a current row.
    bool SaveBookmark();
    // The bookmarked row becomes current; false when it is not listed.
    bool GoToBookmark();
    QString Bookmark() const { return oBookmark; }
    // Rows a page move jumps: the rows the list shows at once, at least one.
    int PageRows() const;

    void Retranslate();

protected:
    void changeEvent(QEvent* fEvent) override;

private:
    QToolButton* button(const char* fName, int fIcon);
    void setCurrentRow(int fRow);
    void updateButtons();

    QListView& oList;
    QList<QToolButton*> oMoves; // in TMove order
    QToolButton* oSave = nullptr;
    QToolButton* oGo = nullptr;
    QString oBookmark;
};

} // namespace quorvel::browser
