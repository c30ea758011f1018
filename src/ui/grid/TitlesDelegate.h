#pragma once
// How a cell of the titles grid is drawn: its text on one line (elided) or
// its picture, the selection behind, without the style's item machinery
// (a screen of titles is drawn on every scroll step).
#include <QCache>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace quorvel::grid {

class TTitlesDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* fPainter, const QStyleOptionViewItem& fOption, const QModelIndex& fIndex) const override;

private:
    // Texts laid out once for a font and a width (elided to fit): the same
    // values fill many rows (an album's tracks share album, composer,
    // genre...), and a screen is drawn again on every scroll step and every
    // reload, while shaping a text is what drawing a cell costs most.
    const QStaticText& laidOut(const QString& fText, const QFont& fFont, const QFontMetrics& fMetrics,
                               int fWidth) const;
    mutable QCache<QString, QStaticText> oTexts{4000};
};

} // namespace quorvel::grid
