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
    // The file may grow between the size check and the read.
    fData = f.read(kMaxTextFileBytes + 1);
    if (fData.size() > kMaxTextFileBytes) {
        fData.clear();
        setError(fError, kTooLarge);
        return false;
    }
    if (f.error() != QFileDevice::NoError) {
        fData.clear();
        setError(fError, f.errorString());
        return false;
    }
    return true;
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
