/*
 * Opens local audio files with FFmpeg's libavformat and reads the properties of one audio stream.
 * ReadFFmpegAudio goes through OpenLocalInput, which tests the path with IsRegularLocalFile before
 * FFmpeg gets to see it. Failure is a false result, with a reason in fError if the caller gave
 * one. ReadFFmpegAudio closes its context itself, while a direct caller of OpenLocalInput has to
 * do so.
 */
#include "FFmpegInput.h"

#include <QFileInfo>
#include <QRegularExpression>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <cmath>
#include <mutex>

namespace quorvel {

namespace {
QString avText(int fCode) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(fCode, buf, sizeof buf);
    return QString::fromUtf8(buf);
}
void setError(QString* fError, const QString& fText) {
    if (fError)
        *fError = fText;
}
} // namespace

bool LooksLikeUrl(const QString& fPath) {
    // The "+" asks for at least two characters before the colon, so "C:/a.mp3" is a path.
    // "Live:one.flac" counts as a URL, but "/music/Live:one.flac" does not.
    static const QRegularExpression url(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return url.match(fPath).hasMatch();
}

bool IsRegularLocalFile(const QString& fPath) {
    return !fPath.isEmpty() && !LooksLikeUrl(fPath) && QFileInfo(fPath).isFile();
}

bool OpenLocalInput(AVFormatContext** fContext, const QString& fPath, QString* fError) {
    // Damaged or misnamed files are reported by the program's own messages,
    // not by FFmpeg's log on standard error (the playback engine does the same).
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
    if (!IsRegularLocalFile(fPath)) {
        setError(fError, QFileInfo::exists(fPath) ? QStringLiteral("not a regular file")
                                                  : QStringLiteral("file not found"));
        return false;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The "file:" prefix keeps a name with a colon from being read as a URL.
    const QByteArray url = "file:" + QFileInfo(fPath).absoluteFilePath().toUtf8();
    const int rc = avformat_open_input(fContext, url.constData(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed before the result
    // is looked at, on success and failure alike.
    av_dict_free(&options);
    // On failure avformat_open_input has already freed the context, so there is nothing to close.
    if (rc < 0) {
        setError(fError, avText(rc));
        return false;
    }
    return true;
}

bool ReadFFmpegAudio(const QString& fPath, TFFmpegAudio& fAudio, QString* fError) {
    fAudio = {};
    AVFormatContext* ctx = nullptr;
    if (!OpenLocalInput(&ctx, fPath, fError))
        return false;
    // Holds a reference to ctx and closes it on every return below.
    struct Close {
        AVFormatContext*& c;
        ~Close() { avformat_close_input(&c); }
    } close{ctx};
    int rc = avformat_find_stream_info(ctx, nullptr);
    if (rc < 0) {
        setError(fError, avText(rc));
        return false;
    }
    const int audio = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio < 0) {
        setError(fError, QStringLiteral("no audio stream"));
        return false;
    }
    const AVStream* st = ctx->streams[audio];
    const AVCodecParameters* par = st->codecpar;
    if (par->sample_rate <= 0) {
        setError(fError, QStringLiteral("no sample rate"));
        return false;
    }
    fAudio.SampleRate = par->sample_rate;
    fAudio.Channels = par->ch_layout.nb_channels;
    fAudio.BitsPerSample = par->bits_per_raw_sample > 0 ? par->bits_per_raw_sample : par->bits_per_coded_sample;
    fAudio.Codec = QString::fromUtf8(avcodec_get_name(par->codec_id));
    // The container's duration is in units of AV_TIME_BASE: 185500000 / 1000000 = 185.5 s. The
    // stream's own counts in its time base: 8820000 at 1/44100 is 200 s.
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0)
        fAudio.DurationSec = double(ctx->duration) / AV_TIME_BASE;
    else if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        fAudio.DurationSec = double(st->duration) * av_q2d(st->time_base);
    // The stream's rate comes first, because the container's covers all streams together.
    const qint64 bits = par->bit_rate > 0 ? par->bit_rate : ctx->bit_rate;
    fAudio.BitRateKbps = int(std::llround(double(bits) / 1000.0));
    return true;
}

} // namespace quorvel
