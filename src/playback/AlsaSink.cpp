// Exclusive bit-exact output: an ALSA hw device opened without plug or dmix,
// integer samples at the file's own rate and depth.
#include "DeviceSinks.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <vector>

namespace {
// Replaces ALSA's default error handler, which prints to stderr.
void quiet(const char*, int, const char*, int, const char*, ...) {}

// Owns one PCM handle, where a null oPcm means closed. Open negotiates oDeviceFormat, which may be
// narrower than the samples handed in, and Write converts to it.
class TAlsaSink final : public IAudioSink {
public:
    explicit TAlsaSink(QString fDevice) : oDevice(std::move(fDevice)) {}
    ~TAlsaSink() override { Close(); }
    QString Name() const override { return QStringLiteral("alsa ") + oDevice; }

    TSinkOpen Open(const TAudioFormat& fFormat, int) override {
        // The same format keeps the device open: queued audio is thrown away and the handle is
        // ready for new writes without negotiating again.
        if (oPcm && fFormat == oFmt) {
            Drop();
            return {};
        }
        Close();
        if (fFormat.Kind == TSampleKind::Float32)
            return {TSinkOpen::BadFormat, 0, QStringLiteral("integer samples only")};
        snd_lib_error_set_handler(quiet); // failures are reported by the engine
        // Mode 0 opens the device blocking, so snd_pcm_writei waits for room in the buffer and
        // paces the caller.
        int rc = snd_pcm_open(&oPcm, oDevice.toUtf8().constData(), SND_PCM_STREAM_PLAYBACK, 0);
        if (rc < 0) {
            oPcm = nullptr;
            // A device held by someone else is told apart from one that cannot be opened for other
            // reasons.
            if (rc == -EBUSY)
                return {TSinkOpen::Busy, 0, QString::fromUtf8(snd_strerror(rc))};
            return {TSinkOpen::NoDevice, 0, QString::fromUtf8(snd_strerror(rc))};
        }
        snd_pcm_hw_params_t* hw = nullptr;
        snd_pcm_hw_params_alloca(&hw);
        snd_pcm_hw_params_any(oPcm, hw);
        snd_pcm_hw_params_set_rate_resample(oPcm, hw, 0);
        snd_pcm_hw_params_set_access(oPcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
        unsigned maxRate = 0;
        int dir = 0;
        // The device's limit goes back to the caller: 192000 asked of a device that ends at 96000
        // returns RateTooHigh with 96000.
        if (snd_pcm_hw_params_get_rate_max(hw, &maxRate, &dir) == 0 && unsigned(fFormat.Rate) > maxRate) {
            Close();
            return {TSinkOpen::RateTooHigh, int(maxRate), QString()};
        }
        oDeviceFormat = SND_PCM_FORMAT_UNKNOWN;
        if (fFormat.Kind == TSampleKind::S16) {
            if (snd_pcm_hw_params_set_format(oPcm, hw, SND_PCM_FORMAT_S16_LE) == 0)
                oDeviceFormat = SND_PCM_FORMAT_S16_LE;
        } else {
            // The order matters: S32 takes the samples as they are, while both 24-bit layouts need
            // a conversion in Write. The first one accepted wins.
            for (snd_pcm_format_t f : {SND_PCM_FORMAT_S32_LE, SND_PCM_FORMAT_S24_LE, SND_PCM_FORMAT_S24_3LE})
                if (snd_pcm_hw_params_test_format(oPcm, hw, f) == 0 &&
                    snd_pcm_hw_params_set_format(oPcm, hw, f) == 0) {
                    oDeviceFormat = f;
                    break;
                }
        }
        unsigned rate = unsigned(fFormat.Rate);
        unsigned buffer = 400000, period = 50000;
        // Rate and channels must be met exactly or the open fails. Buffer and period times, 400 ms
        // and 50 ms, are only wishes that the device may round.
        if (oDeviceFormat == SND_PCM_FORMAT_UNKNOWN ||
            snd_pcm_hw_params_set_channels(oPcm, hw, unsigned(fFormat.Channels)) < 0 ||
            snd_pcm_hw_params_set_rate(oPcm, hw, rate, 0) < 0 ||
            snd_pcm_hw_params_set_buffer_time_near(oPcm, hw, &buffer, &dir) < 0 ||
            snd_pcm_hw_params_set_period_time_near(oPcm, hw, &period, &dir) < 0 ||
            snd_pcm_hw_params(oPcm, hw) < 0) {
            Close();
            return {TSinkOpen::BadFormat, 0, QStringLiteral("format not taken by the device")};
        }
        oFmt = fFormat;
        return {};
    }

    bool Write(const uint8_t* fData, int fFrames) override {
        if (!oPcm)
            return false;
        const void* data = fData;
        const size_t samples = size_t(fFrames) * size_t(oFmt.Channels);
        if (oDeviceFormat == SND_PCM_FORMAT_S24_LE || oDeviceFormat == SND_PCM_FORMAT_S24_3LE) {
            const int32_t* in = reinterpret_cast<const int32_t*>(fData);
            // Four bytes per sample suffice for both 24-bit layouts. The vector keeps its
            // capacity, so later writes of the same size allocate nothing.
            oScratch.resize(samples * 4);
            if (oDeviceFormat == SND_PCM_FORMAT_S24_LE) {
                int32_t* out = reinterpret_cast<int32_t*>(oScratch.data());
                // S24_LE wants the value in the low three bytes of a 32-bit word: 0x12345600
                // becomes 0x00123456.
                for (size_t i = 0; i < samples; ++i)
                    out[i] = in[i] >> 8;
            } else {
                for (size_t i = 0; i < samples; ++i) {
                    const uint32_t v = uint32_t(in[i]);
                    // Packed layout of three bytes, lowest first: 0x12345600 is stored as 56 34
                    // 12.
                    oScratch[i * 3] = uint8_t(v >> 8);
                    oScratch[i * 3 + 1] = uint8_t(v >> 16);
                    oScratch[i * 3 + 2] = uint8_t(v >> 24);
                }
            }
            data = oScratch.data();
        }
        // Physical width counts padding, so a stereo frame is 8 bytes in S24_LE but 6 in S24_3LE.
        // A wrong step here would misalign the rest after a partial write.
        const size_t bpf = size_t(snd_pcm_format_physical_width(oDeviceFormat) / 8) * size_t(oFmt.Channels);
        const uint8_t* p = static_cast<const uint8_t*>(data);
        snd_pcm_uframes_t left = snd_pcm_uframes_t(fFrames);
        while (left > 0) {
            const snd_pcm_sframes_t n = snd_pcm_writei(oPcm, p, left);
            if (n < 0) {
                // Recovers from an underrun or a suspend and retries from the same position, so no
                // frames are skipped. Other errors end the write.
                if (snd_pcm_recover(oPcm, int(n), 1) < 0)
                    return false;
                continue;
            }
            left -= snd_pcm_uframes_t(n);
            p += size_t(n) * bpf;
        }
        return true;
    }

    int64_t DelayFrames() override {
        snd_pcm_sframes_t d = 0;
        if (!oPcm || snd_pcm_delay(oPcm, &d) < 0 || d < 0)
            return 0;
        return d;
    }

    bool Drain() override {
        if (!oPcm || snd_pcm_drain(oPcm) < 0)
            return false;
        // A drained PCM accepts no writes until it is prepared again; the same holds after
        // snd_pcm_drop.
        snd_pcm_prepare(oPcm);
        return true;
    }

    void Drop() override {
        if (oPcm) {
            snd_pcm_drop(oPcm);
            snd_pcm_prepare(oPcm);
        }
    }

    void Close() override {
        if (oPcm)
            snd_pcm_close(oPcm);
        // The null handle makes a repeated Close harmless, which Open and the destructor rely on.
        oPcm = nullptr;
    }

private:
    QString oDevice;
    snd_pcm_t* oPcm = nullptr;
    snd_pcm_format_t oDeviceFormat = SND_PCM_FORMAT_UNKNOWN;
    TAudioFormat oFmt;
    std::vector<uint8_t> oScratch;
};
} // namespace

std::unique_ptr<IAudioSink> CreateAlsaSink(const QString& fDevice) {
    return std::make_unique<TAlsaSink>(fDevice);
}

QStringList ProbeAlsa() {
    QStringList out;
    snd_lib_error_set_handler(quiet);
    int card = -1;
    // Starting from -1 yields the first card, and ALSA sets card back to -1 after the last one.
    while (snd_card_next(&card) == 0 && card >= 0) {
        char* name = nullptr;
        if (snd_card_get_name(card, &name) == 0) {
            out << QStringLiteral("hw:%1,0  %2 (exclusive, bit-exact)")
                       .arg(card)
                       .arg(QString::fromUtf8(name));
            // ALSA allocates the name and leaves freeing it to the caller.
            free(name);
        }
    }
    return out;
}
