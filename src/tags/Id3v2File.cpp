// ID3v2 tags of MP3, WAV and AIFF files, mapped through the format's frame table.
#include "AudioFormats.h"
#include "CoverImages.h"
#include "Id3v2Genre.h"
#include "LogDebug.h"
#include "TagLibText.h"
#include "TagText.h"
#include "UserMessages.h"

#include <QFileInfo>
#include <QHash>

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/popularimeterframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>

#include <cmath>

using namespace quorvel::tagtext;
using quorvel::tl::Q;
using quorvel::tl::S;
using TagLib::ID3v2::AttachedPictureFrame;
using TagLib::ID3v2::CommentsFrame;
using TagLib::ID3v2::Frame;
using TagLib::ID3v2::PopularimeterFrame;
using TagLib::ID3v2::TextIdentificationFrame;
using TagLib::ID3v2::UserTextIdentificationFrame;

namespace {

// A mapping entry such as "TXXX+MOOD" stands for the user text frame whose description is "MOOD".
// Entries without the prefix name a plain frame.
const QString kTxxxPrefix = QStringLiteral("TXXX+");

bool isTxxxEntry(const QString& fId) {
    return fId.startsWith(kTxxxPrefix, Qt::CaseInsensitive);
}

// Takes exactly four bytes, so fId must have at least four characters.
TagLib::ByteVector frameId(const QString& fId) {
    return TagLib::ByteVector(fId.toLatin1().constData(), 4);
}

// Returns the frame pointers in a list of their own, so callers can remove frames from the tag
// while looping over the result. The frames still belong to the tag. A null tag or an identifier
// not four characters long gives an empty list, which lets callers pass on a missing tag
// unchecked.
QList<Frame*> frames(TagLib::ID3v2::Tag* fTag, const QString& fId) {
    QList<Frame*> out;
    if (!fTag || fId.size() != 4)
        return out;
    for (Frame* f : fTag->frameList(frameId(fId)))
        out.append(f);
    return out;
}

// The year frame: TagLib reads a version 2.3 TYER as TDRC and writes TDRC back
// as TYER into a 2.3 tag.
QString effectiveId(const QString& fId) {
    // Other identifiers are only put in capitals, so a mapping entry "tpe1" finds TPE1.
    return fId.compare(QLatin1String("TYER"), Qt::CaseInsensitive) == 0 ? QStringLiteral("TDRC")
                                                                        : fId.toUpper();
}

// Values of a text frame, or the frame's text for other frames.
QStringList frameValues(TagLib::ID3v2::Tag* fTag, const QString& fId) {
    // The year is looked up as TDRC first; a TYER frame still present under its own name is the
    // second choice.
    QList<Frame*> list = frames(fTag, effectiveId(fId));
    if (list.isEmpty() && effectiveId(fId) != fId.toUpper())
        list = frames(fTag, fId.toUpper());
    if (list.isEmpty())
        return {};
    // Only the first frame with this identifier counts. A text frame can hold several values, and
    // each becomes one list entry.
    if (auto* t = dynamic_cast<TextIdentificationFrame*>(list.first())) {
        QStringList out;
        for (const TagLib::String& s : t->fieldList())
            out.append(Q(s));
        return out;
    }
    return {Q(list.first()->toString())};
}

// The second argument of removeFrame makes the tag delete the frame, so pointers to it are dead
// afterwards.
void removeFrames(TagLib::ID3v2::Tag* fTag, const QString& fId) {
    for (Frame* f : frames(fTag, fId))
        fTag->removeFrame(f, true);
}

// Sets the values of a text frame; no values removes it.
void setTextFrame(TagLib::ID3v2::Tag* fTag, const QString& fId, const QStringList& fValues) {
    const QString id = effectiveId(fId);
    // Happens only for TYER: its leftover frames go, so that the year is not held twice, once as
    // TYER and once as TDRC.
    if (id != fId.toUpper())
        removeFrames(fTag, fId.toUpper());
    // TXXX is excluded because its first field is the description; setTxxx handles it. Identifiers
    // not starting with T are traced and left as they are.
    if (!id.startsWith(QLatin1Char('T')) || id == QLatin1String("TXXX")) {
        quorvel::DebugTrace(QStringLiteral("ID3v2: frame %1 cannot hold a text").arg(fId));
        return;
    }
    QList<Frame*> list = frames(fTag, id);
    if (fValues.isEmpty()) {
        removeFrames(fTag, id);
        return;
    }
    // The first frame is reused if it is a text frame. Otherwise a new one is made, which belongs
    // to the tag once addFrame has run.
    TextIdentificationFrame* frame =
        list.isEmpty() ? nullptr : dynamic_cast<TextIdentificationFrame*>(list.first());
    if (!frame) {
        frame = new TextIdentificationFrame(frameId(id), TagLib::String::UTF8);
        fTag->addFrame(frame);
    }
    frame->setTextEncoding(TagLib::String::UTF8);
    frame->setText(quorvel::tl::SL(fValues));
}

// Turns an empty text into an empty list, which setTextFrame takes as the order to remove the
// frame. A list holding one empty string would keep an empty frame instead.
QStringList oneValue(const QString& fValue) {
    return fValue.isEmpty() ? QStringList() : QStringList{fValue};
}

// Descriptions are compared without regard to case, so "Mood" and "MOOD" are the same field; the
// first match wins.
UserTextIdentificationFrame* findTxxx(TagLib::ID3v2::Tag* fTag, const QString& fDescription) {
    for (Frame* f : frames(fTag, QStringLiteral("TXXX")))
        if (auto* u = dynamic_cast<UserTextIdentificationFrame*>(f))
            if (Q(u->description()).compare(fDescription, Qt::CaseInsensitive) == 0)
                return u;
    return nullptr;
}

// The value of a TXXX frame: its fields after the description.
QString txxxValue(UserTextIdentificationFrame* fFrame, const QString& fSeparator) {
    const TagLib::StringList fields = fFrame->fieldList();
    QStringList parts;
    // Starts at 1 because field 0 is the description: the fields "Mood", "Calm", "Slow" with the
    // separator ";" give "Calm;Slow".
    for (unsigned int i = 1; i < fields.size(); ++i)
        parts.append(Q(fields[i]));
    return parts.join(fSeparator);
}

// An empty value removes the frame. A frame that is found keeps its description as spelled in the
// file; only its text changes, and any further values it held are replaced by the single new one.
void setTxxx(TagLib::ID3v2::Tag* fTag, const QString& fDescription, const QString& fValue) {
    UserTextIdentificationFrame* u = findTxxx(fTag, fDescription);
    if (fValue.isEmpty()) {
        if (u)
            fTag->removeFrame(u, true);
        return;
    }
    if (!u) {
        u = new UserTextIdentificationFrame(TagLib::String::UTF8);
        u->setDescription(S(fDescription));
        fTag->addFrame(u);
    }
    u->setTextEncoding(TagLib::String::UTF8);
    u->setText(S(fValue));
}

// Frames with the right identifier but another class are passed over, so the result can be used as
// a T without a further check. Null when there is none.
template <class T> T* firstFrame(TagLib::ID3v2::Tag* fTag, const char* fId) {
    for (Frame* f : frames(fTag, QString::fromLatin1(fId)))
        if (auto* t = dynamic_cast<T*>(f))
            return t;
    return nullptr;
}

// Keeps a version 2.3 tag at 2.3 and saves all else as 2.4, including a tag read as 2.2 and a
// missing one. The save methods and storedGenres both ask here, so the genre texts match the
// version they are saved in.
TagLib::ID3v2::Version versionToWrite(TagLib::ID3v2::Tag* fTag) {
    return fTag && fTag->header()->majorVersion() == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
}

// The genre values read from their frame (the genre frame's texts are kept as
// stored, see Id3v2Genre.h).
QStringList genreValues(TagLib::ID3v2::Tag* fTag, const QString& fId) {
    const QStringList values = frameValues(fTag, fId);
    // The tag is tested first because its header is needed below. Frames other than TCON are
    // passed through unchanged.
    if (!fTag || effectiveId(fId) != QLatin1String("TCON"))
        return values;
    return quorvel::id3genre::GenresFromStored(values, fTag->header()->majorVersion());
}

// The genre values as they go into the genre frame of the version to be saved.
QStringList storedGenres(TagLib::ID3v2::Tag* fTag, const QString& fId, const QStringList& fValues) {
    if (effectiveId(fId) != QLatin1String("TCON"))
        return fValues;
    // Uses the version to be written, not the one read: a 2.2 tag gets its genres in the 2.4 form.
    return quorvel::id3genre::StoredGenres(fValues, versionToWrite(fTag) == TagLib::ID3v2::v3 ? 3 : 4);
}

// A WAV or AIFF file whose genre frames hold the stored texts: TagLib parses
// their ID3v2 chunk with its own frame factory only.
template <class TRiff> class TRiffKeepingGenres final : public TRiff {
public:
    TRiffKeepingGenres(const QString& fPath, bool fWithProperties)
        : TRiff(quorvel::tl::FileName(fPath).constData(), fWithProperties) {
        // The base class has parsed the file by now. Without a genre frame there is nothing to
        // take over, and the second parse is spared.
        if (!this->isValid() || !this->hasID3v2Tag() || this->tag()->frameList("TCON").isEmpty())
            return;
        for (unsigned int i = 0; i < this->chunkCount(); ++i) {
            const TagLib::ByteVector name = this->chunkName(i);
            if (name == "ID3 " || name == "id3 ") {
                // Parses the same chunk again, this time with the factory that keeps the genre
                // texts. The tag is a temporary: its genres go into the file's own tag, and the
                // rest is dropped on return.
                TagLib::ID3v2::Tag stored(this, this->chunkOffset(i), quorvel::id3genre::GenreFrameFactory());
                quorvel::id3genre::TakeStoredGenres(stored, this->tag());
                return;
            }
        }
    }
};

} // namespace

TId3v2File::TId3v2File(TEnumAudioFormats fFormat, int fTypeCode) : TAudioFile(fFormat, fTypeCode) {}

// Picks the table that maps tag kinds to frame identifiers. readTags and writeTags both go through
// here, so a kind is read from the frame it is written to.
const TFrameTable& TId3v2File::table() const {
    switch (Format()) {
    case eafwav:
        return oMapping.Wav;
    case eafaiff:
        return oMapping.Aif;
    default:
        return oMapping.Mp3;
    }
}

// Works in two passes: first the kinds mapped to plain frames, then one walk over the TXXX frames
// for mapped descriptions and custom labels. A file without a tag is no error; the lookups simply
// find nothing.
bool TId3v2File::readTags(TagLib::File& fFile, TAudioDataRead& fValue) {
    TagLib::ID3v2::Tag* tag = id3v2Tag(fFile, false);
    const TFrameTable& t = table();
    const QString sep = t.LineSeparator;
    QHash<QString, TEnumTags> txxx; // lower-case description -> tag kind
    // Defaults for a comment frame that writeTags may have to create. They are reset on each read,
    // so that the language of an earlier read does not carry over.
    oLanguageID = QStringLiteral("eng");
    oCommentDesc = QStringLiteral("mine");
    for (int i = 0; i < kCommonTagCount; ++i) {
        const auto kind = static_cast<TEnumTags>(i);
        const QString& id = t.Ids[i];
        // Counts have no lookup of their own: they come from the same text as the number, in the
        // etTrackNumber and etCDNumber cases.
        if (kind == etTrackCount || kind == etCDCount)
            continue;
        if (isTxxxEntry(id)) {
            // Stored in lower case to match the lookup below. If two kinds share a description,
            // the later one replaces the earlier.
            txxx.insert(id.mid(kTxxxPrefix.size()).toLower(), kind);
            continue;
        }
        switch (kind) {
        case etTrackNumber:
            fValue.FormatNumberAndCount(frameValues(tag, id).join(QLatin1Char(' ')), QString(), etTrackNumber,
                                        etTrackCount);
            break;
        case etCDNumber:
            fValue.FormatNumberAndCount(frameValues(tag, id).join(QLatin1Char(' ')), QString(), etCDNumber,
                                        etCDCount);
            break;
        case etGenre:
            fValue.Tag(kind) = genreValues(tag, id).join(sep);
            break;
        case etArtist:
        case etComposer:
            fValue.Tag(kind) = frameValues(tag, id).join(sep);
            break;
        case etAlbumArtists:
        case etInstruments:
            // These two kinds hold one name per line in the program, while the file holds them
            // joined by the separator; writeTags converts back with LinesToSeparated.
            fValue.Tag(kind) = SeparatedToLines(frameValues(tag, id).join(sep), sep);
            break;
        default:
            if (id.compare(QLatin1String("COMM"), Qt::CaseInsensitive) == 0) {
                if (auto* c = firstFrame<CommentsFrame>(tag, "COMM")) {
                    fValue.Tag(kind) = Q(c->text());
                    // Remembered along with the text, so that a comment frame created later gets
                    // the same language and description.
                    oLanguageID = QString::fromLatin1(c->language().data(), c->language().size());
                    oCommentDesc = Q(c->description());
                }
            } else if (id.compare(QLatin1String("POPM"), Qt::CaseInsensitive) == 0) {
                if (auto* p = firstFrame<PopularimeterFrame>(tag, "POPM"))
                    fValue.Tag(kind) = RatingFromPopm(p->rating());
            } else {
                fValue.Tag(kind) = frameValues(tag, id).join(sep);
            }
        }
    }
    const TCustomLabels& custom = oMapping.Custom;
    for (Frame* f : frames(tag, QStringLiteral("TXXX"))) {
        auto* u = dynamic_cast<UserTextIdentificationFrame*>(f);
        if (!u)
            continue;
        const QString desc = Q(u->description());
        const QString value = txxxValue(u, sep).trimmed();
        // An empty frame is skipped, so it cannot wipe a value found earlier. Among filled frames
        // with the same description the last one wins.
        if (value.isEmpty())
            continue;
        const auto it = txxx.constFind(desc.toLower());
        // A description in the mapping table takes precedence; the custom labels are tried only
        // when it is not there.
        if (it != txxx.constEnd()) {
            const bool lines = *it == etAlbumArtists || *it == etInstruments;
            fValue.Tag(*it) = lines ? SeparatedToLines(value, sep) : value;
            continue;
        }
        // Custom tags count from 1, their labels in the array from 0.
        for (int n = 1; n <= kCustomTagCount; ++n)
            if (desc.compare(custom.Id3v2Id[n - 1], Qt::CaseInsensitive) == 0) {
                fValue.Tag(CustomTag(n)) = value;
                break;
            }
    }
    return true;
}

// Changes only the kinds flagged in ToModify and leaves other frames alone. The frame changes stay
// in memory until saveTagLibFile is called. Plain frames come first, then TXXX frames, then the
// cover, because the cover's result decides whether the picture file name may stay.
bool TId3v2File::writeTags(TagLib::File& fFile, const TAudioDataWrite& fValue) {
    TagLib::ID3v2::Tag* tag = id3v2Tag(fFile, true);
    if (!tag) {
        setError(QStringLiteral("no ID3v2 tag can be added to this file"));
        return false;
    }
    const TFrameTable& t = table();
    const QString sep = t.LineSeparator;
    const auto& flag = fValue.ToModify;
    QList<QPair<QString, TEnumTags>> txxx;
    QString pictureId; // the plain frame holding the picture file name, if not TXXX
    for (int i = 0; i < kCommonTagCount; ++i) {
        const auto kind = static_cast<TEnumTags>(i);
        const QString& id = t.Ids[i];
        if (kind == etTrackCount || kind == etCDCount)
            continue;
        if (isTxxxEntry(id)) {
            txxx.append({id.mid(kTxxxPrefix.size()), kind});
            continue;
        }
        const QString& v = fValue.Tag(kind);
        if (kind == etTrackNumber || kind == etCDNumber) {
            const TEnumTags countKind = kind == etTrackNumber ? etTrackCount : etCDCount;
            // Number and count share one frame, so a change to either means writing it. The
            // present text is passed along for the half that was not changed.
            if (!flag[kind] && !flag[countKind])
                continue;
            const QString merged = MergeNumberCount(frameValues(tag, id).join(QLatin1Char(' ')), v,
                                                    flag[kind], fValue.Tag(countKind), flag[countKind]);
            setTextFrame(tag, id, oneValue(merged));
            continue;
        }
        if (!flag[kind])
            continue;
        if (kind == etPictureFileName)
            pictureId = id;
        switch (kind) {
        case etGenre:
            // Split into single values first, then turned into the form the version to be saved
            // needs.
            setTextFrame(tag, id, storedGenres(tag, id, SplitValues(v, sep)));
            break;
        case etArtist:
        case etComposer:
            setTextFrame(tag, id, SplitValues(v, sep));
            break;
        case etAlbumArtists:
        case etInstruments:
            // Goes in as one value with separators inside, unlike artist and composer, whose names
            // become separate values of the frame.
            setTextFrame(tag, id, oneValue(LinesToSeparated(v, sep)));
            break;
        default:
            if (id.compare(QLatin1String("COMM"), Qt::CaseInsensitive) == 0) {
                auto* c = firstFrame<CommentsFrame>(tag, "COMM");
                if (v.isEmpty()) {
                    if (c)
                        tag->removeFrame(c, true);
                    break;
                }
                if (!c) {
                    c = new CommentsFrame(TagLib::String::UTF8);
                    // Makes sure of exactly three bytes: an empty language gives "eng", and "fr"
                    // gives "freng" cut to "fre". Only a new frame gets language and description;
                    // an existing one keeps its own.
                    const QByteArray lang = (oLanguageID.toLatin1() + "eng").left(3);
                    c->setLanguage(TagLib::ByteVector(lang.constData(), 3));
                    c->setDescription(S(oCommentDesc));
                    tag->addFrame(c);
                }
                c->setTextEncoding(TagLib::String::UTF8);
                c->setText(S(v));
            } else if (id.compare(QLatin1String("POPM"), Qt::CaseInsensitive) == 0) {
                const std::optional<int> rating = PopmFromRating(v);
                if (!rating)
                    break; // not a rating the program knows: leave the frame alone
                auto* p = firstFrame<PopularimeterFrame>(tag, "POPM");
                // A rating of 0 is expressed by having no frame at all.
                if (*rating == 0) {
                    if (p)
                        tag->removeFrame(p, true);
                    break;
                }
                if (!p) {
                    p = new PopularimeterFrame();
                    tag->addFrame(p);
                }
                // Set on a frame that was already there as well as on a new one, so its former
                // owner and play counter are replaced along with the rating.
                p->setEmail(S(QStringLiteral("quorvel")));
                p->setCounter(0);
                p->setRating(*rating);
            } else {
                setTextFrame(tag, id, oneValue(v));
            }
        }
    }
    QString pictureDesc;
    for (const auto& [desc, kind] : txxx) {
        // Noted before the flag test; it is used only further down, where the flag is tested
        // again.
        if (kind == etPictureFileName)
            pictureDesc = desc;
        if (!flag[kind])
            continue;
        const bool lines = kind == etAlbumArtists || kind == etInstruments;
        const QString& v = fValue.Tag(kind);
        setTxxx(tag, desc, lines ? LinesToSeparated(v, sep) : v);
    }
    for (int n = 1; n <= kCustomTagCount; ++n)
        if (flag[CustomTag(n)])
            setTxxx(tag, oMapping.Custom.Id3v2Id[n - 1], fValue.Tag(CustomTag(n)));
    // Must follow the writing of the text frames. When applyCoverChoice returns true, the picture
    // file name written above is taken out again, from its TXXX frame or else from its plain one.
    if (flag[etPictureFileName] && applyCoverChoice(fFile, fValue)) {
        if (!pictureDesc.isEmpty())
            setTxxx(tag, pictureDesc, QString());
        else if (!pictureId.isEmpty())
            setTextFrame(tag, pictureId, {});
    }
    return true;
}

bool TId3v2File::hasFrontCover(TagLib::File& fFile) {
    // A front cover frame without picture data does not count, the same test as in readFrontCover,
    // so the two agree.
    for (Frame* f : frames(id3v2Tag(fFile, false), QStringLiteral("APIC")))
        if (auto* p = dynamic_cast<AttachedPictureFrame*>(f))
            if (p->type() == AttachedPictureFrame::FrontCover && !p->picture().isEmpty())
                return true;
    return false;
}

TGraphicType TId3v2File::readFrontCover(TagLib::File& fFile, QByteArray& fBytes) {
    fBytes.clear();
    for (Frame* f : frames(id3v2Tag(fFile, false), QStringLiteral("APIC")))
        if (auto* p = dynamic_cast<AttachedPictureFrame*>(f))
            if (p->type() == AttachedPictureFrame::FrontCover && !p->picture().isEmpty()) {
                // The first front cover with data wins. The graphic type comes from the MIME type
                // stored in the frame; the picture bytes are not examined.
                fBytes = quorvel::tl::QB(p->picture());
                return quorvel::FromMimeToGraphicType(Q(p->mimeType()));
            }
    return TGraphicType::None;
}

bool TId3v2File::removeFrontCovers(TagLib::File& fFile) {
    TagLib::ID3v2::Tag* tag = id3v2Tag(fFile, false);
    // Pictures of other types stay, and front covers without data go too. With no tag the list is
    // empty, so the null pointer is never used.
    for (Frame* f : frames(tag, QStringLiteral("APIC")))
        if (auto* p = dynamic_cast<AttachedPictureFrame*>(f))
            if (p->type() == AttachedPictureFrame::FrontCover)
                tag->removeFrame(p, true);
    return true;
}

bool TId3v2File::removeAllPictures(TagLib::File& fFile) {
    if (TagLib::ID3v2::Tag* tag = id3v2Tag(fFile, false))
        removeFrames(tag, QStringLiteral("APIC"));
    return true;
}

bool TId3v2File::addFrontCover(TagLib::File& fFile, const QByteArray& fBytes, const QString& fMime,
                               const QString& fDescription, int, int) {
    TagLib::ID3v2::Tag* tag = id3v2Tag(fFile, true);
    // Tested before the frame is allocated, so leaving early loses no memory; after addFrame the
    // tag owns the frame. Front covers already present are not touched, so a replacement needs
    // removeFrontCovers first.
    if (!tag || fBytes.isEmpty())
        return false;
    auto* p = new AttachedPictureFrame();
    p->setTextEncoding(TagLib::String::UTF8);
    p->setMimeType(S(fMime));
    p->setDescription(S(fDescription));
    p->setType(AttachedPictureFrame::FrontCover);
    p->setPicture(quorvel::tl::BV(fBytes));
    tag->addFrame(p);
    return true;
}

QString TId3v2File::mimeOfPictureFile(const QString& fPath, TGraphicType) const {
    // Decides by the file's suffix alone, in lower case, so "Cover.JPEG" gives image/jpeg. The
    // graphic type passed in has no influence.
    const QString ext = QFileInfo(fPath).suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (ext == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (ext == QLatin1String("bmp"))
        return QStringLiteral("image/bmp");
    if (ext == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    return QStringLiteral("-->");
}

// The name may be a TXXX description or a frame identifier, and both are tried. At most one frame
// of each sort goes per call. Finding nothing also counts as success.
bool TId3v2File::deleteField(TagLib::File& fFile, const QString& fName) {
    TagLib::ID3v2::Tag* tag = id3v2Tag(fFile, false);
    if (!tag)
        return true;
    if (UserTextIdentificationFrame* u = findTxxx(tag, fName))
        tag->removeFrame(u, true);
    // Fetched only after the removal above, so the list cannot hold the frame just deleted.
    const QList<Frame*> list = frames(tag, fName.toUpper());
    if (!list.isEmpty())
        tag->removeFrame(list.first(), true);
    return true;
}

// Fills both lists in step, so a label and its value share an index. Ordinary frames come in tag
// order, then one comment row, then the TXXX rows.
void TId3v2File::listTags(TagLib::File& fFile, QStringList& fLabels, QStringList& fValues) {
    TagLib::ID3v2::Tag* tag = id3v2Tag(fFile, false);
    if (!tag)
        return;
    QString comment;
    QList<UserTextIdentificationFrame*> txxx;
    for (Frame* f : tag->frameList()) {
        const QString id = QString::fromLatin1(f->frameID().data(), f->frameID().size());
        if (auto* p = dynamic_cast<PopularimeterFrame*>(f)) {
            fLabels.append(id);
            fValues.append(Q(p->toString()) + QStringLiteral(" Value: ") + RatingFromPopm(p->rating()));
        } else if (auto* u = dynamic_cast<UserTextIdentificationFrame*>(f)) {
            txxx.append(u);
        } else if (auto* c = dynamic_cast<CommentsFrame*>(f)) {
            if (comment.isNull())
                comment = Q(c->text());
        } else if (auto* t = dynamic_cast<TextIdentificationFrame*>(f);
                   t && (id == QLatin1String("TPE1") || id == QLatin1String("TCOM") ||
                         id == QLatin1String("TCON"))) {
            // Gives one row per value: a TPE1 frame with two artists makes two rows, both labelled
            // TPE1.
            QStringList values;
            for (const TagLib::String& s : t->fieldList())
                values.append(Q(s));
            if (id == QLatin1String("TCON"))
                values = quorvel::id3genre::GenresFromStored(values, tag->header()->majorVersion());
            for (const QString& v : values) {
                fLabels.append(id);
                fValues.append(v);
            }
        } else {
            fLabels.append(id);
            fValues.append(Q(f->toString()));
        }
    }
    // This row is added even when the file has no comment. Further comment frames get no row.
    fLabels.append(QStringLiteral("COMM"));
    fValues.append(comment);
    for (UserTextIdentificationFrame* u : txxx) {
        fLabels.append(QStringLiteral("TXXX (") + Q(u->description()) + QLatin1Char(')'));
        // The separator is a backslash and the letter n, two characters, so a frame with several
        // values still fits one line.
        fValues.append(txxxValue(u, QStringLiteral("\\n")));
    }
}

void TId3v2File::showSaveError() const {
    quorvel::ShowError(QStringLiteral("Error saving ID3v2 tag, error code: 6 (") + LastError() +
                       QStringLiteral(")\r\n") + FileName());
}

// --- MP3

Tmp3File::Tmp3File() : TId3v2File(eafmp3, 1) {}

std::unique_ptr<TagLib::File> Tmp3File::openFile(const QString& fPath, bool fReadOnly,
                                                 bool fWithProperties) const {
    Q_UNUSED(fReadOnly);
    // Opened with the factory that keeps genre texts as stored, which genreValues expects. The
    // file is returned even if it is not valid, so the caller has to check that.
    auto file = std::make_unique<TagLib::MPEG::File>(quorvel::tl::FileName(fPath).constData(),
                                                     quorvel::id3genre::GenreFrameFactory(), fWithProperties,
                                                     TagLib::AudioProperties::Average);
    if (file->isValid())
        quorvel::id3genre::RestoreGenreFrames(file->ID3v2Tag(false));
    return file;
}

TagLib::ID3v2::Tag* Tmp3File::id3v2Tag(TagLib::File& fFile, bool fCreate) const {
    // The cast is unchecked: fFile must be one that openFile of this class made. Without fCreate
    // the result is null when the file has no ID3v2 tag.
    return static_cast<TagLib::MPEG::File&>(fFile).ID3v2Tag(fCreate);
}

void Tmp3File::readAudioProperties(TagLib::File& fFile, TAudioDataRead& fValue) {
    // The base class fills the common values first; version and channel mode are then set from the
    // MPEG header.
    TAudioFile::readAudioProperties(fFile, fValue);
    const auto* p = static_cast<TagLib::MPEG::File&>(fFile).audioProperties();
    if (!p)
        return;
    const char* version = p->version() == TagLib::MPEG::Header::Version1   ? "1"
                          : p->version() == TagLib::MPEG::Header::Version2 ? "2"
                                                                           : "2.5";
    fValue.Version = QStringLiteral("MPEG %1 Layer %2").arg(QLatin1String(version)).arg(p->layer());
    switch (p->channelMode()) {
    case TagLib::MPEG::Header::Stereo:
        fValue.ChannelMode = QStringLiteral("Stereo");
        break;
    case TagLib::MPEG::Header::JointStereo:
        fValue.ChannelMode = QStringLiteral("Joint Stereo");
        break;
    case TagLib::MPEG::Header::DualChannel:
        fValue.ChannelMode = QStringLiteral("Dual Channel");
        break;
    case TagLib::MPEG::Header::SingleChannel:
        fValue.ChannelMode = QStringLiteral("Mono");
        break;
    }
}

bool Tmp3File::saveTagLibFile(TagLib::File& fFile) {
    auto& f = static_cast<TagLib::MPEG::File&>(fFile);
    // StripNone leaves the file's other tags in place, and DoNotDuplicate keeps TagLib from
    // copying values between ID3v1 and ID3v2, so only what writeTags changed differs.
    return f.save(TagLib::MPEG::File::AllTags, TagLib::File::StripNone, versionToWrite(f.ID3v2Tag(false)),
                  TagLib::File::DoNotDuplicate);
}

// --- WAV

TWavFile::TWavFile() : TId3v2File(eafwav, 5) {}

std::unique_ptr<TagLib::File> TWavFile::openFile(const QString& fPath, bool, bool fWithProperties) const {
    return std::make_unique<TRiffKeepingGenres<TagLib::RIFF::WAV::File>>(fPath, fWithProperties);
}

TagLib::ID3v2::Tag* TWavFile::id3v2Tag(TagLib::File& fFile, bool) const {
    // The create flag is not needed, because TagLib holds an ID3v2 tag object for a WAV file even
    // when the file has none yet.
    return static_cast<TagLib::RIFF::WAV::File&>(fFile).ID3v2Tag();
}

void TWavFile::readAudioProperties(TagLib::File& fFile, TAudioDataRead& fValue) {
    TAudioFile::readAudioProperties(fFile, fValue);
    if (const auto* p = static_cast<TagLib::RIFF::WAV::File&>(fFile).audioProperties()) {
        fValue.BitDepth = p->bitsPerSample();
        // Format code 1 is PCM in the WAV header; another code is shown as a number, for example
        // "Format 3".
        fValue.Version =
            p->format() == 1 ? QStringLiteral("PCM") : QStringLiteral("Format %1").arg(p->format());
    }
}

bool TWavFile::saveTagLibFile(TagLib::File& fFile) {
    auto& f = static_cast<TagLib::RIFF::WAV::File&>(fFile);
    return f.save(TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripNone, versionToWrite(f.ID3v2Tag()));
}

// --- AIFF

TAIFFFile::TAIFFFile() : TId3v2File(eafaiff, 12) {}

std::unique_ptr<TagLib::File> TAIFFFile::openFile(const QString& fPath, bool, bool fWithProperties) const {
    return std::make_unique<TRiffKeepingGenres<TagLib::RIFF::AIFF::File>>(fPath, fWithProperties);
}

TagLib::ID3v2::Tag* TAIFFFile::id3v2Tag(TagLib::File& fFile, bool) const {
    return static_cast<TagLib::RIFF::AIFF::File&>(fFile).tag();
}

// AIFF properties as the player's decoder reports them: the length of the
// stream decoded to 32-bit float samples gives the size and duration.
void TAIFFFile::readAudioProperties(TagLib::File& fFile, TAudioDataRead& fValue) {
    fValue.FileSizeInKB = 0;
    const auto* p = static_cast<TagLib::RIFF::AIFF::File&>(fFile).audioProperties();
    // The test for a sample rate above 0 also protects the division that gives the duration.
    if (!p || p->sampleRate() <= 0)
        return;
    const int channels = p->channels();
    fValue.SampleRate = p->sampleRate();
    fValue.BitDepth = p->bitsPerSample();
    fValue.ChannelMode = channels == 0   ? QStringLiteral("Unknown")
                         : channels == 1 ? QStringLiteral("Mono")
                         : channels == 2 ? QStringLiteral("Stereo")
                                         : QStringLiteral("Multi Ch.");
    // 4 bytes per sample: 44100 stereo frames give 352800 bytes, and 352800 / 2048 is about 172.3.
    // The same length in mono gives 176400 / 1024, the same figure. With more than two channels
    // the size stays 0.
    const double decodedBytes = static_cast<double>(p->sampleFrames()) * channels * 4.0;
    if (channels == 1)
        fValue.FileSizeInKB = decodedBytes / 1024.0;
    else if (channels == 2)
        fValue.FileSizeInKB = decodedBytes / 2048.0;
    fValue.DurationSec = static_cast<double>(p->sampleFrames()) / p->sampleRate();
    fValue.StrDuration = quorvel::FormatDuration(std::llround(fValue.DurationSec));
    const double size = static_cast<double>(QFileInfo(FileName()).size());
    // 125 bytes per second are 1 kbit/s. A file of 1764000 bytes lasting 10 s gives 1411.2, plus
    // 0.5 is 1411.7, which rounds to 1412. The size is that of the whole file on disk, tags
    // included.
    fValue.BitRate = fValue.DurationSec > 0
                         ? static_cast<qint32>(std::lround(size / (fValue.DurationSec * 125) + 0.5))
                         : 0;
    fValue.Version = QStringLiteral("AIFF");
}

bool TAIFFFile::saveTagLibFile(TagLib::File& fFile) {
    auto& f = static_cast<TagLib::RIFF::AIFF::File&>(fFile);
    // TagLib has a tag object here even if the file had no ID3v2 chunk, so the file itself is
    // asked; without a chunk the new tag is saved as 2.4.
    return f.save(versionToWrite(f.hasID3v2Tag() ? f.tag() : nullptr));
}
