/*
 * Keeps the last error code and text for the output engines and passes texts to a receiver or,
 * without one, to the program's message display. The constructor compares the FFmpeg libraries
 * loaded at run time with the headers used for the build; after a mismatch the code is errInit and
 * oLibrariesUsable stays false. Stream errors go from code to text through a fixed table.
 */
#include "BassDevice.h"

#include "PlaybackTexts.h"
#include "UserMessages.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <map>

TBassDevice::TBassDevice(void* fHandle) : TBassDevice(fHandle, LibraryVersionMatches()) {}

TBassDevice::TBassDevice(void* fHandle, bool fLibrariesMatch)
    : oHandle(fHandle), oLibrariesUsable(fLibrariesMatch) {
    if (!oLibrariesUsable) {
        SetLastError(errInit);
        ErrMsg = QStringLiteral("An incorrect version of FFmpeg was loaded");
        // No receiver can be set this early, so the text goes to the program's own message
        // display.
        Report(ErrMsg);
        return;
    }
    // Damaged or misnamed files are reported by the engine's own messages.
    av_log_set_level(AV_LOG_FATAL);
}

void TBassDevice::Report(const QString& fText) {
    if (oReport)
        oReport(fText);
    else
        quorvel::ShowError(fText);
}

bool TBassDevice::LibraryVersionMatches() {
    // Only the major numbers are compared, because FFmpeg raises them when the binary interface
    // changes; a different minor or micro number still counts as a match.
    return AV_VERSION_MAJOR(avformat_version()) == LIBAVFORMAT_VERSION_MAJOR &&
           AV_VERSION_MAJOR(avcodec_version()) == LIBAVCODEC_VERSION_MAJOR &&
           AV_VERSION_MAJOR(swresample_version()) == LIBSWRESAMPLE_VERSION_MAJOR;
}

void TBassDevice::ShowError() {
    Report(ErrMsg + QStringLiteral("\r\n(Error code: %1)").arg(oErrorCode));
}

void TBassDevice::ShowStreamError() {
    // ShowError appends the code to whatever ErrMsg holds, so the text for that code has to be
    // stored first.
    ErrMsg = StreamErrorText(oErrorCode);
    ShowError();
}

QString TBassDevice::StreamErrorText(int fCode) {
    static const std::map<int, const char*> texts = {
        {1, "memory error"},
        {2, "can't open the file"},
        {3, "can't find a free sound driver"},
        {4, "the sample buffer was lost"},
        {5, "invalid handle"},
        {6, "unsupported sample format"},
        {7, "invalid position"},
        {8, "BASS_Init has not been successfully called"},
        {9, "BASS_Start has not been successfully called"},
        {14, "already initialized/paused/whatever"},
        {18, "can't get a free channel"},
        {19, "an illegal type was specified"},
        {20, "an illegal parameter was specified"},
        {21, "no 3D support"},
        {22, "no EAX support"},
        {23, "illegal device number"},
        {24, "not playing"},
        {25, "illegal sample rate"},
        {27, "the stream is not a file stream"},
        {29, "no hardware voices available"},
        {31, "the MOD music has no sequence data"},
        {32, "no internet connection could be opened"},
        {33, "couldn't create the file"},
        {34, "effects are not enabled"},
        {37, "requested data is not available"},
        {38, "the channel is a \"decoding channel\""},
        {39, "a sufficient DirectX version is not installed"},
        {40, "connection timedout"},
        {41, "unsupported file format"},
        {42, "unavailable speaker"},
        {43, "invalid BASS version (used by add-ons)"},
        {44, "codec is not available/supported"},
        {45, "the channel/file has ended"},
        {-1, "some other mystery problem"},
    };
    const auto it = texts.find(fCode);
    // Codes missing from the table, such as 0 for no error, give an empty text.
    return it == texts.end() ? QString() : PlaybackText(it->second);
}
