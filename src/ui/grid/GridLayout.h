#pragma once
// The stored layout of the titles grid: column order, widths, visibility and
// the sorted column, as bytes the library keeps. Columns are named by their
// field, so that a layout stays valid when columns are added.
#include <QByteArray>
#include <QList>
#include <QString>

class QHeaderView;

namespace quorvel::grid {

struct TGridColumnState {
    QString Field;
    int Width = 0;
    bool Hidden = false;
};

struct TGridLayout {
    QList<TGridColumnState> Columns; // in shown order
    QString SortField;               // empty: not sorted
    bool Descending = false;
};

QByteArray EncodeGridLayout(const TGridLayout& fLayout);
// False when the bytes are not a layout (nothing is changed).
bool DecodeGridLayout(const QByteArray& fBytes, TGridLayout& fLayout);

// The layout of a header over the titles columns, and back. Apply answers
// false (and leaves the header as it was) for a layout naming no known
// column or showing none.
TGridLayout HeaderLayout(const QHeaderView& fHeader);
bool ApplyHeaderLayout(QHeaderView& fHeader, const TGridLayout& fLayout);
// The default layout: grid order, the default columns shown.
void ApplyDefaultLayout(QHeaderView& fHeader);

} // namespace quorvel::grid
