#pragma once
// An audio output device. The output thread is the only caller of Write and
// DelayFrames while playback runs; Open, Drop and Close are called when it is
// not running.
#include "AudioFormat.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

struct TSinkOpen {
    enum Code { Ok, NoDevice, Busy, RateTooHigh, BadFormat };
    Code Result = Ok;
    int MaxRate = 0; // RateTooHigh: the device's highest rate
    QString Detail;  // for the debug trace
};

class IAudioSink {
public:
    virtual ~IAudioSink() = default;
    virtual QString Name() const = 0;
    // Opens the device for fFormat, or keeps it when already open with it.
    virtual TSinkOpen Open(const TAudioFormat& fFormat, int fBufferMs) = 0;
    // Rate the device imposes (JACK server), 0 when it takes the file's.
    virtual int FixedRate() { return 0; }
    // Blocks until the device took the frames; false on a device error.
    virtual bool Write(const uint8_t* fData, int fFrames) = 0;
    // Frames written but not yet heard.
    virtual int64_t DelayFrames() = 0;
    // Discards what is buffered in the device.
    virtual void Drop() = 0;
    // Blocks until what was written has been played (end of the stream);
    // false when the device cannot say, and the caller waits by DelayFrames.
    virtual bool Drain() { return false; }
    virtual void Close() = 0;
};

// Output options of one engine (each engine keeps its own copy, read from
// the environment when it is created and changeable by its owner); they
// choose what tests and headless runs use instead of the device:
//   QUORVEL_AUDIO_OUTPUT=null    every engine writes to the null sink
//   QUORVEL_AUDIO_CAPTURE=FILE   the null sink writes what it gets to a WAV file
//   QUORVEL_AUDIO_FAST=1         the null sink does not wait for real time
//   QUORVEL_NULL_MAX_RATE=HZ     highest rate the null sink accepts (0: any)
//   QUORVEL_NULL_RATE=HZ         rate the null sink imposes for "A" (default 48000)
//   QUORVEL_ALSA_DEVICE=NAME     ALSA device of the exclusive output (default hw:0,0)
struct TAudioOutputOptions {
    bool ForceNull = false;
    QString CaptureFile;
    bool Fast = false;
    int NullMaxRate = 0;
    int NullFixedRate = 48000;
    QString AlsaDevice = QStringLiteral("hw:0,0");

    // The options the variables above give (defaults for those not set).
    static TAudioOutputOptions FromEnvironment();
};

// The null sink; it keeps its own copy of the options.
std::unique_ptr<IAudioSink> CreateNullSink(const TAudioOutputOptions& fOptions, int fFixedRate = 0);
// The device sink of an output letter ("D" PulseAudio, "W" ALSA hw, "A" JACK),
// or the null sink when the options force it.
std::unique_ptr<IAudioSink> CreateSinkFor(const QString& fLetter, const TAudioOutputOptions& fOptions);
// Human-readable lines, one per output that can be opened now.
QStringList ListOutputs();
