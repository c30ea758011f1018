#pragma once
// The audio output engine: plays one file at a time through the shared
// desktop mixer ("D", PulseAudio). TBassPlayerWASAPI ("W", exclusive ALSA)
// and TBassPlayerASIO ("A", JACK) change the output. When the chosen output
// has no device the engine plays to the null sink (one debug-trace line).
#include "AudioFormat.h"
#include "AudioSink.h"
#include "BassDevice.h"
#include "PlayerState.h"

#include <QString>

#include <cstdint>
#include <memory>

class TAudioDecoder;
class TAudioPipeline;

class TBassPlayer : public TBassDevice {
public:
    explicit TBassPlayer(void* fHandle = nullptr);
    ~TBassPlayer() override;

    // The engine's output options, read from the environment when it is
    // made. New options take effect from the next file opened.
    void SetOutputOptions(const TAudioOutputOptions& fOptions);
    const TAudioOutputOptions& OutputOptions() const { return oOptions; }

    // Frees any open stream and opens one for fPath: bspLoaded or bspError.
    virtual void SetFileName(const QString& fPath);
    QString FileName() const { return oFilename; }
    virtual void SetMute(bool fMute);
    bool Mute() const { return oMute; }
    virtual TPlayerState Play();
    virtual TPlayerState Pause();
    virtual TPlayerState Stop();
    // True when the track has ended; the engine then stops itself.
    virtual bool HasStopped();
    virtual void Jump(int fSeconds);
    // Seeks to a time of the track (kept inside it), only while playing.
    void SetPositionSeconds(double fSeconds);
    virtual int GetBestBufferMilliSeconds();
    virtual bool SetVolume(double fVolume);
    // The file the queue will play after this one. When it has the same
    // output format it is decoded right behind the current file, so the two
    // play without a gap; the next SetFileName of that path then takes over
    // the running stream. An empty path cancels.
    virtual void SetNextFileName(const QString& fPath);
    QString NextFileName() const { return oNextPath; }

    QString DisplayRunningTime();
    QString DisplayDurationTime();
    QString DisplayFractionDurationTime(int fPercent);
    int CompletionRatio() const { return oCompletionRatio; }
    void SetCompletionRatio(int fPercent); // seeks, only while playing
    TPlayerState State() const { return oSelfState; }
    int BufferMilliSeconds() const { return oBufferMs; }
    void SetBufferMilliSeconds(int fMs) { oBufferMs = fMs; }
    void SetDoNotPlayWithBass() {} // the engine's threads are its own: nothing to turn off

    // Position and length in seconds of the open stream (0 without one).
    double PositionSeconds() const;
    double DurationSeconds() const;
    // Name of the output in use ("pulse", "alsa hw:0,0", "jack", "null").
    QString OutputName() const;
    // "MM:SS" of a time in seconds, rounded to whole seconds.
    static QString FormatTime(double fSeconds);
    // The extension table: whether a file name has a type the engine opens.
    static bool IsSupportedFile(const QString& fPath);

protected:
    // An engine made as if the decoding libraries matched or not.
    TBassPlayer(void* fHandle, bool fLibrariesMatch);
    // Output format of a freshly opened decoder.
    virtual TAudioFormat OutputFormatFor(const TAudioDecoder& fDecoder);
    // Connects the open stream to the output; false when the engine must not
    // play it (the override has set the state and shown its message).
    virtual bool ConnectStream();
    // The letter of the output's device sink.
    virtual QString OutputLetter() const { return QStringLiteral("D"); }
    IAudioSink& Sink();
    void FallBackToNull(const QString& fReason);
    void FreeStream();
    bool StreamActive() const; // playing and not at its end
    void seekToFrame(int64_t fFrame);

    TAudioOutputOptions oOptions = TAudioOutputOptions::FromEnvironment();
    bool oSinkStale = false; // the options changed since the sink was made
    std::unique_ptr<IAudioSink> oSink;
    std::unique_ptr<TAudioPipeline> oStream;
    bool oMute = false;
    double oVolume = 1.0;
    QString oFilename;
    TPlayerState oSelfState = bspStopped;
    int64_t oDurationInbytes = -1;
    int oCompletionRatio = 0;
    double oRunningTime = 0;
    double oDurationTime = 0;
    int oBufferMs = 1000;
    QString oNextPath;      // chained behind the open stream
    bool oHandover = false; // the open stream has moved on to oNextPath
};
