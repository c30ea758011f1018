#pragma once
// Low-latency output ("A"): a JACK client with two ports. Only stereo
// sources play; a file at another rate than the server's is resampled.
#include "BassPlayer.h"

class TBassPlayerASIO : public TBassPlayer {
public:
    explicit TBassPlayerASIO(void* fHandle = nullptr);
    bool HasStopped() override;
    TPlayerState Play() override;

protected:
    TAudioFormat OutputFormatFor(const TAudioDecoder& fDecoder) override;
    bool ConnectStream() override;
    QString OutputLetter() const override { return QStringLiteral("A"); }

private:
    bool oConnected = false; // the open stream feeds the output
};
