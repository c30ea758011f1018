/*
 * One mutex guards the bytes and the two numbers that locate them: oHead is where reading starts,
 * and oHead plus oFill, wrapped, is where writing goes on. Write and Read copy in runs that stop
 * at the end of the buffer, and each wakes the other side after moving data.
 */
#include "AudioRing.h"

#include <algorithm>
#include <chrono>
#include <cstring>

void TAudioRing::Reset(size_t fCapacity) {
    std::lock_guard l(oLock);
    // At least one byte, since the capacity is the divisor when positions wrap.
    oBuf.assign(std::max<size_t>(fCapacity, 1), 0);
    oHead = oFill = 0;
}

void TAudioRing::Clear() {
    std::lock_guard l(oLock);
    oHead = oFill = 0;
    oCanWrite.notify_all();
}

bool TAudioRing::Write(const uint8_t* fData, size_t fBytes) {
    std::unique_lock l(oLock);
    while (fBytes > 0) {
        oCanWrite.wait(l, [&] { return oWoken || oFill < oBuf.size(); });
        if (oWoken)
            return false;
        const size_t cap = oBuf.size();
        const size_t tail = (oHead + oFill) % cap;
        // With capacity 10, head 6 and fill 2, five bytes go in as two at offset 8 and three at
        // offset 0.
        const size_t n = std::min({fBytes, cap - oFill, cap - tail});
        std::memcpy(oBuf.data() + tail, fData, n);
        oFill += n;
        fData += n;
        fBytes -= n;
        oCanRead.notify_all();
    }
    return true;
}

size_t TAudioRing::Read(uint8_t* fDst, size_t fMax, size_t fAlign, int fWaitMs) {
    std::unique_lock l(oLock);
    oCanRead.wait_for(l, std::chrono::milliseconds(fWaitMs), [&] { return oWoken || oFill >= fAlign; });
    size_t want = std::min(fMax, oFill);
    // A trailing part of a frame stays in the ring until the rest of it arrives.
    want -= want % fAlign;
    const size_t cap = oBuf.size();
    size_t done = 0;
    while (done < want) {
        const size_t n = std::min(want - done, cap - oHead);
        std::memcpy(fDst + done, oBuf.data() + oHead, n);
        oHead = (oHead + n) % cap;
        oFill -= n;
        done += n;
    }
    if (done)
        oCanWrite.notify_all();
    return done;
}

size_t TAudioRing::Fill() const {
    std::lock_guard l(oLock);
    return oFill;
}

void TAudioRing::Wake() {
    std::lock_guard l(oLock);
    oWoken = true;
    oCanWrite.notify_all();
    oCanRead.notify_all();
}

void TAudioRing::Rearm() {
    std::lock_guard l(oLock);
    oWoken = false;
}
