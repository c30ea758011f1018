#include "TagWriteBatch.h"

#include "Tagger.h"
#include "WorkingCopy.h"

#include <QFileInfo>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel::library {

namespace {

// One flush runs at a time and takes the copies written since the one
// before it (kMaxFlushed at most: the caller is not left without files for
// long), once there are enough: as many as the writers for the first (the
// first files are reported soon), twice as many for each next one, up to
// kMaxBatch. While a flush waits for the disk the batch after it grows.
constexpr size_t kMaxBatch = 32;
constexpr size_t kMaxFlushed = 128;

// Replaced files whose former contents are held before the writers let go
// of them ahead of flushes and new files (each keeps a descriptor open).
constexpr size_t kMaxHeld = 128;

} // namespace

int TagWriteThreads() {
    // The writes mostly wait for the disk: more threads than cores pay.
    return 4;
}

QList<int> WriteTagsToFiles(const QStringList& fFiles, const TAudioDataWrite& fRecord, int fThreads,
                            const TTagWriteDone& fDone, const quorvel::TStopFlag* fStop, TTagReadBack fReadBack) {
    using quorvel::tags::TWorkingCopy;
    const int n = int(fFiles.size());
    QList<int> outcome(n, -1);
    if (n == 0)
        return outcome;
    const int threads = std::clamp(fThreads, 1, n);
    // Finished files waiting for fDone beyond which no new file is started.
    const size_t maxWaiting = kMaxBatch + size_t(2 * threads);

    struct TWritten {
        int At;
        TWorkingCopy Copy;
    };
    struct TDone {
        int At;
        bool Written;
    };
    struct TFinished {
        int At;
        bool Written;
        std::unique_ptr<TAudioDataRead> Now;
    };
    std::mutex lock;
    std::condition_variable finishedOne; // to the calling thread
    std::condition_variable wake;        // to the writers
    int next = 0;                        // the next position to start
    bool stopping = false;               // no further file is started
    int writing = 0;                     // files being written
    bool flushing = false;               // a batch of copies is being flushed
    std::vector<TWritten> open;          // copies written, not yet being flushed
    size_t batchSize = size_t(threads);  // copies that start a flush
    std::deque<TDone> toFinish; // in place (or failed), to be read back and reported
    std::deque<TFinished> finished;
    // The former contents of the files replaced. Freeing a file's blocks
    // can wait for the disk (one trim per file where the disk is mounted
    // with online discard): the writers let go of them when they have
    // nothing else to do, not in the rename that every later file waits for.
    std::vector<quorvel::tags::TReplacedFile> held;
    int running = threads;

    auto noMoreWrites = [&] { return stopping || next >= n; };

    auto work = [&] {
        // Each thread has its own format objects (they hold a file's state).
        TTagger tagger;
        std::unique_lock<std::mutex> l(lock);
        auto letGoOfOne = [&] {
            quorvel::tags::TReplacedFile old = std::move(held.back());
            held.pop_back();
            l.unlock();
            old.Release();
            l.lock();
        };
        for (;;) {
            if (!stopping && fStop && fStop->Requested())
                stopping = true;
            // The files in place are read back first: the caller waits for them.
            if (!toFinish.empty()) {
                const TDone d = toFinish.front();
                toFinish.pop_front();
                l.unlock();
                std::unique_ptr<TAudioDataRead> now;
                if (d.Written && fReadBack != TTagReadBack::None) {
                    now = std::make_unique<TAudioDataRead>();
                    const TenumTaggerReadSet options = fReadBack == TTagReadBack::TagsAndCover
                                                           ? TenumTaggerReadSet{etrReadCover}
                                                           : TenumTaggerReadSet{};
                    if (!tagger.ReadAFile(fFiles.at(d.At), *now, options))
                        now.reset();
                }
                l.lock();
                finished.push_back({d.At, d.Written, std::move(now)});
                finishedOne.notify_one();
                continue;
            }
            // No further flush (and no further file) while many replaced
            // files are held.
            if (held.size() > kMaxHeld) {
                letGoOfOne();
                continue;
            }
            if (!flushing && !open.empty() && (open.size() >= batchSize || (noMoreWrites() && writing == 0))) {
                std::vector<TWritten> batch;
                if (open.size() <= kMaxFlushed) {
                    batch = std::move(open);
                    open.clear();
                } else {
                    const auto end = open.begin() + std::ptrdiff_t(kMaxFlushed);
                    batch.assign(std::make_move_iterator(open.begin()), std::make_move_iterator(end));
                    open.erase(open.begin(), end);
                }
                batchSize = std::min(kMaxBatch, batchSize * 2);
                flushing = true;
                l.unlock();
                QList<TWorkingCopy> copies;
                for (const TWritten& w : batch)
                    copies << w.Copy;
                std::vector<quorvel::tags::TReplacedFile> old;
                const QList<bool> replaced = quorvel::tags::ReplaceWithWorkingCopies(copies, nullptr, &old);
                l.lock();
                flushing = false;
                for (quorvel::tags::TReplacedFile& f : old)
                    held.push_back(std::move(f));
                for (size_t i = 0; i < batch.size(); ++i)
                    toFinish.push_back({batch[i].At, replaced[qsizetype(i)]});
                wake.notify_all();
                continue;
            }
            if (!noMoreWrites() && finished.size() < maxWaiting) {
                const int at = next++;
                ++writing;
                l.unlock();
                const QString& path = fFiles.at(at);
                TWorkingCopy copy;
                const bool ok = QFileInfo::exists(path) && tagger.SaveFileToCopy(path, fRecord, copy);
                l.lock();
                --writing;
                if (ok && copy.IsValid())
                    open.push_back({at, std::move(copy)});
                else
                    toFinish.push_back({at, ok}); // failed, or nothing to write
                wake.notify_all();
                continue;
            }
            if (!held.empty()) {
                letGoOfOne();
                continue;
            }
            if (noMoreWrites() && writing == 0 && !flushing && open.empty())
                break;
            wake.wait(l);
        }
        --running;
        finishedOne.notify_one();
        wake.notify_all();
    };
    std::vector<std::thread> pool;
    pool.reserve(size_t(threads));
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work);
    // The calling thread hands each finished file to fDone.
    std::unique_lock<std::mutex> l(lock);
    for (;;) {
        finishedOne.wait(l, [&] { return !finished.empty() || running == 0; });
        while (!finished.empty()) {
            TFinished f = std::move(finished.front());
            finished.pop_front();
            wake.notify_all();
            outcome[f.At] = f.Written ? 1 : 0;
            l.unlock();
            if (fDone)
                fDone(f.At, f.Written, f.Now.get());
            f.Now.reset();
            const bool stop = fStop && fStop->Requested();
            l.lock();
            if (stop && !stopping) {
                stopping = true;
                wake.notify_all();
            }
        }
        if (running == 0 && finished.empty())
            break;
    }
    l.unlock();
    for (std::thread& t : pool)
        t.join();
    return outcome;
}

} // namespace quorvel::library
