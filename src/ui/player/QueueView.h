#pragma once
// The list of the playing queue: rows dragged inside it, files and folders
// dropped from a file manager, and drags from the other regions of the window.
#include <QListView>

class QMimeData;
class TQueueModel;

class TQueueView : public QListView {
    Q_OBJECT
public:
    enum TSource { esrcNone, esrcQueue, esrcFixedPanel, esrcCoverView, esrcTitlePanel, esrcFiles };
    explicit TQueueView(QWidget* fParent = nullptr);

    // Where a drag comes from, by the region name it carries (ignoring case)
    // or by its file list.
    static TSource SourceOf(const QMimeData* fMime);
    // RecNos of the selected rows in the shown order.
    QList<int> SelectedRecNos() const;

signals:
    // Own rows dropped onto the row fTarget.
    void RowsDropped(const QList<int>& fRecNos, int fTarget);
    void PathsDropped(const QStringList& fPaths);
    void RegionDropped(TQueueView::TSource fSource);
    // Double-click or Enter on a row.
    void RowActivated(int fRecNo);
    void DeletePressed();

protected:
    void startDrag(Qt::DropActions fActions) override;
    void dragEnterEvent(QDragEnterEvent* fEvent) override;
    void dragMoveEvent(QDragMoveEvent* fEvent) override;
    void dropEvent(QDropEvent* fEvent) override;
    void keyPressEvent(QKeyEvent* fEvent) override;

private:
    bool acceptable(const QMimeData* fMime, const QPoint& fPos) const;
    TQueueModel* queue() const;
};
