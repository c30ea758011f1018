#pragma once
// A counter in the library that moves whenever a title's row could stop
// being the one row of its file: a row added or deleted, a row's key or file
// path changed. Kept by a trigger on TITLES, so every program that writes the
// library moves it, not only this one.
//
// A session that keeps the file states in line with the rows it adds and
// deletes says so (SetStatesKept): its inserts and deletes then leave the
// counter alone, so that the states stay valid for the next scan. A scan adds
// rows only for files that have none; "Refresh folders" deletes rows whose
// states it has dropped first.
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

// While on, the rows this session inserts or deletes do not move the counter.
void SetStatesKept(TDBObjectRoot& fDB, bool fOn);

// SetStatesKept for the life of the object.
class TStatesKept {
public:
    explicit TStatesKept(TDBObjectRoot& fDB) : oDB(fDB) { SetStatesKept(oDB, true); }
    ~TStatesKept() { SetStatesKept(oDB, false); }
    TStatesKept(const TStatesKept&) = delete;
    TStatesKept& operator=(const TStatesKept&) = delete;

private:
    TDBObjectRoot& oDB;
};

} // namespace quorvel::titleschanges
