// The XML reader on any bytes: never crashes, and values the program sets in
// a document never make its written text unreadable (the writers' escaping).
#include "XMLIO.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* fData, size_t fSize) {
    const QByteArray bytes(reinterpret_cast<const char*>(fData), qsizetype(fSize));
    TXMLIO xml;
    if (!xml.LoadFromStream(bytes))
        return 0;
    // The paths the program reads: settings, favorites, flavors, playlists,
    // the last-play file, track XML.
    for (const char* path : {"iosettings//libscan//path", "database//filename", "favorites//ROW", "flavors//ROW",
                             "track", "body//seq//audio", "tracks//track", "audioformats//ext"}) {
        QStringList texts, attributes;
        xml.CoreGetValuesAttributes(QString::fromLatin1(path), texts, true, attributes);
    }
    // Values taken from the file and written back, as a settings save does.
    const QString value = xml.CoreGetValue(QStringLiteral("track")) + xml.Document().documentElement().text();
    xml.CoreSetORCreateValue2(QStringLiteral("iosettings//libscan//path"), value);
    xml.CoreSetORCreateValue2(QStringLiteral("fuzz"), TXMLIO::EncodeSpecialChar(value, true));
    const QString row = TXMLIO::RowLine(QStringLiteral("caption"), TXMLIO::EncodeSpecialChar(value, true),
                                        QStringLiteral("hot"), QStringLiteral("1"));
    // Qt writes some documents its reader took (odd processing instructions)
    // as text it refuses; SaveFile checks for that. Values set by the program
    // must never be the cause.
    TXMLIO original;
    if (!original.LoadFromStream(bytes) || !TXMLIO().LoadFromString(original.ToString()))
        return 0;
    TXMLIO again;
    if (!again.LoadFromString(xml.ToString()))
        std::abort();
    TXMLIO rowDoc;
    if (!rowDoc.LoadFromString(QStringLiteral("<root>") + row + QStringLiteral("</root>")))
        std::abort();
    return 0;
}
