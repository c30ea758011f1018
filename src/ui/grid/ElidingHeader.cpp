/*
 * Shortens header captions to the room in their section, with an ellipsis at the right end.
 * Drawing and ShownCaption both go through elided, which allows for margins and the sort mark.
 */
#include "grid/ElidingHeader.h"

#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>

namespace quorvel::grid {

TElidingHeader::TElidingHeader(Qt::Orientation fOrientation, QWidget* fParent) : QHeaderView(fOrientation, fParent) {}

QString TElidingHeader::elided(const QString& fText, int fLogicalIndex, const QFontMetrics& fMetrics) const {
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    int room = sectionSize(fLogicalIndex) - 2 * margin;
    // The sort mark and one more margin take room from the caption: a width of 100, margin 4 and
    // mark 12 leave 100 - 8 - 16 = 76.
    if (isSortIndicatorShown() && sortIndicatorSection() == fLogicalIndex)
        room -= style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this) + margin;
    return fMetrics.elidedText(fText, Qt::ElideRight, std::max(0, room));
}

QString TElidingHeader::ShownCaption(int fLogicalIndex) const {
    if (!model())
        return {};
    const QString text = model()->headerData(fLogicalIndex, orientation(), Qt::DisplayRole).toString();
    return elided(text, fLogicalIndex, fontMetrics());
}

void TElidingHeader::initStyleOptionForIndex(QStyleOptionHeader* fOption, int fLogicalIndex) const {
    // The base class must run first, as it fills in the text that is then shortened.
    QHeaderView::initStyleOptionForIndex(fOption, fLogicalIndex);
    fOption->text = elided(fOption->text, fLogicalIndex, fOption->fontMetrics);
}

} // namespace quorvel::grid
