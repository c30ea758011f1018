#pragma once
// Constructors and probes of the device sinks (internal to the engine).
#include "AudioSink.h"

std::unique_ptr<IAudioSink> CreatePulseSink();
std::unique_ptr<IAudioSink> CreateAlsaSink(const QString& fDevice);
std::unique_ptr<IAudioSink> CreateJackSink();

// One line per device found, empty when none.
QStringList ProbePulse();
QStringList ProbeAlsa();
QStringList ProbeJack();
