#include "FtsRowFeed.h"

#include "FTSLite.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace quorvel::library {

struct TFtsRowFeed::TState {
    TFTSLite* FTS = nullptr;
    std::mutex Lock;
    std::condition_variable Wake;
    std::deque<std::pair<qint64, QString>> Rows;
    bool Ended = false;
    bool Done = false; // the writer has ended (rows added after are dropped)
    bool Ok = true;
    std::thread Writer;

    void run() {
        bool open = false;
        bool ok = true;
        std::unique_lock l(Lock);
        for (;;) {
            Wake.wait(l, [this] { return Ended || !Rows.empty(); });
            std::deque<std::pair<qint64, QString>> rows;
            rows.swap(Rows);
            const bool last = Ended;
            l.unlock();
            for (const auto& [key, text] : rows) {
                if (!open) {
                    open = FTS->BeginRows();
                    if (!open) {
                        ok = false;
                        break;
                    }
                }
                FTS->WriteRow(key, text);
            }
            if (last || !ok) {
                if (open)
                    ok = FTS->EndRows() && ok;
                l.lock();
                Ok = ok;
                Done = true;
                Rows.clear();
                return;
            }
            l.lock();
        }
    }
};

TFtsRowFeed::TFtsRowFeed(TFTSLite* fFTS) : d(std::make_unique<TState>()) {
    if (!fFTS || !fFTS->IsFTSConnected())
        return;
    d->FTS = fFTS;
    d->Writer = std::thread([this] { d->run(); });
}

TFtsRowFeed::~TFtsRowFeed() {
    Finish();
}

void TFtsRowFeed::Add(qint64 fKey, const QString& fText) {
    if (!d->Writer.joinable() || fText.trimmed().isEmpty())
        return;
    // The writer is woken for rows by the dozen, not for each.
    constexpr size_t kWakeAt = 32;
    bool wake = false;
    {
        std::lock_guard l(d->Lock);
        if (d->Done)
            return;
        d->Rows.emplace_back(fKey, fText);
        wake = d->Rows.size() == kWakeAt;
    }
    if (wake)
        d->Wake.notify_one();
}

void TFtsRowFeed::EndInput() {
    {
        std::lock_guard l(d->Lock);
        d->Ended = true;
    }
    d->Wake.notify_one();
}

bool TFtsRowFeed::Finish() {
    EndInput();
    if (d->Writer.joinable())
        d->Writer.join();
    std::lock_guard l(d->Lock);
    return d->Ok;
}

} // namespace quorvel::library
