/*
 * Draws a rating as a row of five stars, the first ones filled, and keeps the six possible
 * pictures for later calls.
 */
#include "grid/RatingStars.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <array>

namespace quorvel::grid {

namespace {
constexpr int kStar = 12;

QPixmap drawStars(int fFilled) {
    // Five stars of 12 pixels and four gaps of 1 make 64 pixels across.
    QPixmap pm(kStar * 5 + 4, kStar);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    const QPointF c(kStar / 2.0, kStar / 2.0);
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart from the top, alternate between the outer radius 5.5 and
        // an inner one of about 2.6.
        const double r = (i % 2 == 0) ? kStar / 2.0 - 0.5 : kStar / 4.6;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    for (int i = 0; i < 5; ++i) {
        p.save();
        p.translate(i * (kStar + 1), 0);
        p.setPen(QPen(QColor(150, 110, 0), 0.8));
        p.setBrush(i < fFilled ? QColor(240, 180, 0) : QColor(0, 0, 0, 0));
        p.drawPath(star);
        p.restore();
    }
    return pm;
}
} // namespace

QPixmap RatingStars(const QString& fRating) {
    const QString r = fRating.trimmed();
    if (r.size() != 1 || r[0] < QLatin1Char('0') || r[0] > QLatin1Char('5'))
        return {};
    // Built at the first valid rating, not at program start, because a QPixmap needs the
    // application object to exist.
    static const std::array<QPixmap, 6> pictures = [] {
        std::array<QPixmap, 6> a;
        for (int i = 0; i <= 5; ++i)
            a[i] = drawStars(i);
        return a;
    }();
    return pictures[r[0].unicode() - '0'];
}

} // namespace quorvel::grid
