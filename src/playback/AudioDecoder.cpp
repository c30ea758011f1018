/*
 * Decodes one local audio file to interleaved samples in a format the caller chooses, with FFmpeg
 * doing the demuxing, decoding and conversion. Open finds the stream and its properties, then
 * Configure builds the resampler, without which Read and Seek refuse to work. Read takes whole
 * frames from oPending and calls decodeMore when it runs dry; that feeds packets to the codec and
 * passes decoded frames to appendConverted, which fills the buffer. Seek jumps to a packet near
 * the target and leaves oSeekTarget set, so that appendConverted trims what comes before it.
 */
#include "AudioDecoder.h"

#include "FFmpegInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

namespace {
QString avError(int fCode) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(fCode, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

AVSampleFormat avFormatOf(TSampleKind fKind) {
    switch (fKind) {
    case TSampleKind::S16:
        return AV_SAMPLE_FMT_S16;
    case TSampleKind::S32:
        return AV_SAMPLE_FMT_S32;
    case TSampleKind::Float32:
        break;
    }
    return AV_SAMPLE_FMT_FLT;
}
} // namespace

// Also cleans up after a failed Open, which returns with whatever it had allocated; the FFmpeg
// free functions accept null pointers.
TAudioDecoder::~TAudioDecoder() {
    swr_free(&oSwr);
    av_frame_free(&oFrame);
    av_packet_free(&oPkt);
    avcodec_free_context(&oCtx);
    avformat_close_input(&oFmt);
}

bool TAudioDecoder::Open(const QString& fPath, QString& fErr) {
    oPath = fPath;
    // Only regular local files: a playlist row may name a URL, a FIFO or a
    // device.
    if (!quorvel::OpenLocalInput(&oFmt, fPath, &fErr))
        return false;
    int rc = avformat_find_stream_info(oFmt, nullptr);
    if (rc < 0) {
        fErr = avError(rc);
        return false;
    }
    const AVCodec* codec = nullptr;
    oStream = av_find_best_stream(oFmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (oStream < 0 || !codec) {
        fErr = QStringLiteral("no audio stream");
        return false;
    }
    oCtx = avcodec_alloc_context3(codec);
    if (!oCtx || avcodec_parameters_to_context(oCtx, oFmt->streams[oStream]->codecpar) < 0) {
        fErr = QStringLiteral("codec parameters");
        return false;
    }
    rc = avcodec_open2(oCtx, codec, nullptr);
    if (rc < 0) {
        fErr = avError(rc);
        return false;
    }
    // Tells the demuxer to drop packets of other streams, such as embedded cover art.
    for (unsigned i = 0; i < oFmt->nb_streams; ++i)
        if (int(i) != oStream)
            oFmt->streams[i]->discard = AVDISCARD_ALL;
    oSrcRate = oCtx->sample_rate;
    oSrcChannels = oCtx->ch_layout.nb_channels;
    // Mapping planar formats to their packed twins lets one test cover both layouts.
    const AVSampleFormat packed = av_get_packed_sample_fmt(oCtx->sample_fmt);
    oSrcInteger = packed == AV_SAMPLE_FMT_U8 || packed == AV_SAMPLE_FMT_S16 || packed == AV_SAMPLE_FMT_S32 ||
                  packed == AV_SAMPLE_FMT_S64;
    // The raw depth matters where samples sit in a wider type: 24-bit FLAC decodes to 32-bit
    // samples but reports 24. Without it the storage width is used, such as 2 bytes times 8 for
    // S16.
    oSrcBits = oCtx->bits_per_raw_sample > 0 ? oCtx->bits_per_raw_sample
                                             : av_get_bytes_per_sample(oCtx->sample_fmt) * 8;
    if (oSrcRate <= 0 || oSrcChannels <= 0) {
        fErr = QStringLiteral("no sample rate or channels");
        return false;
    }
    oPkt = av_packet_alloc();
    oFrame = av_frame_alloc();
    return oPkt && oFrame;
}

// Picks the integer format for output: 8 and 16-bit sources give S16, a 24-bit source gives S32
// with 24 valid bits, and a float source gives S32 with 32.
TAudioFormat TAudioDecoder::NativeIntegerFormat() const {
    TAudioFormat f;
    f.Rate = oSrcRate;
    f.Channels = oSrcChannels;
    if (oSrcInteger && oSrcBits <= 16) {
        f.Kind = TSampleKind::S16;
        f.ValidBits = 16;
    } else {
        f.Kind = TSampleKind::S32;
        f.ValidBits = oSrcInteger ? std::clamp(oSrcBits, 17, 32) : 32;
    }
    return f;
}

bool TAudioDecoder::resetResampler() {
    swr_free(&oSwr);
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, oOut.Channels);
    const int rc = swr_alloc_set_opts2(&oSwr, &outLayout, avFormatOf(oOut.Kind), oOut.Rate, &oCtx->ch_layout,
                                       oCtx->sample_fmt, oSrcRate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    if (rc < 0 || !oSwr)
        return false;
    // Channel counts stay the same: no remixing, so integer samples pass unchanged.
    av_opt_set_int(oSwr, "rematrix_maxval", 1, 0);
    return swr_init(oSwr) >= 0;
}

bool TAudioDecoder::Configure(const TAudioFormat& fOut) {
    if (!oCtx || fOut.Rate <= 0 || fOut.Channels != oSrcChannels)
        return false;
    oOut = fOut;
    return resetResampler();
}

int64_t TAudioDecoder::LengthFrames() const {
    if (!oFmt || oOut.Rate <= 0)
        return -1;
    const AVStream* st = oFmt->streams[oStream];
    // The stream's own duration is preferred to the container's, which is in microseconds:
    // 10000000 at 44100 Hz gives 441000 frames. -1 means unknown.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        return av_rescale_q(st->duration, st->time_base, AVRational{1, oOut.Rate});
    if (oFmt->duration != AV_NOPTS_VALUE && oFmt->duration > 0)
        return av_rescale_q(oFmt->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, oOut.Rate});
    return -1;
}

void TAudioDecoder::appendConverted(const uint8_t** fIn, int fInFrames, int64_t fStartFrame) {
    const int bpf = oOut.BytesPerFrame();
    // An upper bound that includes samples the resampler still holds, so the buffer is cut to the
    // real count after converting.
    const int cap = swr_get_out_samples(oSwr, fInFrames);
    if (cap <= 0)
        return;
    if (oPendingPos > 0) { // compact
        oPending.erase(oPending.begin(), oPending.begin() + long(oPendingPos));
        oPendingPos = 0;
    }
    const size_t old = oPending.size();
    oPending.resize(old + size_t(cap) * size_t(bpf));
    uint8_t* out = oPending.data() + old;
    const int got = swr_convert(oSwr, &out, cap, fIn, fInFrames);
    if (got <= 0) {
        oPending.resize(old);
        return;
    }
    oPending.resize(old + size_t(got) * size_t(bpf));
    if (oSeekTarget >= 0) {
        if (fStartFrame < 0)
            fStartFrame = oSeekTarget; // no timestamp: take the seek as exact
        // With a target of 10000, a chunk of 4096 frames starting at 8192 loses 1808 and keeps
        // 2288. A chunk wholly before the target is dropped and the target stays set for the next
        // one.
        const int64_t skip = std::clamp<int64_t>(oSeekTarget - fStartFrame, 0, got);
        oPending.erase(oPending.begin() + long(old),
                       oPending.begin() + long(old + size_t(skip) * size_t(bpf)));
        if (skip < got)
            oSeekTarget = -1;
    }
}

// True means progress, not data: a frame may have been trimmed away entirely, so Read checks the
// buffer again and loops.
bool TAudioDecoder::decodeMore() {
    while (!oError) {
        int rc = avcodec_receive_frame(oCtx, oFrame);
        if (rc == 0) {
            int64_t start = -1;
            const int64_t pts = oFrame->best_effort_timestamp;
            if (pts != AV_NOPTS_VALUE) {
                const AVStream* st = oFmt->streams[oStream];
                // Timestamps are counted from the stream's start, so its first frame is 0; Seek
                // adds the same offset back.
                const int64_t t0 = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
                start = av_rescale_q(pts - t0, st->time_base, AVRational{1, oOut.Rate});
            }
            appendConverted(const_cast<const uint8_t**>(oFrame->extended_data), oFrame->nb_samples, start);
            av_frame_unref(oFrame);
            return true;
        }
        if (rc == AVERROR_EOF) {
            oInputEnded = true;
            if (!oFlushedSwr) { // the resampler's tail
                oFlushedSwr = true;
                // A seek still pending at the end found no audio at its target. The tail has no
                // timestamp and would be taken as exact, so it is left out.
                if (oSeekTarget < 0)
                    appendConverted(nullptr, 0, -1);
                return oPending.size() > oPendingPos;
            }
            return false;
        }
        // EAGAIN only means that the codec wants another packet. Other errors stick in oError
        // until the next Seek.
        if (rc != AVERROR(EAGAIN)) {
            oError = true;
            return false;
        }
        rc = av_read_frame(oFmt, oPkt);
        if (rc < 0) {
            // The null packet makes the codec give out the frames it still holds and then report
            // the end.
            avcodec_send_packet(oCtx, nullptr); // drain
            continue;
        }
        if (oPkt->stream_index == oStream) {
            rc = avcodec_send_packet(oCtx, oPkt);
            // A damaged packet is skipped, as players do.
            (void)rc;
        }
        av_packet_unref(oPkt);
    }
    return false;
}

int TAudioDecoder::Read(uint8_t* fDst, int fFrames) {
    if (!oSwr)
        return -1;
    const size_t bpf = size_t(oOut.BytesPerFrame());
    int done = 0;
    while (done < fFrames) {
        const size_t avail = (oPending.size() - oPendingPos) / bpf;
        if (avail == 0) {
            if (oInputEnded && oFlushedSwr)
                break;
            if (!decodeMore()) {
                // Frames already copied are returned first; the error shows as -1 on the next
                // call.
                if (oError && done == 0)
                    return -1;
                if (oPending.size() - oPendingPos < bpf)
                    break;
            }
            continue;
        }
        const size_t n = std::min(avail, size_t(fFrames - done));
        std::memcpy(fDst + size_t(done) * bpf, oPending.data() + oPendingPos, n * bpf);
        oPendingPos += n * bpf;
        done += int(n);
        if (oPendingPos == oPending.size()) {
            oPending.clear();
            oPendingPos = 0;
        }
    }
    return done;
}

bool TAudioDecoder::Seek(int64_t fFrame) {
    if (!oFmt || !oSwr)
        return false;
    if (fFrame < 0)
        fFrame = 0;
    const AVStream* st = oFmt->streams[oStream];
    int64_t ts = av_rescale_q(fFrame, AVRational{1, oOut.Rate}, st->time_base);
    if (st->start_time != AV_NOPTS_VALUE)
        ts += st->start_time;
    // Landing at or before the target lets trimming reach the exact frame. The second try also
    // accepts positions that are not key frames.
    if (av_seek_frame(oFmt, oStream, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(oFmt, oStream, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
        return false;
    // Discards frames from the old position and ends drain mode, so seeking back works after the
    // end was reached.
    avcodec_flush_buffers(oCtx);
    oPending.clear();
    oPendingPos = 0;
    oInputEnded = false;
    oFlushedSwr = false;
    oError = false;
    oSeekTarget = fFrame;
    // A new resampler keeps samples from before the jump out of the output.
    return resetResampler();
}
