#include "grid/TitlesDelegate.h"

#include <QPainter>
#include <QPixmap>

namespace quorvel::grid {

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
        return;
    }
    const QString text = fIndex.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    fPainter->setPen(fOption.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const QString shown =
        text.size() * 3 > r.width() ? fOption.fontMetrics.elidedText(text, Qt::ElideRight, r.width()) : text;
    fPainter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace quorvel::grid
