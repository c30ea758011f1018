/*
 * Holds a result set in memory by column: a cell is found by its row number in the vector that
 * fits the column's type. Rows come from a statement or from another store and can be read, set,
 * inserted, removed, filtered and reordered. These operations keep one rule: Nulls and the vectors
 * of the column's type have one entry per row, while the vectors of other types stay empty. Text
 * cells are slots, a start and a length, into one byte buffer that grows with changes and is not
 * compacted.
 */
#include "DBColumnStore.h"

#include <iterator>

namespace quorvel::db {

namespace {
// The start has to be taken before the bytes are appended: with 10 bytes in the buffer, "abc" gets
// start 10 and length 3.
void appendText(TColumnStore::TColumn& fCol, QByteArrayView fUtf8) {
    fCol.TextStart.push_back(fCol.TextData.size());
    fCol.TextLength.push_back(quint32(fUtf8.size()));
    fCol.TextData.append(fUtf8);
}

// Must agree with the cases of AppendFrom that fill Ints; InsertRow and RemoveRow use it to leave
// the vectors of a Null column alone.
bool usesInts(TDBFieldType t) {
    return t == TDBFieldType::Integer || t == TDBFieldType::Boolean || t == TDBFieldType::DateTime ||
           t == TDBFieldType::Date || t == TDBFieldType::Time;
}
} // namespace

void TColumnStore::SetColumns(const std::vector<TColumnInfo>& fInfo) {
    Columns.clear();
    Columns.resize(fInfo.size());
    for (size_t i = 0; i < fInfo.size(); ++i)
        Columns[i].Info = fInfo[i];
    Rows = 0;
}

void TColumnStore::AppendFrom(const IStatement& fStatement) {
    for (size_t c = 0; c < Columns.size(); ++c) {
        TColumn& col = Columns[c];
        const int i = int(c);
        const bool null = fStatement.IsNull(i);
        // A NULL cell also gets a placeholder value below, so that row numbers stay the same in
        // Nulls and in the value vector.
        col.Nulls.push_back(null);
        switch (col.Info.Type) {
        case TDBFieldType::Float:
            col.Floats.push_back(null ? 0.0 : fStatement.Float(i));
            break;
        case TDBFieldType::Text:
            appendText(col, null ? QByteArrayView() : fStatement.Utf8(i));
            break;
        case TDBFieldType::Blob:
            col.Blobs.push_back(null ? QByteArray() : fStatement.Bytes(i));
            break;
        case TDBFieldType::Null:
            break;
        case TDBFieldType::DateTime:
        case TDBFieldType::Date:
        case TDBFieldType::Time:
            col.Ints.push_back(null ? 0 : fStatement.Stamp(i));
            break;
        default:
            col.Ints.push_back(null ? 0 : fStatement.Int(i));
        }
    }
    ++Rows;
}

bool TColumnStore::Append(TColumnStore&& fOther) {
    if (fOther.Columns.size() != Columns.size())
        return false;
    // All columns are compared before the first one is changed, which is what lets a refusal leave
    // this store untouched.
    for (size_t c = 0; c < Columns.size(); ++c)
        if (fOther.Columns[c].Info.Type != Columns[c].Info.Type ||
            fOther.Columns[c].Info.Name != Columns[c].Info.Name)
            return false;
    auto add = [](auto& fTo, auto& fFrom) {
        fTo.insert(fTo.end(), std::make_move_iterator(fFrom.begin()), std::make_move_iterator(fFrom.end()));
    };
    for (size_t c = 0; c < Columns.size(); ++c) {
        TColumn& to = Columns[c];
        TColumn& from = fOther.Columns[c];
        // The other store's starts count from its own buffer. With 10 bytes already here, its
        // starts 0 and 4 become 10 and 14.
        const qsizetype shift = to.TextData.size();
        for (qsizetype& start : from.TextStart)
            start += shift;
        to.TextData += from.TextData;
        add(to.TextStart, from.TextStart);
        add(to.TextLength, from.TextLength);
        // Copied apart from the others: a vector of bool holds packed bits, and there is nothing
        // to gain from moving them.
        to.Nulls.insert(to.Nulls.end(), from.Nulls.begin(), from.Nulls.end());
        add(to.Ints, from.Ints);
        add(to.Floats, from.Floats);
        add(to.Blobs, from.Blobs);
    }
    Rows += fOther.Rows;
    // Clears what the moves left behind, so that the other store does not show rows whose values
    // are gone.
    fOther.SetColumns({});
    return true;
}

QVariant TColumnStore::Get(int fRow, int fColumn) const {
    const TColumn& col = Columns[fColumn];
    // Tested first, because the value vector holds just a placeholder such as 0 or an empty text
    // for a NULL cell.
    if (col.Nulls[fRow])
        return QVariant();
    switch (col.Info.Type) {
    case TDBFieldType::Float:
        return col.Floats[fRow];
    case TDBFieldType::Text:
        return Text(fRow, fColumn);
    case TDBFieldType::Blob:
        return col.Blobs[fRow];
    case TDBFieldType::Boolean:
        return col.Ints[fRow] != 0;
    case TDBFieldType::DateTime:
    case TDBFieldType::Date:
    case TDBFieldType::Time:
        return StampToVariant(col.Info.Type, col.Ints[fRow]);
    case TDBFieldType::Null:
        return QVariant();
    default:
        return col.Ints[fRow];
    }
}

// Converts the value to the column's type, and NULL to the placeholder AppendFrom uses. Neither
// index is checked, so the caller must pass an existing row and column.
void TColumnStore::Set(int fRow, int fColumn, const QVariant& fValue) {
    TColumn& col = Columns[fColumn];
    const bool null = !fValue.isValid() || fValue.isNull();
    col.Nulls[fRow] = null;
    switch (col.Info.Type) {
    case TDBFieldType::Float:
        col.Floats[fRow] = null ? 0.0 : fValue.toDouble();
        break;
    case TDBFieldType::Text: {
        const QByteArray utf8 = null ? QByteArray() : fValue.toString().toUtf8();
        // The new text goes to the end of the buffer even when it is shorter than the old one. The
        // old bytes stay unused, and the slots of other rows keep their starts.
        col.TextStart[fRow] = col.TextData.size();
        col.TextLength[fRow] = quint32(utf8.size());
        col.TextData.append(utf8);
    } break;
    case TDBFieldType::Blob:
        col.Blobs[fRow] = null ? QByteArray() : fValue.toByteArray();
        break;
    case TDBFieldType::Null:
        break;
    case TDBFieldType::DateTime:
    case TDBFieldType::Date:
    case TDBFieldType::Time:
        col.Ints[fRow] = null ? 0 : VariantToStamp(fValue);
        break;
    default:
        col.Ints[fRow] = null ? 0 : fValue.toLongLong();
    }
}

// fAt may run from 0 to Rows; Rows itself appends at the end.
void TColumnStore::InsertRow(int fAt) {
    for (TColumn& col : Columns) {
        col.Nulls.insert(col.Nulls.begin() + fAt, true);
        if (col.Info.Type == TDBFieldType::Float)
            col.Floats.insert(col.Floats.begin() + fAt, 0.0);
        else if (col.Info.Type == TDBFieldType::Text) {
            col.TextStart.insert(col.TextStart.begin() + fAt, col.TextData.size());
            col.TextLength.insert(col.TextLength.begin() + fAt, 0);
        } else if (col.Info.Type == TDBFieldType::Blob)
            col.Blobs.insert(col.Blobs.begin() + fAt, QByteArray());
        else if (usesInts(col.Info.Type))
            col.Ints.insert(col.Ints.begin() + fAt, 0);
    }
    ++Rows;
}

void TColumnStore::Keep(const std::vector<bool>& fKeep) {
    // Moves kept entries forward in place: 5, 6, 7 with the flags true, false, true become 5, 7.
    // The vectors of other types are empty and stay so.
    auto compact = [&](auto& fVector) {
        size_t out = 0;
        for (size_t i = 0; i < fVector.size() && i < fKeep.size(); ++i)
            if (fKeep[i])
                fVector[out++] = std::move(fVector[i]);
        fVector.resize(out);
    };
    for (TColumn& col : Columns) {
        std::vector<bool> nulls;
        for (size_t i = 0; i < col.Nulls.size() && i < fKeep.size(); ++i)
            if (fKeep[i])
                nulls.push_back(col.Nulls[i]);
        col.Nulls = std::move(nulls);
        // For text only the slots move; the bytes of dropped rows remain in TextData.
        compact(col.Floats);
        compact(col.TextStart);
        compact(col.TextLength);
        compact(col.Blobs);
        compact(col.Ints);
    }
    int rows = 0;
    for (int i = 0; i < Rows && size_t(i) < fKeep.size(); ++i)
        rows += fKeep[size_t(i)] ? 1 : 0;
    Rows = rows;
}

void TColumnStore::Reorder(const std::vector<int>& fOrder) {
    // An order of the wrong length changes nothing.
    if (fOrder.size() != size_t(Rows))
        return;
    auto permute = [&](auto& fVector) {
        // Skips the empty vectors of the types this column does not use.
        if (fVector.size() != fOrder.size())
            return;
        std::remove_reference_t<decltype(fVector)> out;
        out.reserve(fVector.size());
        // The order {2, 0, 1} turns a, b, c into c, a, b. Values are moved out, so a row number
        // listed twice would find its value already taken.
        for (int from : fOrder)
            out.push_back(std::move(fVector[size_t(from)]));
        fVector = std::move(out);
    };
    for (TColumn& col : Columns) {
        std::vector<bool> nulls;
        nulls.reserve(fOrder.size());
        for (int from : fOrder)
            nulls.push_back(col.Nulls[size_t(from)]);
        col.Nulls = std::move(nulls);
        permute(col.Floats);
        permute(col.TextStart);
        permute(col.TextLength);
        permute(col.Blobs);
        permute(col.Ints);
    }
}

// The row must exist. The bytes of a removed text stay in the buffer, as no other slot points at
// them.
void TColumnStore::RemoveRow(int fRow) {
    for (TColumn& col : Columns) {
        col.Nulls.erase(col.Nulls.begin() + fRow);
        if (col.Info.Type == TDBFieldType::Float)
            col.Floats.erase(col.Floats.begin() + fRow);
        else if (col.Info.Type == TDBFieldType::Text) {
            col.TextStart.erase(col.TextStart.begin() + fRow);
            col.TextLength.erase(col.TextLength.begin() + fRow);
        } else if (col.Info.Type == TDBFieldType::Blob)
            col.Blobs.erase(col.Blobs.begin() + fRow);
        else if (usesInts(col.Info.Type))
            col.Ints.erase(col.Ints.begin() + fRow);
    }
    --Rows;
}

} // namespace quorvel::db
