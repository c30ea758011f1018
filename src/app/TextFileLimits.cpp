/*
 * Reads an outside text file into memory under a fixed byte cap and scans XML for nesting depth
 * before a tree is built from it. The two checks are independent: ReadTextFile guards the path and
 * the bytes as they arrive, while CheckXmlLimits takes bytes from any source and repeats the size
 * test. Both return false with a reason in the optional error text.
 */
#include "TextFileLimits.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace quorvel {

namespace {
void setError(QString* fError, const QString& fText) {
    if (fError)
        *fError = fText;
}
const QString kTooLarge = QStringLiteral("file too large");
} // namespace

// Whatever goes wrong, fData ends up empty, so a caller cannot mistake a partial read for the
// whole file. A file of exactly kMaxTextFileBytes passes; one byte more fails.
bool ReadTextFile(const QString& fFileName, QByteArray& fData, QString* fError) {
    fData.clear();
    const QFileInfo info(fFileName);
    if (!info.exists()) {
        setError(fError, QStringLiteral("file not found"));
        return false;
    }
    if (!info.isFile()) {
        setError(fError, QStringLiteral("not a regular file"));
        return false;
    }
    if (info.size() > kMaxTextFileBytes) {
        setError(fError, kTooLarge);
        return false;
    }
    QFile f(fFileName);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(fError, f.errorString());
        return false;
    }
    // Read by blocks: the file may grow between the size check and the read
    // (and a read of the cap's size at once would allocate all of it).
    fData.reserve(info.size());
    char block[64 * 1024];
    for (;;) {
        const qint64 n = f.read(block, sizeof block);
        if (n < 0) {
            fData.clear();
            setError(fError, f.errorString());
            return false;
        }
        // Zero bytes means the end of the file; an empty file gets here on the first pass and
        // succeeds with empty data.
        if (n == 0)
            return true;
        if (fData.size() + n > kMaxTextFileBytes) {
            fData.clear();
            setError(fError, kTooLarge);
            return false;
        }
        fData.append(block, n);
    }
}

bool CheckXmlLimits(const QByteArray& fData, QString* fError) {
    if (fData.size() > kMaxTextFileBytes) {
        setError(fError, kTooLarge);
        return false;
    }
    QXmlStreamReader r(fData);
    int depth = 0;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            // The document element counts as level 1, so 256 nested elements pass and the 257th
            // start tag is refused.
            if (++depth > kMaxXmlDepth) {
                setError(fError, QStringLiteral("elements nested deeper than %1 levels (line %2)")
                                     .arg(kMaxXmlDepth)
                                     .arg(r.lineNumber()));
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return true; // a parse error is reported by the parser that follows
}

} // namespace quorvel
