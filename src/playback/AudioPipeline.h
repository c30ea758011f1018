#pragma once
// One playing stream: a decoder thread fills a ring buffer, an output thread
// empties it into the sink. Positions count what the sink has actually played.
// Control calls (Start, Halt, SeekTo, the queries) come from one thread.
#include "AudioDecoder.h"
#include "AudioRing.h"
#include "AudioSink.h"

#include <atomic>
#include <memory>
#include <thread>

class TAudioPipeline {
public:
    TAudioPipeline(IAudioSink& fSink, std::unique_ptr<TAudioDecoder> fDecoder, int fBufferMs);
    ~TAudioPipeline();
    TAudioPipeline(const TAudioPipeline&) = delete;
    TAudioPipeline& operator=(const TAudioPipeline&) = delete;

    const TAudioFormat& Format() const { return oDecoder->Format(); }
    // The output may change (fallback to the null sink) before Start.
    void SetSink(IAudioSink& fSink) { oSink = &fSink; }
    int64_t LengthFrames() const { return oLength; }

    void Start();           // plays from the current position
    void Halt();            // stops output, keeps the position (pause)
    bool Running() const { return oRunning; }
    bool SeekTo(int64_t fFrame);
    // Frames heard since the start of the file.
    int64_t PositionFrames() const;
    // The decoder reached the end and the sink played everything.
    bool Finished() const { return oDrained.load(); }
    bool Failed() const { return oFailed.load(); }

    void SetVolume(float fVolume) { oVolume.store(fVolume); }
    void SetMute(bool fMute) { oMute.store(fMute); }

private:
    void decodeLoop();
    void outputLoop();
    void applyVolume(uint8_t* fData, int fFrames) const;
    void join();

    IAudioSink* oSink;
    std::unique_ptr<TAudioDecoder> oDecoder;
    TAudioRing oRing;
    int64_t oLength = -1;
    int64_t oBase = 0;                   // file frame where the sink's count starts
    std::atomic<int64_t> oWritten{0};    // frames handed to the sink since oBase
    std::atomic<int64_t> oPlayed{0};     // frames heard since oBase
    std::atomic<bool> oDecodedAll{false}, oDrained{false}, oFailed{false}, oStop{false};
    std::atomic<float> oVolume{1.0f};
    std::atomic<bool> oMute{false};
    bool oRunning = false;
    std::thread oDecodeThread, oOutputThread;
};
