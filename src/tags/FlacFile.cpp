// Vorbis comments and PICTURE blocks of FLAC files, mapped through the FLAC table.
#include "AudioFormats.h"
#include "CoverImages.h"
#include "TagLibText.h"
#include "TagText.h"
#include "UserMessages.h"

#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/flacproperties.h>
#include <taglib/xiphcomment.h>

#include <cmath>

using namespace quorvel::tagtext;
using quorvel::tl::Q;
using quorvel::tl::S;

namespace {

// Marks a table id whose values are kept as several fields of one name. The prefix is cut off
// before the rest is used as the field name.
const QString kMultiPrefix = QStringLiteral("MULTI+");

// The cast is unchecked. It holds because openFile of this class creates a TagLib::FLAC::File.
TagLib::FLAC::File& flac(TagLib::File& fFile) {
    return static_cast<TagLib::FLAC::File&>(fFile);
}

// TagLib keeps Vorbis field names in upper case, so the name is raised before the lookup. A null
// tag gives an empty list, which lets readTags run on a file without a comment.
QStringList fieldValues(TagLib::Ogg::XiphComment* fTag, const QString& fName) {
    QStringList out;
    if (!fTag || fName.isEmpty())
        return out;
    const TagLib::Ogg::FieldListMap& map = fTag->fieldListMap();
    const auto it = map.find(S(fName.toUpper()));
    if (it == map.end())
        return out;
    for (const TagLib::String& s : it->second)
        out.append(Q(s));
    return out;
}

QString firstField(TagLib::Ogg::XiphComment* fTag, const QString& fName) {
    const QStringList v = fieldValues(fTag, fName);
    return v.isEmpty() ? QString() : v.first();
}

void removeFields(TagLib::Ogg::XiphComment* fTag, const QString& fName) {
    fTag->removeFields(S(fName.toUpper()));
}

// Sets the first field of the name, keeping any further ones; empty removes all.
void setFirstField(TagLib::Ogg::XiphComment* fTag, const QString& fName, const QString& fValue) {
    if (fValue.isEmpty()) {
        removeFields(fTag, fName);
        return;
    }
    // The values are read before the field is removed, since they are needed to rebuild it.
    // Setting "X" on the values "A", "B" gives "X", "B".
    QStringList values = fieldValues(fTag, fName);
    if (values.isEmpty())
        values.append(fValue);
    else
        values[0] = fValue;
    removeFields(fTag, fName);
    for (const QString& v : values)
        fTag->addField(S(fName.toUpper()), S(v), false);
}

// An empty list leaves the field removed.
void setAllFields(TagLib::Ogg::XiphComment* fTag, const QString& fName, const QStringList& fValues) {
    removeFields(fTag, fName);
    for (const QString& v : fValues)
        fTag->addField(S(fName.toUpper()), S(v), false);
}

bool isMulti(const QString& fId) {
    return fId.startsWith(kMultiPrefix, Qt::CaseInsensitive);
}

// A number or count field: "0" and empty are no field.
QString numberField(const QString& fValue) {
    return IsZeroOrEmpty(fValue) ? QString() : fValue.trimmed();
}

} // namespace

TFlacFile3d::TFlacFile3d() : TAudioFile(eafflac, 4) {}

// The read-only flag is not used here. Without fWithProperties TagLib does not read the audio
// properties.
std::unique_ptr<TagLib::File> TFlacFile3d::openFile(const QString& fPath, bool, bool fWithProperties) const {
    return std::make_unique<TagLib::FLAC::File>(quorvel::tl::FileName(fPath).constData(), fWithProperties);
}

void TFlacFile3d::readAudioProperties(TagLib::File& fFile, TAudioDataRead& fValue) {
    TAudioFile::readAudioProperties(fFile, fValue);
    // Null if the file was opened without properties. The values set by the base class then stay
    // as they are.
    if (const auto* p = flac(fFile).audioProperties()) {
        fValue.BitDepth = p->bitsPerSample();
        // Rounds to whole seconds: 185499 ms gives 185 and 185500 ms gives 186.
        fValue.StrDuration = quorvel::FormatDuration(std::llround(p->lengthInMilliseconds() / 1000.0));
    }
    fValue.Version = QStringLiteral("2.0.0.1");
}

bool TFlacFile3d::readTags(TagLib::File& fFile, TAudioDataRead& fValue) {
    // With false no comment is created, so reading does not change the file object. If there is
    // none, the pointer is null and the fields read as empty.
    TagLib::Ogg::XiphComment* tag = flac(fFile).xiphComment(false);
    const TFrameTable& t = oMapping.Flac;
    const QString sep = t.LineSeparator;
    // Number and count are formatted as a pair, which is why the loop below skips these four tags.
    fValue.FormatNumberAndCount(firstField(tag, t.Id(etTrackNumber)), firstField(tag, t.Id(etTrackCount)),
                                etTrackNumber, etTrackCount);
    fValue.FormatNumberAndCount(firstField(tag, t.Id(etCDNumber)), firstField(tag, t.Id(etCDCount)),
                                etCDNumber, etCDCount);
    for (int i = 0; i < kCommonTagCount; ++i) {
        const auto kind = static_cast<TEnumTags>(i);
        const QString& id = t.Ids[i];
        switch (kind) {
        case etTrackNumber:
        case etTrackCount:
        case etCDNumber:
        case etCDCount:
            break;
        case etYear:
            // Keeps the year of a full date: "2004-05-17" becomes "2004".
            fValue.Tag(kind) = firstField(tag, id).left(4);
            break;
        case etArtist:
        case etGenre:
        case etComposer:
            fValue.Tag(kind) = fieldValues(tag, id).join(sep);
            break;
        case etAlbumArtists:
        case etInstruments: {
            // With the prefix each value has its own field and they are joined; without it the
            // first field already holds the whole list with separators. Both forms then go through
            // SeparatedToLines.
            const QString joined =
                isMulti(id) ? fieldValues(tag, id.mid(kMultiPrefix.size())).join(sep) : firstField(tag, id);
            fValue.Tag(kind) = SeparatedToLines(joined, sep);
            break;
        }
        default:
            fValue.Tag(kind) = firstField(tag, id);
        }
    }
    const TCustomLabels& c = oMapping.Custom;
    // Custom tags count from 1 and the label arrays from 0, hence n - 1.
    for (int n = 1; n <= kCustomTagCount; ++n)
        fValue.Tag(CustomTag(n)) = c.FlacMulti[n - 1] ? fieldValues(tag, c.VorbisId[n - 1]).join(sep)
                                                      : firstField(tag, c.VorbisId[n - 1]);
    return true;
}

bool TFlacFile3d::writeTags(TagLib::File& fFile, const TAudioDataWrite& fValue) {
    // With true TagLib adds a comment if the file has none.
    TagLib::Ogg::XiphComment* tag = flac(fFile).xiphComment(true);
    if (!tag) {
        setError(QStringLiteral("no Vorbis comment can be added to this file"));
        return false;
    }
    const TFrameTable& t = oMapping.Flac;
    const QString sep = t.LineSeparator;
    for (int i = 0; i < kCommonTagCount; ++i) {
        const auto kind = static_cast<TEnumTags>(i);
        // Only tags marked in ToModify are touched; the others keep what the file holds.
        if (!fValue.ToModify[i])
            continue;
        const QString& id = t.Ids[i];
        const QString& v = fValue.Tag(kind);
        switch (kind) {
        case etTrackNumber:
        case etTrackCount:
        case etCDNumber:
        case etCDCount:
            // numberField turns "0" into an empty text, for which setFirstField removes the field.
            setFirstField(tag, id, numberField(v));
            break;
        case etArtist:
        case etGenre:
        case etComposer:
            // The reverse of the join in readTags: each part becomes a field of its own, replacing
            // the old ones.
            setAllFields(tag, id, SplitValues(v, sep));
            break;
        case etAlbumArtists:
        case etInstruments:
            // Undoes the line form made by readTags, then stores one field per value or a single
            // joined field, as the prefix says.
            if (isMulti(id))
                setAllFields(tag, id.mid(kMultiPrefix.size()), SplitValues(LinesToSeparated(v, sep), sep));
            else
                setFirstField(tag, id, LinesToSeparated(v, sep));
            break;
        default:
            setFirstField(tag, id, v);
        }
    }
    const TCustomLabels& c = oMapping.Custom;
    for (int n = 1; n <= kCustomTagCount; ++n) {
        if (!fValue.ToModify[CustomTag(n)])
            continue;
        const QString& v = fValue.Tag(CustomTag(n));
        if (c.FlacMulti[n - 1])
            setAllFields(tag, c.VorbisId[n - 1], SplitValues(v, sep));
        else
            setFirstField(tag, c.VorbisId[n - 1], v);
    }
    // Runs last, and only if a cover change is marked. The picture file name field is dropped only
    // when applyCoverChoice returns true.
    if (fValue.ToModify[etPictureFileName] && applyCoverChoice(fFile, fValue))
        removeFields(tag, t.Id(etPictureFileName));
    return true;
}

bool TFlacFile3d::hasFrontCover(TagLib::File& fFile) {
    for (TagLib::FLAC::Picture* p : flac(fFile).pictureList())
        if (p->type() == TagLib::FLAC::Picture::FrontCover)
            return true;
    return false;
}

TGraphicType TFlacFile3d::readFrontCover(TagLib::File& fFile, QByteArray& fBytes) {
    fBytes.clear();
    TagLib::FLAC::Picture* last = nullptr;
    // There is no early exit, so with several front covers the last one counts.
    for (TagLib::FLAC::Picture* p : flac(fFile).pictureList())
        if (p->type() == TagLib::FLAC::Picture::FrontCover)
            last = p;
    if (!last)
        return TGraphicType::None;
    fBytes = quorvel::tl::QB(last->data());
    // The kind comes from the stored MIME text and not from the bytes, so fBytes can be filled
    // while the kind is None or Other.
    return quorvel::FromMimeToGraphicType(Q(last->mimeType()));
}

bool TFlacFile3d::removeFrontCovers(TagLib::File& fFile) {
    TagLib::FLAC::File& f = flac(fFile);
    // Iterates over a copy, because removePicture changes the file's own list. The true also
    // deletes the picture object, so p must not be used afterwards.
    const TagLib::List<TagLib::FLAC::Picture*> pictures = f.pictureList();
    for (TagLib::FLAC::Picture* p : pictures)
        if (p->type() == TagLib::FLAC::Picture::FrontCover)
            f.removePicture(p, true);
    return true;
}

bool TFlacFile3d::removeAllPictures(TagLib::File& fFile) {
    flac(fFile).removePictures();
    return true;
}

bool TFlacFile3d::addFrontCover(TagLib::File& fFile, const QByteArray& fBytes, const QString& fMime,
                                const QString& fDescription, int fWidth, int fHeight) {
    // Checked before the picture is allocated, so this return has nothing to free.
    if (fBytes.isEmpty()) {
        quorvel::ShowError(QStringLiteral("Error while adding cover art."));
        return false;
    }
    auto* p = new TagLib::FLAC::Picture();
    p->setType(TagLib::FLAC::Picture::FrontCover);
    p->setMimeType(S(fMime));
    p->setDescription(S(fDescription));
    p->setWidth(fWidth);
    p->setHeight(fHeight);
    // The depth is always given as 24 bits, whatever the picture holds. In a FLAC picture block 0
    // colours stands for a picture without a palette.
    p->setColorDepth(24);
    p->setNumColors(0);
    p->setData(quorvel::tl::BV(fBytes));
    // The file takes ownership of the picture here, so it must not be deleted by this method.
    flac(fFile).addPicture(p);
    return true;
}

bool TFlacFile3d::deleteField(TagLib::File& fFile, const QString& fName) {
    // A file without a comment has no field to delete, which counts as success.
    if (TagLib::Ogg::XiphComment* tag = flac(fFile).xiphComment(false))
        removeFields(tag, fName);
    return true;
}

void TFlacFile3d::listTags(TagLib::File& fFile, QStringList& fLabels, QStringList& fValues) {
    TagLib::Ogg::XiphComment* tag = flac(fFile).xiphComment(false);
    if (!tag)
        return;
    for (const auto& [name, values] : tag->fieldListMap())
        for (const TagLib::String& v : values) {
            // The name is added once per value, so both lists stay in step: a field with two
            // values gives two entries with the same label.
            fLabels.append(Q(name));
            fValues.append(Q(v));
        }
}

void TFlacFile3d::showSaveError() const {
    quorvel::ShowError(QStringLiteral("Error saving VORBIS tag, error code: 6\r\nError writing file.\r\n") +
                       FileName());
}
