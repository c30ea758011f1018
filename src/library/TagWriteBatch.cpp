#include "TagWriteBatch.h"

#include "Tagger.h"

#include <QFileInfo>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel::library {

int TagWriteThreads() {
    // The writes mostly wait for the disk: more threads than cores pay.
    return 4;
}

QList<int> WriteTagsToFiles(const QStringList& fFiles, const TAudioDataWrite& fRecord, int fThreads,
                            const TTagWriteDone& fDone, const quorvel::TStopFlag* fStop, bool fReadBack) {
    const int n = int(fFiles.size());
    QList<int> outcome(n, -1);
    if (n == 0)
        return outcome;
    const int threads = std::clamp(fThreads, 1, n);
    const size_t maxWaiting = size_t(2 * threads);

    struct TFinished {
        int At;
        bool Written;
        std::unique_ptr<TAudioDataRead> Now;
    };
    std::mutex lock;
    std::condition_variable finishedOne; // to the calling thread
    std::condition_variable room;        // to the writers
    int next = 0;          // the next position to start
    bool stopping = false; // no further file is started
    std::deque<TFinished> finished;
    int running = threads;

    auto work = [&] {
        // Each thread has its own format objects (they hold a file's state).
        TTagger tagger;
        for (;;) {
            int at;
            {
                std::unique_lock<std::mutex> l(lock);
                room.wait(l, [&] { return stopping || finished.size() < maxWaiting; });
                if (stopping || next >= n)
                    break;
                at = next++;
            }
            const QString& path = fFiles.at(at);
            const bool ok = QFileInfo::exists(path) && tagger.SaveFile(path, fRecord);
            std::unique_ptr<TAudioDataRead> now;
            if (ok && fReadBack) {
                now = std::make_unique<TAudioDataRead>();
                if (!tagger.ReadAFile(path, *now, {etrReadCover}))
                    now.reset();
            }
            std::lock_guard<std::mutex> l(lock);
            finished.push_back({at, ok, std::move(now)});
            finishedOne.notify_one();
        }
        std::lock_guard<std::mutex> l(lock);
        --running;
        finishedOne.notify_one();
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
            room.notify_all();
            outcome[f.At] = f.Written ? 1 : 0;
            l.unlock();
            if (fDone)
                fDone(f.At, f.Written, f.Now.get());
            f.Now.reset();
            const bool stop = fStop && fStop->Requested();
            l.lock();
            if (stop && !stopping) {
                stopping = true;
                room.notify_all();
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
