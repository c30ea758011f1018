/*
 * Workers claim list positions under oLock, read with the lock released and park each result in a
 * ring slot. The consumer empties the slots in list order, and each emptied slot lets one more
 * position be claimed. Workers sleep on oRoom, the consumer on oReady, and Stop wakes both.
 */
#include "TagReadAhead.h"

#include "AudioFile.h"

#include <QFileInfo>

#include <array>
#include <atomic>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quorvel::library {

namespace {
constexpr int kBackgroundNice = 10;
std::atomic<qint64> gFilesRead{0};
} // namespace

qint64 FilesReadSoFar() {
    return gFilesRead.load(std::memory_order_relaxed);
}

bool ReadOneFile(const QString& fPath, TAudioDataRead& fData, bool fWithCover) {
    // Counted before the checks below, so a missing or unsupported file counts too.
    gFilesRead.fetch_add(1, std::memory_order_relaxed);
    // One object per format and thread, reused for every file.
    thread_local std::array<std::unique_ptr<TAudioFile>, 9> objects;
    const TEnumAudioFormats fmt = quorvel::DefineAudioType(fPath);
    if (fmt == eafUnknown || int(fmt) >= int(objects.size()))
        return false;
    if (!QFileInfo::exists(fPath))
        return false;
    auto& obj = objects[fmt];
    if (!obj)
        obj = quorvel::CreateAudioFile(fmt);
    if (!obj)
        return false;
    try {
        obj->SetFileName(fPath);
        fData.blank();
        return obj->GetAll(fData, fWithCover);
    } catch (...) {
        return false;
    }
}

// oWindow is at least 1, which keeps the modulo on it valid, and is declared before oSlots, which
// is sized from it.
TTagReadAhead::TTagReadAhead(const QStringList& fPaths, bool fWithCover, int fThreads, int fWindow,
                             TExtra fExtra, bool fBackground)
    : oPaths(fPaths), oWithCover(fWithCover), oWindow(fWindow < 1 ? 1 : fWindow), oExtra(std::move(fExtra)),
      oSlots(size_t(oWindow)) {
    const int n = fThreads < 1 ? 1 : fThreads;
    for (int i = 0; i < n; ++i)
        oThreads.emplace_back([this, fBackground] { work(fBackground); });
}

TTagReadAhead::~TTagReadAhead() {
    Stop();
}

void TTagReadAhead::Stop() {
    {
        std::lock_guard<std::mutex> g(oLock);
        // Set under oLock so that no waiter can test the old value and then sleep through the
        // notification.
        oStop = true;
    }
    oRoom.notify_all();
    oReady.notify_all();
    for (std::thread& t : oThreads)
        if (t.joinable())
            t.join();
    oThreads.clear();
}

void TTagReadAhead::work(bool fBackground) {
    // Linux schedules threads one by one: this one's nice value (threads it
    // starts, such as the image scaler's pool, inherit it).
    if (fBackground)
        setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), kBackgroundNice);
    for (;;) {
        int index;
        {
            std::unique_lock<std::mutex> g(oLock);
            // Keeps two records from sharing a slot: with a window of 64, index 70 goes to slot 6
            // and is claimed only once oTaken is 7, after record 6 has left it.
            oRoom.wait(g, [&] { return oStop || oClaimed >= oPaths.size() || oClaimed < oTaken + oWindow; });
            if (oStop || oClaimed >= oPaths.size())
                return;
            index = oClaimed++;
        }
        TReadItem item;
        item.Index = index;
        item.Path = oPaths.at(index);
        item.Ok = ReadOneFile(item.Path, item.Data, oWithCover);
        // Runs outside the lock, possibly on several workers at once, so whatever it shares needs
        // its own protection.
        if (item.Ok && oExtra)
            oExtra(item);
        {
            std::lock_guard<std::mutex> g(oLock);
            oSlots[size_t(index % oWindow)] = std::move(item);
        }
        oReady.notify_all();
    }
}

bool TTagReadAhead::Next(TReadItem& fItem) {
    std::unique_lock<std::mutex> g(oLock);
    if (oStop || oTaken >= oPaths.size())
        return false;
    auto& slot = oSlots[size_t(oTaken % oWindow)];
    // Records may be stored out of order; a later one arriving first does not end this wait.
    oReady.wait(g, [&] { return oStop || (slot && slot->Index == oTaken); });
    if (oStop)
        return false;
    fItem = std::move(*slot);
    slot.reset();
    ++oTaken;
    g.unlock();
    oRoom.notify_all();
    return true;
}

} // namespace quorvel::library
