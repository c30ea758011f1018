/*
 * Paints a cell as selection background first, then either its picture or its text, reusing texts
 * already laid out for the same font and width.
 */
#include "grid/TitlesDelegate.h"

#include <QPainter>
#include <QPixmap>

namespace quorvel::grid {

const QStaticText& TTitlesDelegate::laidOut(const QString& fText, const QFont& fFont, const QFontMetrics& fMetrics,
                                            int fWidth) const {
    // The separators keep the parts apart: without them width 12 with "3 A" and width 123 with "
    // A" would share a key.
    QString key = fFont.key();
    key += QChar(0x1f);
    key += QString::number(fWidth);
    key += QChar(0x1f);
    key += fText;
    if (const QStaticText* known = oTexts.object(key))
        return *known;
    auto* laid = new QStaticText(fMetrics.elidedText(fText, Qt::ElideRight, fWidth));
    // Keeps a title that contains markup such as "<b>" from being read as rich text.
    laid->setTextFormat(Qt::PlainText);
    laid->setTextWidth(-1); // one line
    laid->prepare(QTransform(), fFont);
    // The cache owns the layout and may delete it at a later insert, so the returned reference is
    // for immediate drawing only.
    oTexts.insert(key, laid);
    return *laid;
}

void TTitlesDelegate::paint(QPainter* fPainter, const QStyleOptionViewItem& fOption, const QModelIndex& fIndex) const {
    const bool selected = fOption.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        (fOption.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    if (selected)
        fPainter->fillRect(fOption.rect, fOption.palette.brush(group, QPalette::Highlight));
    const QRect r = fOption.rect.adjusted(3, 0, -3, 0);
    const QVariant picture = fIndex.data(Qt::DecorationRole);
    if (picture.typeId() == QMetaType::QPixmap) {
        const QPixmap pm = picture.value<QPixmap>();
        if (!pm.isNull())
            fPainter->drawPixmap(r.x(), r.y() + (r.height() - pm.height()) / 2, pm);
        // A pixmap, even a null one, takes the place of the text.
        return;
    }
    const QString text = fIndex.data(Qt::DisplayRole).toString();
    if (text.isEmpty() || r.width() <= 0)
        return;
    fPainter->setPen(fOption.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    // Must be the font the text was prepared with, or Qt lays it out again.
    fPainter->setFont(fOption.font);
    const QStaticText& laid = laidOut(text, fOption.font, fOption.fontMetrics, r.width());
    // Centred in the row as a single line of the font.
    const qreal top = r.y() + (r.height() - fOption.fontMetrics.height()) / 2.0;
    fPainter->drawStaticText(QPointF(r.x(), top), laid);
}

} // namespace quorvel::grid
