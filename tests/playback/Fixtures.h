#pragma once
// Audio fixtures made at test time with the ffmpeg and flac programs, and a
// reader of the PCM data of a WAV file.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fixtures {
// Runs a program; true when it exits with 0.
bool Run(const QString& fProgram, const QStringList& fArgs);
// White noise (or silence) of fSeconds at fRate and fChannels into fFile; the
// codec is taken from the extension (".flac" uses fBits 16 or 24; ".m4a"
// uses fCodec "aac" or "alac"). Tags are optional "key=value" pairs.
bool MakeAudio(const QString& fFile, double fSeconds, int fRate = 44100, int fChannels = 2, int fBits = 16,
               const QString& fCodec = QString(), const QStringList& fTags = {}, bool fSilence = false);

struct TWavData {
    int Format = 0; // 1 PCM, 3 float
    int Channels = 0, Rate = 0, Bits = 0;
    QByteArray Data;
    int Frames() const { return Channels && Bits ? int(Data.size() / (Channels * Bits / 8)) : 0; }
};
bool ReadWav(const QString& fFile, TWavData& fOut);
} // namespace fixtures

#include <ostream>
// Readable QString values in test failure messages.
inline void PrintTo(const QString& fText, std::ostream* fOut) {
    *fOut << '"' << fText.toStdString() << '"';
}
