/*
 * Loads a file into a TAudioPipeline and plays it through a sink chosen by OutputLetter.
 * SetFileName sets up decoder, pipeline and device in that order, Play starts the threads, and
 * HasStopped detects the end when it is called. For a change without a gap, SetNextFileName chains
 * a file, HasStopped reports the crossing, and SetFileName with the same path adopts the running
 * stream instead of opening the file. oSelfState decides which calls act: jumps and position
 * changes do so only while it is bspPlaying.
 */
#include "BassPlayer.h"

#include "AudioDecoder.h"
#include "AudioPipeline.h"
#include "AudioSink.h"
#include "LogDebug.h"
#include "PlaybackTexts.h"
#include "UserMessages.h"

#include <QFileInfo>

#include <cmath>

namespace {
QString streamError(const QString& fPath) {
    return PlaybackText("Error creating stream") + QStringLiteral("!\r") + PlaybackText("File") +
           QStringLiteral(": ") + fPath;
}

QString extensionOf(const QString& fPath) {
    const int dot = fPath.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    // "Song.FLAC" gives "flac"; a dot in a folder name only, as in "/a.b/song", gives "b/song",
    // which matches no known type.
    return fPath.mid(dot + 1, 8).trimmed().toLower();
}
} // namespace

TBassPlayer::TBassPlayer(void* fHandle) : TBassPlayer(fHandle, LibraryVersionMatches()) {}

TBassPlayer::TBassPlayer(void* fHandle, bool fLibrariesMatch) : TBassDevice(fHandle, fLibrariesMatch) {
    Frequency = 44100;
    // A virtual call made in a constructor does not reach an override in a class derived from this
    // one.
    oWasInitialized = LibrariesUsable() && InitBass();
    oSelfState = LibrariesUsable() ? bspStopped : bspError;
}

void TBassPlayer::SetOutputOptions(const TAudioOutputOptions& fOptions) {
    oOptions = fOptions;
    oSinkStale = true;
}

TBassPlayer::~TBassPlayer() {
    // The stream goes first, because its threads may use the sink until its destructor has joined
    // them.
    FreeStream();
    if (oSink)
        oSink->Close();
}

bool TBassPlayer::IsSupportedFile(const QString& fPath) {
    static const QStringList known = {QStringLiteral("flac"), QStringLiteral("wav"),  QStringLiteral("mp3"),
                                      QStringLiteral("aif"),  QStringLiteral("aiff"), QStringLiteral("mp4"),
                                      QStringLiteral("m4a"),  QStringLiteral("wma"),  QStringLiteral("ape")};
    return known.contains(extensionOf(fPath));
}

IAudioSink& TBassPlayer::Sink() {
    if (oSink && oSinkStale && !oStream) { // no stream uses it: made again with the new options
        oSink->Close();
        oSink.reset();
    }
    if (!oSink) {
        oSink = CreateSinkFor(OutputLetter(), oOptions);
        oSinkStale = false;
    }
    return *oSink;
}

void TBassPlayer::FallBackToNull(const QString& fReason) {
    quorvel::DebugTrace(
        QStringLiteral("Audio output %1 cannot open a device (%2): playing to the null output")
            .arg(oSink ? oSink->Name() : OutputLetter(), fReason));
    if (oSink)
        oSink->Close();
    // The pipeline may still point to the sink replaced here, so SetFileName calls SetSink before
    // the stream can be started.
    oSink = CreateNullSink(oOptions, OutputLetter() == QLatin1String("A") ? 48000 : 0);
    oSinkStale = false;
}

QString TBassPlayer::OutputName() const {
    return oSink ? oSink->Name() : QString();
}

void TBassPlayer::FreeStream() {
    oStream.reset();
    oNextPath.clear();
    oHandover = false;
    oDurationInbytes = -1;
    oRunningTime = oDurationTime = 0;
    oCompletionRatio = 0;
}

TAudioFormat TBassPlayer::OutputFormatFor(const TAudioDecoder& fDecoder) {
    TAudioFormat f;
    f.Rate = fDecoder.SourceRate();
    f.Channels = fDecoder.SourceChannels();
    f.Kind = TSampleKind::Float32;
    f.ValidBits = 32;
    return f;
}

bool TBassPlayer::ConnectStream() {
    TSinkOpen r = Sink().Open(oStream->Format(), oBufferMs);
    // Only a missing device falls back to the null sink; a busy device or a refused rate or format
    // ends in bspError.
    if (r.Result == TSinkOpen::NoDevice) {
        FallBackToNull(r.Detail);
        r = Sink().Open(oStream->Format(), oBufferMs);
    }
    if (r.Result != TSinkOpen::Ok) {
        SetLastError(r.Result == TSinkOpen::RateTooHigh ? errIllegalRate : errFormat);
        ErrMsg = streamError(oFilename);
        oSelfState = bspError;
        return false;
    }
    return true;
}

void TBassPlayer::SetFileName(const QString& fPath) {
    if (oHandover && oStream && fPath == oNextPath) {
        // The chained file is already playing: it becomes the open stream.
        oStream->Adopt();
        oHandover = false;
        oNextPath.clear();
        oFilename = fPath;
        // The threads never stopped, so the Play that follows only changes the state: Start
        // returns at once on a running stream.
        oSelfState = bspLoaded;
        const int64_t frames = oStream->LengthFrames();
        oDurationInbytes = frames < 0 ? -1 : frames * oStream->Format().BytesPerFrame();
        oDurationTime = DurationSeconds();
        oRunningTime = 0;
        oCompletionRatio = 0;
        return;
    }
    FreeStream();
    oFilename = fPath;
    if (!LibrariesUsable()) { // ErrMsg keeps the libraries' message
        oSelfState = bspError;
        return;
    }
    auto fail = [&](int fCode) {
        SetLastError(fCode);
        ErrMsg = streamError(fPath);
        oSelfState = bspError;
    };
    if (!IsSupportedFile(fPath))
        return fail(errFileForm);
    auto dec = std::make_unique<TAudioDecoder>();
    QString why;
    if (!dec->Open(fPath, why)) {
        quorvel::DebugTrace(QStringLiteral("Cannot decode %1: %2").arg(fPath, why));
        // A file that exists but cannot be opened counts as a bad format, a missing one as a
        // failed open.
        return fail(QFileInfo::exists(fPath) ? errFileForm : errFileOpen);
    }
    if (!dec->Configure(OutputFormatFor(*dec)))
        return fail(errFormat);
    oStream = std::make_unique<TAudioPipeline>(Sink(), std::move(dec), oBufferMs);
    oStream->SetMute(oMute); // a muted player stays muted on the next track
    oStream->SetVolume(float(oVolume));
    if (!ConnectStream()) {
        // Stop would reset the state to bspStopped, so after an error only the stream is freed,
        // which leaves bspError and ErrMsg for the caller.
        if (oSelfState != bspError) // the output refused and stopped the engine
            Stop();
        else
            FreeStream();
        return;
    }
    // ConnectStream may have replaced the sink the pipeline was built with, so the pointer is
    // renewed while no thread uses it.
    oStream->SetSink(Sink());
    SetLastError(errOk);
    oSelfState = bspLoaded;
    const int64_t frames = oStream->LengthFrames();
    oDurationInbytes = frames < 0 ? -1 : frames * oStream->Format().BytesPerFrame();
    // An unknown length is reported, but the stream stays loaded and can be played.
    if (oDurationInbytes < 0) {
        ErrMsg = PlaybackText("Error Reading file lenght");
        ShowError();
    }
    oDurationTime = DurationSeconds();
}

double TBassPlayer::DurationSeconds() const {
    if (!oStream || oDurationInbytes < 0)
        return 0;
    // With 8 bytes per frame at 44100 Hz, 3528000 bytes are 441000 frames, or 10 seconds.
    return double(oDurationInbytes) / oStream->Format().BytesPerFrame() / oStream->Format().Rate;
}

double TBassPlayer::PositionSeconds() const {
    if (!oStream)
        return 0;
    return double(oStream->PositionFrames()) / oStream->Format().Rate;
}

bool TBassPlayer::StreamActive() const {
    // Running stays true after the stream has drained, until its threads are joined, so Finished
    // has to be asked as well.
    return oStream && oStream->Running() && !oStream->Finished();
}

TPlayerState TBassPlayer::Play() {
    if (!LibrariesUsable())
        return bspError;
    if (!oStream)
        return oSelfState;
    if (oStream->Failed()) {
        SetLastError(errUnknown);
        ErrMsg = PlaybackText("Error playing stream") + QLatin1Char('!');
        oSelfState = bspError;
        return oSelfState;
    }
    oStream->Start();
    oSelfState = bspPlaying;
    return oSelfState;
}

TPlayerState TBassPlayer::Pause() {
    if (StreamActive()) {
        oStream->Halt();
        oSelfState = bspPaused;
    }
    return oSelfState;
}

TPlayerState TBassPlayer::Stop() {
    if (!LibrariesUsable())
        return bspError;
    if (oStream || oSelfState != bspStopped) {
        FreeStream();
        // The sink stays open for the next file; only its buffered sound is dropped, after
        // FreeStream has ended the output thread.
        if (oSink)
            oSink->Drop();
        oFilename.clear();
        oSelfState = bspStopped;
    }
    return oSelfState;
}

void TBassPlayer::SetNextFileName(const QString& fPath) {
    if (!oStream || oHandover || fPath == oNextPath || oStream->ChainStarted())
        return;
    oStream->ClearNext();
    // The path is kept even when the file cannot be chained, so repeated calls with it return
    // early instead of opening it again.
    oNextPath = fPath;
    if (fPath.isEmpty() || !IsSupportedFile(fPath))
        return;
    auto dec = std::make_unique<TAudioDecoder>();
    QString why;
    // A file that cannot be chained plays the usual way when its turn comes.
    if (dec->Open(fPath, why) && dec->Configure(OutputFormatFor(*dec)))
        oStream->SetNext(std::move(dec));
}

bool TBassPlayer::HasStopped() {
    if (!LibrariesUsable())
        return false;
    if (oStream && oSelfState == bspPlaying && !oNextPath.isEmpty() && oStream->CrossedIntoNext()) {
        // The track has ended; the stream plays on into the chained file.
        oHandover = true;
        // The new state makes this answer come once: the next call finds bspStopped with a stream
        // still present and returns false.
        oSelfState = bspStopped;
        return true;
    }
    // A stream that is loaded but not started, or paused, has not ended.
    const bool ended = !oStream || (oSelfState == bspPlaying && (oStream->Finished() || oStream->Failed()));
    // Without a stream the answer is true, and Stop also clears a bspError state.
    if (ended)
        Stop();
    return ended;
}

void TBassPlayer::Jump(int fSeconds) {
    if (!oStream || oSelfState != bspPlaying)
        return;
    seekToFrame(oStream->PositionFrames() + int64_t(fSeconds) * oStream->Format().Rate);
}

void TBassPlayer::SetPositionSeconds(double fSeconds) {
    // NaN and infinity are turned away here because llround has no defined result for them.
    if (!oStream || oSelfState != bspPlaying || !std::isfinite(fSeconds))
        return;
    seekToFrame(int64_t(std::llround(fSeconds * oStream->Format().Rate)));
}

void TBassPlayer::seekToFrame(int64_t fFrame) {
    const int64_t length = oStream->LengthFrames();
    if (fFrame < 0)
        fFrame = 0;
    if (length >= 0 && fFrame > length)
        fFrame = length;
    if (!oStream->SeekTo(fFrame)) {
        SetLastError(errPosition);
        ErrMsg = PlaybackText("Cannot slide");
        ShowError();
    }
}

void TBassPlayer::SetCompletionRatio(int fPercent) {
    oCompletionRatio = 0;
    if (!oStream || oSelfState != bspPlaying || oDurationInbytes <= 0)
        return;
    const int bpf = oStream->Format().BytesPerFrame();
    // 25 percent of 3528000 bytes is 882000, which at 8 bytes per frame is frame 110250. The
    // stored ratio stays 0 when the seek fails.
    const int64_t targetBytes = oDurationInbytes * int64_t(fPercent) / 100;
    if (oStream->SeekTo(targetBytes / bpf)) {
        oCompletionRatio = fPercent;
    } else {
        SetLastError(errPosition);
        ErrMsg = PlaybackText("Cannot slide");
        ShowError();
    }
}

QString TBassPlayer::FormatTime(double fSeconds) {
    // The negated test also catches NaN. Rounding comes before the split into minutes, so 59.6
    // seconds show as 01:00, and there is no hour field: 3725 seconds give 62:05.
    if (!(fSeconds >= 0) || !std::isfinite(fSeconds))
        return QStringLiteral("00:00");
    const long long total = std::llround(fSeconds);
    return QStringLiteral("%1:%2")
        .arg(total / 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

QString TBassPlayer::DisplayRunningTime() {
    oRunningTime = PositionSeconds();
    oDurationTime = DurationSeconds();
    // The lower bound keeps an unknown or zero length out of the division.
    oCompletionRatio = oDurationTime < 0.01 ? 0 : int(std::lround(oRunningTime / oDurationTime * 100));
    return FormatTime(oRunningTime);
}

QString TBassPlayer::DisplayDurationTime() {
    return FormatTime(DurationSeconds());
}

QString TBassPlayer::DisplayFractionDurationTime(int fPercent) {
    // Zero is shown as one percent, so a length of 300 seconds gives 00:03.
    if (fPercent == 0)
        fPercent = 1;
    if (fPercent > 100)
        fPercent = 100;
    return FormatTime(DurationSeconds() * fPercent / 100.0);
}

void TBassPlayer::SetMute(bool fMute) {
    if (fMute == oMute)
        return;
    oMute = fMute;
    if (oStream)
        oStream->SetMute(fMute);
}

bool TBassPlayer::SetVolume(double fVolume) {
    // Written as a negation so that NaN fails too and the old volume is kept.
    if (!(fVolume >= 0.0 && fVolume <= 1.0))
        return false;
    oVolume = fVolume;
    if (oStream)
        oStream->SetVolume(float(fVolume));
    return true;
}

int TBassPlayer::GetBestBufferMilliSeconds() {
    // The ring buffer's smallest size; the device adds its own period on top.
    return 100;
}
