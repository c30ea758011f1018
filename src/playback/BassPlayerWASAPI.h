#pragma once
// Exclusive, bit-exact output ("W"): an ALSA hw device, integer samples at
// the file's own rate and depth. Files above the device's highest rate and a
// device held by another program stop the engine with a message.
#include "BassPlayer.h"

class TBassPlayerWASAPI : public TBassPlayer {
public:
    explicit TBassPlayerWASAPI(void* fHandle = nullptr);
    // Closes the device; the next file opens it again.
    void ReleaseWASAPI();
    int DeviceID() const { return oDeviceID; }

protected:
    TAudioFormat OutputFormatFor(const TAudioDecoder& fDecoder) override;
    bool ConnectStream() override;
    QString OutputLetter() const override { return QStringLiteral("W"); }

private:
    int oDeviceID = -1;
};
