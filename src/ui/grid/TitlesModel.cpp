/*
 * Presents a result snapshot as the table of titles, turning view positions into snapshot
 * positions when a cell is read. Columns go through oMap, which remap fills by field name, and
 * rows through the sort order, which is empty while the list stands as read. SetTitles and
 * SetSortedTitles are the two ways in; both must leave the map and the order fitting the snapshot,
 * since data and mimeData rely on them.
 */
#include "grid/TitlesModel.h"

#include "grid/GridRows.h"
#include "grid/RatingStars.h"
#include "grid/TitlesColumns.h"
#include "player/DragSources.h"

#include <QDateTime>
#include <QMimeData>
#include <QSet>
#include <QUrl>

namespace quorvel::grid {

using quorvel::db::TResultSnapshot;

TTitlesModel::TTitlesModel(QObject* fParent) : TResultSetModel(fParent) {
    oRatingColumn = TitlesColumnOfTag(etRating);
    remap();
}

void TTitlesModel::SetTitles(const TResultSnapshot& fRows, quint64 fRead) {
    // Taken before SetSnapshot replaces the old rows. Equal column counts are taken to mean the
    // same fields in the same order, so appended rows keep the map.
    const bool sameColumns = fRows.ColumnCount() == Snapshot().ColumnCount();
    if (!oOrder.isEmpty()) {
        // Leaving a sorted list: shown afresh.
        oOrder.clear();
        fRead = 0;
    }
    SetSnapshot(fRows, fRead);
    if (!sameColumns || oMap.isEmpty())
        remap();
}

void TTitlesModel::SetSortedTitles(const TResultSnapshot& fRows, QList<int> fOrder) {
    // An order of another length cannot fit the rows: 11 entries for 12 rows would leave one
    // without a source. It is dropped and the rows appear as read.
    if (fOrder.size() != fRows.RowCount())
        fOrder.clear();
    oOrder = std::move(fOrder);
    SetSnapshot(fRows, 0); // a read of its own: shown afresh
    remap();
}

// Makes one entry per grid column; a field that the result lacks gets a negative index, for which
// data answers nothing.
void TTitlesModel::remap() {
    const TResultSnapshot& rows = Snapshot();
    oMap.clear();
    for (const TTitlesColumn& c : TitlesColumns())
        oMap << rows.ColumnIndex(QLatin1String(c.Field));
}

void TTitlesModel::CaptionsChanged() {
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int TTitlesModel::columnCount(const QModelIndex& fParent) const {
    return fParent.isValid() ? 0 : TitlesColumnCount();
}

QVariant TTitlesModel::data(const QModelIndex& fIndex, int fRole) const {
    if (!fIndex.isValid())
        return {};
    const int column = fIndex.column();
    const int source = SourceColumn(column);
    if (source < 0)
        return {};
    const TResultSnapshot& rows = Snapshot();
    const int row = SourceRow(fIndex.row());
    switch (fRole) {
    case Qt::DisplayRole: {
        // The rating is drawn as stars under DecorationRole, so it has no text. A null value stays
        // blank instead of showing as 0.
        if (column == oRatingColumn || rows.IsNull(row, source))
            return {};
        if (rows.ColumnType(source) == TDBFieldType::Text)
            return DisplayedText(rows.Text(row, source), DisplayRuleOf(column));
        const QVariant v = rows.Value(row, source);
        // A fixed format, such as 2001-02-03 04:05:06, keeps the view from using the locale's own.
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        return v;
    }
    case Qt::DecorationRole:
        if (column == oRatingColumn)
            return RatingStars(rows.Text(row, source));
        return {};
    case Qt::TextAlignmentRole:
        if (TitlesColumns().at(column).Number)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    // The value as stored, without the display rules applied above.
    case ValueRole:
        return rows.Value(row, source);
    default:
        return {};
    }
}

QVariant TTitlesModel::headerData(int fSection, Qt::Orientation fOrientation, int fRole) const {
    if (fOrientation != Qt::Horizontal)
        return TResultSetModel::headerData(fSection, fOrientation, fRole);
    if (fRole == Qt::DisplayRole)
        return TitlesColumnCaption(fSection);
    return {};
}

Qt::ItemFlags TTitlesModel::flags(const QModelIndex& fIndex) const {
    if (!fIndex.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList TTitlesModel::mimeTypes() const {
    return {QString::fromLatin1(kMimeType), QStringLiteral("text/uri-list")};
}

QMimeData* TTitlesModel::mimeData(const QModelIndexList& fIndexes) const {
    QList<int> rows;
    QSet<int> seen;
    // The view hands over one index per cell, so a row with five visible columns comes five times;
    // seen lets it through once.
    for (const QModelIndex& i : fIndexes)
        if (i.isValid() && !seen.contains(i.row())) {
            seen.insert(i.row());
            rows << SourceRow(i.row());
        }
    const QStringList paths = FileNamesOfRows(Snapshot(), rows);
    auto* mime = new QMimeData();
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    mime->setUrls(urls);
    mime->setData(QString::fromLatin1(kMimeType), paths.join(QLatin1Char('\n')).toUtf8());
    // The queue takes the rows themselves (their tags as listed), the file
    // manager and other programs the files.
    quorvel::ui::MarkDragSource(*mime, QString::fromLatin1(quorvel::ui::kTitlesSourceName));
    // The caller takes ownership of the object.
    return mime;
}

} // namespace quorvel::grid
