// The M3U decoder on any bytes, both forms (.m3u and .m3u8).
#include "M3UText.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* fData, size_t fSize) {
    const QByteArray bytes(reinterpret_cast<const char*>(fData), qsizetype(fSize));
    DecodeM3ULines(bytes, false);
    DecodeM3ULines(bytes, true);
    return 0;
}
