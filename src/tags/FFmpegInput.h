#pragma once
// Opening local audio files with FFmpeg. Paths come from playlists, folders
// and the command line: only regular local files are opened, and only through
// FFmpeg's "file" protocol, so that a URL, a FIFO or a device named in a
// playlist never reaches the network or blocks the caller.
#include <QString>

struct AVFormatContext;

namespace quorvel {

// A name with a URL scheme ("http:", "file:"; a drive letter is not one).
bool LooksLikeUrl(const QString& fPath);
// An existing regular file (links followed), named by a local path (no URL).
bool IsRegularLocalFile(const QString& fPath);

// avformat_open_input on fPath under the rules above; fError gets the reason
// on failure. The context is closed by CloseLocalInput (or
// avformat_close_input).
bool OpenLocalInput(AVFormatContext** fContext, const QString& fPath, QString* fError = nullptr);

// Audio properties of the first audio stream, as FFmpeg reads them.
struct TFFmpegAudio {
    int SampleRate = 0;
    int Channels = 0;
    int BitsPerSample = 0; // 0 for lossy codecs
    int BitRateKbps = 0;
    double DurationSec = 0;
    QString Codec; // FFmpeg's codec name: "alac", "aac", "flac"...
};
bool ReadFFmpegAudio(const QString& fPath, TFFmpegAudio& fAudio, QString* fError = nullptr);

} // namespace quorvel
