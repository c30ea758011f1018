/*
 * Makes audio for the tests with external programs and reads the samples of a WAV file back for
 * comparison. MakeAudio turns the file's extension and the wanted format into an ffmpeg command
 * line and passes it to Run, which blocks until the program ends. ReadWav walks the RIFF chunks
 * and fills a TWavData. Failure is returned as false, for the calling test to assert on.
 */
#include "Fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

namespace fixtures {

bool Run(const QString& fProgram, const QStringList& fArgs) {
    QProcess p;
    p.start(fProgram, fArgs);
    // Also false when the program could not be started. After a timeout the QProcess destructor
    // kills the program.
    if (!p.waitForFinished(60000))
        return false;
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool MakeAudio(const QString& fFile, double fSeconds, int fRate, int fChannels, int fBits,
               const QString& fCodec, const QStringList& fTags, bool fSilence) {
    // The fixed seed gives the same noise in every run. Silence has no length of its own here; the
    // -t argument below cuts it.
    const QString src =
        fSilence ? QStringLiteral("anullsrc=r=%1:cl=%2").arg(fRate).arg(fChannels == 1 ? "mono" : "stereo")
                 : QStringLiteral("anoisesrc=d=%1:c=white:r=%2:a=0.5:seed=7").arg(fSeconds).arg(fRate);
    QStringList args = {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                        QStringLiteral("error"),        QStringLiteral("-y"),
                        QStringLiteral("-f"),           QStringLiteral("lavfi"),
                        QStringLiteral("-i"),           src,
                        QStringLiteral("-t"),           QString::number(fSeconds),
                        QStringLiteral("-ac"),          QString::number(fChannels)};
    const QString ext = QFileInfo(fFile).suffix().toLower();
    if (ext == QLatin1String("flac"))
        args << QStringLiteral("-c:a") << QStringLiteral("flac") << QStringLiteral("-sample_fmt")
             << (fBits == 24 ? QStringLiteral("s32") : QStringLiteral("s16"));
    // FFmpeg carries 24-bit FLAC in 32-bit samples, so the real depth has to be given separately.
    if (ext == QLatin1String("flac") && fBits == 24)
        args << QStringLiteral("-bits_per_raw_sample") << QStringLiteral("24");
    if (ext == QLatin1String("wav"))
        args << QStringLiteral("-c:a")
             << (fBits == 24 ? QStringLiteral("pcm_s24le") : QStringLiteral("pcm_s16le"));
    if (ext == QLatin1String("m4a"))
        args << QStringLiteral("-c:a") << (fCodec.isEmpty() ? QStringLiteral("aac") : fCodec);
    if (ext == QLatin1String("aif") || ext == QLatin1String("aiff"))
        args << QStringLiteral("-f") << QStringLiteral("aiff");
    if (ext == QLatin1String("wma"))
        args << QStringLiteral("-c:a") << QStringLiteral("wmav2") << QStringLiteral("-f")
             << QStringLiteral("asf");
    for (const QString& t : fTags)
        args << QStringLiteral("-metadata") << t;
    // The output name comes last because ffmpeg applies options to the file that follows them.
    args << fFile;
    return Run(QStringLiteral("ffmpeg"), args);
}

bool ReadWav(const QString& fFile, TWavData& fOut) {
    QFile f(fFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray b = f.readAll();
    if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE")
        return false;
    qsizetype pos = 12;
    while (pos + 8 <= b.size()) {
        const QByteArray id = b.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(b.constData() + pos + 4);
        const char* body = b.constData() + pos + 8;
        if (id == "fmt ") {
            fOut.Format = qFromLittleEndian<quint16>(body);
            fOut.Channels = qFromLittleEndian<quint16>(body + 2);
            fOut.Rate = int(qFromLittleEndian<quint32>(body + 4));
            fOut.Bits = qFromLittleEndian<quint16>(body + 14);
            if (fOut.Format == 0xFFFE && size >= 26) // extensible: the sub-format's first two bytes
                fOut.Format = qFromLittleEndian<quint16>(body + 24);
        } else if (id == "data") {
            // A declared size larger than the file is cut to the bytes that are there.
            fOut.Data = b.mid(pos + 8, qMin<qsizetype>(size, b.size() - pos - 8));
            return fOut.Channels > 0;
        }
        // Chunks start at even offsets, so an odd size is followed by a pad byte: size 5 moves on
        // by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    return false;
}

} // namespace fixtures
