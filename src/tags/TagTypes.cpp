/*
 * Names the tag kinds and finds a kind from its name. Common kinds take their identifier and
 * captions from one constant table indexed by ordinal; custom kinds get a numbered identifier and
 * a caption from the process-wide mapping. The reverse lookups scan the ordinals through the
 * forward functions, so both directions agree without a second table.
 */
#include "TagTypes.h"

#include "TagMapping.h"

#include <array>

namespace {

// One row per common kind, in TEnumTags order because the ordinal is the index. The captions are
// decoded as UTF-8 for their accents, the identifier as Latin-1.
struct TagName {
    const char* id;
    const char* en;
    const char* fr;
};

// Ordinals 0..20; the custom captions come from the custom labels.
const std::array<TagName, kCommonTagCount> kNames = {{
    {"etTrackNumber", "Track #", "Piste #"},
    {"etYear", "Year", "Année"},
    {"etTitle", "Name, title or movement", "Nom, titre ou mouvement"},
    {"etArtist", "Artist", "Artiste"},
    {"etAlbum", "Album", "Album"},
    {"etAlbumArtists", "Album artists", "Artistes de l'album"},
    {"etISRC", "CD id", "CD id"},
    {"etGenre", "Genre", "Genre"},
    {"etComments", "Comments", "Commentaires"},
    {"etComposer", "Composer", "Compositeur"},
    {"etComposition", "Composition", "Composition"},
    {"etInstruments", "Instruments", "Instruments"},
    {"etEpoque", "Period or style", "Période ou époque"},
    {"etRating", "Rating", "Classement"},
    {"etGrouping", "Grouping", "Regroupement"},
    {"etTrackCount", "Track count", "Nombre de pistes"},
    {"etCDNumber", "CD", "CD"},
    {"etCDCount", "CD count", "Nombre de CD"},
    {"etPictureFileName", "Picture file", "Fichier de la pochette"},
    {"etPublisher", "Publisher", "Editeur"},
    {"ettech", "Audio Spec.", "Audio Spec."},
}};

} // namespace

namespace quorvel {

// Ordinal 21 gives "etcust1" and 26 gives "etcust6"; a value outside the enum gives an empty text.
QString TagIdentifier(TEnumTags fTag) {
    const int n = static_cast<int>(fTag);
    if (n < 0 || n >= kTagKindCount)
        return QString();
    if (n < kCommonTagCount)
        return QString::fromLatin1(kNames[n].id);
    return QStringLiteral("etcust%1").arg(n - kCommonTagCount + 1);
}

QString TagXmlName(TEnumTags fTag) {
    return TagIdentifier(fTag).mid(2);
}

std::optional<TEnumTags> TagFromIdentifier(const QString& fIdentifier) {
    for (int n = 0; n < kTagKindCount; ++n) {
        const auto t = static_cast<TEnumTags>(n);
        if (TagIdentifier(t).compare(fIdentifier, Qt::CaseInsensitive) == 0)
            return t;
    }
    return std::nullopt;
}

// Language 2 selects French and other values give English. Custom captions ignore the language.
QString TagCaption(TEnumTags fTag, int fLanguage) {
    const int n = static_cast<int>(fTag);
    if (n < 0 || n >= kTagKindCount)
        return QString();
    if (n < kCommonTagCount)
        return QString::fromUtf8(fLanguage == 2 ? kNames[n].fr : kNames[n].en);
    return CurrentCustomCaption(n - kCommonTagCount);
}

// Common kinds come first in the scan, so a custom caption equal to a common one finds the common
// kind. Custom captions are fetched on each call, so the answer can change with the current
// mapping.
std::optional<TEnumTags> TagFromCaption(const QString& fCaption, int fLanguage) {
    for (int n = 0; n < kTagKindCount; ++n) {
        const auto t = static_cast<TEnumTags>(n);
        if (TagCaption(t, fLanguage).compare(fCaption, Qt::CaseInsensitive) == 0)
            return t;
    }
    return std::nullopt;
}

} // namespace quorvel
