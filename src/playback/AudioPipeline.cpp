/*
 * Two threads move PCM from a decoder through the ring to the sink: decodeLoop blocks while the
 * ring is full, and outputLoop scales the samples and blocks in the sink's Write, which sets the
 * pace. The frame counters restart at zero after a seek, and oOrigin turns them into file
 * positions. Whatever repositions the stream first ends both threads through join, so that
 * decoders and counters can be changed without them. oChainLock covers the hand-over from one
 * decoder to the next, which happens while both threads run.
 */
#include "AudioPipeline.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {
constexpr int kChunkMs = 20;
}

// The members are initialised in declaration order, so oFormat is copied from fDecoder before the
// pointer is moved into oDecoder.
TAudioPipeline::TAudioPipeline(IAudioSink& fSink, std::unique_ptr<TAudioDecoder> fDecoder, int fBufferMs)
    : oSink(&fSink), oFormat(fDecoder->Format()), oDecoder(std::move(fDecoder)) {
    const TAudioFormat& f = oFormat;
    const int ms = std::clamp(fBufferMs, 100, 10000);
    // Dividing before the multiplication by the frame size keeps the capacity a whole number of
    // frames: 44100 Hz, 200 ms and 8 bytes per frame give 8820 frames, or 70560 bytes.
    oRing.Reset(size_t(f.Rate) * size_t(ms) / 1000 * size_t(f.BytesPerFrame()));
    oLength = oDecoder->LengthFrames();
}

TAudioPipeline::~TAudioPipeline() {
    join();
}

void TAudioPipeline::join() {
    // The flag goes up before the wake, so a thread released from the ring finds it set. Both
    // flags are lowered again after the joins, otherwise the threads of the next Start would end
    // at once.
    oStop.store(true);
    oRing.Wake();
    if (oDecodeThread.joinable())
        oDecodeThread.join();
    if (oOutputThread.joinable())
        oOutputThread.join();
    oRing.Rearm();
    oStop.store(false);
    oRunning = false;
}

void TAudioPipeline::Start() {
    if (oRunning)
        return;
    oRunning = true;
    oDrained.store(false);
    if (!oDecodedAll.load())
        oDecodeThread = std::thread([this] { decodeLoop(); });
    oOutputThread = std::thread([this] { outputLoop(); });
}

void TAudioPipeline::Halt() {
    if (!oRunning)
        return;
    const bool drained = oDrained.load();
    join();
    if (!drained) {
        // What the sink holds is dropped; playback resumes from what was heard.
        const int64_t heard = std::max<int64_t>(0, oWritten.load() - oSink->DelayFrames());
        oSink->Drop();
        // join has cleared oRunning, so SeekTo repositions without restarting. Frames in the ring
        // that were not heard are decoded again: with 48000 written and 4800 still in the device,
        // playback resumes 43200 frames after oOrigin.
        SeekTo(std::max<int64_t>(0, oOrigin + heard));
    }
}

bool TAudioPipeline::SeekTo(int64_t fFrame) {
    const bool wasRunning = oRunning;
    join();
    oSink->Drop();
    if (oLength >= 0)
        fFrame = std::min(fFrame, oLength);
    fFrame = std::max<int64_t>(fFrame, 0);
    oRing.Clear();
    {
        std::lock_guard l(oChainLock);
        if (oBoundary >= 0) { // decoding had moved on to the chained file: back to this one
            oNext = std::move(oDecoder);
            // The chained decoder has already given up some of its samples, so it is rewound to
            // begin at its first frame when its turn comes again.
            oNext->Seek(0);
            oDecoder = std::move(oPrevious);
            oBoundary = -1;
        }
    }
    const bool ok = oDecoder->Seek(fFrame);
    oOrigin = fFrame;
    oDecoded = 0;
    oWritten.store(0);
    oPlayed.store(0);
    oDecodedAll.store(false);
    oDrained.store(false);
    if (wasRunning)
        Start();
    return ok;
}

int64_t TAudioPipeline::PositionFrames() const {
    const int64_t p = std::max<int64_t>(0, oOrigin + oPlayed.load());
    return oLength >= 0 ? std::min(p, oLength) : p;
}

bool TAudioPipeline::SetNext(std::unique_ptr<TAudioDecoder> fNext) {
    std::lock_guard l(oChainLock);
    if (oBoundary >= 0 || !fNext || !(fNext->Format() == oFormat))
        return false;
    oNext = std::move(fNext);
    // A stream that has already drained has nothing to chain to.
    return !oDrained.load();
}

void TAudioPipeline::ClearNext() {
    std::lock_guard l(oChainLock);
    oNext.reset();
}

bool TAudioPipeline::ChainStarted() const {
    std::lock_guard l(oChainLock);
    return oBoundary >= 0;
}

bool TAudioPipeline::CrossedIntoNext() const {
    std::lock_guard l(oChainLock);
    return oBoundary >= 0 && oPlayed.load() >= oBoundary;
}

void TAudioPipeline::Adopt() {
    std::lock_guard l(oChainLock);
    if (oBoundary < 0)
        return;
    // The counters run on without a reset, so a negative origin makes the new file start at zero:
    // with oBoundary 341000 and oPlayed 345410 the position becomes 4410.
    oOrigin = -oBoundary;
    oBoundary = -1;
    oPrevious.reset();
    oLength = oDecoder->LengthFrames();
}

void TAudioPipeline::decodeLoop() {
    const TAudioFormat f = oFormat;
    const int frames = std::max(64, f.Rate * kChunkMs / 1000);
    std::vector<uint8_t> buf(size_t(frames) * size_t(f.BytesPerFrame()));
    while (!oStop.load()) {
        const int n = oDecoder->Read(buf.data(), frames);
        if (n < 0) {
            oFailed.store(true);
            oDecodedAll.store(true);
            break;
        }
        if (n == 0) {
            std::lock_guard l(oChainLock);
            if (oNext && oBoundary < 0) { // go on with the chained file, sample after sample
                // oDecoded counts from the same start as oPlayed, which lets CrossedIntoNext
                // compare the two. The finished decoder is kept in oPrevious because SeekTo may
                // still have to return to it.
                oBoundary = oDecoded;
                oPrevious = std::move(oDecoder);
                oDecoder = std::move(oNext);
                continue;
            }
            oDecodedAll.store(true);
            break;
        }
        oDecoded += n;
        if (!oRing.Write(buf.data(), size_t(n) * size_t(f.BytesPerFrame())))
            break;
    }
    oRing.Wake(); // the output side sees the end without waiting
}

void TAudioPipeline::applyVolume(uint8_t* fData, int fFrames) const {
    const float v = oMute.load() ? 0.0f : std::clamp(oVolume.load(), 0.0f, 1.0f);
    if (v == 1.0f)
        return; // full volume leaves samples untouched (bit-exact path)
    const TAudioFormat& f = oFormat;
    const size_t n = size_t(fFrames) * size_t(f.Channels);
    if (v == 0.0f) {
        std::memset(fData, 0, n * size_t(f.BytesPerSample()));
        return;
    }
    switch (f.Kind) {
    case TSampleKind::Float32: {
        float* s = reinterpret_cast<float*>(fData);
        for (size_t i = 0; i < n; ++i)
            s[i] *= v;
        break;
    }
    case TSampleKind::S16: {
        int16_t* s = reinterpret_cast<int16_t*>(fData);
        for (size_t i = 0; i < n; ++i)
            s[i] = int16_t(float(s[i]) * v);
        break;
    }
    case TSampleKind::S32: {
        int32_t* s = reinterpret_cast<int32_t*>(fData);
        // Double holds each 32-bit value exactly, where float with its 24 significant bits would
        // turn 16777217 into 16777216.
        for (size_t i = 0; i < n; ++i)
            s[i] = int32_t(double(s[i]) * v);
        break;
    }
    }
}

void TAudioPipeline::outputLoop() {
    const TAudioFormat f = oFormat;
    const size_t bpf = size_t(f.BytesPerFrame());
    const int frames = std::max(64, f.Rate * kChunkMs / 1000);
    std::vector<uint8_t> buf(size_t(frames) * bpf);
    std::chrono::steady_clock::time_point endSeen{};
    int64_t endDelay = -1;
    while (!oStop.load()) {
        const size_t got = oRing.Read(buf.data(), buf.size(), bpf, kChunkMs);
        if (got == 0) {
            if (oStop.load())
                break;
            // oDecodedAll is read before the fill level: once it is set nothing more is written,
            // so a ring found empty stays empty. The other way round, a last chunk could arrive
            // between the two reads and be lost.
            if (oDecodedAll.load() && oRing.Fill() < bpf) {
                // End of file: wait for the device to play out what it holds.
                if (oSink->Drain()) {
                    oPlayed.store(oWritten.load());
                    oDrained.store(true);
                    break;
                }
                const int64_t delay = oSink->DelayFrames();
                oPlayed.store(std::max<int64_t>(0, oWritten.load() - delay));
                const auto now = std::chrono::steady_clock::now();
                // Only the first delay seen sets the deadline: 4410 frames at 44100 Hz allow 100
                // ms plus the extra second.
                if (endDelay < 0) {
                    endDelay = delay;
                    endSeen = now;
                }
                // A device that never reports an empty buffer is taken as
                // drained once it had a second more than it asked for.
                const bool overdue =
                    now - endSeen > std::chrono::milliseconds(1000 + endDelay * 1000 / std::max(1, f.Rate));
                if (delay <= 0 || overdue) {
                    oPlayed.store(oWritten.load());
                    oDrained.store(true);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            continue;
        }
        const int n = int(got / bpf);
        applyVolume(buf.data(), n);
        if (!oSink->Write(buf.data(), n)) {
            oFailed.store(true);
            oDrained.store(true);
            break;
        }
        oWritten.fetch_add(n);
        oPlayed.store(std::max<int64_t>(0, oWritten.load() - oSink->DelayFrames()));
    }
}
