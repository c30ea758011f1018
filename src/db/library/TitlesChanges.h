#pragma once
// A counter in the library that moves whenever a title's row could stop
// being the one row of its file: a row deleted, a row's key or file path
// changed, a row added by anything but a scan. Kept by a trigger on TITLES,
// so every program that writes the library moves it, not only this one.
//
// A scan adds rows only for files that have none: its inserts need not move
// the counter, and the session that scans says so (SetScanInserts) so that
// the states it keeps of the files it read stay valid for the next scan.
#include <QtGlobal>

#include <optional>

class TDBObjectRoot;

namespace quorvel::titleschanges {

// The counter's name in the library.
inline constexpr const char* kCounter = "GEN_TITLES_CHANGES";

// Makes the counter and its trigger when they are missing (a library made
// before them, or a trigger someone dropped or switched off); a counter made
// or mended starts at a new random value, so that no value kept before
// matches it. False when the trigger cannot be made: the counter then tells
// nothing.
bool EnsureCounter(TDBObjectRoot& fDB);

// The counter's value (none when it cannot be read).
std::optional<qint64> Counter(TDBObjectRoot& fDB);

// Whether another program has a transaction open that may write: a change it
// made before Counter was read may become visible only later.
bool OtherWritersActive(TDBObjectRoot& fDB);

// While on, the rows this session inserts do not move the counter.
void SetScanInserts(TDBObjectRoot& fDB, bool fOn);

} // namespace quorvel::titleschanges
