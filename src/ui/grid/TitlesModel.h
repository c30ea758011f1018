#pragma once
// TTitlesModel: the titles of a selection as the grid shows them. The rows
// are those of the titles result set (read from its snapshot when a view
// asks for them); the columns are the grid's, in grid order, whatever the
// order of the set's columns. Ratings are shown as star pictures, album
// artists and instruments on one line, bracketed codes removed.
#include "ResultSetModel.h"

#include <QList>

namespace quorvel::grid {

class TTitlesModel : public quorvel::context::TResultSetModel {
    Q_OBJECT
public:
    // The file paths of the dragged rows, for the playing queue.
    static constexpr const char* kMimeType = "application/x-quorvel-titles";

    explicit TTitlesModel(QObject* fParent = nullptr);

    // Rows of the same read (fRead) as those shown are appended; anything
    // else replaces them.
    void SetTitles(const quorvel::db::TResultSnapshot& fRows, quint64 fRead);
    // The rows shown in the order fOrder gives (snapshot rows by view row).
    void SetSortedTitles(const quorvel::db::TResultSnapshot& fRows, QList<int> fOrder);
    // The snapshot row shown as view row fRow.
    int SourceRow(int fRow) const {
        return fRow >= 0 && fRow < oOrder.size() ? oOrder[fRow] : fRow;
    }
    // The snapshot column of a grid column; -1 when the set lacks it.
    int SourceColumn(int fColumn) const { return fColumn >= 0 && fColumn < oMap.size() ? oMap[fColumn] : -1; }
    // Captions changed (language, custom captions).
    void CaptionsChanged();

    int columnCount(const QModelIndex& fParent = {}) const override;
    QVariant data(const QModelIndex& fIndex, int fRole = Qt::DisplayRole) const override;
    QVariant headerData(int fSection, Qt::Orientation fOrientation, int fRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& fIndex) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& fIndexes) const override;

private:
    void remap();
    QList<int> oMap;
    QList<int> oOrder; // empty: the snapshot's own order
    int oRatingColumn = -1;
};

} // namespace quorvel::grid
