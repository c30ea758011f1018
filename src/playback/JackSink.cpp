// Low-latency output: a JACK client with two ports. The decoder delivers
// stereo float at the server's rate; the process callback takes it from a
// single-producer ring.
#include "DeviceSinks.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {
// Handed to JACK as its error and info handler, so that a missing server prints nothing to the
// console.
void silent(const char*) {}

// The feeding thread advances oWrite and the JACK callback advances oRead. Both count frames and
// keep growing; the place in the ring is the count modulo its capacity, so oWrite - oRead is the
// number of queued frames.
class TJackSink final : public IAudioSink {
public:
    // The callback uses oRing through a raw pointer to this object, so the client must be closed
    // before the members go.
    ~TJackSink() override { Close(); }
    QString Name() const override { return QStringLiteral("jack"); }

    // Connects on demand. The answer 0 means no server, which makes TBassPlayerASIO fall back to
    // the null sink.
    int FixedRate() override {
        if (!connect())
            return 0;
        return int(jack_get_sample_rate(oClient));
    }

    TSinkOpen Open(const TAudioFormat& fFormat, int fBufferMs) override {
        if (!connect())
            return {TSinkOpen::NoDevice, 0, QStringLiteral("no JACK server")};
        // The callback copies samples without converting them, so another kind, channel count or
        // rate cannot be accepted.
        if (fFormat.Kind != TSampleKind::Float32 || fFormat.Channels != 2 ||
            fFormat.Rate != int(jack_get_sample_rate(oClient)))
            return {TSinkOpen::BadFormat, 0, QStringLiteral("stereo float at the server's rate only")};
        if (oRing.empty()) {
            // A short queue: this is the low-latency output (the ring buffer
            // before it holds the rest of BufferMilliSeconds).
            (void)fBufferMs;
            // A tenth of a second plus two server periods: at 48000 Hz with 1024-frame periods
            // that is 4800 + 2048 = 6848 frames, stored as 13696 floats.
            const size_t frames = size_t(fFormat.Rate) / 10 + 2 * size_t(jack_get_buffer_size(oClient));
            oRing.assign(frames * 2, 0.0f);
        }
        oRate = fFormat.Rate;
        Drop();
        return {};
    }

    // Blocks until all frames are in the ring, copying as much as fits each time. False means the
    // server took nothing for about two seconds.
    bool Write(const uint8_t* fData, int fFrames) override {
        const float* in = reinterpret_cast<const float*>(fData);
        const size_t cap = oRing.size() / 2;
        size_t done = 0;
        int idle = 0;
        while (done < size_t(fFrames)) {
            // The acquire load pairs with the callback's release store of oRead, so a slot is
            // overwritten only after the callback has finished reading it.
            const size_t w = oWrite.load(std::memory_order_relaxed),
                         r = oRead.load(std::memory_order_acquire);
            const size_t room = cap - (w - r);
            if (room == 0) {
                if (++idle > 1000) // the server stopped taking samples for two seconds
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            idle = 0;
            const size_t n = std::min(room, size_t(fFrames) - done);
            for (size_t i = 0; i < n; ++i) {
                // With a capacity of 6848, frame count 6847 lands in the last slot and 6848 wraps
                // to slot 0; the factor 2 is for the interleaved left and right samples.
                const size_t slot = ((w + i) % cap) * 2;
                oRing[slot] = in[(done + i) * 2];
                oRing[slot + 1] = in[(done + i) * 2 + 1];
            }
            // Published after the samples are copied, so the callback never sees a count that
            // covers unwritten slots.
            oWrite.store(w + n, std::memory_order_release);
            done += n;
        }
        return true;
    }

    // For example, 4800 queued frames and a 1024-frame period give 5824; an empty ring gives 0.
    int64_t DelayFrames() override {
        if (!oClient)
            return 0;
        const int64_t queued = int64_t(oWrite.load() - oRead.load());
        // Queued samples, plus the period the server is playing while there are any.
        return queued > 0 ? queued + int64_t(jack_get_buffer_size(oClient)) : 0;
    }

    // Asks the callback to skip what is queued, so that the reading side moves its own counter.
    // The wait ends after 100 sleeps of 2 ms, so a server that no longer runs the callback cannot
    // hang the caller; the counter is then moved from here.
    void Drop() override {
        oDropRequest.store(true);
        for (int i = 0; i < 100 && oDropRequest.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        oDropRequest.store(false);
        oRead.store(oWrite.load());
    }

    void Close() override {
        if (oClient) {
            // Deactivating first takes the client out of the server's processing, so the callback
            // has stopped before the client is closed.
            jack_deactivate(oClient);
            jack_client_close(oClient);
        }
        oClient = nullptr;
    }

private:
    // Returns at once when a client exists. On failure oClient is null, so the next call tries
    // again.
    bool connect() {
        if (oClient)
            return true;
        jack_status_t status;
        jack_set_error_function(silent);
        jack_set_info_function(silent);
        // JackNoStartServer: a server that is not running is not launched.
        oClient = jack_client_open("QuorvelPlayLite", JackNoStartServer, &status);
        if (!oClient)
            return false;
        oPorts[0] = jack_port_register(oClient, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        oPorts[1] = jack_port_register(oClient, "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(oClient, &TJackSink::process, this);
        // Ports and callback are set up before activation, because the callback may run from that
        // moment on.
        if (!oPorts[0] || !oPorts[1] || jack_activate(oClient) != 0) {
            jack_client_close(oClient);
            oClient = nullptr;
            return false;
        }
        // JACK connects only ports of active clients, so this follows jack_activate. The list ends
        // with a null pointer, hence the phys[i] test with a single physical port, and must be
        // freed with jack_free. Without physical ports the client stays usable but unconnected.
        if (const char** phys = jack_get_ports(oClient, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                               JackPortIsPhysical | JackPortIsInput)) {
            for (int i = 0; i < 2 && phys[i]; ++i)
                jack_connect(oClient, jack_port_name(oPorts[i]), phys[i]);
            jack_free(phys);
        }
        return true;
    }

    // Runs on JACK's real-time thread, so it must not block, lock or allocate. It fills both port
    // buffers completely, with silence once the ring is empty.
    static int process(jack_nframes_t fFrames, void* fArg) {
        auto* self = static_cast<TJackSink*>(fArg);
        auto* l = static_cast<float*>(jack_port_get_buffer(self->oPorts[0], fFrames));
        auto* r = static_cast<float*>(jack_port_get_buffer(self->oPorts[1], fFrames));
        size_t rd = self->oRead.load(std::memory_order_relaxed);
        const size_t w = self->oWrite.load(std::memory_order_acquire);
        // Jumping to the write counter discards the queue; clearing the flag releases the waiting
        // Drop.
        if (self->oDropRequest.load()) {
            rd = w;
            self->oDropRequest.store(false);
        }
        const size_t cap = self->oRing.size() / 2;
        for (jack_nframes_t i = 0; i < fFrames; ++i) {
            if (rd < w && cap) {
                const size_t slot = (rd % cap) * 2;
                l[i] = self->oRing[slot];
                r[i] = self->oRing[slot + 1];
                ++rd;
            } else {
                l[i] = r[i] = 0.0f;
            }
        }
        self->oRead.store(rd, std::memory_order_release);
        return 0;
    }

    jack_client_t* oClient = nullptr;
    jack_port_t* oPorts[2] = {nullptr, nullptr};
    std::vector<float> oRing;
    std::atomic<size_t> oWrite{0}, oRead{0};
    std::atomic<bool> oDropRequest{false};
    int oRate = 0;
};
} // namespace

std::unique_ptr<IAudioSink> CreateJackSink() {
    return std::make_unique<TJackSink>();
}

// Uses a short-lived client of its own, so it does not depend on a sink being open.
QStringList ProbeJack() {
    jack_status_t status;
    jack_set_error_function(silent);
    jack_set_info_function(silent);
    jack_client_t* c = jack_client_open("QuorvelPlayLite-probe", JackNoStartServer, &status);
    if (!c)
        return {};
    const QString line =
        QStringLiteral("JACK server at %1 Hz (low latency, stereo)").arg(jack_get_sample_rate(c));
    jack_client_close(c);
    return {line};
}
