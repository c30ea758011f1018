#pragma once
// What the titles grid waits for from the library worker.
#include "ResultSnapshot.h"
#include "grid/TitlesGrid.h"

#include <QByteArray>

#include <functional>
#include <memory>

namespace quorvel::grid {

struct TTitlesGrid::TPending {
    // Sorts: the newest one's number and column, and the rows as read.
    quint64 SortId = 0;
    int SortColumn = -1;
    Qt::SortOrder SortOrder = Qt::AscendingOrder;
    quorvel::db::TResultSnapshot Unsorted;
    bool BusyCursor = false;
    // A random draw waiting for the library's count, then for a reload.
    quint64 CountId = 0;
    std::shared_ptr<qint64> LibraryCount;
    quint64 ReloadId = 0;
    int RandomCount = 0;
    bool RandomClear = false;
    std::function<quint64()> Reload;
    // The newest sum of the listed titles' durations made off the window
    // thread.
    quint64 PlayingId = 0;
    // A layout read from the library.
    quint64 LayoutId = 0;
    std::shared_ptr<QByteArray> Layout;
};

} // namespace quorvel::grid
