/*
 * Opens the output in the file's own integer format, so the device has to accept that format or
 * the file is not played. ConnectStream turns each open result into a device ID, a fallback to the
 * null sink or a message with the engine stopped.
 */
#include "BassPlayerWASAPI.h"

#include "AudioDecoder.h"
#include "AudioPipeline.h"
#include "AudioSink.h"

TBassPlayerWASAPI::TBassPlayerWASAPI(void* fHandle) : TBassPlayer(fHandle) {}

void TBassPlayerWASAPI::ReleaseWASAPI() {
    // Playback ends before the sink it feeds is closed and destroyed.
    Stop();
    oDeviceID = -1;
    if (oSink)
        oSink->Close();
    oSink.reset();
}

TAudioFormat TBassPlayerWASAPI::OutputFormatFor(const TAudioDecoder& fDecoder) {
    return fDecoder.NativeIntegerFormat();
}

bool TBassPlayerWASAPI::ConnectStream() {
    TSinkOpen r = Sink().Open(oStream->Format(), oBufferMs);
    // Only a missing device leads to the null sink; a device that refuses the format is reported
    // below.
    if (r.Result == TSinkOpen::NoDevice) {
        FallBackToNull(r.Detail);
        r = Sink().Open(oStream->Format(), oBufferMs);
    }
    switch (r.Result) {
    case TSinkOpen::Ok:
        oDeviceID = 0;
        return true;
    case TSinkOpen::RateTooHigh:
        Report(
            QStringLiteral("This device max. sample rate: %1\r%2\rThis file sample rate: %3\rYou "
                           "cannot play this file in WASAPI!")
                .arg(r.MaxRate)
                .arg(oFilename)
                .arg(oStream->Format().Rate));
        break;
    default:
        Report(QStringLiteral("Cannot initialize WASAPI"));
        break;
    }
    oSelfState = bspStopped; // the engine stops; not an error state
    return false;
}
