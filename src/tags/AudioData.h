#pragma once
// The track record: one audio file's identity, audio properties, the values of
// the 27 tag kinds and its cover, as read from a file (TAudioDataRead) or to
// be written back (TAudioDataWrite).
#include "TagTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>

class TAudioDataRead {
public:
    TAudioDataRead() = default;
    virtual ~TAudioDataRead() = default;
    TAudioDataRead(const TAudioDataRead&) = default;
    TAudioDataRead& operator=(const TAudioDataRead&) = default;

    QString FilePath;
    QDateTime FileDate; // last-write time; invalid when the file cannot be found
    double FileSizeInKB = 0;
    QString AudioType;   // type caption: "MP3", "FLAC" ...
    QString StrDuration; // "MM:SS"
    double DurationSec = 0;
    qint32 BitRate = 0;    // kbit/s
    qint32 SampleRate = 0; // Hz
    qint32 BitDepth = 0;   // 0 when unknown
    QString Version;
    QString ChannelMode;
    QDateTime DateCreated; // 1 January 1900 for a missing file
    QDateTime DateModified;
    QString DateLastAccessed; // "dd MMM yyyy hh:mm:ss"
    std::array<QString, kTagKindCount> TagValues;
    TSetEnumTags TagSet;
    QByteArray CoverInMem;
    bool IsCoverEmbedded = false;
    qint32 CoverWidth = 0;
    qint32 CoverHeight = 0;
    TGraphicType GraphicType = TGraphicType::None;

    QString& Tag(TEnumTags fTag) { return TagValues[fTag]; }
    const QString& Tag(TEnumTags fTag) const { return TagValues[fTag]; }

    virtual void blank();
    // blank, then "Err." in title, artist, album, genre and composer.
    void Error();
    virtual void Assign(const TAudioDataRead& fSource);
    void AssignFixed(const TAudioDataRead& fSource);
    void AssignTags(const TAudioDataRead& fSource);

    // Splits a number text such as "3/12" into the values of fTagNumber and
    // fTagCount; fCount is the separate count text, if any.
    void FormatNumberAndCount(const QString& fNumber, const QString& fCount, TEnumTags fTagNumber,
                              TEnumTags fTagCount);
    // Tag kinds whose trimmed values differ from fSource's; fNewValues gets
    // this record's values of those kinds.
    bool HasChanged(const TAudioDataRead& fSource, TSetEnumTags& fChanged, TAudioDataRead& fNewValues) const;
    // Each value becomes fA's when fA and fB hold the same text, else empty.
    void Intersection(const TAudioDataRead& fA, const TAudioDataRead& fB);

    // Appends this record as one <track> block of track XML (UTF-8, CR LF);
    // fNDX is written as <id> unless it is -1.
    void WriteXMLToStream(QByteArray& fXMLStream, int fNDX) const;

    // Scales the cover bytes so that the longer side is fMaxSize, re-encoded
    // in the same kind; returns the kind's extension, empty without a kind.
    QString PictureResize(int fMaxSize);
};

class TAudioDataWrite : public TAudioDataRead {
public:
    bool EmbedCover = false;
    bool RemoveCover = false;
    std::array<bool, kTagKindCount> ToModify{};
    QString Separator;
    QString PERFORMER_FORMAT;

    void blank() override;
    // Base Assign plus EmbedCover and RemoveCover; flags are not copied.
    void Assign(const TAudioDataRead& fSource) override;

    void SetAll(bool fValue); // the write-only property All
    TSetEnumTags Modify() const;
    void SetModify(TSetEnumTags fSet);
    void ModifiedValues(TSetEnumTags fFromSet, TAudioDataRead& fNewData) const;
    void UpdateaTag(TEnumTags fTag, const QString& fValue);
    void UpDateRatingOnly(const QString& fRating);
    bool Embeddable() const;
    bool RemovableEmbedded() const;

private:
    void applyCoverInvariant();
};

namespace quorvel {
// "MM:SS" from whole seconds (187 -> "03:07", 4502 -> "75:02").
QString FormatDuration(qint64 fSeconds);
} // namespace quorvel
