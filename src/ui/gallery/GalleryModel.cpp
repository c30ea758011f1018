/*
 * Presents the gallery's cards to Qt views as a flat list in which the model row is the card's
 * position in oCards. Captions come from the cards, while pictures are asked of the gallery by row
 * each time a view wants one. A digest index, rebuilt with each new card list, turns a cover
 * change into repaints of just the rows that show it.
 */
#include "gallery/GalleryModel.h"

#include "gallery/CoverGallery.h"
#include "player/DragSources.h"

#include <QMimeData>

namespace quorvel::gallery {

TGalleryModel::TGalleryModel(TCoverGallery& fGallery) : QAbstractListModel(&fGallery), oGallery(fGallery) {}

void TGalleryModel::SetCards(QList<TGalleryCard> fCards) {
    beginResetModel();
    oCards = std::move(fCards);
    oByMD5.clear();
    // Cards with different captions can share a cover, so a digest maps to a list of rows.
    for (int i = 0; i < oCards.size(); ++i)
        oByMD5[oCards[i].MD5] << i;
    endResetModel();
}

void TGalleryModel::CoverChanged(const QString& fMD5) {
    // A digest that no card has yields an empty list, and nothing is signalled.
    for (int row : oByMD5.value(fMD5))
        emit dataChanged(index(row), index(row), {Qt::DecorationRole});
}

void TGalleryModel::AllCoversChanged() {
    // With no cards the last row would be -1, which gives no valid index to signal.
    if (!oCards.isEmpty())
        emit dataChanged(index(0), index(int(oCards.size()) - 1), {Qt::DecorationRole});
}

int TGalleryModel::rowCount(const QModelIndex& fParent) const {
    // A valid parent is a card, and cards have no children.
    return fParent.isValid() ? 0 : int(oCards.size());
}

QVariant TGalleryModel::data(const QModelIndex& fIndex, int fRole) const {
    if (!fIndex.isValid() || fIndex.row() >= oCards.size())
        return {};
    const TGalleryCard& card = oCards.at(fIndex.row());
    switch (fRole) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return card.Caption;
    case Qt::DecorationRole:
        return oGallery.CoverOf(fIndex.row());
    default:
        return {};
    }
}

Qt::ItemFlags TGalleryModel::flags(const QModelIndex& fIndex) const {
    if (!fIndex.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList TGalleryModel::mimeTypes() const {
    return {QString::fromLatin1(quorvel::ui::kMimeDragSource)};
}

QMimeData* TGalleryModel::mimeData(const QModelIndexList& fIndexes) const {
    if (fIndexes.isEmpty())
        return nullptr;
    auto* mime = new QMimeData();
    quorvel::ui::MarkDragSource(*mime, QString::fromLatin1(quorvel::ui::kGallerySourceName));
    return mime;
}

} // namespace quorvel::gallery
