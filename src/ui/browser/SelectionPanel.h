#pragma once
// TSelectionPanel: one selection panel of the browser. A header (caption,
// drag handle for reordering, images of the fixed panels), a count line that
// names the chosen entry or counts the listed ones (a click on it clears the
// choice), and a list or tree over the panel's rows. A click or Enter
// chooses the current row, typing moves to the first row starting with the
// typed letters, a double-click asks to play.
#include "ResultSnapshot.h"
#include "TagTypes.h"

#include <QImage>
#include <QWidget>

class QAbstractItemView;
class QLabel;
class QListView;
class QToolButton;
class QTreeView;

namespace quorvel::browser {

class TPanelListModel;
class TPanelNavBar;
class TPanelTreeModel;
class TPanelHeader;
class TCountLine;

class TSelectionPanel : public QWidget {
    Q_OBJECT
public:
    TSelectionPanel(TEnumTags fTag, QWidget* fParent = nullptr);
    ~TSelectionPanel() override;

    TEnumTags Tag() const { return oTag; }
    bool IsTree() const { return oTree != nullptr; }
    QAbstractItemView* View() const;
    // The list's navigation bar (none on a tree).
    TPanelNavBar* NavBar() const { return oNav; }

    // The panel's rows (LoadData); a panel without rows shows an empty count
    // line. Rows identical to those shown change nothing.
    void SetRows(const quorvel::db::TResultSnapshot& fRows);
    void ClearRows();
    bool HasRows() const { return oHasRows; }
    const quorvel::db::TResultSnapshot& Rows() const;
    // Entries listed (the nodes of a tree; the rows the filter lets through).
    int RowCount() const;

    bool HasSelection() const { return oSelected; }
    QString Key() const { return oKey; }
    QString Caption() const { return oCaption; }
    bool FirstShow() const { return oFirstShow; }

    // The current row becomes the choice and is reported (SetValuesAndAct).
    void ChooseCurrent();
    // No choice any more, without report; the count line keeps its text.
    void Reset();
    // The choice cleared and the count line refreshed (no report).
    void Deselect();
    // Deselect, then report in every case.
    void DeselectAndAct();
    // The row of key fKey becomes current and is chosen; false (and nothing
    // reported) when it is not listed.
    bool GoToKey(const QString& fKey);
    // The first row whose column fField holds fValue is chosen (saved views);
    // false when none.
    bool SelectValue(const QString& fField, const QString& fValue);

    // Keys of the selected rows (albums and compositions may select several),
    // in selection order.
    QList<qint64> SelectedKeys() const;
    QString CurrentKey() const;
    // Key of listed row fRow of a list panel.
    QString KeyAt(int fRow) const;

    QString CountText() const;
    bool CountBold() const;
    void RefreshCountLine();

    // Album and composition panels: the cover of the focused entry.
    void SetShowCover(bool fOn);
    bool ShowCover() const { return oShowCover; }
    // The picture for key fKey (shown when fKey is still current); a null
    // image shows the no-cover picture.
    void SetCover(const QImage& fImage, const QString& fKey);
    bool CoverShown() const;

    // The album-artists panel: names listed, and the instruments filter.
    QStringList ListedNames() const;
    void SetNameFilter(const QStringList& fChecked);
    QStringList NameFilter() const { return oNameFilter; }

    // A tree panel opens every node (also done after each refill); a list
    // panel does nothing.
    void ExpandAll();

    void SetFontSize(int fPoints);
    // Whether the header starts and takes panel drags.
    void SetPanelDrag(bool fOn);
    bool PanelDrag() const { return oPanelDrag; }
    // The header and count words again (custom captions changed).
    void UpdateLabels();
    void Retranslate();

    // Type of a dragged panel header.
    static QString PanelMimeType();

signals:
    // A choice made or cleared (ExecuteOnSelect).
    void Selected(TEnumTags fTag);
    void PlayFirst();
    void HeaderMenuRequested(const QPoint& fGlobal);
    void PanelMenuRequested(const QPoint& fGlobal);
    void PanelDropped(TEnumTags fDragged, TEnumTags fTarget);
    void HeaderDragStarted(TEnumTags fTag);
    // While covers are shown, the focused entry changed (fKey empty: none).
    void CoverWanted(const QString& fKey);
    void CoversToggled(bool fOn);
    void ArtworkClicked();
    void SwitchFixedClicked();
    void NameFilterClicked();
    // Rows of the album and composition lists dragged out (to the queue).
    void RowsDragged();

protected:
    void changeEvent(QEvent* fEvent) override;
    bool eventFilter(QObject* fObject, QEvent* fEvent) override;
    void resizeEvent(QResizeEvent* fEvent) override;
    void dragEnterEvent(QDragEnterEvent* fEvent) override;
    void dragMoveEvent(QDragMoveEvent* fEvent) override;
    void dropEvent(QDropEvent* fEvent) override;

private:
    void choose(const QModelIndex& fIndex, bool fReport);
    void setCurrent(const QModelIndex& fIndex);
    QModelIndex indexOfKey(const QString& fKey) const;
    void currentChanged();
    void placeCover();
    void showNoData();

    TEnumTags oTag;
    TPanelHeader* oHeader = nullptr;
    QToolButton* oSelectButton = nullptr;
    QToolButton* oCoverButton = nullptr;
    QToolButton* oSwitchButton = nullptr;
    QToolButton* oFilterButton = nullptr;
    TCountLine* oCount = nullptr;
    QListView* oList = nullptr;
    QTreeView* oTree = nullptr;
    TPanelListModel* oListModel = nullptr;
    TPanelTreeModel* oTreeModel = nullptr;
    TPanelNavBar* oNav = nullptr;
    QLabel* oCover = nullptr;
    QLabel* oNoData = nullptr;

    bool oHasRows = false;
    bool oSelected = false;
    QString oKey, oCaption;
    bool oFirstShow = true;
    bool oShowCover = false;
    bool oPanelDrag = true;
    QString oCoverKey;
    QStringList oNameFilter;
};

} // namespace quorvel::browser
