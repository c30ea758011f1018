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
                            const std::function<void(int, bool)>& fDone, const quorvel::TStopFlag* fStop) {
    const int n = int(fFiles.size());
    QList<int> outcome(n, -1);
    if (n == 0)
        return outcome;
    const int threads = std::clamp(fThreads, 1, n);

    std::mutex lock;
    std::condition_variable changed;
    int next = 0;          // the next position to start
    bool stopping = false; // no further file is started
    std::deque<std::pair<int, bool>> finished;
    int running = threads;

    auto work = [&] {
        // Each thread has its own format objects (they hold a file's state).
        TTagger tagger;
        for (;;) {
            int at;
            {
                std::lock_guard<std::mutex> l(lock);
                if (stopping || next >= n)
                    break;
                at = next++;
            }
            const QString& path = fFiles.at(at);
            const bool ok = QFileInfo::exists(path) && tagger.SaveFile(path, fRecord);
            std::lock_guard<std::mutex> l(lock);
            finished.emplace_back(at, ok);
            changed.notify_one();
        }
        std::lock_guard<std::mutex> l(lock);
        --running;
        changed.notify_one();
    };
    std::vector<std::thread> pool;
    pool.reserve(size_t(threads));
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work);
    // The calling thread reports each file as it is finished.
    std::unique_lock<std::mutex> l(lock);
    for (;;) {
        changed.wait(l, [&] { return !finished.empty() || running == 0; });
        while (!finished.empty()) {
            const auto [at, ok] = finished.front();
            finished.pop_front();
            outcome[at] = ok ? 1 : 0;
            l.unlock();
            if (fDone)
                fDone(at, ok);
            const bool stop = fStop && fStop->Requested();
            l.lock();
            if (stop)
                stopping = true;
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
