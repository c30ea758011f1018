/*
 * Holds the tags and properties of an audio file, and the edits to be written back to it.
 * TAudioDataRead compares, merges and exports tag values, which are indexed by TEnumTags.
 * TAudioDataWrite adds a ToModify flag per tag, which tells a writer such as TAPEFile what to
 * change. Its methods that set flags finish with applyCoverInvariant, so the picture file name is
 * not flagged while an embedded cover is being kept.
 */
#include "AudioData.h"

#include "CoverImages.h"
#include "TrackXml.h"

#include <QFileInfo>
#include <QRegularExpression>

void TAudioDataRead::blank() {
    *this = TAudioDataRead();
}

void TAudioDataRead::Error() {
    const QString err = QStringLiteral("Err.");
    // Must come first, as it wipes the tags together with the path and the other properties.
    blank();
    for (TEnumTags t : {etTitle, etArtist, etAlbum, etGenre, etComposer})
        TagValues[t] = err;
}

void TAudioDataRead::Assign(const TAudioDataRead& fSource) {
    AssignFixed(fSource);
    AssignTags(fSource);
}

void TAudioDataRead::AssignFixed(const TAudioDataRead& fSource) {
    FilePath = fSource.FilePath;
    FileDate = fSource.FileDate;
    FileSizeInKB = fSource.FileSizeInKB;
    AudioType = fSource.AudioType;
    StrDuration = fSource.StrDuration;
    DurationSec = fSource.DurationSec;
    BitRate = fSource.BitRate;
    SampleRate = fSource.SampleRate;
    BitDepth = fSource.BitDepth;
    Version = fSource.Version;
    ChannelMode = fSource.ChannelMode;
    DateCreated = fSource.DateCreated;
    DateModified = fSource.DateModified;
    DateLastAccessed = fSource.DateLastAccessed;
    IsCoverEmbedded = fSource.IsCoverEmbedded;
    CoverWidth = fSource.CoverWidth;
    CoverHeight = fSource.CoverHeight;
    GraphicType = fSource.GraphicType;
    CoverInMem = fSource.CoverInMem;
}

void TAudioDataRead::AssignTags(const TAudioDataRead& fSource) {
    TagValues = fSource.TagValues;
}

// Splits number and count out of loosely written tags and stores both as plain integers. 07 gives
// 7; 3/12 gives 3 and 12 when fCount is empty or zero, but 3 and 10 when fCount is 10. Unreadable
// text gives 0, and a readable fCount is still kept.
void TAudioDataRead::FormatNumberAndCount(const QString& fNumber, const QString& fCount, TEnumTags fTagNumber,
                                          TEnumTags fTagCount) {
    const QString text = fNumber.trimmed();
    qint64 n = 0;
    qint64 c = 0;
    bool parsed = false;
    bool isInt = false;
    const int whole = text.toInt(&isInt);
    if (isInt) {
        n = whole;
        parsed = true;
    } else {
        // Not anchored, so Disc 2/3 yields 2/3. A separator must follow the digits: A12 does not
        // match and counts as unreadable.
        static const QRegularExpression kPair(QStringLiteral(R"(\d+[-\\/\.\s:|<>]\d*)"));
        static const QRegularExpression kLead(QStringLiteral(R"(^\d+)"));
        static const QRegularExpression kDigits(QStringLiteral(R"(\d+)"));
        const QRegularExpressionMatch m = kPair.match(text);
        if (m.hasMatch()) {
            QString pair = m.captured(0);
            const QRegularExpressionMatch lead = kLead.match(pair);
            if (lead.hasMatch()) {
                n = lead.captured(0).toLongLong();
                parsed = true;
                // With the first number cut away, the next search finds the count: 3/12 leaves
                // /12. For 3/ nothing is found and c stays 0.
                pair.remove(pair.indexOf(lead.captured(0)), lead.capturedLength());
            }
            const QRegularExpressionMatch cm = kDigits.match(pair);
            if (cm.hasMatch()) {
                c = cm.captured(0).toLongLong();
                parsed = true;
            }
        }
    }
    const QString count = fCount.trimmed();
    bool countIsInt = false;
    const int countValue = count.toInt(&countIsInt);
    const QString countText = countIsInt ? QString::number(countValue) : QStringLiteral("0");
    if (parsed) {
        TagValues[fTagNumber] = QString::number(n);
        if (c > 0 && (count.isEmpty() || count == QLatin1String("00") || count == QLatin1String("0")))
            TagValues[fTagCount] = QString::number(c);
        else
            TagValues[fTagCount] = countText;
    } else {
        TagValues[fTagNumber] = QStringLiteral("0");
        TagValues[fTagCount] = countText;
    }
}

bool TAudioDataRead::HasChanged(const TAudioDataRead& fSource, TSetEnumTags& fChanged,
                                TAudioDataRead& fNewValues) const {
    // fNewValues must not be fSource or this object, because it is emptied before the comparison.
    fNewValues.blank();
    fChanged = TSetEnumTags();
    for (int i = 0; i < kTagKindCount; ++i) {
        // Differences in surrounding spaces do not count as a change, but a changed value is
        // passed on untrimmed.
        if (TagValues[i].trimmed() != fSource.TagValues[i].trimmed()) {
            fChanged.Include(static_cast<TEnumTags>(i));
            fNewValues.TagValues[i] = TagValues[i];
        }
    }
    return !fChanged.IsEmpty();
}

// Keeps a tag only where both sources agree exactly, spaces included; the others become empty.
// Properties and cover are not touched.
void TAudioDataRead::Intersection(const TAudioDataRead& fA, const TAudioDataRead& fB) {
    for (int i = 0; i < kTagKindCount; ++i)
        TagValues[i] = fA.TagValues[i] == fB.TagValues[i] ? fA.TagValues[i] : QString();
}

// A rating as track XML writes it: 0..5, larger values read as 0..100 scales.
static QString normalisedRating(const QString& fRating) {
    if (fRating.isEmpty())
        return fRating;
    bool ok = false;
    // Three characters are enough for 100 and cut longer decimals; 4.5 ends as 4.
    const double v = fRating.left(3).toDouble(&ok);
    if (!ok)
        return QString();
    int r = static_cast<int>(v);
    // 80 becomes 4 and 100 becomes 5. What is still above 5, such as 255 giving 12, is rejected
    // below.
    if (r > 5)
        r /= 20;
    if (r > 5 || r < 0)
        return QString();
    return QString::number(r);
}

void TAudioDataRead::WriteXMLToStream(QByteArray& fXMLStream, int fNDX) const {
    using quorvel::EscapeTrackText;
    QString out;
    auto line = [&out](const QString& fName, const QString& fText) {
        out += QLatin1Char('<') + fName + QLatin1Char('>') + fText + QStringLiteral("</") + fName +
               QStringLiteral(">\r\n");
    };
    out += QStringLiteral("<track>\r\n");
    // An index of -1 leaves the id element out.
    if (fNDX != -1)
        line(QStringLiteral("id"), QString::number(fNDX));
    const QFileInfo fi(FilePath);
    line(QStringLiteral("Filename"), EscapeTrackText(FilePath.isEmpty() ? QString() : fi.fileName()));
    QString dir;
    if (!FilePath.isEmpty()) {
        const qsizetype slash = FilePath.lastIndexOf(QLatin1Char('/'));
        // The directory keeps its closing slash: /music/a.flac gives /music/ and /a.flac gives a
        // single slash. A bare file name gives an empty element.
        dir = EscapeTrackText(slash < 0 ? QString() : FilePath.left(slash)) + QLatin1Char('/');
        if (slash < 0)
            dir.clear();
    }
    line(QStringLiteral("FileDir"), dir);
    for (int i = 0; i < kTagKindCount; ++i) {
        const auto t = static_cast<TEnumTags>(i);
        const QString v = t == etRating ? normalisedRating(TagValues[i]) : TagValues[i];
        line(quorvel::TagXmlName(t), EscapeTrackText(v));
    }
    out += QStringLiteral("</track>\r\n");
    // Appends, so repeated calls collect several tracks in one stream.
    fXMLStream += out.toUtf8();
}

QString TAudioDataRead::PictureResize(int fMaxSize) {
    if (GraphicType == TGraphicType::None)
        return QString();
    const QByteArray scaled = quorvel::ResizeImageBytes(CoverInMem, GraphicType, fMaxSize);
    // The cover is replaced only after a successful resize; an empty result tells the caller that
    // nothing changed.
    if (scaled.isEmpty())
        return QString();
    CoverInMem = scaled;
    // Width and height must be measured again, as they still describe the old picture.
    quorvel::MeasureImage(GraphicType, CoverInMem, CoverWidth, CoverHeight);
    return quorvel::ExtFromGraphicType(GraphicType);
}

void TAudioDataWrite::blank() {
    TAudioDataRead::blank();
    EmbedCover = false;
    RemoveCover = false;
    ToModify.fill(false);
}

void TAudioDataWrite::Assign(const TAudioDataRead& fSource) {
    TAudioDataRead::Assign(fSource);
    // A source that is a plain TAudioDataRead leaves both cover flags as they were. ToModify is
    // not copied in either case.
    if (const auto* w = dynamic_cast<const TAudioDataWrite*>(&fSource)) {
        EmbedCover = w->EmbedCover;
        RemoveCover = w->RemoveCover;
    }
}

// While an embedded cover stays in the file, its picture file name must not be flagged. Setting
// RemoveCover or IsCoverEmbedded directly does not run this check.
void TAudioDataWrite::applyCoverInvariant() {
    if (IsCoverEmbedded && !RemoveCover)
        ToModify[etPictureFileName] = false;
}

void TAudioDataWrite::SetAll(bool fValue) {
    ToModify.fill(fValue);
    applyCoverInvariant();
}

TSetEnumTags TAudioDataWrite::Modify() const {
    TSetEnumTags s;
    for (int i = 0; i < kTagKindCount; ++i)
        if (ToModify[i])
            s.Include(static_cast<TEnumTags>(i));
    return s;
}

void TAudioDataWrite::SetModify(TSetEnumTags fSet) {
    if (fSet == TSetEnumTags::All()) {
        SetAll(true);
        return;
    }
    // Clearing first makes the flags equal to the given set instead of adding to the earlier ones.
    SetAll(false);
    for (int i = 0; i < kTagKindCount; ++i)
        if (fSet.Contains(static_cast<TEnumTags>(i)))
            ToModify[i] = true;
    // Needed again after SetAll, since the loop may have flagged the picture file name.
    applyCoverInvariant();
}

// Copies the tags that are both flagged and in fFromSet. An empty value in the result may mean
// either not selected or changed to empty.
void TAudioDataWrite::ModifiedValues(TSetEnumTags fFromSet, TAudioDataRead& fNewData) const {
    fNewData.blank();
    for (int i = 0; i < kTagKindCount; ++i)
        if (ToModify[i] && fFromSet.Contains(static_cast<TEnumTags>(i)))
            fNewData.TagValues[i] = TagValues[i];
}

// Makes this the sole pending change, dropping earlier flags. For the picture file name the flag
// is taken back again if an embedded cover is kept, though the value stays.
void TAudioDataWrite::UpdateaTag(TEnumTags fTag, const QString& fValue) {
    TagValues[fTag] = fValue;
    SetAll(false);
    ToModify[fTag] = true;
    applyCoverInvariant();
}

void TAudioDataWrite::UpDateRatingOnly(const QString& fRating) {
    UpdateaTag(etRating, fRating);
}

// Counterpart of RemovableEmbedded: both need the flag, and a file name that is not blank decides
// for embedding, a blank one for removal.
bool TAudioDataWrite::Embeddable() const {
    return !TagValues[etPictureFileName].trimmed().isEmpty() && ToModify[etPictureFileName];
}

bool TAudioDataWrite::RemovableEmbedded() const {
    return TagValues[etPictureFileName].trimmed().isEmpty() && ToModify[etPictureFileName];
}

namespace quorvel {
// Minutes do not carry into hours: 65 gives 01:05 and 3725 gives 62:05. Negative input counts as
// 0.
QString FormatDuration(qint64 fSeconds) {
    if (fSeconds < 0)
        fSeconds = 0;
    return QStringLiteral("%1:%2")
        .arg(fSeconds / 60, 2, 10, QLatin1Char('0'))
        .arg(fSeconds % 60, 2, 10, QLatin1Char('0'));
}
} // namespace quorvel
