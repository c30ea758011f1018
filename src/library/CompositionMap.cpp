/*
 * Converts composition maps between stored text, struct and readable captions, with Parse feeding
 * the display and the position of a letter in kCompositionParts choosing its caption.
 */
#include "CompositionMap.h"

namespace quorvel {

TCompositionMap TCompositionMap::Parse(const QString& fMap) {
    TCompositionMap m;
    QString rest = fMap;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        // Without a closing bracket the text counts as having no prefix, and the loop below then
        // skips the "[" as an unknown letter.
        if (close > 0) {
            m.All = true;
            m.Delimiter = rest.mid(1, close - 1);
            rest = rest.mid(close + 1);
        }
    }
    for (QChar c : rest) {
        const QChar up = c.toUpper();
        if (QByteArrayView(kCompositionParts).contains(char(up.toLatin1())) && up.unicode() < 128 &&
            !m.Letters.contains(up))
            m.Letters += up;
    }
    return m;
}

QString TCompositionMap::Text() const {
    return All ? QLatin1Char('[') + Delimiter + QLatin1Char(']') + Letters : Letters;
}

QString CompositionPartCaption(QChar fLetter, int fLanguage) {
    // Both arrays follow the order of kCompositionParts: "k" is upper-cased, found at index 5 and
    // gives "NickName" or "Surnom".
    static const char* const en[] = {"Name", "Opus", "Rank", "Catalog", "Instruments", "NickName", "Tonality", "Year"};
    static const char* const fr[] = {"Nom",         "Opus",   "Numéro",  "Catalogue",
                                     "Instruments", "Surnom", "Tonalité", "Année"};
    const qsizetype i = QByteArrayView(kCompositionParts).indexOf(char(fLetter.toUpper().toLatin1()));
    if (i < 0 || fLetter.unicode() >= 128)
        return {};
    return QString::fromUtf8(fLanguage == 2 ? fr[i] : en[i]);
}

QString DisplayCompositionMap(const QString& fMap, int fLanguage) {
    const TCompositionMap m = TCompositionMap::Parse(fMap);
    QString joiner = m.Delimiter;
    // In French "NO" reads "Nom ou Opus", while "[, ]NO" reads "Nom, Opus".
    if (!m.All)
        joiner = fLanguage == 1 ? QStringLiteral(" or ") : fLanguage == 2 ? QStringLiteral(" ou ") : QString();
    QStringList parts;
    for (QChar c : m.Letters)
        parts << CompositionPartCaption(c, fLanguage);
    return parts.join(joiner);
}

} // namespace quorvel
