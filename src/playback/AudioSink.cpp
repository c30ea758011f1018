/*
 * Maps environment variables to output options, an output letter to its sink, and the probes of
 * the backends to a printable list.
 */
#include "AudioSink.h"

#include "DeviceSinks.h"

TAudioOutputOptions TAudioOutputOptions::FromEnvironment() {
    TAudioOutputOptions r;
    r.ForceNull =
        qEnvironmentVariable("QUORVEL_AUDIO_OUTPUT").compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
    r.CaptureFile = qEnvironmentVariable("QUORVEL_AUDIO_CAPTURE");
    r.Fast = qEnvironmentVariableIntValue("QUORVEL_AUDIO_FAST") != 0;
    // A variable that is unset or not a number gives 0, which sets no limit.
    r.NullMaxRate = qEnvironmentVariableIntValue("QUORVEL_NULL_MAX_RATE");
    bool ok = false;
    const int fixed = qEnvironmentVariableIntValue("QUORVEL_NULL_RATE", &ok);
    // Zero, negative or unreadable values leave the default of 48000.
    if (ok && fixed > 0)
        r.NullFixedRate = fixed;
    if (qEnvironmentVariableIsSet("QUORVEL_ALSA_DEVICE"))
        r.AlsaDevice = qEnvironmentVariable("QUORVEL_ALSA_DEVICE");
    return r;
}

std::unique_ptr<IAudioSink> CreateSinkFor(const QString& fLetter, const TAudioOutputOptions& fOptions) {
    const TAudioOutputOptions& o = fOptions;
    // Forcing the null sink overrides the letter, which then only decides the rate: "A" gets a
    // fixed one, as a JACK server would impose, and the others take the file's.
    if (o.ForceNull)
        return CreateNullSink(o, fLetter == QLatin1String("A") ? o.NullFixedRate : 0);
    if (fLetter == QLatin1String("W"))
        return CreateAlsaSink(o.AlsaDevice);
    if (fLetter == QLatin1String("A"))
        return CreateJackSink();
    // Letters other than "W" and "A", unknown ones included, end up here.
    return CreatePulseSink();
}

QStringList ListOutputs() {
    QStringList out;
    for (const QString& l : ProbePulse())
        out << QStringLiteral("D  ") + l;
    for (const QString& l : ProbeAlsa())
        out << QStringLiteral("W  ") + l;
    for (const QString& l : ProbeJack())
        out << QStringLiteral("A  ") + l;
    out << QStringLiteral("null  silent output paced in real time (always available)");
    return out;
}
