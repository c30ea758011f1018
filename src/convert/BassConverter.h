#pragma once
// TBassConverter: converts one audio file to MP3. The file is decoded (FFmpeg)
// into 16-bit PCM and fed in blocks to the standard input of the lame program,
// started directly with an argument list (no shell). Used by one thread at a
// time; Cancel may be called from any thread.
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace quorvel::convert {

class TBassConverter {
public:
    // fEncoder: the encoder program; empty: "lame" found on the PATH.
    explicit TBassConverter(const QString& fEncoder = {});

    // The encoder program used (empty when none was found).
    QString Encoder() const { return oEncoder; }
    // "lame" on the PATH, empty when not installed.
    static QString DefaultEncoder();
    // The first line of "fEncoder --version" (empty when it cannot be run).
    static QString EncoderVersion(const QString& fEncoder);

    // The quality switch of a quality: 0 "-b320", 1 "-V0", 2 "-b256".
    static QString QualitySwitch(int fQuality);
    // The encoder's arguments for raw 16-bit PCM of fRate Hz and fChannels
    // channels on its standard input, written to fTarget.
    static QStringList EncoderArguments(int fQuality, int fRate, int fChannels, const QString& fTarget);

    // The source; false (with LastError) when it cannot be decoded.
    bool SetFileName(const QString& fSource);
    // Encodes the whole source into fTarget. True only when the encoder took
    // every block, ended with exit code 0 and fTarget decodes back; otherwise
    // fTarget is removed. When the encoder cannot be started at all,
    // EncoderMissing() is set.
    bool ConvertToMp3(const QString& fTarget, int fQuality);
    void Cancel() { oCancel.store(true); }
    bool Cancelled() const { return oCancel.load(); }
    QString LastError() const { return oError; }
    bool EncoderMissing() const { return oMissing; }

    // Percentage of the source encoded, 0 at the end.
    std::function<void(int fPercent)> OnProgress;
    // Decoded bytes handed to the encoder per step.
    int BlockBytes = 20000;

private:
    QString oEncoder;
    QString oSource;
    QString oError;
    bool oMissing = false;
    std::atomic<bool> oCancel{false};
};

// True when fPath decodes to at least one frame of audio.
bool DecodesAudio(const QString& fPath);

} // namespace quorvel::convert
