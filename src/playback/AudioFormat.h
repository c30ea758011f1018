#pragma once
// Sample layout of the PCM that flows from a decoder to an output.
#include <cstdint>

enum class TSampleKind { Float32, S16, S32 };

struct TAudioFormat {
    int Rate = 0;
    int Channels = 0;
    TSampleKind Kind = TSampleKind::Float32;
    // Significant bits of an integer sample (16, 24 or 32); a 24-bit source
    // travels as S32 with its samples in the upper 24 bits.
    int ValidBits = 32;

    int BytesPerSample() const { return Kind == TSampleKind::S16 ? 2 : 4; }
    int BytesPerFrame() const { return BytesPerSample() * Channels; }
    bool operator==(const TAudioFormat&) const = default;
};
