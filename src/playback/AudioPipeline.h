#pragma once
// One playing stream: a decoder thread fills a ring buffer, an output thread
// empties it into the sink. Positions count what the sink has actually played.
// A following file of the same format can be chained (SetNext): its samples
// follow the last sample of the current file without a gap, and Adopt makes
// it the current file once the output has crossed into it.
// Control calls (Start, Halt, SeekTo, SetNext, Adopt, the queries) come from
// one thread.
#include "AudioDecoder.h"
#include "AudioRing.h"
#include "AudioSink.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class TAudioPipeline {
public:
    TAudioPipeline(IAudioSink& fSink, std::unique_ptr<TAudioDecoder> fDecoder, int fBufferMs);
    ~TAudioPipeline();
    TAudioPipeline(const TAudioPipeline&) = delete;
    TAudioPipeline& operator=(const TAudioPipeline&) = delete;

    const TAudioFormat& Format() const { return oFormat; }
    int64_t LengthFrames() const { return oLength; }
    // The output may change (fallback to the null sink) before Start.
    void SetSink(IAudioSink& fSink) { oSink = &fSink; }

    void Start(); // plays from the current position
    void Halt();  // stops output, keeps the position (pause)
    bool Running() const { return oRunning; }
    bool SeekTo(int64_t fFrame);
    // Frames of the current file heard so far.
    int64_t PositionFrames() const;
    // The decoder reached the end and the sink played everything.
    bool Finished() const { return oDrained.load(); }
    bool Failed() const { return oFailed.load(); }

    // Chains the file to play after this one (same format); false when a
    // chained file has already started decoding.
    bool SetNext(std::unique_ptr<TAudioDecoder> fNext);
    void ClearNext();
    // Decoding has moved on to the chained file (it can no longer change).
    bool ChainStarted() const;
    // The output has played the last sample of the current file and goes on
    // with the chained one.
    bool CrossedIntoNext() const;
    // Makes the chained file the current one (after CrossedIntoNext).
    void Adopt();

    void SetVolume(float fVolume) { oVolume.store(fVolume); }
    void SetMute(bool fMute) { oMute.store(fMute); }

private:
    void decodeLoop();
    void outputLoop();
    void applyVolume(uint8_t* fData, int fFrames) const;
    void join();

    IAudioSink* oSink;
    TAudioFormat oFormat;
    std::unique_ptr<TAudioDecoder> oDecoder;  // the one the decoder thread reads
    std::unique_ptr<TAudioDecoder> oNext;     // chained, not yet reached
    std::unique_ptr<TAudioDecoder> oPrevious; // the current file once decoding moved on
    mutable std::mutex oChainLock;
    int64_t oBoundary = -1; // frames since the count started where the next file begins
    TAudioRing oRing;
    int64_t oLength = -1;
    int64_t oOrigin = 0;              // file frame at which the sink's count starts
    int64_t oDecoded = 0;             // frames decoded since the count started (decoder thread)
    std::atomic<int64_t> oWritten{0}; // frames handed to the sink since the count started
    std::atomic<int64_t> oPlayed{0};  // frames heard since the count started
    std::atomic<bool> oDecodedAll{false}, oDrained{false}, oFailed{false}, oStop{false};
    std::atomic<float> oVolume{1.0f};
    std::atomic<bool> oMute{false};
    bool oRunning = false;
    std::thread oDecodeThread, oOutputThread;
};
