#pragma once
// Composition maps: which parts of a composition a custom tag shows and how
// they are joined. A map is an optional "[delimiter]" prefix followed by one
// letter per part out of "NORCIKTY" (name, opus, rank, catalogue number,
// instruments, nickname, tonality, year). Without the prefix the tag shows
// one of the parts, in decreasing importance; with it, all of those holding
// data, joined by the delimiter.
#include <QString>
#include <QStringList>

namespace quorvel {

inline constexpr char kCompositionParts[] = "NORCIKTY";

struct TCompositionMap {
    bool All = false;    // with a "[delimiter]" prefix
    QString Delimiter;   // the prefix's text
    QString Letters;     // the known letters, in the map's order

    static TCompositionMap Parse(const QString& fMap);
    QString Text() const; // back to the stored form
};

// Caption of a part letter in fLanguage (1 English, 2 French); empty for another letter.
QString CompositionPartCaption(QChar fLetter, int fLanguage);
// The captions of the map's parts joined by its delimiter, or without a
// prefix by " or " (English) / " ou " (French), nothing in another language.
QString DisplayCompositionMap(const QString& fMap, int fLanguage);

} // namespace quorvel
