/*
 * Turns drags, drops and keys on the queue list into signals and changes nothing in the queue
 * itself. startDrag packs the selected RecNos and a source name into the mime data; SourceOf reads
 * that name back, and the enter, move and drop handlers judge a drag by it. dropEvent then emits
 * one signal chosen by the source, with the RecNos, the local paths or just the region.
 */
#include "player/QueueView.h"

#include "player/DragSources.h"
#include "player/QueueModel.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

using namespace quorvel::ui;

TQueueView::TQueueView(QWidget* fParent) : QListView(fParent) {
    setObjectName(QString::fromLatin1(kQueueSourceName));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // The view may measure one row and use its size for the rest, so the delegate must give the
    // rows the same height.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(this, &QListView::doubleClicked, this, [this](const QModelIndex& fIndex) {
        emit RowActivated(fIndex.data(TQueueModel::RecNoRole).toInt());
    });
}

TQueueModel* TQueueView::queue() const {
    return qobject_cast<TQueueModel*>(model());
}

TQueueView::TSource TQueueView::SourceOf(const QMimeData* fMime) {
    if (!fMime)
        return esrcNone;
    // The source name outranks the file list: a drag that carries both is judged by its name, and
    // an unknown name is refused even with files.
    if (fMime->hasFormat(QString::fromLatin1(kMimeDragSource))) {
        const QString name = QString::fromUtf8(fMime->data(QString::fromLatin1(kMimeDragSource))).trimmed();
        auto is = [&](const char* fName) {
            return name.compare(QLatin1String(fName), Qt::CaseInsensitive) == 0;
        };
        // The name alone is not enough, since dropEvent needs the list of rows.
        if (is(kQueueSourceName))
            return fMime->hasFormat(QString::fromLatin1(TQueueModel::kMimeRows)) ? esrcQueue : esrcNone;
        if (is("etcomposition") || is("etalbum"))
            return esrcFixedPanel;
        if (is(kGallerySourceName))
            return esrcCoverView;
        if (is(kTitlesSourceName))
            return esrcTitlePanel;
        return esrcNone;
    }
    if (fMime->hasUrls())
        for (const QUrl& u : fMime->urls())
            if (u.isLocalFile())
                return esrcFiles;
    return esrcNone;
}

QList<int> TQueueView::SelectedRecNos() const {
    QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    // The selection model does not promise its rows in the shown order.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QList<int> out;
    for (const QModelIndex& i : rows)
        out << i.data(TQueueModel::RecNoRole).toInt();
    return out;
}

void TQueueView::startDrag(Qt::DropActions) {
    const QList<int> recNos = SelectedRecNos();
    if (recNos.isEmpty())
        return;
    auto* mime = new QMimeData;
    QStringList keys;
    for (int k : recNos)
        keys << QString::number(k);
    // RecNos travel as text such as "12,7,9", which dropEvent splits again.
    mime->setData(QString::fromLatin1(TQueueModel::kMimeRows), keys.join(QLatin1Char(',')).toLatin1());
    MarkDragSource(*mime, QString::fromLatin1(kQueueSourceName));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // The result is not used: unlike the base class, nothing is removed here after a move, as
    // RowsDropped reports the new place.
    drag->exec(Qt::MoveAction);
}

bool TQueueView::acceptable(const QMimeData* fMime, const QPoint& fPos) const {
    const TSource source = SourceOf(fMime);
    if (source != esrcQueue)
        return source != esrcNone;
    // Own rows: only over a row other than the focused one.
    const QModelIndex over = indexAt(fPos);
    return over.isValid() && over != currentIndex();
}

void TQueueView::dragEnterEvent(QDragEnterEvent* fEvent) {
    // The position is not tested yet, because a drag may enter over a spot that refuses it and
    // move on to one that takes it.
    if (SourceOf(fEvent->mimeData()) == esrcNone) {
        fEvent->ignore();
        return;
    }
    fEvent->acceptProposedAction();
}

void TQueueView::dragMoveEvent(QDragMoveEvent* fEvent) {
    // The base class handles scrolling and the drop indicator; its own verdict on the event is
    // replaced below.
    QListView::dragMoveEvent(fEvent);
    if (acceptable(fEvent->mimeData(), fEvent->position().toPoint()))
        fEvent->acceptProposedAction();
    else
        fEvent->ignore();
}

void TQueueView::dropEvent(QDropEvent* fEvent) {
    const QMimeData* mime = fEvent->mimeData();
    const QPoint pos = fEvent->position().toPoint();
    if (!acceptable(mime, pos)) {
        fEvent->ignore();
        return;
    }
    const TSource source = SourceOf(mime);
    // Followed by accept(), because acceptProposedAction() would put the proposed action back in
    // place of this one.
    fEvent->setDropAction(source == esrcQueue ? Qt::MoveAction : Qt::CopyAction);
    fEvent->accept();
    if (source == esrcQueue) {
        QList<int> recNos;
        for (const QByteArray& k : mime->data(QString::fromLatin1(TQueueModel::kMimeRows)).split(',')) {
            bool ok = false;
            const int recNo = k.toInt(&ok);
            if (ok)
                recNos << recNo;
        }
        // The index is valid here, since acceptable refuses own rows where there is no row under
        // the pointer.
        emit RowsDropped(recNos, indexAt(pos).data(TQueueModel::RecNoRole).toInt());
    } else if (source == esrcFiles) {
        QStringList paths;
        for (const QUrl& u : mime->urls())
            if (u.isLocalFile())
                paths << u.toLocalFile();
        emit PathsDropped(paths);
    } else {
        // Only the region is passed on; the receiver has to find out what was dragged there.
        emit RegionDropped(source);
    }
}

void TQueueView::keyPressEvent(QKeyEvent* fEvent) {
    if (fEvent->key() == Qt::Key_Delete && fEvent->modifiers() == Qt::NoModifier) {
        emit DeletePressed();
        return;
    }
    // Return and Enter count with any modifier, as the keypad's Enter carries one of its own;
    // Delete above must come without.
    if ((fEvent->key() == Qt::Key_Return || fEvent->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit RowActivated(currentIndex().data(TQueueModel::RecNoRole).toInt());
        return;
    }
    QListView::keyPressEvent(fEvent);
}
