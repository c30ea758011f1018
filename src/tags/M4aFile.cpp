// MP4 metadata atoms of M4A and MP4 files. The atoms are fixed; the tech tag
// and the six custom tags share "©dir" as seven texts joined by "||".
#include "AudioFormats.h"
#include "CoverImages.h"
#include "TagLibText.h"
#include "TagText.h"

#include <taglib/mp4file.h>
#include <taglib/mp4properties.h>
#include <taglib/mp4tag.h>

#include <array>

using namespace quorvel::tagtext;
using quorvel::tl::Q;
using quorvel::tl::S;

namespace {

// Decoding as Latin-1 turns the byte \251 into the single character U+00A9, the form in which
// TagLib keys these items; read as UTF-8 that lone byte would be invalid.
TagLib::String atom(const char* fName) {
    return TagLib::String(fName, TagLib::String::Latin1);
}

const char* const kTrack = "trkn";
const char* const kDisk = "disk";
const char* const kCovers = "covr";
// The octal escape ends after three digits, so "dir" stays separate; a hexadecimal escape would
// swallow the "d" as another digit.
const char* const kCustomAtom = "\251dir";
const QString kCustomJoin = QStringLiteral("||");

// Text atoms of the tag kinds that are plain texts.
struct TextAtom {
    // Indexes both the tag texts and the ToModify flags, so one row serves reading and writing.
    TEnumTags kind;
    const char* name;
};
// Drives the loops of readTags() and writeTags(), so a new row takes effect in both. Track, disc
// and custom tags are absent because several of them share one atom and need merging.
const TextAtom kTextAtoms[] = {
    {etYear, "\251day"},        {etTitle, "\251nam"},       {etArtist, "\251ART"},
    {etAlbum, "\251alb"},       {etAlbumArtists, "aART"},   {etISRC, "\251inf"},
    {etGenre, "\251gen"},       {etComments, "\251cmt"},    {etComposer, "\251wrt"},
    {etComposition, "\251des"}, {etInstruments, "\251url"}, {etEpoque, "\251cpy"},
    {etRating, "rate"},         {etGrouping, "\251grp"},    {etPictureFileName, "\251wrn"},
    {etPublisher, "\251prd"},
};

// The cast is unchecked: fFile must be an MP4 file object such as openFile() creates.
TagLib::MP4::File& mp4(TagLib::File& fFile) {
    return static_cast<TagLib::MP4::File&>(fFile);
}

// A null tag or an absent atom gives a null text. An item holding several strings comes back as
// one text with kBackslashN between them.
QString itemText(TagLib::MP4::Tag* fTag, const char* fName) {
    if (!fTag || !fTag->contains(atom(fName)))
        return QString();
    return Q(fTag->item(atom(fName)).toStringList(), kBackslashN);
}

// An empty value deletes the atom instead of storing an empty string. Other values are stored as
// one string, so separators inside the text stay part of it. fTag must not be null here, unlike in
// itemText().
void setItemText(TagLib::MP4::Tag* fTag, const char* fName, const QString& fValue) {
    if (fValue.isEmpty())
        fTag->removeItem(atom(fName));
    else
        fTag->setItem(atom(fName), TagLib::MP4::Item(TagLib::StringList(S(fValue))));
}

// Absence reads as 0/0, the same pair that makes setIntPair() remove the atom.
std::pair<int, int> intPair(TagLib::MP4::Tag* fTag, const char* fName) {
    if (!fTag || !fTag->contains(atom(fName)))
        return {0, 0};
    const TagLib::MP4::Item::IntPair p = fTag->item(atom(fName)).toIntPair();
    return {p.first, p.second};
}

// The atom goes only when neither number is positive. Otherwise a negative half is stored as 0:
// (3, -1) becomes 3/0.
void setIntPair(TagLib::MP4::Tag* fTag, const char* fName, int fFirst, int fSecond) {
    if (fFirst <= 0 && fSecond <= 0)
        fTag->removeItem(atom(fName));
    else
        fTag->setItem(atom(fName), TagLib::MP4::Item(std::max(fFirst, 0), std::max(fSecond, 0)));
}

// Short texts leave the remaining slots empty: "a||b" fills slots 0 and 1, and slots 2 to 6 stay
// empty. Texts after the seventh are dropped. Blanks around a part are removed.
std::array<QString, 7> splitCustom(const QString& fText) {
    std::array<QString, 7> parts;
    const QStringList split = fText.split(kCustomJoin);
    for (int i = 0; i < 7 && i < split.size(); ++i)
        parts[i] = split[i].trimmed();
    return parts;
}

// The picture's own bytes take precedence over the declared MIME type, which is consulted only
// when the bytes yield None or Other. Kinds outside the four listed are stored as Unknown.
TagLib::MP4::CoverArt::Format coverFormat(const QString& fMime, const QByteArray& fBytes) {
    TGraphicType kind = quorvel::GraphicTypeFromBytes(fBytes);
    if (kind == TGraphicType::None || kind == TGraphicType::Other)
        kind = quorvel::FromMimeToGraphicType(fMime);
    switch (kind) {
    case TGraphicType::PNG:
        return TagLib::MP4::CoverArt::PNG;
    case TGraphicType::BMP:
        return TagLib::MP4::CoverArt::BMP;
    case TGraphicType::GIF:
        return TagLib::MP4::CoverArt::GIF;
    case TGraphicType::JPEG:
        return TagLib::MP4::CoverArt::JPEG;
    default:
        return TagLib::MP4::CoverArt::Unknown;
    }
}

} // namespace

TM4aFile::TM4aFile() : TAudioFile(eafm4a, 9) {}

// With fWithProperties false TagLib parses no stream data, audioProperties() is null, and
// readAudioProperties() then leaves the base class's values alone. The encoded path is a temporary
// that lives until the constructor has returned.
std::unique_ptr<TagLib::File> TM4aFile::openFile(const QString& fPath, bool, bool fWithProperties) const {
    return std::make_unique<TagLib::MP4::File>(quorvel::tl::FileName(fPath).constData(), fWithProperties);
}

bool TM4aFile::hasReadableTags(TagLib::File& fFile) const {
    return mp4(fFile).tag() != nullptr;
}

// The base class fills the common values first, so the format-specific ones set afterwards win.
// Bit depth is reported for lossless ALAC only and is 0 for other codecs.
void TM4aFile::readAudioProperties(TagLib::File& fFile, TAudioDataRead& fValue) {
    TAudioFile::readAudioProperties(fFile, fValue);
    if (const auto* p = mp4(fFile).audioProperties()) {
        fValue.BitDepth = p->codec() == TagLib::MP4::Properties::ALAC ? p->bitsPerSample() : 0;
        fValue.Version = p->codec() == TagLib::MP4::Properties::ALAC  ? QStringLiteral("ALAC")
                         : p->codec() == TagLib::MP4::Properties::AAC ? QStringLiteral("AAC")
                                                                      : QStringLiteral("MP4");
    }
}

// Copies the table's atoms first and then reworks some of those texts in place, so the later steps
// depend on the loop having run. A null tag is tolerated: the helpers then yield empty texts and
// 0/0 pairs.
bool TM4aFile::readTags(TagLib::File& fFile, TAudioDataRead& fValue) {
    TagLib::MP4::Tag* tag = mp4(fFile).tag();
    for (const TextAtom& a : kTextAtoms)
        fValue.Tag(a.kind) = itemText(tag, a.name);
    if (fValue.Tag(etGenre).isEmpty() && tag)
        fValue.Tag(etGenre) = Q(tag->genre()); // a numbered genre ("gnre")
    fValue.Tag(etYear) = YearFromMp4Day(fValue.Tag(etYear));
    // Album artists and instruments are kept one per line in memory but with kBackslashN between
    // them in the file; writeTags() converts them back with LinesToSeparated().
    fValue.Tag(etAlbumArtists) = SeparatedToLines(fValue.Tag(etAlbumArtists), kBackslashN);
    fValue.Tag(etInstruments) = SeparatedToLines(fValue.Tag(etInstruments), kBackslashN);
    const auto [track, trackCount] = intPair(tag, kTrack);
    // Track and count go in as a single text such as "3/12" with the count argument empty, while
    // the disc call below passes its two numbers separately.
    fValue.FormatNumberAndCount(QStringLiteral("%1/%2").arg(track).arg(trackCount), QString(), etTrackNumber,
                                etTrackCount);
    const auto [disc, discCount] = intPair(tag, kDisk);
    fValue.FormatNumberAndCount(QString::number(disc), QString::number(discCount), etCDNumber, etCDCount);
    // The raw joined text is kept as well as its parts. Slot 0 is the tech tag and slot n is
    // custom tag n, the same layout writeTags() uses.
    CustomTagsBuffer = itemText(tag, kCustomAtom);
    const auto parts = splitCustom(CustomTagsBuffer);
    fValue.Tag(ettech) = parts[0];
    for (int n = 1; n <= kCustomTagCount; ++n)
        fValue.Tag(CustomTag(n)) = parts[n];
    return true;
}

// Only kinds flagged in ToModify are changed, and the rest of the tag stays as read. The edits are
// made on the tag object; this method itself does not call save().
bool TM4aFile::writeTags(TagLib::File& fFile, const TAudioDataWrite& fValue) {
    TagLib::MP4::Tag* tag = mp4(fFile).tag();
    if (!tag) {
        setError(QStringLiteral("no MP4 tag can be added to this file"));
        return false;
    }
    const auto& flag = fValue.ToModify;
    for (const TextAtom& a : kTextAtoms) {
        if (!flag[a.kind])
            continue;
        QString v = fValue.Tag(a.kind);
        if (a.kind == etAlbumArtists || a.kind == etInstruments)
            v = LinesToSeparated(v, kBackslashN);
        setItemText(tag, a.name, v);
        // Runs for a cleared genre too, so that no "gnre" item stays behind beside the new or
        // removed genre text.
        if (a.kind == etGenre)
            tag->removeItem(atom("gnre"));
    }
    // Text that is not a whole number counts as 0, so "abc", an empty text and "3/12" all give 0.
    // Two zeros then remove the atom.
    auto number = [](const QString& fText) { return fText.trimmed().toInt(); };
    if (flag[etTrackNumber] || flag[etTrackCount]) {
        // Number and count live in one atom, so the stored pair is read first to preserve the half
        // that is not flagged. With 3/12 stored and only the track flagged as "4", the result is
        // 4/12.
        auto [track, count] = intPair(tag, kTrack);
        if (flag[etTrackNumber])
            track = number(fValue.Tag(etTrackNumber));
        if (flag[etTrackCount])
            count = number(fValue.Tag(etTrackCount));
        setIntPair(tag, kTrack, track, count);
    }
    if (flag[etCDNumber] || flag[etCDCount]) {
        auto [disc, count] = intPair(tag, kDisk);
        if (flag[etCDNumber])
            disc = number(fValue.Tag(etCDNumber));
        if (flag[etCDCount])
            count = number(fValue.Tag(etCDCount));
        setIntPair(tag, kDisk, disc, count);
    }
    // Without a flagged custom or tech tag the shared atom is not touched, which leaves its text
    // exactly as stored.
    bool anyCustom = flag[ettech];
    for (int n = 1; n <= kCustomTagCount; ++n)
        anyCustom = anyCustom || flag[CustomTag(n)];
    if (anyCustom) {
        // Starts from the texts in the file because one flagged tag forces the whole atom to be
        // rewritten; the unflagged slots would otherwise be lost.
        auto parts = splitCustom(itemText(tag, kCustomAtom));
        for (int i = 0; i < 7; ++i) {
            const auto kind = i == 0 ? ettech : CustomTag(i);
            if (flag[kind])
                parts[i] = fValue.Tag(kind).trimmed();
        }
        QStringList all(parts.begin(), parts.end());
        // Joining seven empty texts would store twelve bars, so an entirely empty set is passed on
        // as an empty text, which deletes the atom. If one slot is filled, the empty ones are
        // still written to keep the positions.
        const bool allEmpty =
            std::all_of(all.begin(), all.end(), [](const QString& s) { return s.isEmpty(); });
        setItemText(tag, kCustomAtom, allEmpty ? QString() : all.join(kCustomJoin));
    }
    // Must follow the table loop, which has already stored the picture text in this atom. When
    // applyCoverChoice() returns true, that text is removed again.
    if (flag[etPictureFileName] && applyCoverChoice(fFile, fValue))
        setItemText(tag, "\251wrn", QString());
    return true;
}

// An atom with an empty picture list counts as no cover. readFrontCover() relies on this before it
// calls front() on the list.
bool TM4aFile::hasFrontCover(TagLib::File& fFile) {
    TagLib::MP4::Tag* tag = mp4(fFile).tag();
    return tag && tag->contains(atom(kCovers)) && !tag->item(atom(kCovers)).toCoverArtList().isEmpty();
}

// The atom records no picture roles, so the first picture serves as the front cover. fBytes is
// cleared first and stays empty when None is returned. The type comes from the stored format, not
// from the bytes; an unlisted format gives Other with the bytes still filled in.
TGraphicType TM4aFile::readFrontCover(TagLib::File& fFile, QByteArray& fBytes) {
    fBytes.clear();
    if (!hasFrontCover(fFile))
        return TGraphicType::None;
    const TagLib::MP4::CoverArt cover = mp4(fFile).tag()->item(atom(kCovers)).toCoverArtList().front();
    fBytes = quorvel::tl::QB(cover.data());
    switch (cover.format()) {
    case TagLib::MP4::CoverArt::JPEG:
        return TGraphicType::JPEG;
    case TagLib::MP4::CoverArt::PNG:
        return TGraphicType::PNG;
    case TagLib::MP4::CoverArt::BMP:
        return TGraphicType::BMP;
    case TagLib::MP4::CoverArt::GIF:
        return TGraphicType::GIF;
    default:
        return TGraphicType::Other;
    }
}

// Front covers cannot be told from other pictures in this atom, so removing them means removing
// the whole list.
bool TM4aFile::removeFrontCovers(TagLib::File& fFile) {
    return removeAllPictures(fFile);
}

// Having no tag counts as success, since there is then nothing to remove.
bool TM4aFile::removeAllPictures(TagLib::File& fFile) {
    if (TagLib::MP4::Tag* tag = mp4(fFile).tag())
        tag->removeItem(atom(kCovers));
    return true;
}

// Appends to the existing pictures, so an older one stays first and remains what readFrontCover()
// returns unless it was removed beforehand. The description and the two numbers are ignored
// because a cover item holds just a format and its data.
bool TM4aFile::addFrontCover(TagLib::File& fFile, const QByteArray& fBytes, const QString& fMime,
                             const QString&, int, int) {
    TagLib::MP4::Tag* tag = mp4(fFile).tag();
    if (!tag || fBytes.isEmpty())
        return false;
    TagLib::MP4::CoverArtList list;
    if (tag->contains(atom(kCovers)))
        list = tag->item(atom(kCovers)).toCoverArtList();
    list.append(TagLib::MP4::CoverArt(coverFormat(fMime, fBytes), quorvel::tl::BV(fBytes)));
    tag->setItem(atom(kCovers), TagLib::MP4::Item(list));
    return true;
}

bool TM4aFile::deleteField(TagLib::File&, const QString&) {
    return true;
}

// Labels and values are appended in pairs, so equal positions belong together. Absent atoms are
// listed too, with an empty value or 0/0.
void TM4aFile::listTags(TagLib::File& fFile, QStringList& fLabels, QStringList& fValues) {
    TagLib::MP4::Tag* tag = mp4(fFile).tag();
    const auto [track, trackCount] = intPair(tag, kTrack);
    fLabels.append(QStringLiteral("TRACKNUMBER"));
    fValues.append(QStringLiteral("%1/%2").arg(track).arg(trackCount));
    const auto [disc, discCount] = intPair(tag, kDisk);
    fLabels.append(QStringLiteral("DISCNUMBER (disk)"));
    fValues.append(QStringLiteral("%1/%2").arg(disc).arg(discCount));
    static const std::pair<const char*, const char*> kList[] = {{"ALBUM (\302\251alb)", "\251alb"},
                                                                {"ARTIST (\302\251ART)", "\251ART"},
                                                                {"GENRE", "\251gen"},
                                                                {"AUTHOR (\302\251aut)", "\251aut"},
                                                                {"ALBUMARTIST (aART)", "aART"},
                                                                {"CATEGORY (catg)", "catg"},
                                                                {"COMMENT (\302\251cmt)", "\251cmt"},
                                                                {"COMPOSER (\302\251wrt)", "\251wrt"},
                                                                {"DAY (\302\251day)", "\251day"},
                                                                {"COPYRIGHT (\302\251cpy)", "\251cpy"},
                                                                {"DESCRIPTION (\302\251des)", "\251des"},
                                                                {"INFORMATION (\302\251inf)", "\251inf"},
                                                                {"DIRECTOR (\302\251dir)", "\251dir"},
                                                                {"DISCLAIMER (\302\251dis)", "\251dis"},
                                                                {"ENCODER (\302\251too)", "\251too"},
                                                                {"GROUPING (\302\251grp)", "\251grp"},
                                                                {"KEYWORD (keyw)", "keyw"},
                                                                {"LYRICS (\302\251lyr)", "\251lyr"},
                                                                {"TITLE (\302\251nam)", "\251nam"},
                                                                {"NETURL (\302\251url)", "\251url"},
                                                                {"ORIGINALARTIST (\302\251ope)", "\251ope"},
                                                                {"ORIGINALFORMAT (\302\251fmt)", "\251fmt"},
                                                                {"ORIGINALSOURCE (\302\251src)", "\251src"},
                                                                {"PERFORMER (\302\251prf)", "\251prf"},
                                                                {"PRODUCER (\302\251prd)", "\251prd"},
                                                                {"WARNING (\302\251wrn)", "\251wrn"},
                                                                {"RATING (rate)", "rate"}};
    for (const auto& [label, name] : kList) {
        fLabels.append(QString::fromUtf8(label));
        fValues.append(itemText(tag, name));
    }
}
