/*
 * Plays stereo float samples at the rate the JACK server dictates. The sink's rate is asked for
 * when the output format is chosen, before ConnectStream joins the stream to the output.
 * ConnectStream records the outcome in oConnected, and Play and HasStopped take a path of their
 * own when a stream is open but unconnected.
 */
#include "BassPlayerASIO.h"

#include "AudioDecoder.h"
#include "AudioPipeline.h"
#include "AudioSink.h"

TBassPlayerASIO::TBassPlayerASIO(void* fHandle) : TBassPlayer(fHandle) {
    Frequency = 48000;
}

TAudioFormat TBassPlayerASIO::OutputFormatFor(const TAudioDecoder& fDecoder) {
    int rate = Sink().FixedRate();
    if (rate <= 0) {
        FallBackToNull(QStringLiteral("no JACK server"));
        rate = Sink().FixedRate();
    }
    TAudioFormat f;
    // A sink without a fixed rate reports 0, and Frequency, 48000 here, is used instead.
    f.Rate = rate > 0 ? rate : int(Frequency);
    f.Channels = fDecoder.SourceChannels();
    f.Kind = TSampleKind::Float32;
    return f;
}

bool TBassPlayerASIO::ConnectStream() {
    oConnected = false;
    if (oStream->Format().Channels != 2) {
        // The stream stays open but feeds nothing: it ends at the first poll.
        ErrMsg = QStringLiteral("only stereo sources are supported");
        ShowError();
        return true;
    }
    oConnected = TBassPlayer::ConnectStream();
    return oConnected;
}

TPlayerState TBassPlayerASIO::Play() {
    if (oStream && !oConnected) {
        oSelfState = bspPlaying;
        return oSelfState;
    }
    return TBassPlayer::Play();
}

bool TBassPlayerASIO::HasStopped() {
    if (oStream && !oConnected && oSelfState == bspPlaying) {
        Stop();
        return true;
    }
    return TBassPlayer::HasStopped();
}
