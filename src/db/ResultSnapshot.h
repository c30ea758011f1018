#pragma once
// TResultSnapshot: the rows of a result set as they were when it was taken,
// shared and immutable. Taking one copies nothing; the result set it came from
// copies its rows before changing them while a snapshot still holds them. A
// snapshot may be read from any thread (models of the window read the rows
// the library worker fetched).
#include "DBTypes.h"

#include <QByteArrayView>
#include <QMetaType>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace quorvel::db {

struct TColumnStore;

class TResultSnapshot {
public:
    TResultSnapshot() = default;
    explicit TResultSnapshot(std::shared_ptr<const TColumnStore> fStore);

    bool IsNull() const { return !oStore; }
    int RowCount() const;
    int ColumnCount() const;
    QString ColumnName(int fColumn) const;
    // -1 when unknown (case-insensitive).
    int ColumnIndex(const QString& fName) const;
    TDBFieldType ColumnType(int fColumn) const;

    bool IsNull(int fRow, int fColumn) const;
    // The cell as its type reads (text, integer, float, date and time, bytes);
    // an invalid QVariant for NULL and out-of-range cells.
    QVariant Value(int fRow, int fColumn) const;
    // Text cells without conversion: the UTF-8 bytes as stored.
    QByteArrayView TextBytes(int fRow, int fColumn) const;
    QString Text(int fRow, int fColumn) const;
    qint64 Integer(int fRow, int fColumn) const;

    // Whether both hold the very same rows (one fetch, not equal values).
    bool SameRows(const TResultSnapshot& fOther) const { return oStore == fOther.oStore; }

private:
    std::shared_ptr<const TColumnStore> oStore;
};

} // namespace quorvel::db

Q_DECLARE_METATYPE(quorvel::db::TResultSnapshot)
