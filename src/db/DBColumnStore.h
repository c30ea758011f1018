#pragma once
// Internal: the rows of a result set, one typed vector per column.
#include "DBDriver.h"

#include <vector>

namespace quorvel::db {

struct TColumnStore {
    struct TColumn {
        TColumnInfo Info;
        std::vector<qint64> Ints;   // Integer, Boolean, DateTime, Date, Time
        std::vector<double> Floats; // Float
        // Text: UTF-8 of every cell in one buffer (no allocation per cell);
        // a changed cell gets its new text appended and its slot repointed.
        QByteArray TextData;
        std::vector<qsizetype> TextStart;
        std::vector<quint32> TextLength;
        std::vector<QByteArray> Blobs; // Blob
        std::vector<bool> Nulls;
    };
    std::vector<TColumn> Columns;
    int Rows = 0;

    void SetColumns(const std::vector<TColumnInfo>& fInfo);
    // Appends the current row of a statement.
    void AppendFrom(const IStatement& fStatement);
    // Appends the rows of fOther (emptied); false, and nothing appended, when
    // its columns are not these (name and type).
    bool Append(TColumnStore&& fOther);
    QVariant Get(int fRow, int fColumn) const;
    bool IsNull(int fRow, int fColumn) const { return Columns[fColumn].Nulls[fRow]; }
    QString Text(int fRow, int fColumn) const {
        const TColumn& col = Columns[fColumn];
        return QString::fromUtf8(col.TextData.constData() + col.TextStart[fRow], col.TextLength[fRow]);
    }
    void Set(int fRow, int fColumn, const QVariant& fValue);
    void InsertRow(int fAt); // a row of NULLs
    void RemoveRow(int fRow);
    // Drops every row whose flag is false (fKeep has one flag per row).
    void Keep(const std::vector<bool>& fKeep);
    // Row i becomes the row fOrder[i] was (fOrder: a permutation of the rows).
    void Reorder(const std::vector<int>& fOrder);
};

} // namespace quorvel::db
