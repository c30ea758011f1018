/*
 * Turns the raw bytes of a playlist into lines of text, whatever encoding they were saved in.
 * DecodeM3ULines picks the encoding and falls back to DecodeWindows1252, which accepts any byte
 * sequence.
 */
#include "M3UText.h"

#include <QStringDecoder>

QString DecodeWindows1252(const QByteArray& fBytes) {
    // 0x80-0x9F differ from Latin-1; 0 marks the five unassigned codes.
    static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    QString out;
    out.reserve(fBytes.size());
    for (const char c : fBytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        // Byte 0x85 takes entry 5, U+2026; byte 0x81 finds 0 and stays U+0081. Bytes outside this
        // range equal their Unicode code points.
        if (b >= 0x80 && b < 0xA0)
            out += QChar(high[b - 0x80] ? high[b - 0x80] : b);
        else
            out += QChar(b);
    }
    return out;
}

// With fForceUtf8 the UTF-16 marks are not looked at, and invalid bytes do not lead to
// Windows-1252.
QStringList DecodeM3ULines(const QByteArray& fBytes, bool fForceUtf8) {
    QString text;
    if (fBytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(fBytes.mid(3));
    } else if (!fForceUtf8 && (fBytes.startsWith("\xFF\xFE") || fBytes.startsWith("\xFE\xFF"))) {
        QStringDecoder d(fBytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                       : QStringConverter::Utf16BE);
        text = d(fBytes.mid(2));
    } else if (fForceUtf8) {
        text = QString::fromUtf8(fBytes);
    } else {
        QStringDecoder d(QStringConverter::Utf8);
        text = d(fBytes);
        if (d.hasError())
            text = DecodeWindows1252(fBytes);
    }
    // Text ending in a line break yields a last empty line, which callers must skip.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}
