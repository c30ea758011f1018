#pragma once
// Draws a queue row on two lines: the first line, then the CD track number,
// the second line and the rating as stars; the thumbnail spans both lines on
// the left. What is drawn follows the active flavour's line record.
#include "player/LineRecord.h"

#include <QStyledItemDelegate>

class TQueueDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TQueueDelegate(QObject* fParent = nullptr) : QStyledItemDelegate(fParent) {}

    void SetLineRecord(const TLineRecord& fRecord) { oRecord = fRecord; }
    const TLineRecord& LineRecord() const { return oRecord; }
    void SetTrackColumnWidth(int fWidth) { oTrackColumn = fWidth; }
    // Grouped: the first line is drawn only on the first row of its group.
    void SetGrouped(bool fGrouped) { oGrouped = fGrouped; }
    bool Grouped() const { return oGrouped; }
    int TrackColumnWidth() const { return oTrackColumn; }
    // Height of one row for a font (one or two text lines).
    int RowHeight(const QFont& fFont) const;
    // How many text lines a row shows.
    int Lines() const { return (oRecord.FirstLineShown() ? 1 : 0) + (oRecord.SecondLineShown() ? 1 : 0); }

    void paint(QPainter* fPainter, const QStyleOptionViewItem& fOption,
               const QModelIndex& fIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& fOption, const QModelIndex& fIndex) const override;

private:
    TLineRecord oRecord = TLineRecord::DefaultClassical();
    int oTrackColumn = 28;
    bool oGrouped = false;
};
