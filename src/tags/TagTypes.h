#pragma once
// The tag vocabulary: the 27 tag kinds, sets of them, their identifiers and
// captions; the audio formats and tagging models; image kinds.
#include <QString>
#include <QtGlobal>

#include <initializer_list>
#include <optional>

enum TEnumTags : int {
    etTrackNumber,
    etYear,
    etTitle,
    etArtist,
    etAlbum,
    etAlbumArtists,
    etISRC,
    etGenre,
    etComments,
    etComposer,
    etComposition,
    etInstruments,
    etEpoque,
    etRating,
    etGrouping,
    etTrackCount,
    etCDNumber,
    etCDCount,
    etPictureFileName,
    etPublisher,
    ettech,
    etcust1,
    etcust2,
    etcust3,
    etcust4,
    etcust5,
    etcust6
};

inline constexpr int kTagKindCount = 27;   // etTrackNumber .. etcust6
inline constexpr int kCommonTagCount = 21; // etTrackNumber .. ettech: mapped by the frame tables
inline constexpr int kCustomTagCount = 6;

inline TEnumTags CustomTag(int fN) {
    return static_cast<TEnumTags>(etcust1 + fN - 1);
} // fN 1..6

// A set of tag kinds: bit n for ordinal n.
class TSetEnumTags {
public:
    constexpr TSetEnumTags() = default;
    constexpr TSetEnumTags(std::initializer_list<TEnumTags> fTags) {
        for (TEnumTags t : fTags)
            oBits |= bit(t);
    }
    static constexpr TSetEnumTags FromBits(quint32 fBits) {
        TSetEnumTags s;
        s.oBits = fBits & kAllBits;
        return s;
    }
    static constexpr TSetEnumTags All() { return FromBits(kAllBits); }

    constexpr quint32 Bits() const { return oBits; }
    constexpr bool Contains(TEnumTags fTag) const { return (oBits & bit(fTag)) != 0; }
    constexpr bool IsEmpty() const { return oBits == 0; }
    constexpr void Include(TEnumTags fTag) { oBits |= bit(fTag); }
    constexpr void Exclude(TEnumTags fTag) { oBits &= ~bit(fTag); }
    constexpr bool operator==(const TSetEnumTags&) const = default;

private:
    static constexpr quint32 kAllBits = (1u << kTagKindCount) - 1;
    static constexpr quint32 bit(TEnumTags fTag) { return 1u << static_cast<int>(fTag); }
    quint32 oBits = 0;
};

namespace quorvel {

// "etTrackNumber" ... "etcust6".
QString TagIdentifier(TEnumTags fTag);
// Track XML element name: the identifier without "et" ("TrackNumber", "tech").
QString TagXmlName(TEnumTags fTag);
// Case-insensitive; nullopt for an unknown identifier.
std::optional<TEnumTags> TagFromIdentifier(const QString& fIdentifier);
// Caption shown in windows and panels. fLanguage: 1 English, 2 French. The
// custom captions come from the current custom labels (TagMapping.h).
QString TagCaption(TEnumTags fTag, int fLanguage = 1);
// Case-insensitive, first match; nullopt when no caption matches.
std::optional<TEnumTags> TagFromCaption(const QString& fCaption, int fLanguage = 1);

} // namespace quorvel

enum TEnumAudioFormats {
    eafUnknown = 0,
    eafflac = 1,
    eafmp3 = 2,
    eafm4a = 3,
    efawma = 4,
    eafApe = 5,
    eafmp4 = 6,
    eafwav = 7,
    eafaiff = 8
};

enum TEnumTaggingModel { etgUnknown = 0, etgApple = 1, etgID3V2 = 2, etgWma = 3, etgVorbis = 4 };

// Kind of image bytes. Other: a picture the generic image decoder handles.
enum class TGraphicType { None, JPEG, PNG, BMP, GIF, Other };
