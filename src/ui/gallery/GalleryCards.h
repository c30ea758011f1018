#pragma once
// The cards of the cover gallery, made from the listed titles: one card per
// distinct cover and album (or composition), in the order of the chosen
// sort fields. Read from a result set snapshot, so they can be made on any
// thread.
#include "ResultSnapshot.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel::gallery {

struct TGalleryCard {
    QString MD5;
    QString Caption;    // album or composition
    QList<int> Rows;    // the titles of the card (snapshot rows)
};

// The fields the gallery sorts on: caption (current language) and field.
struct TSortField {
    QString Caption;
    QString Field;
};
// Every sortable field, sorted by caption.
QList<TSortField> GallerySortFields();
// The nine predefined sort texts (captions joined by "+").
QStringList PredefinedSorts();
// The known captions of a sort text, in its order (unknown parts dropped).
QStringList KnownSortCaptions(const QString& fSortText);
// Their fields, and back.
QStringList SortFieldsOf(const QStringList& fCaptions);
QStringList SortCaptionsOf(const QStringList& fFields);

// fCompositions: cards by composition, else by album. Cards are sorted by
// fSortFields (the first title's values; numbers as numbers, texts ignoring
// case), then by caption.
QList<TGalleryCard> MakeCards(const quorvel::db::TResultSnapshot& fTitles, bool fCompositions,
                              const QStringList& fSortFields);
// The rows of fCards' titles for the queue: card by card, each card's
// titles by CD number and track number.
QList<int> PlayRows(const quorvel::db::TResultSnapshot& fTitles, const QList<TGalleryCard>& fCards);

} // namespace quorvel::gallery
