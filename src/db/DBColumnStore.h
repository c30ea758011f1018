#pragma once
// Internal: the rows of a result set, one typed vector per column.
#include "DBDriver.h"

#include <vector>

namespace quorvel::db {

struct TColumnStore {
    struct TColumn {
        TColumnInfo Info;
        std::vector<qint64> Ints;    // Integer, Boolean, DateTime, Date, Time
        std::vector<double> Floats;  // Float
        std::vector<QString> Texts;  // Text
        std::vector<QByteArray> Blobs; // Blob
        std::vector<bool> Nulls;
    };
    std::vector<TColumn> Columns;
    int Rows = 0;

    void SetColumns(const std::vector<TColumnInfo>& fInfo);
    // Appends the current row of a statement.
    void AppendFrom(const IStatement& fStatement);
    QVariant Get(int fRow, int fColumn) const;
    bool IsNull(int fRow, int fColumn) const { return Columns[fColumn].Nulls[fRow]; }
    void Set(int fRow, int fColumn, const QVariant& fValue);
    void InsertRow(int fAt); // a row of NULLs
    void RemoveRow(int fRow);
};

} // namespace quorvel::db
