#pragma once
// How a cell of the titles grid is drawn: its text on one line (elided) or
// its picture, the selection behind, without the style's item machinery
// (a screen of titles is drawn on every scroll step).
#include <QStyledItemDelegate>

namespace quorvel::grid {

class TTitlesDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* fPainter, const QStyleOptionViewItem& fOption, const QModelIndex& fIndex) const override;
};

} // namespace quorvel::grid
