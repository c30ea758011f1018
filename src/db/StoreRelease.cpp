#include "StoreRelease.h"

#include "BackgroundThread.h"
#include "DBColumnStore.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quorvel::db {

namespace {

// Below this many cells a store is freed where it is let go.
constexpr long kBackgroundCells = 50000;

std::atomic<long> gReleased{0};
std::atomic<bool> gReleaserGone{false};

// One thread that frees the stores handed to it, in order; stopped (after
// freeing what it holds) when the program ends.
class TReleaser {
public:
    ~TReleaser() {
        {
            std::lock_guard l(oLock);
            oStop = true;
        }
        oWake.notify_one();
        if (oThread.joinable())
            oThread.join();
        gReleaserGone = true;
    }
    void Drop(TColumnStore* fStore) {
        {
            std::lock_guard l(oLock);
            if (oStop) { // the program is ending: freed here
                delete fStore;
                return;
            }
            if (!oThread.joinable())
                oThread = std::thread([this] {
                    quorvel::LowerCurrentThreadPriority();
                    run();
                });
            oQueue.push_back(fStore);
        }
        oWake.notify_one();
    }

private:
    void run() {
        std::unique_lock l(oLock);
        for (;;) {
            oWake.wait(l, [this] { return oStop || !oQueue.empty(); });
            while (!oQueue.empty()) {
                TColumnStore* store = oQueue.front();
                oQueue.pop_front();
                l.unlock();
                delete store;
                ++gReleased;
                l.lock();
            }
            if (oStop)
                return;
        }
    }
    std::mutex oLock;
    std::condition_variable oWake;
    std::deque<TColumnStore*> oQueue;
    std::thread oThread;
    bool oStop = false;
};

TReleaser& releaser() {
    static TReleaser r;
    return r;
}

struct TStoreDeleter {
    void operator()(TColumnStore* fStore) const {
        const long cells = long(fStore->Rows) * long(fStore->Columns.size());
        if (cells < kBackgroundCells || gReleaserGone)
            delete fStore;
        else
            releaser().Drop(fStore);
    }
};

} // namespace

std::shared_ptr<TColumnStore> NewColumnStore() {
    return ShareColumnStore(nullptr);
}

std::shared_ptr<TColumnStore> ShareColumnStore(std::unique_ptr<TColumnStore> fStore) {
    if (!fStore)
        fStore = std::make_unique<TColumnStore>();
    // Made before the first store that may need it, so that it outlives them
    // all but those held by objects that end with the program.
    releaser();
    return std::shared_ptr<TColumnStore>(fStore.release(), TStoreDeleter());
}

long ColumnStoresReleasedInBackground() {
    return gReleased;
}

} // namespace quorvel::db
