/*
 * Carries texts across as UTF-8 and bytes as copies with an explicit length, so embedded NULs
 * survive and the results do not depend on their source.
 */
#pragma once
// Conversions between Qt and TagLib texts and bytes (internal).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <taglib/tbytevector.h>
#include <taglib/tstring.h>
#include <taglib/tstringlist.h>

namespace quorvel::tl {

inline TagLib::String S(const QString& fText) {
    return TagLib::String(fText.toStdString(), TagLib::String::UTF8);
}
inline QString Q(const TagLib::String& fText) {
    return QString::fromStdString(fText.to8Bit(true));
}
// The separator goes between entries only; an empty list gives an empty text.
inline QString Q(const TagLib::StringList& fList, const QString& fSeparator) {
    QStringList parts;
    for (const TagLib::String& s : fList)
        parts.append(Q(s));
    return parts.join(fSeparator);
}
inline TagLib::StringList SL(const QStringList& fList) {
    TagLib::StringList out;
    for (const QString& s : fList)
        out.append(S(s));
    return out;
}
inline TagLib::ByteVector BV(const QByteArray& fBytes) {
    return TagLib::ByteVector(fBytes.constData(), static_cast<unsigned int>(fBytes.size()));
}
inline QByteArray QB(const TagLib::ByteVector& fBytes) {
    return QByteArray(fBytes.data(), static_cast<qsizetype>(fBytes.size()));
}
// Callers that take constData() must keep the returned array alive for as long as they use the
// pointer.
inline QByteArray FileName(const QString& fPath) {
    return QFile::encodeName(fPath);
}

} // namespace quorvel::tl
