/*
 * Encodes an audio file to MP3 by decoding it to 16-bit PCM and piping the blocks into an external
 * lame process. SetFileName stores the source and must come before ConvertToMp3, which does the
 * work on the calling thread and blocks until the encoder has ended. While it runs it polls a
 * cancel flag and reports percentages. Failures leave their text in oError, and a missing or
 * unstartable encoder is also marked in oMissing, so that callers can tell it from a bad file.
 */
#include "BassConverter.h"

#include "AudioDecoder.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <vector>

namespace quorvel::convert {

namespace {

// Upper limit of one wait on the encoder, and so roughly how long a cancel can go unnoticed during
// a wait.
constexpr int kWaitMs = 200;

void report(const std::function<void(int)>& fCB, int fPercent) {
    if (fCB)
        fCB(fPercent);
}

} // namespace

TBassConverter::TBassConverter(const QString& fEncoder)
    : oEncoder(fEncoder.isEmpty() ? DefaultEncoder() : fEncoder) {}

QString TBassConverter::DefaultEncoder() {
    return QStandardPaths::findExecutable(QStringLiteral("lame"));
}

// Both output channels are merged, so the version is found whichever one the program writes to;
// the first non-blank line is returned. A program that cannot start or hangs for 5 seconds gives
// an empty string.
QString TBassConverter::EncoderVersion(const QString& fEncoder) {
    if (fEncoder.isEmpty())
        return {};
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(fEncoder, {QStringLiteral("--version")}, QIODevice::ReadOnly);
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    const QList<QByteArray> lines = p.readAll().split('\n');
    for (const QByteArray& l : lines)
        if (!l.trimmed().isEmpty())
            return QString::fromLocal8Bit(l.trimmed());
    return {};
}

QString TBassConverter::QualitySwitch(int fQuality) {
    switch (fQuality) {
    case 1:
        return QStringLiteral("-V0");
    case 2:
        return QStringLiteral("-b256");
    default:
        return QStringLiteral("-b320");
    }
}

// The input is headerless PCM, so rate, sample width, sign, byte order and channels must match
// what ConvertToMp3 configures in the decoder. The rate is given in kHz: 44100 becomes "44.1". The
// lone "-" makes lame read standard input.
QStringList TBassConverter::EncoderArguments(int fQuality, int fRate, int fChannels, const QString& fTarget) {
    return {QStringLiteral("-r"),
            QStringLiteral("-s"),
            QString::number(fRate / 1000.0, 'g', 6),
            QStringLiteral("--bitwidth"),
            QStringLiteral("16"),
            QStringLiteral("--signed"),
            QStringLiteral("--little-endian"),
            QStringLiteral("-m"),
            fChannels == 1 ? QStringLiteral("m") : QStringLiteral("j"),
            QualitySwitch(fQuality),
            QStringLiteral("--quiet"),
            QStringLiteral("-"),
            fTarget};
}

// Opens the file just to test it; ConvertToMp3 opens it again with a decoder of its own.
bool TBassConverter::SetFileName(const QString& fSource) {
    oSource = fSource;
    TAudioDecoder dec;
    QString err;
    if (!dec.Open(fSource, err)) {
        oError = err;
        return false;
    }
    return true;
}

bool TBassConverter::ConvertToMp3(const QString& fTarget, int fQuality) {
    oError.clear();
    oMissing = false;
    if (oSource.isEmpty()) {
        oError = QStringLiteral("no source");
        return false;
    }
    TAudioDecoder dec;
    if (!dec.Open(oSource, oError))
        return false;
    // Mono stays mono and anything else becomes stereo, so a source with 6 channels is encoded
    // with 2.
    const int channels = dec.SourceChannels() == 1 ? 1 : 2;
    if (!dec.Configure({dec.SourceRate(), channels, TSampleKind::S16, 16})) {
        oError = QStringLiteral("cannot decode ") + oSource;
        return false;
    }
    if (oEncoder.isEmpty()) {
        oMissing = true;
        oError = QStringLiteral("lame: not installed");
        return false;
    }
    QProcess enc;
    enc.setProcessChannelMode(QProcess::SeparateChannels);
    // Standard output is discarded, while the error channel stays separate to supply the text for
    // failure messages.
    enc.setStandardOutputFile(QProcess::nullDevice());
    enc.start(oEncoder, EncoderArguments(fQuality, dec.SourceRate(), channels, fTarget),
              QIODevice::ReadWrite);
    if (!enc.waitForStarted(10000)) {
        oMissing = true;
        oError = oEncoder + QStringLiteral(": ") + enc.errorString();
        return false;
    }
    const int frameBytes = dec.Format().BytesPerFrame();
    const int frames = qMax(1, BlockBytes / frameBytes);
    std::vector<uint8_t> block(size_t(frames) * size_t(frameBytes));
    const int64_t length = dec.LengthFrames();
    int64_t done = 0;
    int lastPercent = -1;
    bool fed = true;
    bool anyBlock = false;
    while (fed) {
        if (oCancel.load()) {
            oError = QStringLiteral("stopped");
            fed = false;
            break;
        }
        const int got = dec.Read(block.data(), frames);
        if (got < 0) {
            oError = QStringLiteral("decoding error in ") + oSource;
            fed = false;
            break;
        }
        if (got == 0)
            break;
        const qint64 bytes = qint64(got) * frameBytes;
        if (enc.write(reinterpret_cast<const char*>(block.data()), bytes) != bytes) {
            oError = enc.errorString();
            fed = false;
            break;
        }
        // Handed to the encoder at once: without an event loop the process
        // object writes to the pipe only while waiting here.
        while (enc.bytesToWrite() > 0) {
            // A wait that merely times out is tried again; only an encoder no longer running
            // counts as a failure.
            if (!enc.waitForBytesWritten(kWaitMs) && enc.state() != QProcess::Running) {
                oError = QStringLiteral("the encoder stopped: ") +
                         QString::fromLocal8Bit(enc.readAllStandardError());
                fed = false;
                break;
            }
            // Leaves the inner loop only; the check at the top of the outer loop then records the
            // stop.
            if (oCancel.load())
                break;
        }
        anyBlock = true;
        done += got;
        // Without a known length no percentage is reported. Otherwise a report goes out only when
        // the whole number changes: 50 of 1000 frames give 5, and 59 still give 5.
        if (length > 0) {
            const int percent = int(done * 100 / length);
            if (percent != lastPercent)
                report(OnProgress, lastPercent = percent);
        }
    }
    if (fed) {
        // The last blocks, then the encoder's end; a stop meanwhile ends it.
        while (enc.bytesToWrite() > 0 && enc.state() == QProcess::Running && !oCancel.load())
            enc.waitForBytesWritten(kWaitMs);
        // Closing the pipe signals the end of input; without it the encoder would go on waiting
        // for samples and not finish the file.
        enc.closeWriteChannel();
        while (!enc.waitForFinished(kWaitMs) && enc.state() == QProcess::Running && !oCancel.load()) {
        }
        // A stop that comes after the encoder has ended no longer matters, and the result is
        // judged as usual.
        if (oCancel.load() && enc.state() == QProcess::Running) {
            oError = QStringLiteral("stopped");
            fed = false;
        }
    }
    if (!fed) {
        enc.kill();
        // Waits without a time limit, so the process has ended before its output file is removed
        // below.
        enc.waitForFinished(-1);
    }
    report(OnProgress, 0);
    // A source that yielded no samples fails even when the encoder exits with code 0.
    bool ok = fed && anyBlock && enc.exitStatus() == QProcess::NormalExit && enc.exitCode() == 0;
    if (fed && !ok && oError.isEmpty())
        oError = QStringLiteral("the encoder failed (exit code %1) %2")
                     .arg(enc.exitCode())
                     .arg(QString::fromLocal8Bit(enc.readAllStandardError()).trimmed());
    // A clean exit does not prove that the file is usable, so it is opened and decoded as a last
    // check.
    if (ok && !DecodesAudio(fTarget)) {
        oError = QStringLiteral("the encoded file holds no audio");
        ok = false;
    }
    if (!ok)
        QFile::remove(fTarget);
    return ok;
}

bool DecodesAudio(const QString& fPath) {
    TAudioDecoder dec;
    QString err;
    if (!dec.Open(fPath, err))
        return false;
    if (!dec.Configure({dec.SourceRate(), dec.SourceChannels() == 1 ? 1 : 2, TSampleKind::S16, 16}))
        return false;
    // Room for 4096 frames of 2 channels with 2 bytes each, 16384 bytes; mono needs half. One
    // decoded frame is enough to pass.
    std::vector<uint8_t> frame(4096 * 4);
    return dec.Read(frame.data(), 4096) > 0;
}

} // namespace quorvel::convert
