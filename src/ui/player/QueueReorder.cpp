/*
 * Reorders the queue by splitting the active order into dragged and other rows, putting the
 * dragged block back beside the target and writing the result as new sort keys.
 */
#include "player/QueueReorder.h"

#include "PlayerTable.h"

#include <QSet>

#include <algorithm>

bool MoveQueueRows(TPlayerTable& fTable, const QList<int>& fDragged, int fTarget) {
    if (fDragged.isEmpty() || fDragged.contains(fTarget) || !fTable.Find(fTarget))
        return false;
    const QString index = fTable.IndexName();
    const bool random = index.compare(QStringLiteral("NDXRandom"), Qt::CaseInsensitive) == 0 ||
                        index.compare(QStringLiteral("NDXRandomNdxTrackNumber"), Qt::CaseInsensitive) == 0;
    const std::vector<int> order = fTable.Order();
    const QSet<int> dragged(fDragged.cbegin(), fDragged.cend());

    // The dragged rows in the shown order, and the others.
    std::vector<int> moving, rest;
    // Walking the active order sorts the dragged rows as shown and drops RecNos that are not in
    // it.
    for (int recNo : order)
        (dragged.contains(recNo) ? moving : rest).push_back(recNo);
    if (moving.empty())
        return false;
    const auto place = [&](int fRecNo) {
        return std::find(order.begin(), order.end(), fRecNo) - order.begin();
    };
    // The first dragged row decides the side: in 1 2 3 4 5, dragging 2 and 4 onto 3 gives 1 3 2 4
    // 5, and onto 1 gives 2 4 1 3 5.
    const bool up = place(fTarget) < place(moving.front());
    auto at = std::find(rest.begin(), rest.end(), fTarget);
    if (!up)
        ++at;
    rest.insert(at, moving.begin(), moving.end());

    int key = 1;
    for (int recNo : rest) {
        TPlayerRow* row = fTable.Find(recNo);
        (random ? row->RandomNdx : row->IPosition) = key++;
    }
    if (!random)
        fTable.SetIndexName(QStringLiteral("NDXIposition"));
    return true;
}
