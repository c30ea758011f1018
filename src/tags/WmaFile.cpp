// ASF attributes of WMA files, mapped through the WMA table. Title and artist
// are the content description's title and author.
#include "AudioFormats.h"
#include "CoverImages.h"
#include "TagLibText.h"
#include "TagText.h"

#include <taglib/asffile.h>
#include <taglib/asfpicture.h>
#include <taglib/asfproperties.h>
#include <taglib/asftag.h>

using namespace quorvel::tagtext;
using quorvel::tl::Q;
using quorvel::tl::S;

namespace {

const QString kPicture = QStringLiteral("WM/Picture");

// Unchecked cast: the file must be one created by openFile.
TagLib::ASF::File& asf(TagLib::File& fFile) {
    return static_cast<TagLib::ASF::File&>(fFile);
}

// Numbers become decimal text and booleans "1" or "0". Other types, such as the raw bytes of a
// picture, give an empty text, which attribute() leaves out.
QString attributeText(const TagLib::ASF::Attribute& fAttribute) {
    switch (fAttribute.type()) {
    case TagLib::ASF::Attribute::UnicodeType:
        return Q(fAttribute.toString());
    case TagLib::ASF::Attribute::DWordType:
        return QString::number(fAttribute.toUInt());
    case TagLib::ASF::Attribute::QWordType:
        return QString::number(fAttribute.toULongLong());
    case TagLib::ASF::Attribute::WordType:
        return QString::number(fAttribute.toUShort());
    case TagLib::ASF::Attribute::BoolType:
        return fAttribute.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return QString();
    }
}

// One name can hold several attributes; their non-empty texts are joined, so "A" and "B" with
// separator ";" give "A;B". A null tag, an empty name or a missing field gives an empty text,
// which lets readTags run without a tag.
QString attribute(TagLib::ASF::Tag* fTag, const QString& fName, const QString& fSeparator) {
    if (!fTag || fName.isEmpty() || !fTag->contains(S(fName)))
        return QString();
    QStringList values;
    for (const TagLib::ASF::Attribute& a : fTag->attribute(S(fName))) {
        const QString v = attributeText(a);
        if (!v.isEmpty())
            values.append(v);
    }
    return values.join(fSeparator);
}

// Replaces the attributes of that name by a single one, so several values end up as one joined
// text. An empty value removes the field, and an empty name, meaning an unmapped tag, does
// nothing. The tag must not be null.
void setAttribute(TagLib::ASF::Tag* fTag, const QString& fName, const QString& fValue) {
    if (fName.isEmpty())
        return;
    if (fValue.isEmpty())
        fTag->removeItem(S(fName));
    else
        fTag->setAttribute(S(fName), TagLib::ASF::Attribute(S(fValue)));
}

// Returns decoded copies, so changes to the list reach the file's tag through setPictures.
QList<TagLib::ASF::Picture> pictures(TagLib::ASF::Tag* fTag) {
    QList<TagLib::ASF::Picture> out;
    if (!fTag || !fTag->contains(S(kPicture)))
        return out;
    for (const TagLib::ASF::Attribute& a : fTag->attribute(S(kPicture))) {
        const TagLib::ASF::Picture p = a.toPicture();
        if (p.isValid())
            out.append(p);
    }
    return out;
}

// The old attributes must go first, because addAttribute appends to those already there.
void setPictures(TagLib::ASF::Tag* fTag, const QList<TagLib::ASF::Picture>& fPictures) {
    fTag->removeItem(S(kPicture));
    for (const TagLib::ASF::Picture& p : fPictures)
        fTag->addAttribute(S(kPicture), TagLib::ASF::Attribute(p));
}

} // namespace

TWmaFile::TWmaFile() : TAudioFile(efawma, 2) {}

std::unique_ptr<TagLib::File> TWmaFile::openFile(const QString& fPath, bool, bool fWithProperties) const {
    return std::make_unique<TagLib::ASF::File>(quorvel::tl::FileName(fPath).constData(), fWithProperties);
}

// The base class runs first, then the codec name and bit depth replace what it set. The properties
// are null when the file was opened without them.
void TWmaFile::readAudioProperties(TagLib::File& fFile, TAudioDataRead& fValue) {
    TAudioFile::readAudioProperties(fFile, fValue);
    if (const auto* p = asf(fFile).audioProperties()) {
        fValue.Version = p->codecName().isEmpty() ? QStringLiteral("WMA") : Q(p->codecName());
        fValue.BitDepth = p->bitsPerSample();
    }
}

// Fills each tag kind from the WMA table, apart from title, artist and the fixed track number and
// disc fields. A missing tag is no failure: the values are blanked and the result is still true.
bool TWmaFile::readTags(TagLib::File& fFile, TAudioDataRead& fValue) {
    TagLib::ASF::Tag* tag = asf(fFile).tag();
    const TFrameTable& t = oMapping.Wma;
    const QString sep = t.LineSeparator;
    for (int i = 0; i < kCommonTagCount; ++i) {
        const auto kind = static_cast<TEnumTags>(i);
        switch (kind) {
        case etTitle:
            fValue.Tag(kind) = tag ? Q(tag->title()) : QString();
            break;
        case etArtist:
            fValue.Tag(kind) = tag ? Q(tag->artist()) : QString();
            break;
        // The number comes from a fixed field and the count from a mapped one, and both tag kinds
        // are filled by this one call.
        case etTrackNumber:
            fValue.FormatNumberAndCount(attribute(tag, QStringLiteral("WM/TrackNumber"), sep),
                                        attribute(tag, t.Id(etTrackCount), sep), etTrackNumber, etTrackCount);
            break;
        // Number and count share one field, such as "1/2", so the whole text is passed with an
        // empty count.
        case etCDNumber:
            fValue.FormatNumberAndCount(attribute(tag, QStringLiteral("WM/PartOfSet"), sep), QString(),
                                        etCDNumber, etCDCount);
            break;
        // Already handled together with their number kinds.
        case etTrackCount:
        case etCDCount:
            break;
        case etYear:
            // A full date is cut to its year: "2004-05-01" gives "2004".
            fValue.Tag(kind) = attribute(tag, t.Id(kind), sep).left(4);
            break;
        case etAlbumArtists:
        case etInstruments:
            // These two kinds hold one name per line in the record, so the separator is turned
            // into CR LF; the other kinds keep it as stored.
            fValue.Tag(kind) = SeparatedToLines(attribute(tag, t.Id(kind), sep), sep);
            break;
        default:
            fValue.Tag(kind) = attribute(tag, t.Id(kind), sep);
        }
    }
    for (int n = 1; n <= kCustomTagCount; ++n)
        fValue.Tag(CustomTag(n)) = attribute(tag, oMapping.Custom.WmaId[n - 1], sep);
    return true;
}

// Changes the fields whose flag is set and leaves the rest as they are. It edits the tag in memory
// and does not save the file here.
bool TWmaFile::writeTags(TagLib::File& fFile, const TAudioDataWrite& fValue) {
    TagLib::ASF::Tag* tag = asf(fFile).tag();
    if (!tag) {
        setError(QStringLiteral("no ASF tag in this file"));
        return false;
    }
    const TFrameTable& t = oMapping.Wma;
    const QString sep = t.LineSeparator;
    const auto& flag = fValue.ToModify;
    for (int i = 0; i < kCommonTagCount; ++i) {
        const auto kind = static_cast<TEnumTags>(i);
        const QString& v = fValue.Tag(kind);
        switch (kind) {
        case etTitle:
            if (flag[kind])
                tag->setTitle(S(v));
            break;
        case etArtist:
            if (flag[kind])
                tag->setArtist(S(v));
            break;
        case etTrackNumber:
            // A number of "0" or blank removes the field instead of storing a zero.
            if (flag[kind])
                setAttribute(tag, QStringLiteral("WM/TrackNumber"),
                             IsZeroOrEmpty(v) ? QString() : v.trimmed());
            break;
        case etTrackCount:
            if (flag[kind])
                setAttribute(tag, t.Id(kind), IsZeroOrEmpty(v) ? QString() : v.trimmed());
            break;
        case etCDNumber:
            // Either flag rewrites the shared field, and the current text supplies the other half:
            // "1/2" with number "3" flagged becomes "3/2".
            if (flag[etCDNumber] || flag[etCDCount])
                setAttribute(tag, QStringLiteral("WM/PartOfSet"),
                             MergeNumberCount(attribute(tag, QStringLiteral("WM/PartOfSet"), sep), v,
                                              flag[etCDNumber], fValue.Tag(etCDCount), flag[etCDCount]));
            break;
        // Written by the disc number case, even when the count alone is flagged.
        case etCDCount:
            break;
        case etAlbumArtists:
        case etInstruments:
            // The reverse of readTags: with the default separator, two lines "A" and "B" are
            // stored as the text A\nB, with a literal backslash and n.
            if (flag[kind])
                setAttribute(tag, t.Id(kind), LinesToSeparated(v, sep));
            break;
        default:
            if (flag[kind])
                setAttribute(tag, t.Id(kind), v);
        }
    }
    // Custom tags count from 1 but their identifiers are indexed from 0, hence n - 1.
    for (int n = 1; n <= kCustomTagCount; ++n)
        if (flag[CustomTag(n)])
            setAttribute(tag, oMapping.Custom.WmaId[n - 1], fValue.Tag(CustomTag(n)));
    // Must follow the loop, whose default case has just written the picture file name; when
    // applyCoverChoice returns true, that text is removed again.
    if (flag[etPictureFileName] && applyCoverChoice(fFile, fValue))
        setAttribute(tag, t.Id(etPictureFileName), QString());
    return true;
}

bool TWmaFile::hasFrontCover(TagLib::File& fFile) {
    for (const TagLib::ASF::Picture& p : pictures(asf(fFile).tag()))
        if (p.type() == TagLib::ASF::Picture::FrontCover)
            return true;
    return false;
}

// The first front cover wins. Its kind comes from the stored MIME type, not from the bytes. The
// output is cleared first, so None goes with empty bytes.
TGraphicType TWmaFile::readFrontCover(TagLib::File& fFile, QByteArray& fBytes) {
    fBytes.clear();
    for (const TagLib::ASF::Picture& p : pictures(asf(fFile).tag()))
        if (p.type() == TagLib::ASF::Picture::FrontCover) {
            fBytes = quorvel::tl::QB(p.picture());
            return quorvel::FromMimeToGraphicType(Q(p.mimeType()));
        }
    return TGraphicType::None;
}

// Pictures of every type share one attribute name, and removing by name would drop them all. The
// others are therefore collected and written back in their old order.
bool TWmaFile::removeFrontCovers(TagLib::File& fFile) {
    TagLib::ASF::Tag* tag = asf(fFile).tag();
    if (!tag)
        return false;
    QList<TagLib::ASF::Picture> kept;
    for (const TagLib::ASF::Picture& p : pictures(tag))
        if (p.type() != TagLib::ASF::Picture::FrontCover)
            kept.append(p);
    setPictures(tag, kept);
    return true;
}

// Having no tag counts as success, whereas removeFrontCovers returns false for it.
bool TWmaFile::removeAllPictures(TagLib::File& fFile) {
    if (TagLib::ASF::Tag* tag = asf(fFile).tag())
        tag->removeItem(S(kPicture));
    return true;
}

// Appends without looking for an existing front cover, so a caller that wants a single one must
// call removeFrontCovers first. Empty bytes are refused, and the two last numbers are not used for
// this format.
bool TWmaFile::addFrontCover(TagLib::File& fFile, const QByteArray& fBytes, const QString& fMime,
                             const QString& fDescription, int, int) {
    TagLib::ASF::Tag* tag = asf(fFile).tag();
    if (!tag || fBytes.isEmpty())
        return false;
    TagLib::ASF::Picture p;
    p.setType(TagLib::ASF::Picture::FrontCover);
    p.setMimeType(S(fMime));
    p.setDescription(S(fDescription));
    p.setPicture(quorvel::tl::BV(fBytes));
    tag->addAttribute(S(kPicture), TagLib::ASF::Attribute(p));
    return true;
}

// The comparison ignores case, so several spellings of a name can match and all of them go.
// Finding none is also a success.
bool TWmaFile::deleteField(TagLib::File& fFile, const QString& fName) {
    TagLib::ASF::Tag* tag = asf(fFile).tag();
    if (!tag)
        return true;
    // Names are collected first because removing an item while walking the map would invalidate
    // the iteration.
    QList<TagLib::String> names;
    for (const auto& [name, list] : tag->attributeListMap())
        if (Q(name).compare(fName, Qt::CaseInsensitive) == 0)
            names.append(name);
    for (const TagLib::String& name : names)
        tag->removeItem(name);
    return true;
}

// Labels and values are appended in pairs and must stay the same length. Title and author are not
// in the attribute map, so they are added by hand.
void TWmaFile::listTags(TagLib::File& fFile, QStringList& fLabels, QStringList& fValues) {
    TagLib::ASF::Tag* tag = asf(fFile).tag();
    if (!tag)
        return;
    fLabels << QStringLiteral("Title") << QStringLiteral("Author");
    fValues << Q(tag->title()) << Q(tag->artist());
    // A name with several attributes repeats its label, once per value; a picture shows up with an
    // empty value.
    for (const auto& [name, list] : tag->attributeListMap())
        for (const TagLib::ASF::Attribute& a : list) {
            fLabels.append(Q(name));
            fValues.append(attributeText(a));
        }
}
