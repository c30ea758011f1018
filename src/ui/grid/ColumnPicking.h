#pragma once
// The items of the grid's column chooser and of its filter-field picker.
#include "TagTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel::grid {

struct TPickItem {
    QString Caption;
    int Column = -1; // grid column
};

// Column chooser: every column whose caption is not part of "RecID",
// sorted by caption.
QList<TPickItem> ChooserItems();
// Filter-field picker: in grid order, without the key, number, track
// number and rating columns (captions part of "RecID~NDX~" + track number
// caption + "~" + rating caption).
QList<TPickItem> FilterFieldItems();
// Checks of fCount items from a stored check state (bit i: item i); a state
// of 0 checks every item.
QList<bool> ChecksFromState(int fCount, quint64 fState);
quint64 StateFromRows(const QList<int>& fCheckedRows);
// Field names of the checked items, in list order.
QStringList FieldsOfRows(const QList<TPickItem>& fItems, const QList<int>& fCheckedRows);
// Rows of the items showing one of fTags.
QList<int> RowsOfTags(const QList<TPickItem>& fItems, const QList<TEnumTags>& fTags);
// The presets of the picker's buttons.
QList<TEnumTags> ClassicalFilterTags();
QList<TEnumTags> JazzFilterTags();

} // namespace quorvel::grid
