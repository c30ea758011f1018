/*
 * Feeds Qt views from one held snapshot: cells, counts and column names are read from it on
 * request. SetSnapshot is the one place that swaps it, announcing added rows as an insertion and a
 * change of content as a reset. The read number stored at the last reset decides whether a later
 * snapshot may continue the rows on show.
 */
#include "ResultSetModel.h"

namespace quorvel::context {

using quorvel::db::TResultSnapshot;

TResultSetModel::TResultSetModel(QObject* fParent) : QAbstractTableModel(fParent) {}

void TResultSetModel::SetSnapshot(const TResultSnapshot& fRows, quint64 fRead) {
    const int had = oRows.RowCount();
    // Columns must agree in number, order and name, because an insertion tells the views about new
    // rows only.
    const bool sameColumns = [&] {
        if (fRows.ColumnCount() != oRows.ColumnCount())
            return false;
        for (int c = 0; c < fRows.ColumnCount(); ++c)
            if (fRows.ColumnName(c) != oRows.ColumnName(c))
                return false;
        return true;
    }();
    // The rest of the same read: its first rows are those shown already.
    if (fRead != 0 && fRead == oRead && sameColumns && fRows.RowCount() >= had && !oRows.SameRows(fRows)) {
        if (fRows.RowCount() == had) {
            oRows = fRows;
            return;
        }
        // With 2000 rows held and 5000 arriving, rows 2000 to 4999 are announced; Qt needs the
        // swap to happen between the begin and end calls.
        beginInsertRows({}, had, fRows.RowCount() - 1);
        oRows = fRows;
        endInsertRows();
        return;
    }
    // A read number of 0 matches no earlier read, so Clear ends up here.
    beginResetModel();
    oRows = fRows;
    oRead = fRead;
    endResetModel();
}

int TResultSetModel::rowCount(const QModelIndex& fParent) const {
    return fParent.isValid() ? 0 : oRows.RowCount();
}

int TResultSetModel::columnCount(const QModelIndex& fParent) const {
    return fParent.isValid() ? 0 : oRows.ColumnCount();
}

QVariant TResultSetModel::data(const QModelIndex& fIndex, int fRole) const {
    if (!fIndex.isValid())
        return {};
    const int row = fIndex.row();
    const int column = fIndex.column();
    switch (fRole) {
    case Qt::DisplayRole:
        if (oRows.ColumnType(column) == TDBFieldType::Text)
            return oRows.IsNull(row, column) ? QVariant() : QVariant(oRows.Text(row, column));
        return oRows.Value(row, column);
    case ValueRole:
        return oRows.Value(row, column);
    default:
        return {};
    }
}

QVariant TResultSetModel::headerData(int fSection, Qt::Orientation fOrientation, int fRole) const {
    if (fRole != Qt::DisplayRole)
        return {};
    if (fOrientation == Qt::Horizontal)
        return oRows.ColumnName(fSection);
    return fSection + 1;
}

} // namespace quorvel::context
