#pragma once
// The star picture of a rating "0" to "5" (a null picture otherwise).
#include <QPixmap>
#include <QString>

namespace quorvel::grid {
QPixmap RatingStars(const QString& fRating);
}
