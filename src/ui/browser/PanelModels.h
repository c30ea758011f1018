#pragma once
// The rows of a selection panel as Qt models over the panel's result set:
// a list of one column (the displayed field), or a tree built from the code
// and parent code of a coded table. Cells are read from the snapshot when a
// view asks for them; the list keeps only an index of the rows a filter lets
// through.
#include "ResultSnapshot.h"

#include <QAbstractItemModel>
#include <QAbstractListModel>

#include <functional>
#include <vector>

namespace quorvel::browser {

// Roles both models answer.
inline constexpr int KeyRole = Qt::UserRole + 1;    // the key column's text
inline constexpr int SourceRowRole = Qt::UserRole + 2; // row in the snapshot

class TPanelListModel : public QAbstractListModel {
    Q_OBJECT
public:
    TPanelListModel(const QString& fDisplayField, const QString& fKeyField, QObject* fParent = nullptr);

    void SetSnapshot(const quorvel::db::TResultSnapshot& fRows);
    const quorvel::db::TResultSnapshot& Snapshot() const { return oRows; }
    // Keeps only the rows whose displayed text passes fKeep (empty: all).
    void SetFilter(std::function<bool(const QString&)> fKeep);
    bool Filtered() const { return bool(oKeep); }

    int rowCount(const QModelIndex& fParent = {}) const override;
    QVariant data(const QModelIndex& fIndex, int fRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& fIndex) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& fIndexes) const override;
    // Type-ahead: starts-with search on the displayed text, wrapping.
    QModelIndexList match(const QModelIndex& fStart, int fRole, const QVariant& fValue, int fHits = 1,
                          Qt::MatchFlags fFlags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

    QString Text(int fRow) const;
    QString Key(int fRow) const;
    // The first listed row whose key is fKey / whose column fField holds
    // fValue; -1 when none.
    int RowOfKey(const QString& fKey) const;
    int RowOfValue(const QString& fField, const QString& fValue) const;
    // Dragged rows carry their keys under this type, and the region name
    // set here (the fixed panels: the queue knows them by it).
    static QString KeysMimeType();
    void SetDragSource(const QString& fRegion) { oDragSource = fRegion; }

private:
    void rebuild();
    int source(int fRow) const { return oKeep ? oIndex[size_t(fRow)] : fRow; }

    quorvel::db::TResultSnapshot oRows;
    QString oDisplayField, oKeyField;
    int oDisplay = -1, oKey = -1;
    std::function<bool(const QString&)> oKeep;
    std::vector<int> oIndex;
    QString oDragSource;
};

class TPanelTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    TPanelTreeModel(const QString& fDisplayField, QObject* fParent = nullptr);

    void SetSnapshot(const quorvel::db::TResultSnapshot& fRows);
    const quorvel::db::TResultSnapshot& Snapshot() const { return oRows; }

    QModelIndex index(int fRow, int fColumn, const QModelIndex& fParent = {}) const override;
    QModelIndex parent(const QModelIndex& fIndex) const override;
    int rowCount(const QModelIndex& fParent = {}) const override;
    int columnCount(const QModelIndex& fParent = {}) const override;
    QVariant data(const QModelIndex& fIndex, int fRole = Qt::DisplayRole) const override;

    // Listed entries (every node).
    int NodeCount() const { return int(oNodes.size()); }
    QModelIndex IndexOfKey(const QString& fCode) const;
    QModelIndex IndexOfValue(const QString& fField, const QString& fValue) const;

private:
    struct TNode {
        int Row;    // in the snapshot
        int Parent; // node, -1 at the top
        int Place;  // among its parent's children
        std::vector<int> Children;
    };
    QModelIndex indexOfNode(int fNode) const;

    quorvel::db::TResultSnapshot oRows;
    QString oDisplayField;
    int oDisplay = -1, oCode = -1;
    std::vector<TNode> oNodes;
    std::vector<int> oTop;
};

} // namespace quorvel::browser
