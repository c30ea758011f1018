/*
 * Fills queue tracks from audio files through a replaceable reader, with the tag library as the
 * default. The two built-in readers reset the track only once the file has been read, so a failure
 * leaves it as it was. ReadTrackFromFile does not go on to FFmpeg when its reader fails. Both
 * built-in readers turn the length into a day fraction by way of minutes and seconds text, so it
 * is in whole seconds.
 */
#include "TrackReader.h"

#include "AudioFile.h"
#include "FFmpegInput.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QRegularExpression>

#include <cmath>

namespace {
// A local static is built on first use, so a reader can be set even while other statics are still
// being initialised.
TTrackFileReader& customReader() {
    static TTrackFileReader r;
    return r;
}

// The first key present wins, even with an empty value. With flags 0 the lookup ignores case, so
// the spelling of the keys does not matter.
QString tag(const AVDictionary* fDict, std::initializer_list<const char*> fKeys) {
    for (const char* k : fKeys)
        if (const AVDictionaryEntry* e = av_dict_get(fDict, k, nullptr, 0))
            return QString::fromUtf8(e->value);
    return QString();
}

// Closes the container on every return path; avformat_close_input accepts a context that is still
// null.
struct FormatGuard {
    AVFormatContext* ctx = nullptr;
    ~FormatGuard() { avformat_close_input(&ctx); }
};
} // namespace

void SetTrackFileReader(TTrackFileReader fReader) {
    customReader() = std::move(fReader);
}

bool ReadTrackFromFile(const QString& fPath, TTrack& fTrack) {
    if (customReader())
        return customReader()(fPath, fTrack);
    return ReadTrackWithTagLibrary(fPath, fTrack);
}

bool ReadTrackWithTagLibrary(const QString& fPath, TTrack& fTrack) {
    TAudioDataRead rec;
    if (!quorvel::GetTags(fPath, rec, false))
        return false;
    fTrack.Reset();
    // Reset leaves N/A here; an empty MD5 means no hash is known.
    fTrack.MD5.clear();
    fTrack.FilePath = fPath;
    fTrack.ImageFilePath = rec.Tag(etPictureFileName);
    fTrack.Album = rec.Tag(etAlbum);
    fTrack.Artist = rec.Tag(etArtist);
    fTrack.Title = rec.Tag(etTitle);
    fTrack.Composer = rec.Tag(etComposer);
    fTrack.Composition = rec.Tag(etComposition);
    fTrack.Rating = rec.Tag(etRating);
    fTrack.Interpreters = rec.Tag(etAlbumArtists);
    bool ok = false;
    // The whole text must be a number: 3/12 gives 0 here, whereas the FFmpeg reader takes the
    // leading 3.
    const int n = rec.Tag(etTrackNumber).trimmed().toInt(&ok);
    fTrack.TrackNumber = ok ? n : 0;
    fTrack.Duration = DurationFromMinutesText(rec.StrDuration);
    fTrack.Samplerate = rec.SampleRate;
    return true;
}

double DurationFromMinutesText(const QString& fText) {
    // 4:07 is 247 seconds, so 247/86400. Text with hours such as 1:02:03 does not match and gives
    // 0.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d+):(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = re.match(fText);
    if (!m.hasMatch())
        return 0;
    const long long minutes = m.captured(1).toLongLong();
    const int seconds = m.captured(2).toInt();
    return double(minutes * 60 + seconds) / 86400.0;
}

bool ReadTrackWithFFmpeg(const QString& fPath, TTrack& fTrack) {
    FormatGuard g;
    if (!quorvel::OpenLocalInput(&g.ctx, fPath))
        return false;
    if (avformat_find_stream_info(g.ctx, nullptr) < 0)
        return false;
    const int audio = av_find_best_stream(g.ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio < 0)
        return false;
    // Tags live in the container for most formats and in the stream for some.
    AVDictionary* d = g.ctx->metadata ? g.ctx->metadata : g.ctx->streams[audio]->metadata;
    fTrack.Reset();
    fTrack.MD5.clear();
    fTrack.FilePath = fPath;
    fTrack.Title = tag(d, {"title"});
    fTrack.Artist = tag(d, {"artist"});
    fTrack.Album = tag(d, {"album"});
    fTrack.Composer = tag(d, {"composer"});
    fTrack.Composition = tag(d, {"COMPOSITION", "work"});
    fTrack.Interpreters = tag(d, {"ALBUMARTISTS", "album_artist", "ALBUMARTIST"});
    // Existing CR LF pairs are reduced to LF first; otherwise their LF would be expanded again and
    // leave a doubled CR.
    fTrack.Interpreters.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    fTrack.Rating = tag(d, {"RATING"}).left(1);
    fTrack.ImageFilePath = tag(d, {"PICTUREFILENAME"});
    static const QRegularExpression lead(QStringLiteral("^\\s*(\\d+)"));
    const QRegularExpressionMatch tm = lead.match(tag(d, {"track"}));
    fTrack.TrackNumber = tm.hasMatch() ? tm.captured(1).toInt() : 0;
    fTrack.Samplerate = g.ctx->streams[audio]->codecpar->sample_rate;
    if (g.ctx->duration != AV_NOPTS_VALUE && g.ctx->duration > 0) {
        // The container's duration counts in units of AV_TIME_BASE per second: 245600000 rounds to
        // 246 seconds, which becomes 4:06.
        const long long secs = std::llround(double(g.ctx->duration) / AV_TIME_BASE);
        fTrack.Duration = DurationFromMinutesText(
            QStringLiteral("%1:%2").arg(secs / 60).arg(secs % 60, 2, 10, QLatin1Char('0')));
    }
    return true;
}

QByteArray ReadEmbeddedPicture(const QString& fPath) {
    FormatGuard g;
    if (!quorvel::OpenLocalInput(&g.ctx, fPath))
        return {};
    for (unsigned i = 0; i < g.ctx->nb_streams; ++i) {
        const AVStream* s = g.ctx->streams[i];
        // The bytes are copied, since the guard frees the packet on return.
        if (s->disposition & AV_DISPOSITION_ATTACHED_PIC)
            return QByteArray(reinterpret_cast<const char*>(s->attached_pic.data), s->attached_pic.size);
    }
    return {};
}
