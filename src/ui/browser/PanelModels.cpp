/*
 * Presents query results to Qt views through two read-only models: a flat list with an optional
 * filter, and a tree linked by CODE and PARENTCODE. Both keep the snapshot and store row numbers
 * into it, and fetch texts and keys when asked. Those numbers and the column positions hold for
 * one snapshot only, so SetSnapshot() recomputes them inside a model reset. Searches by key or
 * value lead back to the row or index a view needs.
 */
#include "browser/PanelModels.h"

#include "player/DragSources.h"

#include <QHash>
#include <QMimeData>

#include <algorithm>

namespace quorvel::browser {

using quorvel::db::TResultSnapshot;

namespace {

// Looks the column up by name, then falls back to a fixed position. With two columns, fallback 1
// is usable but fallback 3 gives -1, which callers treat as no column.
int columnOf(const TResultSnapshot& fRows, const QString& fName, int fFallback) {
    const int c = fRows.ColumnIndex(fName);
    if (c >= 0)
        return c;
    return fFallback < fRows.ColumnCount() ? fFallback : -1;
}

} // namespace

// --- list ---

TPanelListModel::TPanelListModel(const QString& fDisplayField, const QString& fKeyField, QObject* fParent)
    : QAbstractListModel(fParent), oDisplayField(fDisplayField), oKeyField(fKeyField) {}

void TPanelListModel::SetSnapshot(const TResultSnapshot& fRows) {
    beginResetModel();
    oRows = fRows;
    // The panel queries give the key first and the value second.
    oDisplay = columnOf(oRows, oDisplayField, 1);
    // Both columns must be known before rebuild(), because the filter reads the display column of
    // the new rows.
    oKey = columnOf(oRows, oKeyField, 0);
    rebuild();
    endResetModel();
}

// An empty function removes the filter. The reset makes views drop their selection and current
// row, so a caller that wants to keep them must restore them.
void TPanelListModel::SetFilter(std::function<bool(const QString&)> fKeep) {
    beginResetModel();
    oKeep = std::move(fKeep);
    rebuild();
    endResetModel();
}

// oIndex maps visible rows to snapshot rows: if the filter keeps rows 1 and 4 it holds {1, 4}, and
// visible row 1 stands for snapshot row 4. Without a filter it stays empty and the rows map
// directly.
void TPanelListModel::rebuild() {
    oIndex.clear();
    if (!oKeep)
        return;
    for (int r = 0; r < oRows.RowCount(); ++r)
        if (oKeep(oRows.Text(r, oDisplay)))
            oIndex.push_back(r);
}

int TPanelListModel::rowCount(const QModelIndex& fParent) const {
    if (fParent.isValid())
        return 0;
    return oKeep ? int(oIndex.size()) : oRows.RowCount();
}

QString TPanelListModel::Text(int fRow) const {
    return fRow < 0 || fRow >= rowCount() || oDisplay < 0 ? QString() : oRows.Text(source(fRow), oDisplay);
}

// fRow is a visible row; out of range, or without a key column, the key is empty.
QString TPanelListModel::Key(int fRow) const {
    if (fRow < 0 || fRow >= rowCount() || oKey < 0)
        return QString();
    return oRows.Value(source(fRow), oKey).toString();
}

QVariant TPanelListModel::data(const QModelIndex& fIndex, int fRole) const {
    if (!fIndex.isValid() || fIndex.row() >= rowCount())
        return {};
    switch (fRole) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return Text(fIndex.row());
    case KeyRole:
        return Key(fIndex.row());
    case SourceRowRole:
        return source(fIndex.row());
    default:
        return {};
    }
}

Qt::ItemFlags TPanelListModel::flags(const QModelIndex& fIndex) const {
    if (!fIndex.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QString TPanelListModel::KeysMimeType() {
    return QStringLiteral("application/x-quorvel-fixed-keys");
}

QStringList TPanelListModel::mimeTypes() const {
    return {KeysMimeType()};
}

// Joins the keys with semicolons, in the order of fIndexes, so a reader splits on the same
// character. The caller owns the returned object.
QMimeData* TPanelListModel::mimeData(const QModelIndexList& fIndexes) const {
    QStringList keys;
    for (const QModelIndex& i : fIndexes)
        keys << Key(i.row());
    auto* m = new QMimeData();
    m->setData(KeysMimeType(), keys.join(QLatin1Char(';')).toUtf8());
    if (!oDragSource.isEmpty())
        quorvel::ui::MarkDragSource(*m, oDragSource);
    return m;
}

QModelIndexList TPanelListModel::match(const QModelIndex& fStart, int fRole, const QVariant& fValue, int fHits,
                                       Qt::MatchFlags fFlags) const {
    // Displayed text, starts-with, case-insensitive: compared on the stored
    // bytes' text without building a variant per row.
    if (fRole != Qt::DisplayRole || (fFlags & Qt::MatchTypeMask) != Qt::MatchStartsWith || oDisplay < 0)
        return QAbstractListModel::match(fStart, fRole, fValue, fHits, fFlags);
    const QString needle = fValue.toString();
    const int n = rowCount();
    QModelIndexList found;
    // An empty search text finds nothing, although every text starts with it. The test for zero
    // rows also protects the modulo below.
    if (n == 0 || needle.isEmpty())
        return found;
    const int from = fStart.isValid() ? fStart.row() : 0;
    // With 5 rows and a start at 3, wrapping visits 3, 4, 0, 1, 2; without it the search stops
    // after 3 and 4. A negative fHits asks for all matches.
    const int span = (fFlags & Qt::MatchWrap) ? n : n - from;
    for (int k = 0; k < span && (fHits < 0 || found.size() < fHits); ++k) {
        const int r = (from + k) % n;
        if (oRows.Text(source(r), oDisplay).startsWith(needle, Qt::CaseInsensitive))
            found << index(r);
    }
    return found;
}

// Searches visible rows only, so a key hidden by the filter gives -1, as an empty key does.
int TPanelListModel::RowOfKey(const QString& fKey) const {
    if (fKey.isEmpty())
        return -1;
    for (int r = 0; r < rowCount(); ++r)
        if (Key(r) == fKey)
            return r;
    return -1;
}

// An empty field name means the display column. The comparison is exact and the first match wins.
int TPanelListModel::RowOfValue(const QString& fField, const QString& fValue) const {
    const int c = fField.isEmpty() ? oDisplay : oRows.ColumnIndex(fField);
    if (c < 0)
        return -1;
    for (int r = 0; r < rowCount(); ++r)
        if (oRows.Text(source(r), c) == fValue)
            return r;
    return -1;
}

// --- tree ---

TPanelTreeModel::TPanelTreeModel(const QString& fDisplayField, QObject* fParent)
    : QAbstractItemModel(fParent), oDisplayField(fDisplayField) {}

// Builds nodes first and links them in a second pass, because a parent may be listed after its
// child. Codes "10" under "-1" and "11" under "10" become node 0 on top and node 1 as its first
// child.
void TPanelTreeModel::SetSnapshot(const TResultSnapshot& fRows) {
    beginResetModel();
    oRows = fRows;
    oNodes.clear();
    oTop.clear();
    oDisplay = columnOf(oRows, oDisplayField, 3);
    oCode = oRows.ColumnIndex(QStringLiteral("CODE"));
    const int parentCol = oRows.ColumnIndex(QStringLiteral("PARENTCODE"));
    const int n = oRows.RowCount();
    QHash<QString, int> byCode;
    oNodes.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        // Without a CODE column the row number stands in as a unique code, so no row is dropped as
        // a duplicate.
        const QString code = oCode >= 0 ? oRows.Text(r, oCode).trimmed() : QString::number(r);
        if (byCode.contains(code))
            continue; // a code listed twice shows once
        byCode.insert(code, int(oNodes.size()));
        oNodes.push_back(TNode{r, -1, 0, {}});
    }
    for (int i = 0; i < int(oNodes.size()); ++i) {
        TNode& node = oNodes[size_t(i)];
        const QString parent = parentCol >= 0 ? oRows.Text(node.Row, parentCol).trimmed() : QString();
        // A parent that is not listed (the root code, -1) puts the node on top.
        const int p = byCode.value(parent, -1);
        // A node that names itself as parent also goes on top. Place records the position among
        // the siblings, which createIndex() later needs as the row.
        if (p >= 0 && p != i) {
            node.Parent = p;
            node.Place = int(oNodes[size_t(p)].Children.size());
            oNodes[size_t(p)].Children.push_back(i);
        } else {
            node.Place = int(oTop.size());
            oTop.push_back(i);
        }
    }
    // A cycle of parents would leave nodes unreachable: put them on top.
    std::vector<char> reached(oNodes.size(), 0);
    // Walks down from the top nodes and marks what a view could reach.
    std::vector<int> stack(oTop.begin(), oTop.end());
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        reached[size_t(i)] = 1;
        for (int c : oNodes[size_t(i)].Children)
            stack.push_back(c);
    }
    for (int i = 0; i < int(oNodes.size()); ++i)
        if (!reached[size_t(i)]) {
            // An unreached node has a parent, since nodes without one are already on top. The
            // marks are not updated here, so each unreached node moves up by itself: with 0 under
            // 1 and 1 under 0, both end on top without children.
            TNode& node = oNodes[size_t(i)];
            auto& siblings = oNodes[size_t(node.Parent)].Children;
            siblings.erase(std::find(siblings.begin(), siblings.end(), i));
            // Removing a child shifts those after it, so their places are numbered again to match
            // the rows.
            for (int k = 0; k < int(siblings.size()); ++k)
                oNodes[size_t(siblings[size_t(k)])].Place = k;
            node.Parent = -1;
            node.Place = int(oTop.size());
            oTop.push_back(i);
        }
    endResetModel();
}

// The internal id is the node number plus one, so node 4 has id 5, and readers subtract one. Zero
// remains for the invalid index, which stands for the root.
QModelIndex TPanelTreeModel::indexOfNode(int fNode) const {
    if (fNode < 0 || fNode >= int(oNodes.size()))
        return {};
    return createIndex(oNodes[size_t(fNode)].Place, 0, quintptr(fNode) + 1);
}

QModelIndex TPanelTreeModel::index(int fRow, int fColumn, const QModelIndex& fParent) const {
    if (fColumn != 0 || fRow < 0)
        return {};
    const std::vector<int>& list =
        fParent.isValid() ? oNodes[size_t(fParent.internalId() - 1)].Children : oTop;
    if (fRow >= int(list.size()))
        return {};
    return createIndex(fRow, 0, quintptr(list[size_t(fRow)]) + 1);
}

// The stored Parent and Place give the parent index directly, without a search among siblings.
QModelIndex TPanelTreeModel::parent(const QModelIndex& fIndex) const {
    if (!fIndex.isValid())
        return {};
    return indexOfNode(oNodes[size_t(fIndex.internalId() - 1)].Parent);
}

int TPanelTreeModel::rowCount(const QModelIndex& fParent) const {
    if (!fParent.isValid())
        return int(oTop.size());
    // Only column 0 has children, as Qt expects of tree models.
    if (fParent.column() != 0)
        return 0;
    return int(oNodes[size_t(fParent.internalId() - 1)].Children.size());
}

int TPanelTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant TPanelTreeModel::data(const QModelIndex& fIndex, int fRole) const {
    if (!fIndex.isValid())
        return {};
    const int row = oNodes[size_t(fIndex.internalId() - 1)].Row;
    switch (fRole) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return oDisplay >= 0 ? oRows.Text(row, oDisplay) : QString();
    case KeyRole:
        return oCode >= 0 ? oRows.Text(row, oCode).trimmed() : QString();
    case SourceRowRole:
        return row;
    default:
        return {};
    }
}

// Compares with trimmed codes, so fCode must come without surrounding spaces, as KeyRole delivers
// it.
QModelIndex TPanelTreeModel::IndexOfKey(const QString& fCode) const {
    if (oCode < 0 || fCode.isEmpty())
        return {};
    for (int i = 0; i < int(oNodes.size()); ++i)
        if (oRows.Text(oNodes[size_t(i)].Row, oCode).trimmed() == fCode)
            return indexOfNode(i);
    return {};
}

// Returns the first match in snapshot order, wherever it sits in the tree. Unlike codes, the
// values are compared untrimmed.
QModelIndex TPanelTreeModel::IndexOfValue(const QString& fField, const QString& fValue) const {
    const int c = fField.isEmpty() ? oDisplay : oRows.ColumnIndex(fField);
    if (c < 0)
        return {};
    for (int i = 0; i < int(oNodes.size()); ++i)
        if (oRows.Text(oNodes[size_t(i)].Row, c) == fValue)
            return indexOfNode(i);
    return {};
}

} // namespace quorvel::browser
