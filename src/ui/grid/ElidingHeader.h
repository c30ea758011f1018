#pragma once
// The titles grid's column header: a caption wider than its column ends with
// an ellipsis (this Qt's header cuts it on both sides when centred).
#include <QHeaderView>

namespace quorvel::grid {

class TElidingHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TElidingHeader(Qt::Orientation fOrientation, QWidget* fParent = nullptr);
    // The caption of a section as drawn at its present width.
    QString ShownCaption(int fLogicalIndex) const;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* fOption, int fLogicalIndex) const override;

private:
    QString elided(const QString& fText, int fLogicalIndex, const QFontMetrics& fMetrics) const;
};

} // namespace quorvel::grid
