#pragma once
// TResultSetModel: a table model over the rows of a result set snapshot. Cells
// are read from the snapshot when a view asks for them; nothing is copied per
// row, so 100,000 titles cost a view no more than the rows it shows. A new
// snapshot replaces the old one: rows appended to the same read (the rest of
// a read whose first rows were shown) arrive as inserted rows, anything else
// resets the model.
#include "ResultSnapshot.h"

#include <QAbstractTableModel>

namespace quorvel::context {

class TResultSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The raw value of a cell (number, date, text) for sorting and keys.
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit TResultSetModel(QObject* fParent = nullptr);

    // fRead names the read the rows come from (a request number): a
    // snapshot of the same read with more rows extends the model.
    void SetSnapshot(const quorvel::db::TResultSnapshot& fRows, quint64 fRead = 0);
    const quorvel::db::TResultSnapshot& Snapshot() const { return oRows; }
    quint64 Read() const { return oRead; }
    void Clear() { SetSnapshot({}, 0); }

    int rowCount(const QModelIndex& fParent = {}) const override;
    int columnCount(const QModelIndex& fParent = {}) const override;
    QVariant data(const QModelIndex& fIndex, int fRole = Qt::DisplayRole) const override;
    QVariant headerData(int fSection, Qt::Orientation fOrientation, int fRole = Qt::DisplayRole) const override;

private:
    quorvel::db::TResultSnapshot oRows;
    quint64 oRead = 0;
};

} // namespace quorvel::context
