/*
 * Answers questions about a panel's tag from the table kKinds and two fixed tag lists. Words and
 * captions are looked up on each call and not kept, so callers must ask again after a language
 * change. Custom tags take their captions from the current tag mapping, not from the table.
 */
#include "browser/PanelKinds.h"

#include "browser/BrowserTexts.h"

#include "TagMapping.h"
#include "Translate.h"

namespace quorvel::browser {

namespace {

// Header, Singular or Plural may be null where the words come from elsewhere, so test them or
// branch on the tag before translating.
struct TKind {
    TEnumTags Tag;
    bool Tree;
    const char* Field;
    const char* Header;
    const char* Singular;
    const char* Plural;
    bool Lower; // count words in lower case
};

// Period: the singular word is the plural less its last character; tech and
// custom panels take their words from the tag captions (see CountWord).
const TKind kKinds[] = {
    {etArtist, false, "ARTIST", "Artist", "Artist", "Artists", true},
    {etAlbum, false, "ALBUM", "Album", "Album", "Albums", true},
    {etAlbumArtists, false, "ALBUMARTIST", "Album Artist", "performer", "performers", false},
    {etGenre, true, "GENREIO", "Genre", "Genre", "Genres", true},
    {etComposer, false, "COMPOSER", "Composer", "Composer", "Composers", true},
    {etComposition, false, "COMPOSITION", "Composition", "Composition", "Compositions", true},
    {etInstruments, true, "INSTRUMENTIO", "Instrument", "instrument", "Instruments", true},
    {etEpoque, false, "PERIODIO", "Period", nullptr, "Periods", true},
    {etGrouping, false, "GROUPING", "Grouping", "group", "groups", false},
    {ettech, false, "TECH", "Audio spec.", nullptr, nullptr, false},
    {etcust1, false, "CUST1", nullptr, nullptr, nullptr, false},
    {etcust2, false, "CUST2", nullptr, nullptr, nullptr, false},
    {etcust3, false, "CUST3", nullptr, nullptr, nullptr, false},
};

// Returns null for a tag without a table row; callers must test for it.
const TKind* kindOf(TEnumTags fTag) {
    for (const TKind& k : kKinds)
        if (k.Tag == fTag)
            return &k;
    return nullptr;
}

// Gives 0 to 2 for the custom tags and -1 for others, so etcust2 gives 1. It relies on the three
// enum values being consecutive.
int customIndex(TEnumTags fTag) {
    return fTag >= etcust1 && fTag <= etcust3 ? int(fTag) - int(etcust1) : -1;
}

} // namespace

const QList<TEnumTags>& FrameTags() {
    static const QList<TEnumTags> tags = {etArtist,      etAlbum,  etAlbumArtists, etGenre,   etComposer,
                                          etComposition, etInstruments, etEpoque, etGrouping, ettech,
                                          etcust1,       etcust2,  etcust3};
    return tags;
}

// Equals FrameTags() without the two tags IsFixedTag() accepts; a new panel tag must be entered in
// these lists and in kKinds.
const QList<TEnumTags>& FloatingTags() {
    static const QList<TEnumTags> tags = {etArtist,   etAlbumArtists, etGenre, etComposer, etInstruments, etEpoque,
                                          etGrouping, ettech,         etcust1, etcust2,    etcust3};
    return tags;
}

bool IsFloatingTag(TEnumTags fTag) {
    return FloatingTags().contains(fTag);
}

bool IsFixedTag(TEnumTags fTag) {
    return fTag == etAlbum || fTag == etComposition;
}

bool IsTreeTag(TEnumTags fTag) {
    const TKind* k = kindOf(fTag);
    return k && k->Tree;
}

QString DisplayField(TEnumTags fTag) {
    const TKind* k = kindOf(fTag);
    return k ? QString::fromLatin1(k->Field) : QString();
}

// A tag missing from the table is no tree and so gets NDX.
QString KeyField(TEnumTags fTag) {
    return IsTreeTag(fTag) ? QStringLiteral("CODE") : QStringLiteral("NDX");
}

QString HeaderCaption(TEnumTags fTag) {
    RegisterBrowserTexts();
    if (const int c = customIndex(fTag); c >= 0)
        return quorvel::CurrentCustomCaption(c);
    const TKind* k = kindOf(fTag);
    return k && k->Header ? quorvel::TrText(k->Header) : QString();
}

QString MenuCaption(TEnumTags fTag) {
    return quorvel::TagCaption(fTag, quorvel::Language());
}

QString CountWord(TEnumTags fTag, bool fPlural) {
    RegisterBrowserTexts();
    // Custom tags must leave before the table lookup, as their rows hold no words to translate.
    if (const int c = customIndex(fTag); c >= 0) {
        if (!fPlural)
            return quorvel::CurrentCustomCaption(c);
        // An empty plural falls back to the singular caption.
        const QString plural = quorvel::CurrentTagMapping().Custom.Plural[size_t(c)];
        return plural.isEmpty() ? quorvel::CurrentCustomCaption(c) : plural;
    }
    const TKind* k = kindOf(fTag);
    if (!k)
        return QString();
    QString word;
    if (fTag == ettech)
        word = quorvel::TagCaption(ettech, quorvel::Language());
    else if (fTag == etEpoque && !fPlural)
        word = quorvel::TrText(k->Plural).chopped(1);
    else
        word = quorvel::TrText(fPlural ? k->Plural : k->Singular);
    // Lower case is applied after translation, so it affects the translated word: "Periods" is cut
    // to "Period" and becomes "period".
    return k->Lower ? word.toLower() : word;
}

// Without rows to count the line is empty, while a count of zero still gives a text. One row takes
// the singular, so etGenre with 1 gives "All (1 genre)" in English.
QString CountLine(TEnumTags fTag, int fRows, bool fHasRows) {
    RegisterBrowserTexts();
    if (!fHasRows)
        return QString();
    if (fRows <= 0)
        return quorvel::TrText("No") + QLatin1Char(' ') + CountWord(fTag, false);
    return quorvel::TrText("All") +
           QStringLiteral(" (%1 %2)").arg(fRows).arg(CountWord(fTag, fRows != 1));
}

} // namespace quorvel::browser
