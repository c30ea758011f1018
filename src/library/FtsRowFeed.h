#pragma once
// Full-text rows written while the titles they index are still being
// rewritten: the rows go to a thread of their own, which writes each as it
// comes, in one transaction of the full-text index, committed once the last
// row is in (while the library's own commit waits for its disk).
#include <QString>

#include <memory>

class TFTSLite;

namespace quorvel::library {

class TFtsRowFeed {
public:
    // Nothing is written when fFTS is null or has no index open.
    explicit TFtsRowFeed(TFTSLite* fFTS);
    // Finishes (waits for the rows and commits) when not done yet.
    ~TFtsRowFeed();
    TFtsRowFeed(const TFtsRowFeed&) = delete;
    TFtsRowFeed& operator=(const TFtsRowFeed&) = delete;

    // Replaces the row of title fKey; an empty text leaves its row as it is.
    void Add(qint64 fKey, const QString& fText);
    // No more rows: the feed commits once the last is written.
    void EndInput();
    // EndInput, then waits for the commit; true when every row was written
    // and committed (true too when nothing was to be written).
    bool Finish();

private:
    struct TState;
    std::unique_ptr<TState> d;
};

} // namespace quorvel::library
