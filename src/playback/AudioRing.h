#pragma once
// Byte ring between the decoder thread (writer) and the output thread
// (reader). Both sides block until there is room or data, or until Wake().
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class TAudioRing {
public:
    void Reset(size_t fCapacity);
    void Clear();
    // Copies all of fData in, blocking while full; false when woken by Wake().
    bool Write(const uint8_t* fData, size_t fBytes);
    // Copies up to fMax bytes out (a multiple of fAlign), waiting at most
    // fWaitMs for data; returns the count (0 when none).
    size_t Read(uint8_t* fDst, size_t fMax, size_t fAlign, int fWaitMs);
    size_t Fill() const;
    void Wake(); // releases blocked callers until Rearm()
    void Rearm();

private:
    mutable std::mutex oLock;
    std::condition_variable oCanWrite, oCanRead;
    std::vector<uint8_t> oBuf;
    size_t oHead = 0, oFill = 0;
    bool oWoken = false;
};
