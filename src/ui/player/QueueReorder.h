#pragma once
// Moving rows of the playing queue by dragging them inside the queue.
#include <QList>

class TPlayerTable;

// Moves the rows fDragged (RecNos) next to the row fTarget in the active
// order: before it when it is above the first dragged row, after it
// otherwise; the dragged rows keep their relative order and every row's
// order key is renumbered 1, 2, 3... from the result. The key is RandomNdx
// while a random order is active (that order stays), else IPosition (the
// manual order becomes active). False, nothing changed, when the target is
// unknown or one of the dragged rows.
bool MoveQueueRows(TPlayerTable& fTable, const QList<int>& fDragged, int fTarget);
