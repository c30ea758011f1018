#pragma once
// Decoding of one audio file with FFmpeg into interleaved PCM of a chosen
// format (see Configure). Used by one thread at a time.
#include "AudioFormat.h"

#include <QString>

#include <cstdint>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct SwrContext;
struct AVPacket;
struct AVFrame;

class TAudioDecoder {
public:
    TAudioDecoder() = default;
    ~TAudioDecoder();
    TAudioDecoder(const TAudioDecoder&) = delete;
    TAudioDecoder& operator=(const TAudioDecoder&) = delete;

    // Opens the file and its first audio stream; on failure fErr says why.
    bool Open(const QString& fPath, QString& fErr);
    QString Path() const { return oPath; }

    int SourceRate() const { return oSrcRate; }
    int SourceChannels() const { return oSrcChannels; }
    // Bits per sample of the source (16 or 24 for most lossless files).
    int SourceBits() const { return oSrcBits; }
    bool SourceIsInteger() const { return oSrcInteger; }
    // The source's own integer format: S16 for sources of up to 16 bits,
    // S32 (upper bits) for deeper or floating-point ones.
    TAudioFormat NativeIntegerFormat() const;

    // Output format (rate may differ from the source: resampled). Must be
    // called once after Open and before Read.
    bool Configure(const TAudioFormat& fOut);
    const TAudioFormat& Format() const { return oOut; }

    // Length in output frames, -1 when unknown.
    int64_t LengthFrames() const;
    // Reads up to fFrames frames into fDst; 0 at the end, -1 on error.
    int Read(uint8_t* fDst, int fFrames);
    // Repositions so that the next Read starts at output frame fFrame.
    bool Seek(int64_t fFrame);

private:
    bool decodeMore(); // converts one more frame into oPending; false at end or error
    bool resetResampler();
    void appendConverted(const uint8_t** fIn, int fInFrames, int64_t fStartFrame);

    QString oPath;
    AVFormatContext* oFmt = nullptr;
    AVCodecContext* oCtx = nullptr;
    SwrContext* oSwr = nullptr;
    AVPacket* oPkt = nullptr;
    AVFrame* oFrame = nullptr;
    int oStream = -1;
    int oSrcRate = 0, oSrcChannels = 0, oSrcBits = 0;
    bool oSrcInteger = true;
    TAudioFormat oOut;
    std::vector<uint8_t> oPending; // converted output not yet read
    size_t oPendingPos = 0;
    bool oInputEnded = false; // demuxer exhausted, decoder flushed
    bool oFlushedSwr = false;
    bool oError = false;
    int64_t oSeekTarget = -1; // output frame to skip to after a seek
};
