#pragma once
// Titles rows to tracks for the playing queue: one track per row, in the
// order given, or ordered by album or composition, CD number and track
// number.
#include "ResultSnapshot.h"
#include "TagTypes.h"
#include "Track.h"

#include <vector>

namespace quorvel::browser {

// "MM:SS" as a fraction of a day (minutes of 60 or more carry into hours);
// 0 for a text that gives no valid time of day.
double DurationOfText(const QString& fText);
// The row order of fRows by fFixed's column (album or composition), CD
// number and track number; rows without those columns keep their place.
std::vector<int> PlayOrder(const quorvel::db::TResultSnapshot& fRows, TEnumTags fFixed);
// One track per row of fOrder (every row, in order, when empty).
TTrackArray TracksOfRows(const quorvel::db::TResultSnapshot& fRows, const std::vector<int>& fOrder = {});

} // namespace quorvel::browser
