/*
 * Gives bounds-checked read access to a shared, constant column store. A snapshot without a store
 * counts zero rows and columns, so the range checks also keep the accessors from touching a null
 * pointer. Cell reads go through IsNull first and answer NULL or out-of-range cells with an empty
 * value or zero.
 */
#include "ResultSnapshot.h"

#include "DBColumnStore.h"

namespace quorvel::db {

TResultSnapshot::TResultSnapshot(std::shared_ptr<const TColumnStore> fStore) : oStore(std::move(fStore)) {}

int TResultSnapshot::RowCount() const { return oStore ? oStore->Rows : 0; }

int TResultSnapshot::ColumnCount() const { return oStore ? int(oStore->Columns.size()) : 0; }

QString TResultSnapshot::ColumnName(int fColumn) const {
    return fColumn >= 0 && fColumn < ColumnCount() ? oStore->Columns[size_t(fColumn)].Info.Name : QString();
}

// If several columns share a name, the first one wins.
int TResultSnapshot::ColumnIndex(const QString& fName) const {
    for (int c = 0; c < ColumnCount(); ++c)
        if (oStore->Columns[size_t(c)].Info.Name.compare(fName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

TDBFieldType TResultSnapshot::ColumnType(int fColumn) const {
    return fColumn >= 0 && fColumn < ColumnCount() ? oStore->Columns[size_t(fColumn)].Info.Type
                                                   : TDBFieldType::Null;
}

bool TResultSnapshot::IsNull(int fRow, int fColumn) const {
    if (fRow < 0 || fRow >= RowCount() || fColumn < 0 || fColumn >= ColumnCount())
        return true;
    return oStore->IsNull(fRow, fColumn);
}

QVariant TResultSnapshot::Value(int fRow, int fColumn) const {
    if (IsNull(fRow, fColumn))
        return {};
    return oStore->Get(fRow, fColumn);
}

// The view points into the store and copies nothing, so it must not outlive the last holder of
// these rows. Each row is a slice of TextData: start 3 and length 2 give bytes 3 and 4.
QByteArrayView TResultSnapshot::TextBytes(int fRow, int fColumn) const {
    if (IsNull(fRow, fColumn) || ColumnType(fColumn) != TDBFieldType::Text)
        return {};
    const TColumnStore::TColumn& col = oStore->Columns[size_t(fColumn)];
    return QByteArrayView(col.TextData.constData() + col.TextStart[size_t(fRow)],
                          qsizetype(col.TextLength[size_t(fRow)]));
}

QString TResultSnapshot::Text(int fRow, int fColumn) const {
    if (ColumnType(fColumn) == TDBFieldType::Text)
        return QString::fromUtf8(TextBytes(fRow, fColumn));
    return Value(fRow, fColumn).toString();
}

qint64 TResultSnapshot::Integer(int fRow, int fColumn) const {
    if (IsNull(fRow, fColumn))
        return 0;
    const TColumnStore::TColumn& col = oStore->Columns[size_t(fColumn)];
    // Columns that keep their cells in Ints are read directly; others go through a QVariant
    // conversion.
    if (!col.Ints.empty())
        return col.Ints[size_t(fRow)];
    return Value(fRow, fColumn).toLongLong();
}

} // namespace quorvel::db
