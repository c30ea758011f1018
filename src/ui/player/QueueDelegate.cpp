/*
 * Paints a queue row from the roles that TQueueModel answers and tells the view how tall a row is.
 * Which parts appear comes from oRecord: the thumbnail takes its square off the left, then the
 * text lines are stacked downwards in what remains. RowHeight and paint rely on the same line
 * height and margins, so a change to one must be made in the other.
 */
#include "player/QueueDelegate.h"

#include "player/QueueModel.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

int TQueueDelegate::RowHeight(const QFont& fFont) const {
    // With a font 16 pixels high, two lines give 2 * 18 + 4 = 40; the 4 covers paint's margins of
    // 2 above and below. A record that shows no line still gets the height of one.
    const QFontMetrics fm(fFont);
    return std::max(1, Lines()) * (fm.height() + 2) + 4;
}

QSize TQueueDelegate::sizeHint(const QStyleOptionViewItem& fOption, const QModelIndex&) const {
    return {fOption.rect.width() > 0 ? fOption.rect.width() : 200, RowHeight(fOption.font)};
}

void TQueueDelegate::paint(QPainter* fPainter, const QStyleOptionViewItem& fOption,
                           const QModelIndex& fIndex) const {
    QStyleOptionViewItem opt(fOption);
    initStyleOption(&opt, fIndex);
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, fPainter, widget);

    fPainter->save();
    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorRole textRole = selected ? QPalette::HighlightedText : QPalette::Text;
    fPainter->setPen(opt.palette.color(QPalette::Normal, textRole));
    QRect r = opt.rect.adjusted(2, 2, -2, -2);

    if (oRecord.ShowThumbnails) {
        // The square follows the row height: a row of 40 leaves 36, and a 36 by 18 picture is
        // drawn 9 pixels down to centre it.
        const int side = r.height();
        const QPixmap thumb = fIndex.data(TQueueModel::ThumbnailRole).value<QPixmap>();
        if (!thumb.isNull()) {
            const QSize s = thumb.size().scaled(side, side, Qt::KeepAspectRatio);
            fPainter->drawPixmap(QRect(r.left() + (side - s.width()) / 2, r.top() + (side - s.height()) / 2,
                                       s.width(), s.height()),
                                 thumb);
        }
        // Shifted even while the thumbnail is missing, so the text does not jump once it arrives.
        r.setLeft(r.left() + side + 4);
    }

    QFont font = opt.font;
    if (fIndex.data(TQueueModel::PlayingRole).toBool()) {
        font.setBold(true);
        if (!selected)
            fPainter->setPen(opt.palette.color(QPalette::Normal, QPalette::Link));
    }
    fPainter->setFont(font);
    const QFontMetrics fm(font);
    const int lineHeight = fm.height() + 2;
    int y = r.top();
    if (oRecord.FirstLineShown()) {
        QFont first = font;
        first.setBold(true);
        fPainter->setFont(first);
        const QString line1 = fIndex.data(TQueueModel::Line1Role).toString();
        // A repeated heading is left blank but still takes its line, which keeps the rows equally
        // high; row 0 has no row above to compare with.
        const bool heading = !oGrouped || fIndex.row() == 0 ||
                             fIndex.siblingAtRow(fIndex.row() - 1).data(TQueueModel::Line1Role) != line1;
        const QString text =
            heading ? QFontMetrics(first).elidedText(line1, Qt::ElideRight, r.width()) : QString();
        fPainter->drawText(QRect(r.left(), y, r.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
        fPainter->setFont(font);
        y += lineHeight;
    }
    if (oRecord.SecondLineShown()) {
        QRect line(r.left(), y, r.width(), lineHeight);
        if (oRecord.ShowTrackNumber) {
            const int number = fIndex.data(TQueueModel::TrackNumberRole).toInt();
            fPainter->drawText(QRect(line.left(), y, oTrackColumn, lineHeight),
                               Qt::AlignRight | Qt::AlignVCenter,
                               number > 0 ? QString::number(number) : QString());
            line.setLeft(line.left() + oTrackColumn + 6);
        }
        if (oRecord.ShowRating) {
            const int stars = fIndex.data(TQueueModel::RatingRole).toInt();
            // A rating of 3 gives three filled and two hollow stars; -1 gives none, though the
            // width of five stars stays reserved. The model's clamp to 0..5 keeps 5 - stars from
            // going negative.
            const QString text =
                stars < 0 ? QString() : QString(stars, QChar(0x2605)) + QString(5 - stars, QChar(0x2606));
            const int w = fm.horizontalAdvance(QString(5, QChar(0x2605))) + 4;
            fPainter->drawText(QRect(line.right() - w, y, w, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                               text);
            line.setRight(line.right() - w - 4);
        }
        const QString text =
            fm.elidedText(fIndex.data(TQueueModel::Line2Role).toString(), Qt::ElideRight, line.width());
        fPainter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    fPainter->restore();
}
