// The null output: takes samples at the pace a sound card would (a 100 ms
// device buffer drained in real time), or at once in fast mode, and can
// write what it receives to a WAV file.
#include "AudioSink.h"
#include "WavWriter.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;

// Keeps a simulated playing position: oWritten counts the frames received, and playedAt works out
// from the clock how many of them a card would have played.
class TNullSink final : public IAudioSink {
public:
    TNullSink(const TAudioOutputOptions& fOptions, int fFixedRate) : oOptions(fOptions), oFixedRate(fFixedRate) {}
    ~TNullSink() override { Close(); }

    QString Name() const override { return QStringLiteral("null"); }
    int FixedRate() override { return oFixedRate; }

    TSinkOpen Open(const TAudioFormat& fFormat, int) override {
        const TAudioOutputOptions& o = oOptions;
        // A limit of 0 means any rate. The refusal lets TBassPlayerWASAPI show its sample-rate
        // message without a real device.
        if (o.NullMaxRate > 0 && fFormat.Rate > o.NullMaxRate)
            return {TSinkOpen::RateTooHigh, o.NullMaxRate, QString()};
        oFast = o.Fast;
        // An open capture of the same format is kept, so consecutive files go into one recording.
        if (!o.CaptureFile.isEmpty() && (!oCapture.IsOpen() || !(oCapture.Format() == fFormat)))
            oCapture.Open(o.CaptureFile, fFormat);
        oFmt = fFormat;
        oBufferFrames = std::max(1, fFormat.Rate / 10);
        Drop();
        return {};
    }

    bool Write(const uint8_t* fData, int fFrames) override {
        oCapture.Write(fData, fFrames);
        const Clock::time_point now = Clock::now();
        // playedAt is capped at oWritten, so reaching it means the simulated buffer has run dry.
        // Without a restart, the idle time would count as playing time for the new samples.
        if (playedAt(now) >= oWritten) { // underrun or first write: the clock starts again
            oClockStart = now;
            oPlayedBase = oWritten;
        }
        oWritten += fFrames;
        if (oFast)
            return true;
        // At 44100 Hz, a first write of 8820 frames is 4410 over the buffer, so the call sleeps
        // about 100 ms.
        const int64_t ahead = oWritten - playedAt(Clock::now());
        if (ahead > oBufferFrames)
            std::this_thread::sleep_for(
                std::chrono::microseconds((ahead - oBufferFrames) * 1000000 / oFmt.Rate));
        return true;
    }

    int64_t DelayFrames() override {
        if (oFast)
            return 0;
        return oWritten - playedAt(Clock::now());
    }

    void Drop() override {
        oWritten = 0;
        oPlayedBase = 0;
        oClockStart = Clock::now();
    }

    void Close() override { oCapture.Close(); }

private:
    // The base plus the frames due since oClockStart, never more than was written: half a second
    // at 44100 Hz adds 22050. In fast mode, and before a format is set, everything counts as
    // played.
    int64_t playedAt(Clock::time_point fNow) const {
        if (oFast || oFmt.Rate <= 0)
            return oWritten;
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(fNow - oClockStart).count();
        return std::min(oWritten, oPlayedBase + int64_t(us) * oFmt.Rate / 1000000);
    }

    // A copy, so later changes to the engine's options do not reach a sink already made.
    const TAudioOutputOptions oOptions;
    int oFixedRate = 0;
    bool oFast = false;
    TAudioFormat oFmt;
    int64_t oBufferFrames = 4410;
    int64_t oWritten = 0;
    int64_t oPlayedBase = 0;
    Clock::time_point oClockStart = Clock::now();
    TWavWriter oCapture;
};
} // namespace

std::unique_ptr<IAudioSink> CreateNullSink(const TAudioOutputOptions& fOptions, int fFixedRate) {
    return std::make_unique<TNullSink>(fOptions, fFixedRate);
}
