/*
 * Writes PCM to a WAV file and rewrites the header at the start after each block. Open writes a
 * header with a zero length, Write appends data and adds to oDataBytes, and Close writes the
 * header a last time. Both size fields come from oDataBytes.
 */
#include "WavWriter.h"

#include <QByteArray>
#include <QtEndian>

#include <vector>

namespace {
int storedBytes(const TAudioFormat& f) {
    if (f.Kind == TSampleKind::S16)
        return 2;
    if (f.Kind == TSampleKind::S32 && f.ValidBits <= 24)
        return 3;
    return 4;
}
void put16(QByteArray& b, quint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void put32(QByteArray& b, quint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
} // namespace

bool TWavWriter::Open(const QString& fFileName, const TAudioFormat& fFormat) {
    // Must run before oFmt changes, because it writes the previous file's header from the old
    // format.
    Close();
    oFmt = fFormat;
    oDataBytes = 0;
    oFile.setFileName(fFileName);
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    writeHeader();
    return true;
}

void TWavWriter::writeHeader() {
    const int sb = storedBytes(oFmt);
    QByteArray h;
    h.append("RIFF");
    // 36 is the header's length after this field, so 1000 data bytes give 1036.
    put32(h, 36 + oDataBytes);
    h.append("WAVEfmt ");
    put32(h, 16);
    // Format code 3 is IEEE float, 1 is integer PCM.
    put16(h, oFmt.Kind == TSampleKind::Float32 ? 3 : 1);
    put16(h, quint16(oFmt.Channels));
    put32(h, quint32(oFmt.Rate));
    put32(h, quint32(oFmt.Rate * oFmt.Channels * sb));
    put16(h, quint16(oFmt.Channels * sb));
    put16(h, quint16(sb * 8));
    h.append("data");
    put32(h, oDataBytes);
    const qint64 pos = oFile.pos();
    oFile.seek(0);
    oFile.write(h);
    // Returns to the end of the data; on the first call the position simply stays behind the
    // header.
    if (pos > h.size())
        oFile.seek(pos);
}

void TWavWriter::Write(const uint8_t* fData, int fFrames) {
    if (!oFile.isOpen() || fFrames <= 0)
        return;
    const size_t samples = size_t(fFrames) * size_t(oFmt.Channels);
    if (storedBytes(oFmt) == 3) {
        std::vector<char> packed(samples * 3);
        for (size_t i = 0; i < samples; ++i) {
            const quint32 v = qFromLittleEndian<quint32>(fData + i * 4);
            // The valid bits sit in the upper three bytes, so the lowest is dropped: 0x12345600 is
            // stored as 56 34 12.
            packed[i * 3] = char((v >> 8) & 0xff);
            packed[i * 3 + 1] = char((v >> 16) & 0xff);
            packed[i * 3 + 2] = char((v >> 24) & 0xff);
        }
        oFile.write(packed.data(), qint64(packed.size()));
        oDataBytes += quint32(packed.size());
    } else {
        const qint64 n = qint64(samples) * oFmt.BytesPerSample();
        oFile.write(reinterpret_cast<const char*>(fData), n);
        oDataBytes += quint32(n);
    }
    writeHeader();
    oFile.flush();
}

void TWavWriter::Close() {
    if (oFile.isOpen()) {
        writeHeader();
        oFile.close();
    }
}
