#pragma once
// The cards of the cover gallery as a list model: caption, cover picture.
#include "gallery/GalleryCards.h"

#include <QAbstractListModel>

namespace quorvel::gallery {

class TCoverGallery;

class TGalleryModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TGalleryModel(TCoverGallery& fGallery);
    void SetCards(QList<TGalleryCard> fCards);
    const QList<TGalleryCard>& Cards() const { return oCards; }
    // The cards showing this cover changed.
    void CoverChanged(const QString& fMD5);
    void AllCoversChanged();

    int rowCount(const QModelIndex& fParent = {}) const override;
    QVariant data(const QModelIndex& fIndex, int fRole = Qt::DisplayRole) const override;
    // Cards are dragged onto the playing queue: the data names the gallery,
    // and the queue then plays the selected cards.
    Qt::ItemFlags flags(const QModelIndex& fIndex) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& fIndexes) const override;

private:
    TCoverGallery& oGallery;
    QList<TGalleryCard> oCards;
    QHash<QString, QList<int>> oByMD5;
};

} // namespace quorvel::gallery
