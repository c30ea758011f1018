// Shared desktop output through PulseAudio (PipeWire's pulse server on
// current desktops): float samples at the file's rate, one stream per player.
#include "DeviceSinks.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>

namespace {
// A null oPa means no open stream; the methods test it before using the connection, so calls
// before Open or after Close do no harm.
class TPulseSink final : public IAudioSink {
public:
    ~TPulseSink() override { Close(); }
    QString Name() const override { return QStringLiteral("pulse"); }

    TSinkOpen Open(const TAudioFormat& fFormat, int fBufferMs) override {
        // The same format keeps the connection and just discards queued sound; the new fBufferMs
        // has no effect in that case.
        if (oPa && fFormat == oFmt) {
            Drop();
            return {};
        }
        Close();
        // Must come before the casts below: ss.channels holds only 8 bits.
        if (fFormat.Kind != TSampleKind::Float32 || fFormat.Channels > int(PA_CHANNELS_MAX))
            return {TSinkOpen::BadFormat, 0, QStringLiteral("pulse takes float samples")};
        pa_sample_spec ss;
        ss.format = PA_SAMPLE_FLOAT32LE;
        ss.rate = uint32_t(fFormat.Rate);
        ss.channels = uint8_t(fFormat.Channels);
        pa_buffer_attr attr;
        // For these fields, the value -1 leaves the choice to the server.
        attr.maxlength = uint32_t(-1);
        // Milliseconds become microseconds, then bytes: 100 ms of 44100 Hz stereo float is 4410
        // frames of 8 bytes, 35280. A request of 400 ms counts as 250.
        attr.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(std::clamp(fBufferMs, 50, 250)) * 1000, &ss));
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(-1);
        int err = 0;
        oPa = pa_simple_new(nullptr, "QuorvelPlayLite", PA_STREAM_PLAYBACK, nullptr, "Music", &ss, nullptr,
                            &attr, &err);
        if (!oPa)
            return {TSinkOpen::NoDevice, 0, QString::fromUtf8(pa_strerror(err))};
        oFmt = fFormat;
        return {};
    }

    bool Write(const uint8_t* fData, int fFrames) override {
        int err = 0;
        return oPa && pa_simple_write(oPa, fData, size_t(fFrames) * size_t(oFmt.BytesPerFrame()), &err) == 0;
    }

    int64_t DelayFrames() override {
        if (!oPa)
            return 0;
        int err = 0;
        const pa_usec_t us = pa_simple_get_latency(oPa, &err);
        // The error value is the largest unsigned number, so it is caught before the conversion to
        // frames.
        if (us == pa_usec_t(-1))
            return 0;
        // Widening first keeps the product in 64 bits: 20000 us at 48000 Hz is 960 frames.
        return int64_t(us) * oFmt.Rate / 1000000;
    }

    bool Drain() override {
        int err = 0;
        // Also starts a stream whose data never reached the pre-buffer level.
        return oPa && pa_simple_drain(oPa, &err) == 0;
    }

    void Drop() override {
        int err = 0;
        if (oPa)
            pa_simple_flush(oPa, &err);
    }

    void Close() override {
        if (oPa)
            pa_simple_free(oPa);
        oPa = nullptr;
    }

private:
    pa_simple* oPa = nullptr;
    TAudioFormat oFmt;
};
} // namespace

std::unique_ptr<IAudioSink> CreatePulseSink() {
    return std::make_unique<TPulseSink>();
}

QStringList ProbePulse() {
    pa_sample_spec ss{PA_SAMPLE_FLOAT32LE, 44100, 2};
    int err = 0;
    // Only a real connection shows that a server answers; the stream is freed at once, with
    // nothing played.
    pa_simple* pa = pa_simple_new(nullptr, "QuorvelPlayLite", PA_STREAM_PLAYBACK, nullptr, "probe", &ss,
                                  nullptr, nullptr, &err);
    if (!pa)
        return {};
    pa_simple_free(pa);
    return {QStringLiteral("PulseAudio default output (shared desktop mixer)")};
}
