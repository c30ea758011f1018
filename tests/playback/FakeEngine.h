#pragma once
// An engine without audio for tests of the queue and its controller: it opens
// any path but those containing "bad", and a track ends when the test says so.
#include "BassPlayer.h"

#include <QStringList>

class TFakeEngine : public TBassPlayer {
public:
    void SetFileName(const QString& fPath) override {
        oFilename = fPath;
        oSelfState = fPath.contains("bad") ? bspError : bspLoaded;
        ErrMsg = oSelfState == bspError ? "Error creating stream!\rFile: " + fPath : QString();
    }
    TPlayerState Play() override {
        if (oSelfState == bspLoaded || oSelfState == bspPaused) {
            if (oSelfState == bspLoaded)
                Played << oFilename;
            oSelfState = bspPlaying;
        }
        return oSelfState;
    }
    TPlayerState Pause() override {
        if (oSelfState == bspPlaying)
            oSelfState = bspPaused;
        return oSelfState;
    }
    TPlayerState Stop() override {
        oSelfState = bspStopped;
        oFilename.clear();
        return oSelfState;
    }
    bool HasStopped() override {
        if (!Ended)
            return false;
        Ended = false;
        Stop();
        return true;
    }
    bool SetVolume(double fVolume) override {
        Volume = fVolume;
        return true;
    }
    QStringList Played; // files started, in order (continuing after a pause is not a start)
    bool Ended = false;
    double Volume = 1.0;
};
