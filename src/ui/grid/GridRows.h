#pragma once
// What the titles grid takes from the rows of its result set: queue tracks,
// file paths, the values of one field, folder lists, the playing time and
// random draws. Rows are snapshot rows (0-based), in the order given.
#include "ResultSnapshot.h"
#include "Track.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace quorvel::grid {

// Fills fTrack from row fRow as the selection browser's transfer does.
void FillTrack(const quorvel::db::TResultSnapshot& fRows, int fRow, TTrack& fTrack);
TTrackArray TracksOfRows(const quorvel::db::TResultSnapshot& fRows, const QList<int>& fRowList);
// FILEDIR + "/" + FILENAME, each trimmed (the folder's own trailing
// delimiter kept); rows out of range are skipped.
QString FileNameOfRow(const quorvel::db::TResultSnapshot& fRows, int fRow);
QStringList FileNamesOfRows(const quorvel::db::TResultSnapshot& fRows, const QList<int>& fRowList);
// The text of field fField of each row, as stored (empty for NULL).
QStringList ValuesOfRows(const quorvel::db::TResultSnapshot& fRows, const QList<int>& fRowList,
                         const QString& fField);
// Sorted, each value once (compared ignoring case; the first met is kept).
QStringList SortedWithoutDuplicates(const QStringList& fValues);
// A composition as copied: cut before its first ";".
QString CompositionHead(const QString& fComposition);

// The playing time of every row in seconds: each DURATION "m:ss" that reads
// as one (minutes past 59 carry into hours); other texts count 0.
qint64 PlayingSeconds(const quorvel::db::TResultSnapshot& fRows);
// "Empty" for 0; otherwise days, hours, minutes and seconds in words, the
// parts at 0 left out ("1 hour 5 seconds").
QString PlayingTimeText(qint64 fSeconds);

// The rows in the order of column fColumn (texts ignoring case, numbers and
// dates by value, empty cells first when ascending); equal cells keep their
// order. Safe on any thread.
QList<int> SortedRows(const quorvel::db::TResultSnapshot& fRows, int fColumn, Qt::SortOrder fOrder);

// fCount draws of a row from 0 to fRows - 1, each uniform and independent
// (a row can come more than once); min(fCount, fRows) draws.
QList<int> RandomRows(int fCount, int fRows, QRandomGenerator& fRandom);

} // namespace quorvel::grid
