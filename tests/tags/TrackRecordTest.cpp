// The track record, the tag vocabulary, the value conversions and track XML.
#include "AudioData.h"
#include "TagText.h"
#include "TagTypes.h"
#include "TrackXml.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(TagVocabulary, IdentifiersCaptionsAndSets) {
    // An identifier is the enumerator's own spelling, and the XML name is the same without the
    // leading "et".
    EXPECT_EQ(TagIdentifier(etTrackNumber), "etTrackNumber");
    EXPECT_EQ(TagIdentifier(ettech), "ettech");
    EXPECT_EQ(TagIdentifier(etcust6), "etcust6");
    EXPECT_EQ(TagXmlName(etPictureFileName), "PictureFileName");
    EXPECT_EQ(TagXmlName(ettech), "tech");
    // Changing the letter case before each lookup shows that it ignores case. Getting the same tag
    // back also shows that no two tags share an identifier, or a caption in language 2.
    for (int i = 0; i < kTagKindCount; ++i) {
        const auto t = static_cast<TEnumTags>(i);
        EXPECT_EQ(TagFromIdentifier(TagIdentifier(t).toUpper()), t);
        EXPECT_EQ(TagFromCaption(TagCaption(t, 2).toLower(), 2), t);
    }
    EXPECT_FALSE(TagFromIdentifier("etNothing").has_value());
    EXPECT_EQ(TagCaption(etEpoque, 2), QString::fromUtf8("Période ou époque"));
    EXPECT_EQ(TagCaption(etcust3), "Custom 3");

    TSetEnumTags s{etTrackNumber, etcust6};
    // A tag's bit is its enum position: etTrackNumber is 0 and etcust6 is 26, so the 27 kinds fill
    // bits 0 to 26.
    EXPECT_EQ(s.Bits(), (1u << 0) | (1u << 26));
    EXPECT_EQ(TSetEnumTags::All().Bits(), (1u << 27) - 1);
    s.Exclude(etcust6);
    EXPECT_TRUE(s.Contains(etTrackNumber));
    EXPECT_FALSE(s.Contains(etcust6));
}

TEST(TrackRecord, FormatNumberAndCount) {
    struct Case {
        const char* number;
        const char* count;
        const char* wantNumber;
        const char* wantCount;
    };
    // The number text may carry its own count after a slash, dash, dot or bar. A separate count
    // wins unless it is zero: "5-12" with "14" gives 5 and 14, but with "00" the 12 is used.
    // Leading zeros go, and text that is no number becomes "0". The word "of" does not separate,
    // so "5 of 12" has no count.
    const Case cases[] = {
        {"03/12", "", "3", "12"},  {"7", "10", "7", "10"},  {"", "", "0", "0"},
        {"5 of 12", "", "5", "0"}, {"5-12", "", "5", "12"}, {"5-12", "14", "5", "14"},
        {"5-12", "00", "5", "12"}, {"abc", "9", "0", "9"},  {" 007 ", "x", "7", "0"},
        {"4/", "", "4", "0"},      {"2.3", "", "2", "3"},   {"12|12", "", "12", "12"},
    };
    for (const Case& c : cases) {
        // A new record for each case, so that no value carries over from the one before.
        TAudioDataRead r;
        r.FormatNumberAndCount(c.number, c.count, etCDNumber, etCDCount);
        EXPECT_EQ(r.Tag(etCDNumber), c.wantNumber) << c.number << " / " << c.count;
        EXPECT_EQ(r.Tag(etCDCount), c.wantCount) << c.number << " / " << c.count;
    }
}

TEST(TrackRecord, ChangesAndIntersection) {
    TAudioDataRead a, b, changed;
    // The titles differ only in outer spaces, which is no change; the artists differ only in
    // letter case, which is one.
    a.Tag(etTitle) = " Largo ";
    b.Tag(etTitle) = "Largo";
    a.Tag(etArtist) = "Anne";
    b.Tag(etArtist) = "anne";
    TSetEnumTags set;
    EXPECT_TRUE(a.HasChanged(b, set, changed));
    EXPECT_EQ(set, TSetEnumTags({etArtist}));
    // The values handed out are those of the record the method is called on, here "Anne" and not
    // "anne".
    EXPECT_EQ(changed.Tag(etArtist), "Anne");
    EXPECT_TRUE(changed.Tag(etTitle).isEmpty());
    EXPECT_FALSE(b.HasChanged(b, set, changed));

    TAudioDataRead common;
    // An old value in the target shows that Intersection also empties tags the two sources do not
    // share.
    common.Tag(etGenre) = "stale";
    b.Tag(etAlbum) = a.Tag(etAlbum) = "Same";
    common.Intersection(a, b);
    EXPECT_EQ(common.Tag(etAlbum), "Same");
    EXPECT_TRUE(common.Tag(etArtist).isEmpty());
    EXPECT_TRUE(common.Tag(etGenre).isEmpty());

    a.Error();
    // Error marks some text tags, composer and artist among them, and leaves the year empty.
    EXPECT_EQ(a.Tag(etComposer), "Err.");
    EXPECT_TRUE(a.Tag(etArtist) == "Err." && a.Tag(etYear).isEmpty());
}

TEST(TrackRecord, WriteFlagsKeepTheCoverInvariant) {
    TAudioDataWrite w;
    // Two flags are raised first to show that UpdateaTag lowers them and leaves only its own tag
    // to be written.
    w.ToModify[etTitle] = w.ToModify[etGenre] = true;
    w.UpdateaTag(etRating, "4");
    EXPECT_EQ(w.Modify(), TSetEnumTags({etRating}));
    EXPECT_EQ(w.Tag(etRating), "4");

    // While a cover is embedded and not marked for removal, the picture flag cannot be raised,
    // either by SetAll or by naming the tag in SetModify. RemoveCover lifts that block.
    w.IsCoverEmbedded = true;
    w.SetAll(true);
    EXPECT_FALSE(w.ToModify[etPictureFileName]);
    w.SetModify(TSetEnumTags{etPictureFileName, etTitle});
    EXPECT_FALSE(w.ToModify[etPictureFileName]);
    w.RemoveCover = true;
    w.SetModify(TSetEnumTags::All());
    EXPECT_TRUE(w.ToModify[etPictureFileName]);
    EXPECT_TRUE(w.RemovableEmbedded());
    w.Tag(etPictureFileName) = " /c.jpg ";
    EXPECT_TRUE(w.Embeddable());

    TAudioDataRead picked;
    w.ModifiedValues(TSetEnumTags{etPictureFileName, etYear}, picked);
    // The value is passed on as stored; the outer spaces are not trimmed.
    EXPECT_EQ(picked.Tag(etPictureFileName), " /c.jpg ");

    TAudioDataWrite copy;
    copy.Assign(w);
    // Assign carries the cover removal over but no write flags, so the copy asks for no tag to be
    // written.
    EXPECT_TRUE(copy.RemoveCover);
    EXPECT_EQ(copy.Modify(), TSetEnumTags());
    w.blank();
    EXPECT_FALSE(w.RemoveCover || w.IsCoverEmbedded || w.ToModify[etTitle]);
}

TEST(TagText, NumberCountMerge) {
    using tagtext::MergeNumberCount;
    struct Case {
        const char* current;
        const char* number;
        bool numberFlag;
        const char* count;
        bool countFlag;
        const char* want;
    };
    // Each flag says whether its half is replaced; the other half stays as it was written. "03/12"
    // with count 14 gives "03/14", zero kept, and with number 4 gives "4/12". A count without a
    // number needs a "0" before the slash, while a number without a count has no slash. When both
    // halves end up empty or zero, the whole text is empty.
    const Case cases[] = {
        {"03/12", "", false, "14", true, "03/14"}, {"03/12", "4", true, "", false, "4/12"},
        {"", "7", true, "", false, "7"},           {"", "", false, "9", true, "0/9"},
        {"3", "", false, "12", true, "3/12"},      {"3/12", "5", true, "10", true, "5/10"},
        {"3/12", "", true, "", true, ""},          {"/", "2", true, "", false, "2"},
        {"3/12", "3", true, "", true, "3"},        {"3/12", "0", true, "0", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MergeNumberCount(c.current, c.number, c.numberFlag, c.count, c.countFlag), c.want)
            << c.current << " n=" << c.number << " c=" << c.count;
}

TEST(TagText, RatingsAndYears) {
    // Byte 0 means no rating and 1 means a rating of zero. Above that each star covers 51 values:
    // 51 is still "1" and 52 is "2", 153 is still "3" and 154 is "4".
    const std::pair<int, const char*> fromByte[] = {{0, ""},    {1, "0"},   {2, "1"},   {51, "1"},
                                                    {52, "2"},  {128, "3"}, {153, "3"}, {154, "4"},
                                                    {204, "4"}, {255, "5"}};
    for (const auto& [byte, rating] : fromByte)
        EXPECT_EQ(tagtext::RatingFromPopm(byte), rating) << byte;
    // The way back gives the top of each range, 51 times the stars, so "3" gives 153, which reads
    // as "3" again.
    const std::pair<const char*, int> toByte[] = {{"", 0},    {"0", 1},   {"1", 51},   {"2", 102},
                                                  {"3", 153}, {"4", 204}, {" 5 ", 255}};
    for (const auto& [rating, byte] : toByte)
        EXPECT_EQ(tagtext::PopmFromRating(rating), byte) << rating;
    // A rating outside the scale gives no value instead of being cut to 5 or taken as 0.
    EXPECT_FALSE(tagtext::PopmFromRating("6").has_value());
    EXPECT_FALSE(tagtext::PopmFromRating("good").has_value());

    // Text without spaces is returned whole, even a full date.
    EXPECT_EQ(tagtext::YearFromMp4Day("1998"), "1998");
    EXPECT_EQ(tagtext::YearFromMp4Day("2003-05-01T00:00:00Z"), "2003-05-01T00:00:00Z");
    EXPECT_EQ(tagtext::YearFromMp4Day("86400 a b 1999"), "1999");
    // Of four words, the first is seconds counted from the start of the year in the last. 31536000
    // seconds are 365 days, the whole of 1999, so the result is 2000; the single day above stays
    // in 1999.
    EXPECT_EQ(tagtext::YearFromMp4Day("31536000 a b 1999"), "2000");
    EXPECT_EQ(tagtext::YearFromMp4Day("x a b y"), "1900");
    EXPECT_EQ(tagtext::YearFromMp4Day("one two"), "");

    // The separator is a backslash followed by the letter n, not a line break. Parts are trimmed
    // and empty ones dropped.
    EXPECT_EQ(tagtext::SplitValues(" Anne \\n\\nBob\\n ", "\\n"), QStringList({"Anne", "Bob"}));
    EXPECT_EQ(FormatDuration(187), "03:07");
    // Minutes run past 59 and do not turn into hours: 4502 is 75 times 60 plus 2.
    EXPECT_EQ(FormatDuration(4502), "75:02");
    EXPECT_EQ(FormatDuration(200), "03:20");
    EXPECT_EQ(FormatDuration(4000), "66:40");
}

// A single record needs the opening and closing blocks around it to make a whole document. A
// negative fId leaves the id element out.
static QString trackXml(const TAudioDataRead& fRec, int fId) {
    QByteArray xml;
    TXMLAudio::BeginBlockDeclaration(xml);
    fRec.WriteXMLToStream(xml, fId);
    TXMLAudio::EndBlockDeclaration(xml);
    return QString::fromUtf8(xml);
}

TEST(TrackXml, WritesOneLinePerElementEscaped) {
    TAudioDataRead r;
    r.FilePath = QString::fromUtf8("/music/Dvořák/01 <Largo>.flac");
    r.Tag(etTitle) = "A/B & <C> \"D\" 100%26";
    // The line break has to be escaped as %0D%0A, or the element would spread over two lines.
    r.Tag(etInstruments) = "Violin\r\nPiano";
    const QString xml = trackXml(r, 7);
    EXPECT_TRUE(
        xml.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>\r\n<tracks>\r\n<track>\r\n"));
    EXPECT_TRUE(xml.contains("\r\n<id>7</id>\r\n"));
    EXPECT_TRUE(xml.contains("<Filename>01 %3CLargo%3E.flac</Filename>\r\n"));
    // The path is cut after its last slash. That closing slash stays plain while the ones before
    // it are escaped.
    EXPECT_TRUE(xml.contains(QString::fromUtf8("<FileDir>%2Fmusic%2FDvořák/</FileDir>")));
    EXPECT_TRUE(xml.contains("<Title>A%2FB %26 %3CC%3E %22D%22 100%26</Title>"));
    EXPECT_TRUE(xml.contains("<Instruments>Violin%0D%0APiano</Instruments>"));
    EXPECT_TRUE(xml.endsWith("</track>\r\n</tracks>\r\n</root>\r\n"));
    EXPECT_FALSE(trackXml(r, -1).contains("<id>"));
}

TEST(TrackXml, RatingIsNormalised) {
    // Up to 5 the value counts as stars and loses its decimals, so "3.7" gives 3. 80 and 100 are
    // read on a scale of 100, a twentieth of them being 4 and 5. 255 and plain words give an empty
    // element.
    const std::pair<const char*, const char*> cases[] = {
        {"4", "4"}, {"80", "4"}, {"100", "5"}, {"255", ""}, {"3.7", "3"}, {"good", ""}, {"", ""}};
    for (const auto& [in, out] : cases) {
        TAudioDataRead r;
        r.Tag(etRating) = in;
        EXPECT_TRUE(trackXml(r, -1).contains(QStringLiteral("<Rating>%1</Rating>").arg(out))) << in;
    }
}

TEST(TrackXml, ReadsBackWhatItWrote) {
    TAudioDataRead a, b;
    a.FilePath = "/m/x/a.mp3";
    // Every tag gets its own text full of markup characters, so a swapped or badly escaped field
    // shows up in the comparison.
    for (int i = 0; i < kTagKindCount; ++i)
        a.TagValues[i] = QStringLiteral("v%1 & <%1>/\"O'Neill\"").arg(i);
    // The writer normalises ratings, so the filler text would come back empty here and the lists
    // would differ.
    a.Tag(etRating) = "3";
    a.Tag(etAlbumArtists) = QString::fromUtf8("Dvořák\r\nSmetana");
    a.Tag(etComments) = QString(2000, QChar(u'é'));
    b.Tag(etTitle) = "second";
    b.FilePath = "b.flac"; // no folder
    const QByteArray xml = TracksToXml({&a, &b}, true);

    TXMLAudio reader;
    ASSERT_TRUE(reader.LoadFromStream(xml));
    QList<TAudioDataWrite> got;
    QList<quint32> indices;
    reader.CB_ActOnAudioData = [&](quint32 fIndex, TAudioDataWrite& fData) {
        indices.append(fIndex);
        got.append(fData);
        return true;
    };
    // A new reader has STOP_SCAN set: the tracks are still counted, but the callback is not
    // called.
    EXPECT_EQ(reader.ReadTracks(), 2);
    EXPECT_TRUE(got.isEmpty()) << "reads nothing until STOP_SCAN is cleared";
    reader.STOP_SCAN = false;
    EXPECT_EQ(reader.ReadTracks(), 2);
    // The checks below index the list, so the test has to end here if a record is missing.
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(indices, QList<quint32>({0, 1}));
    EXPECT_EQ(got[0].FilePath, a.FilePath);
    EXPECT_EQ(got[0].TagValues, a.TagValues);
    EXPECT_EQ(got[1].FilePath, "b.flac");
    EXPECT_EQ(got[1].Tag(etTitle), "second");

    // The callback can stop the reading.
    got.clear();
    reader.CB_ActOnAudioData = [&](quint32, TAudioDataWrite& fData) {
        got.append(fData);
        // The callback still returns true, so it is the flag alone that ends the reading after the
        // first record.
        reader.STOP_SCAN = true;
        return true;
    };
    reader.ReadTracks();
    EXPECT_EQ(got.size(), 1);
}

TEST(TrackXml, UnknownElementsAndBadDocuments) {
    TXMLAudio reader;
    reader.STOP_SCAN = false;
    int calls = 0;
    reader.CB_ActOnAudioData = [&](quint32, TAudioDataWrite& fData) {
        ++calls;
        EXPECT_EQ(fData.Tag(etTitle), "T");
        EXPECT_EQ(fData.Tag(etcust2), "c");
        EXPECT_EQ(fData.FilePath, "/d/f.ape");
        return true;
    };
    // Element names match in any letter case, and unknown ones are skipped. The folder has no
    // closing slash here, so the reader adds one before the file name.
    ASSERT_TRUE(
        reader.LoadFromString("<root><tracks><track><id>9</id><Bogus>x</Bogus><TITLE>T</TITLE>"
                              "<Cust2>c</Cust2><FileDir>%2Fd</FileDir><Filename>f.ape</Filename></track>"
                              "<track/></tracks></root>"));
    // The empty track is counted, but it is not handed to the callback.
    EXPECT_EQ(reader.ReadTracks(), 2);
    EXPECT_EQ(calls, 1);

    TXMLAudio broken;
    broken.STOP_SCAN = false;
    // The title is never closed, so the document is malformed and yields no tracks.
    broken.LoadFromString("<root><tracks><track><Title>x</tracks>");
    EXPECT_EQ(broken.ReadTracks(), 0);

    // A control character in a value cannot break the document.
    TAudioDataRead r;
    // XML 1.0 does not allow character 1 even in escaped form, so it is lost on the way and "ab"
    // comes back.
    r.Tag(etTitle) = QString("a") + QChar(0x01) + "b";
    TXMLAudio again;
    again.STOP_SCAN = false;
    ASSERT_TRUE(again.LoadFromStream(TracksToXml({&r}, false)));
    QString title;
    again.CB_ActOnAudioData = [&](quint32, TAudioDataWrite& fData) {
        title = fData.Tag(etTitle);
        return true;
    };
    EXPECT_EQ(again.ReadTracks(), 1);
    EXPECT_EQ(title, "ab");
}
