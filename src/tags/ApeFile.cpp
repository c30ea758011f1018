// APEv2 items of Monkey's Audio files (fixed keys). The format takes no
// embedded cover; the picture file name is kept in "APIC".
#include "AudioFormats.h"
#include "TagLibText.h"
#include "TagText.h"

#include <taglib/apefile.h>
#include <taglib/apeitem.h>
#include <taglib/apeproperties.h>
#include <taglib/apetag.h>

using namespace quorvel::tagtext;
using quorvel::tl::Q;
using quorvel::tl::S;

namespace {

struct ApeKey {
    TEnumTags kind;
    const char* key;
};
// Plain text items; track, CD number and count are handled apart.
const ApeKey kKeys[] = {
    {etYear, "Year"},
    {etTitle, "Title"},
    {etArtist, "Artist"},
    {etAlbum, "Album"},
    {etAlbumArtists, "ALBUMARTISTS"},
    {etISRC, "isrc"},
    {etGenre, "Genre"},
    {etComments, "Comment"},
    {etComposer, "COMPOSER"},
    {etComposition, "COMPOSITION"},
    {etInstruments, "INSTRUMENTS"},
    {etEpoque, "EPOQUE"},
    {etRating, "RATING"},
    {etGrouping, "GROUPING"},
    {etPictureFileName, "APIC"},
    {etPublisher, "pub"},
    {ettech, "QVRLTECH"},
};

// The cast holds because openFile creates an APE::File.
TagLib::APE::File& ape(TagLib::File& fFile) {
    return static_cast<TagLib::APE::File&>(fFile);
}

// TagLib keeps the map's keys in upper case, hence toUpper. A missing tag, an empty key, an absent
// item and a non-text item all give an empty string, so readTags needs no checks of its own.
QString item(TagLib::APE::Tag* fTag, const QString& fKey) {
    if (!fTag || fKey.isEmpty())
        return QString();
    const TagLib::APE::ItemListMap& map = fTag->itemListMap();
    const auto it = map.find(S(fKey.toUpper()));
    if (it == map.end() || it->second.type() != TagLib::APE::Item::Text)
        return QString();
    return Q(it->second.values(), kBackslashN);
}

// An empty value removes the item instead of storing a blank one; the true argument replaces the
// old values rather than adding to them.
void setItem(TagLib::APE::Tag* fTag, const QString& fKey, const QString& fValue) {
    if (fValue.isEmpty())
        fTag->removeItem(S(fKey));
    else
        fTag->addValue(S(fKey), S(fValue), true);
}

} // namespace

TAPEFile::TAPEFile() : TAudioFile(eafApe, 3) {}

std::unique_ptr<TagLib::File> TAPEFile::openFile(const QString& fPath, bool, bool fWithProperties) const {
    return std::make_unique<TagLib::APE::File>(quorvel::tl::FileName(fPath).constData(), fWithProperties);
}

void TAPEFile::readAudioProperties(TagLib::File& fFile, TAudioDataRead& fValue) {
    TAudioFile::readAudioProperties(fFile, fValue);
    // The properties are null when the file was opened without them.
    if (const auto* p = ape(fFile).audioProperties()) {
        fValue.BitDepth = p->bitsPerSample();
        // The version is held in thousandths: 3990 becomes 3.99.
        fValue.Version = QString::number(p->version() / 1000.0, 'f', 2);
    }
}

bool TAPEFile::readTags(TagLib::File& fFile, TAudioDataRead& fValue) {
    // Without an APE tag this is null; the fields then read as empty and the call still succeeds.
    TagLib::APE::Tag* tag = ape(fFile).APETag(false);
    for (const ApeKey& k : kKeys)
        fValue.Tag(k.kind) = item(tag, QString::fromLatin1(k.key));
    // Keeps the year of a full date: 1987-05-01 becomes 1987.
    fValue.Tag(etYear) = fValue.Tag(etYear).left(4);
    fValue.Tag(etAlbumArtists) = SeparatedToLines(fValue.Tag(etAlbumArtists), kBackslashN);
    fValue.Tag(etInstruments) = SeparatedToLines(fValue.Tag(etInstruments), kBackslashN);
    // Handles both ways of storing the count: Track 3/12 without a TRACKCOUNT item gives 3 and 12,
    // while a separate nonzero count takes precedence.
    fValue.FormatNumberAndCount(item(tag, QStringLiteral("Track")), item(tag, QStringLiteral("TRACKCOUNT")),
                                etTrackNumber, etTrackCount);
    fValue.FormatNumberAndCount(item(tag, QStringLiteral("CDNUMBER")), item(tag, QStringLiteral("CDCOUNT")),
                                etCDNumber, etCDCount);
    // Custom tags count from 1, the mapping array from 0. The keys are the names mapped for
    // Vorbis.
    for (int n = 1; n <= kCustomTagCount; ++n)
        fValue.Tag(CustomTag(n)) = item(tag, oMapping.Custom.VorbisId[n - 1]);
    return true;
}

bool TAPEFile::writeTags(TagLib::File& fFile, const TAudioDataWrite& fValue) {
    // Creates the tag when the file has none. Changes are made to the tag in memory; this method
    // does not save the file.
    TagLib::APE::Tag* tag = ape(fFile).APETag(true);
    if (!tag) {
        setError(QStringLiteral("no APE tag can be added to this file"));
        return false;
    }
    const auto& flag = fValue.ToModify;
    for (const ApeKey& k : kKeys) {
        // Items without a flag keep the value they have in the file.
        if (!flag[k.kind])
            continue;
        QString v = fValue.Tag(k.kind);
        // Reverses the SeparatedToLines step of readTags; the two must use the same separator.
        if (k.kind == etAlbumArtists || k.kind == etInstruments)
            v = LinesToSeparated(v, kBackslashN);
        setItem(tag, QString::fromLatin1(k.key), v);
    }
    const std::pair<TEnumTags, const char*> kNumbers[] = {{etTrackNumber, "Track"},
                                                          {etTrackCount, "TRACKCOUNT"},
                                                          {etCDNumber, "CDNUMBER"},
                                                          {etCDCount, "CDCOUNT"}};
    // A zero is removed like an empty value, so the 0 that FormatNumberAndCount sets for an absent
    // number is not written as an item.
    for (const auto& [kind, key] : kNumbers)
        if (flag[kind])
            setItem(tag, QString::fromLatin1(key),
                    IsZeroOrEmpty(fValue.Tag(kind)) ? QString() : fValue.Tag(kind).trimmed());
    for (int n = 1; n <= kCustomTagCount; ++n)
        if (flag[CustomTag(n)])
            setItem(tag, oMapping.Custom.VorbisId[n - 1], fValue.Tag(CustomTag(n)));
    return true;
}

// Succeeds as well when there is no tag, since the field is then absent anyway.
bool TAPEFile::deleteField(TagLib::File& fFile, const QString& fName) {
    if (TagLib::APE::Tag* tag = ape(fFile).APETag(false))
        tag->removeItem(S(fName));
    return true;
}

void TAPEFile::listTags(TagLib::File& fFile, QStringList& fLabels, QStringList& fValues) {
    TagLib::APE::Tag* tag = ape(fFile).APETag(false);
    if (!tag)
        return;
    for (const auto& [key, value] : tag->itemListMap()) {
        fLabels.append(Q(value.key()));
        // Non-text items get an empty value, so that labels and values stay paired by position.
        fValues.append(value.type() == TagLib::APE::Item::Text ? Q(value.values(), kBackslashN) : QString());
    }
}
