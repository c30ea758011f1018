// What the program writes must read back the same through independent readers
// (mutagen, ffprobe), and what other tools write must be read by the program,
// including the mapping cases that would lose or garble a value.
#include "AudioFile.h"
#include "TagTestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace quorvel;
using namespace tagtest;

namespace {

class InteropTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes Google Test skip the test body, so no test runs without the
    // fixture directory.
    void SetUp() override {
        UseTemporaryHome();
        ASSERT_FALSE(FixtureDir().isEmpty());
    }
    QString copy(const char* fName) { return CopyFixture(fName, dir); }
    QTemporaryDir dir;
};

// Reads through a new file object each time, so nothing left over from an earlier write can hide a
// value that never reached the disk. A null mapping leaves the object with the one it was created
// with. A failed read is recorded as a test failure, yet the record is still returned.
TAudioDataRead read(const QString& fPath, const TTagMapping* fMapping = nullptr) {
    TAudioDataRead r;
    auto f = CreateAudioFileFor(fPath);
    if (fMapping)
        f->SetMapping(*fMapping);
    f->SetFileName(fPath);
    EXPECT_TRUE(f->GetAll(r, false)) << f->LastError().toStdString();
    return r;
}

// The counterpart of read(): a test that changes the mapping has to pass the same one to both, or
// the two work on different fields.
bool write(const QString& fPath, const TAudioDataWrite& fRec, const TTagMapping* fMapping = nullptr) {
    auto f = CreateAudioFileFor(fPath);
    if (fMapping)
        f->SetMapping(*fMapping);
    f->SetFileName(fPath);
    return f->SetAll(fRec) && f->SaveFile();
}

// Builds a record in which just the listed tags are flagged for writing; the tests rely on
// everything else in the file staying as it was. A listed tag with an empty value is still
// flagged, which is how the tests ask for a field to be removed.
TAudioDataWrite only(std::initializer_list<std::pair<TEnumTags, const char*>> fValues) {
    TAudioDataWrite w;
    TSetEnumTags set;
    for (const auto& [tag, value] : fValues) {
        w.Tag(tag) = QString::fromUtf8(value);
        set.Include(tag);
    }
    w.SetModify(set);
    return w;
}

// Produces the input for MutagenWrite: one JSON member per tag key, holding an array with its
// values. A key listed twice would keep only the later array, because insert replaces.
QJsonObject spec(std::initializer_list<std::pair<const char*, QStringList>> fEntries) {
    QJsonObject o;
    for (const auto& [key, values] : fEntries)
        o.insert(QString::fromUtf8(key), QJsonArray::fromStringList(values));
    return o;
}

const QString kDvorak = QString::fromUtf8("Antonín Dvořák");
// The letter lies outside Latin-1 and takes two bytes in UTF-8, so this comment is 4000 bytes
// there. It would expose both a wrong encoding and a length limit.
const QString kLong = QString(2000, QChar(u'ř'));

// Mixes two kinds of line break on purpose. Artist and genre separate their values with the
// characters backslash and n, while album artists and instruments hold a real CR LF. The
// expectations below show the first kind split into several values where the format is set up for
// it, and the second stored as one text with backslash and n in place of the break.
TAudioDataWrite richRecord() {
    TAudioDataWrite w;
    w.Tag(etTrackNumber) = "3";
    w.Tag(etTrackCount) = "12";
    w.Tag(etCDNumber) = "1";
    w.Tag(etCDCount) = "2";
    w.Tag(etYear) = "1998";
    w.Tag(etTitle) = "Largo";
    w.Tag(etArtist) = "Anne\\nBob O'Neill";
    w.Tag(etAlbum) = "New World";
    w.Tag(etAlbumArtists) = "Czech Philharmonic\r\nKarel";
    w.Tag(etGenre) = "Classical\\nRomantic";
    w.Tag(etComments) = kLong;
    w.Tag(etComposer) = kDvorak;
    w.Tag(etComposition) = "Symphony 9";
    w.Tag(etInstruments) = "Orchestra\r\nCor anglais";
    w.Tag(etRating) = "4";
    w.Tag(etPictureFileName) = "/c/front.jpg";
    w.Tag(ettech) = "DDD";
    w.Tag(etcust1) = "one";
    w.Tag(etcust6) = "six";
    w.SetAll(true);
    return w;
}

} // namespace

// Every format: the fields an independent reader finds after the program wrote.
TEST_F(InteropTest, MutagenReadsWhatTheProgramWrites) {
    struct Expect {
        const char* key;
        QStringList values;
    };
    // ID3 keeps number and count in one frame, so 3 and 12 become "3/12". Rating 4 is stored as
    // 204, which is 4 * 51; a later test sees 3 stored as 153, or 3 * 51.
    const QList<Expect> id3 = {
        {"TRCK", {"3/12"}},
        {"TPOS", {"1/2"}},
        {"TDRC", {"1998"}},
        {"TPE1", {"Anne", "Bob O'Neill"}},
        {"TPE2", {"Czech Philharmonic\\nKarel"}},
        {"TCON", {"Classical", "Romantic"}},
        {"TCOM", {kDvorak}},
        {"COMM:mine:eng", {kLong}},
        {"TXXX:Composition", {"Symphony 9"}},
        {"TXXX:Instrument", {"Orchestra\\nCor anglais"}},
        {"TXXX:APIC", {"/c/front.jpg"}},
        {"TXXX:QVRLTECH", {"DDD"}},
        {"TXXX:QVRLCUST1", {"one"}},
        {"TXXX:QVRLCUST6", {"six"}},
        {"POPM:quorvel", {"204"}},
    };
    // Unlike ID3, number and count go to separate fields here. Artist and genre are written as
    // repeated fields, one per value, and the album artists stay a single field.
    const QList<Expect> flac = {
        {"TRACKNUMBER", {"3"}},
        {"TRACKCOUNT", {"12"}},
        {"CDNUMBER", {"1"}},
        {"CDCOUNT", {"2"}},
        {"DATE", {"1998"}},
        {"ARTIST", {"Anne", "Bob O'Neill"}},
        {"ALBUMARTISTS", {"Czech Philharmonic\\nKarel"}},
        {"GENRE", {"Classical", "Romantic"}},
        {"COMPOSER", {kDvorak}},
        {"COMMENT", {kLong}},
        {"INSTRUMENTS", {"Orchestra\\nCor anglais"}},
        {"RATING", {"4"}},
        {"APIC", {"/c/front.jpg"}},
        {"QVRLTECH", {"DDD"}},
        {"QVRLCUST1", {"one"}},
    };
    // The artists stay one text in MP4. The technical and the six custom fields share one atom as
    // seven slots joined by "||": with DDD, one and six filled, the four empty slots between "one"
    // and "six" leave five separators, or ten bars in a row.
    const QList<Expect> mp4 = {
        {"trkn", {"3/12"}},
        {"disk", {"1/2"}},
        {"\u00a9day", {"1998"}},
        {"\u00a9ART", {"Anne\\nBob O'Neill"}},
        {"aART", {"Czech Philharmonic\\nKarel"}},
        {"\u00a9wrt", {kDvorak}},
        {"\u00a9cmt", {kLong}},
        {"\u00a9des", {"Symphony 9"}},
        {"\u00a9url", {"Orchestra\\nCor anglais"}},
        {"rate", {"4"}},
        {"\u00a9wrn", {"/c/front.jpg"}},
        {"\u00a9dir", {"DDD||one||||||||||six"}},
    };
    // Track number and count are separate attributes here, but the disc pair shares WM/PartOfSet
    // as "1/2".
    const QList<Expect> wma = {
        {"Title", {"Largo"}},
        {"Author", {"Anne\\nBob O'Neill"}},
        {"WM/TrackNumber", {"3"}},
        {"TRACKCOUNT", {"12"}},
        {"WM/PartOfSet", {"1/2"}},
        {"WM/Year", {"1998"}},
        {"WM/AlbumArtist", {"Czech Philharmonic\\nKarel"}},
        {"WM/Composer", {kDvorak}},
        {"WM/Description", {kLong}},
        {"INSTRUMENTS", {"Orchestra\\nCor anglais"}},
        {"WM/ProviderRating", {"4"}},
        {"QVRLTECH", {"DDD"}},
        {"QVRLCUST6", {"six"}},
    };
    const QList<Expect> ape = {
        {"TRACK", {"3"}},
        {"TRACKCOUNT", {"12"}},
        {"CDNUMBER", {"1"}},
        {"YEAR", {"1998"}},
        {"ARTIST", {"Anne\\nBob O'Neill"}},
        {"ALBUMARTISTS", {"Czech Philharmonic\\nKarel"}},
        {"COMPOSER", {kDvorak}},
        {"COMMENT", {kLong}},
        {"RATING", {"4"}},
        {"APIC", {"/c/front.jpg"}},
        {"QVRLTECH", {"DDD"}},
        {"QVRLCUST1", {"one"}},
    };
    // The table holds pointers to the lists above, which therefore have to outlive the loop. WAV
    // and AIFF share the ID3 list with MP3, and both M4A codecs share the MP4 list.
    const QList<std::pair<const char*, const QList<Expect>*>> formats = {
        {"sine.mp3", &id3},     {"sine.wav", &id3},      {"sine.aif", &id3}, {"sine.flac", &flac},
        {"sine_aac.m4a", &mp4}, {"sine_alac.m4a", &mp4}, {"sine.wma", &wma}, {"sine.ape", &ape}};
    for (const auto& [fixture, expected] : formats) {
        SCOPED_TRACE(fixture);
        const QString path = copy(fixture);
        ASSERT_TRUE(write(path, richRecord()));
        const QJsonObject dump = MutagenDump(path);
        // Only listed keys are compared, so an extra or unlisted field passes unnoticed. The ID3
        // list, for example, has no title or album; the ffprobe test covers those.
        for (const Expect& e : *expected)
            EXPECT_EQ(Texts(dump, e.key), e.values) << e.key;
        // The second entry is the sample rate. value(1) yields an empty string if the list is too
        // short, which then fails the comparison.
        EXPECT_EQ(Texts(dump, "__info").value(1), "44100") << "the audio is intact";
    }
}

TEST_F(InteropTest, FfprobeReadsTitleAndAlbumOfEveryFormat) {
    for (const char* fixture : {"sine.mp3", "sine.wav", "sine.aif", "sine.flac", "sine_aac.m4a",
                                "sine_alac.m4a", "sine.wma", "sine.ape"}) {
        SCOPED_TRACE(fixture);
        const QString path = copy(fixture);
        ASSERT_TRUE(write(path, only({{etTitle, "Dvořák: Largo"}, {etAlbum, "O'Neill & Co"}})));
        // Starts as a failure, so the assertion below cannot pass unless the run stores an exit
        // code of 0.
        int rc = -1;
        const QByteArray out = tagtest::Run(
            "ffprobe",
            {"-v", "error", "-show_entries", "format_tags:stream=sample_rate", "-of", "json", path}, &rc);
        ASSERT_EQ(rc, 0);
        const QJsonObject root = QJsonDocument::fromJson(out).object();
        QJsonObject tags = root.value("format").toObject().value("tags").toObject();
        // The case of tag names can differ between containers, so they are lowered before the
        // lookup. If two names differ only in case, the later one replaces the earlier.
        QMap<QString, QString> lower;
        for (auto it = tags.begin(); it != tags.end(); ++it)
            lower.insert(it.key().toLower(), it.value().toString());
        EXPECT_EQ(lower.value("title"), QString::fromUtf8("Dvořák: Largo"));
        EXPECT_EQ(lower.value("album"), "O'Neill & Co");
        EXPECT_EQ(root.value("streams").toArray().at(0).toObject().value("sample_rate").toString(), "44100");
    }
}

TEST_F(InteropTest, CoversWrittenAreSeenByMutagen) {
    const QString png = dir.path() + "/cover.png";
    ASSERT_TRUE(WriteFile(png, MakeImage("PNG", 20, 10)));
    // The empty value only serves to flag the tag. The real path is a QString, which only() does
    // not accept, so it is assigned on the next line.
    TAudioDataWrite w = only({{etPictureFileName, ""}});
    w.Tag(etPictureFileName) = png;
    w.EmbedCover = true;
    // Each reader that reports a picture size must report exactly the PNG's byte count, which
    // shows that the image was embedded at full length.
    const qsizetype size = ReadFile(png).size();

    const QString mp3 = copy("sine.mp3");
    ASSERT_TRUE(write(mp3, w));
    QJsonObject d = MutagenDump(mp3);
    // Type 3 is the front cover in ID3 and FLAC pictures alike.
    EXPECT_EQ(Texts(d, "APIC:FrontCover"),
              QStringList({"image/png", "3", "FrontCover", QString::number(size)}));
    // An embedded cover takes the place of the path text. Without embedding, as in the record of
    // the first test, the path is stored under this key.
    EXPECT_FALSE(d.contains("TXXX:APIC"));

    const QString flac = copy("sine.flac");
    ASSERT_TRUE(write(flac, w));
    d = MutagenDump(flac);
    EXPECT_EQ(d.value("__pictures").toArray().at(0).toArray(),
              QJsonArray({3, "image/png", "FrontCover", int(size)}));
    EXPECT_FALSE(d.contains("APIC"));

    const QString m4a = copy("sine_aac.m4a");
    ASSERT_TRUE(write(m4a, w));
    // 14 is the type code MP4 uses for PNG data, so this checks the declared image format together
    // with the size.
    EXPECT_EQ(Texts(MutagenDump(m4a), "covr"), QStringList({QStringLiteral("14:%1").arg(size)}));

    const QString wma = copy("sine.wma");
    ASSERT_TRUE(write(wma, w));
    EXPECT_EQ(Texts(MutagenDump(wma), "WM/Picture").size(), 1);
}

TEST_F(InteropTest, Id3v2MappingOfOtherToolsTags) {
    const QString path = copy("sine.mp3");
    // The TXXX descriptions differ in case from those the program writes ("composition" against
    // "Composition"), so the reads below also require matching without regard to case.
    ASSERT_TRUE(MutagenWrite(path, spec({{"TRCK", {"03/12"}},
                                         {"TPOS", {"2"}},
                                         {"TPE1", {"Anne", "Bob"}},
                                         {"POPM:someone@else", {"128"}},
                                         {"COMM:notes:fra", {"Très bien"}},
                                         {"TXXX:composition", {"Op. 95"}},
                                         {"TXXX:qvrlcust2", {"c2"}},
                                         {"TXXX:instrument", {"Violin\\nPiano"}},
                                         {"TXXX:Unknown", {"ignored"}},
                                         {"TYER", {"2001"}}})));
    TAudioDataRead r = read(path);
    // "03/12" is split at the slash and loses its leading zero on reading. A TPOS with no slash
    // gives a count of "0", not an empty text.
    EXPECT_EQ(r.Tag(etTrackNumber), "3");
    EXPECT_EQ(r.Tag(etTrackCount), "12");
    EXPECT_EQ(r.Tag(etCDNumber), "2");
    EXPECT_EQ(r.Tag(etCDCount), "0");
    EXPECT_EQ(r.Tag(etArtist), "Anne\\nBob");
    // 128 is no value the tests see the program write (3 gives 153), so foreign ratings have to be
    // mapped to the program's scale on reading.
    EXPECT_EQ(r.Tag(etRating), "3");
    EXPECT_EQ(r.Tag(etComments), QString::fromUtf8("Très bien"));
    EXPECT_EQ(r.Tag(etComposition), "Op. 95");
    EXPECT_EQ(r.Tag(etcust2), "c2");
    EXPECT_EQ(r.Tag(etInstruments), "Violin\r\nPiano");
    EXPECT_EQ(r.Tag(etYear), "2001");

    // Only the count, then only the number: the other half of TRCK stays.
    ASSERT_TRUE(write(path, only({{etTrackCount, "14"}})));
    // The kept half is the stored text, not the value as read: the number is still "03" although
    // read() returned "3". It becomes "4" only once the number itself is written.
    EXPECT_EQ(Texts(MutagenDump(path), "TRCK"), QStringList({"03/14"}));
    ASSERT_TRUE(write(path, only({{etTrackNumber, "4"}})));
    QJsonObject d = MutagenDump(path);
    EXPECT_EQ(Texts(d, "TRCK"), QStringList({"4/14"}));
    EXPECT_EQ(Texts(d, "TPE1"), QStringList({"Anne", "Bob"})) << "unflagged frames are kept";

    // The first POPM frame, whatever its owner, becomes the program's; the
    // existing comment keeps its language and description.
    ASSERT_TRUE(
        write(path, only({{etRating, "3"}, {etComments, "Gut"}, {etArtist, "Anne\\n \\nBob\\nCleo"}})));
    d = MutagenDump(path);
    EXPECT_EQ(Texts(d, "POPM:quorvel"), QStringList({"153"}));
    EXPECT_FALSE(d.contains("POPM:someone@else"));
    EXPECT_EQ(Texts(d, "COMM:notes:fra"), QStringList({"Gut"}));
    EXPECT_EQ(Texts(d, "TPE1"), QStringList({"Anne", "Bob", "Cleo"}));
    EXPECT_EQ(Texts(d, "TXXX:Unknown"), QStringList({"ignored"}));

    // A rating the program does not know leaves the frame alone; empty removes it.
    ASSERT_TRUE(write(path, only({{etRating, "9"}})));
    EXPECT_EQ(Texts(MutagenDump(path), "POPM:quorvel"), QStringList({"153"}));
    ASSERT_TRUE(write(path, only({{etRating, ""}, {etComposition, ""}})));
    d = MutagenDump(path);
    EXPECT_FALSE(d.contains("POPM:quorvel"));
    EXPECT_FALSE(d.contains("TXXX:composition"));

    // No TRCK at all: the number alone.
    const QString bare = copy("sine.mp3");
    ASSERT_TRUE(write(bare, only({{etTrackNumber, "7"}, {etComments, "new"}})));
    d = MutagenDump(bare);
    EXPECT_EQ(Texts(d, "TRCK"), QStringList({"7"}));
    // With no comment frame to take over, a new one gets the description "mine" and the language
    // "eng".
    EXPECT_EQ(Texts(d, "COMM:mine:eng"), QStringList({"new"}));
}

TEST_F(InteropTest, Id3v23TagsStayVersion23) {
    const QString path = copy("sine.mp3");
    // mutagen writes 2.3 when asked through the id3v2 module only; use lame's
    // own frames in a 2.3 tag made by ffmpeg instead.
    const QString v23 = dir.path() + "/v23.mp3";
    int rc = -1;
    tagtest::Run("ffmpeg",
                 {"-nostdin", "-loglevel", "error", "-y", "-i", path, "-c", "copy", "-id3v2_version", "3",
                  "-metadata", "title=Old", "-metadata", "date=1999", v23},
                 &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(read(v23).Tag(etYear), "1999");
    // ID3v2.3 has no UTF-8 text encoding and Latin-1 lacks the "ř", so this title only survives if
    // it is written as UTF-16.
    ASSERT_TRUE(write(v23, only({{etTitle, "Dvořák"}, {etYear, "2003"}, {etArtist, "A\\nB"}})));
    const QJsonObject d = MutagenDump(v23);
    EXPECT_EQ(Texts(d, "__version"), QStringList({"2.3"}));
    EXPECT_EQ(Texts(d, "TIT2"), QStringList({QString::fromUtf8("Dvořák")}));
    const TAudioDataRead r = read(v23);
    EXPECT_EQ(r.Tag(etYear), "2003");
    EXPECT_EQ(r.Tag(etTitle), QString::fromUtf8("Dvořák"));
}

TEST_F(InteropTest, FlacMappingOfOtherToolsTags) {
    const QString path = copy("sine.flac");
    ASSERT_TRUE(MutagenWrite(path, spec({{"ARTIST", {"A", "B", "C"}},
                                         {"DATE", {"2003-05-01"}},
                                         {"TRACKNUMBER", {"5/9"}},
                                         {"ALBUMARTIST", {"X", "Y"}},
                                         {"qvrlcust3", {"m1", "m2"}},
                                         {"UNKNOWN", {"kept"}}})));
    // The changed mapping sends the album artists to ALBUMARTIST instead of the default
    // ALBUMARTISTS, and its "MULTI+" prefix asks for one field per value. FlacMulti counts from 0,
    // so index 2 belongs to the third custom field.
    TTagMapping m = TTagMapping::Defaults();
    m.Flac.Ids[etAlbumArtists] = "MULTI+ALBUMARTIST";
    m.Custom.FlacMulti[2] = true;
    TAudioDataRead r = read(path, &m);
    EXPECT_EQ(r.Tag(etArtist), "A\\nB\\nC");
    // Reading shortens a full date to its year and splits "5/9" into number and count, although
    // the program itself writes the count to TRACKCOUNT.
    EXPECT_EQ(r.Tag(etYear), "2003");
    EXPECT_EQ(r.Tag(etTrackNumber), "5");
    EXPECT_EQ(r.Tag(etTrackCount), "9");
    // Repeated album artist fields are joined with CR LF, but repeated custom fields with
    // backslash and n. The write below uses the same separators to get the values split again.
    EXPECT_EQ(r.Tag(etAlbumArtists), "X\r\nY");
    EXPECT_EQ(r.Tag(etcust3), "m1\\nm2");

    ASSERT_TRUE(write(
        path, only({{etArtist, "Z\\nA"}, {etAlbumArtists, "P\r\nQ\r\nR"}, {etcust3, "one\\ntwo\\nthree"}}),
        &m));
    QJsonObject d = MutagenDump(path);
    EXPECT_EQ(Texts(d, "ARTIST"), QStringList({"Z", "A"}));
    EXPECT_EQ(Texts(d, "ALBUMARTIST"), QStringList({"P", "Q", "R"}));
    EXPECT_EQ(Texts(d, "QVRLCUST3"), QStringList({"one", "two", "three"}));
    EXPECT_EQ(Texts(d, "UNKNOWN"), QStringList({"kept"}));
    EXPECT_EQ(Texts(d, "DATE"), QStringList({"2003-05-01"})) << "unflagged year kept whole";
}

// An ALAC file made by FFmpeg whose codec box the tag library does not read
// (no codec, a rate of 0): the tags come from the tag library, the audio
// properties from FFmpeg.
TEST_F(InteropTest, AlacWhosePropertiesOnlyFFmpegReads) {
    const QString path = copy("alac_mono22k.m4a");
    ASSERT_TRUE(MutagenWrite(path, spec({{"\u00a9nam", {"Aria"}}, {"\u00a9wrt", {"Bach"}}, {"trkn", {"1/30"}}})));
    TAudioDataRead r;
    auto f = CreateAudioFileFor(path);
    ASSERT_TRUE(f);
    f->SetFileName(path);
    ASSERT_TRUE(f->GetAll(r, false)) << f->LastError().toStdString();
    EXPECT_EQ(r.Tag(etTitle), "Aria");
    EXPECT_EQ(r.Tag(etComposer), "Bach");
    EXPECT_EQ(r.Tag(etTrackNumber), "1");
    EXPECT_EQ(r.SampleRate, 22050);
    EXPECT_EQ(r.ChannelMode, "Mono");
    EXPECT_EQ(r.Version, "ALAC");
    EXPECT_EQ(r.BitDepth, 16);
    // The duration is compared with a tolerance and the bit rate only for being positive, while
    // the other audio properties must match exactly.
    EXPECT_NEAR(r.DurationSec, 1.0, 0.1);
    EXPECT_GT(r.BitRate, 0);
    EXPECT_EQ(r.StrDuration, "00:01");

    // A file whose container opens but holds no audio at all is still refused.
    const QString empty = dir.path() + "/noaudio.m4a";
    int code = -1;
    // The generated file has a video stream and nothing else. It goes through the same file object
    // as before, so the refusal must also hold right after a successful read, with no properties
    // carried over from the first file.
    tagtest::Run("ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=c=black:s=16x16:d=0.2",
                   "-c:v", "mpeg4", "-f", "mp4", empty},
        &code);
    ASSERT_EQ(code, 0);
    f->SetFileName(empty);
    EXPECT_FALSE(f->GetAll(r, false));
}

TEST_F(InteropTest, M4aMappingOfOtherToolsTags) {
    const QString path = copy("sine_alac.m4a");
    // The shared atom exists but is empty. Its slots must then read as empty values, and the next
    // write has to build all seven from nothing.
    ASSERT_TRUE(MutagenWrite(path, spec({{"trkn", {"4/10"}},
                                         {"disk", {"2/3"}},
                                         {"\u00a9day", {"1998"}},
                                         {"\u00a9gen", {"Baroque"}},
                                         {"\u00a9dir", {""}}})));
    TAudioDataRead r = read(path);
    EXPECT_EQ(r.Tag(etTrackNumber), "4");
    EXPECT_EQ(r.Tag(etTrackCount), "10");
    EXPECT_EQ(r.Tag(etCDNumber), "2");
    EXPECT_EQ(r.Tag(etCDCount), "3");
    EXPECT_EQ(r.Tag(etYear), "1998");
    EXPECT_EQ(r.Tag(etGenre), "Baroque");
    for (TEnumTags t : {ettech, etcust1, etcust2, etcust6})
        EXPECT_TRUE(r.Tag(t).isEmpty());

    ASSERT_TRUE(write(path, only({{etcust2, "x"}, {etTrackCount, "11"}})));
    QJsonObject d = MutagenDump(path);
    // Two empty slots come before "x" and four after it, so four bars precede it and eight follow.
    // The trailing separators are written even though their slots are empty.
    EXPECT_EQ(Texts(d, "\u00a9dir"), QStringList({"||||x||||||||"}));
    EXPECT_EQ(Texts(d, "trkn"), QStringList({"4/11"}));
    EXPECT_EQ(Texts(d, "disk"), QStringList({"2/3"}));
    ASSERT_TRUE(write(path, only({{ettech, "ADD"}})));
    // Writing one slot must read the atom back and keep the others: "ADD" fills the first and "x"
    // stays in the third.
    EXPECT_EQ(Texts(MutagenDump(path), "\u00a9dir"), QStringList({"ADD||||x||||||||"}));
    EXPECT_EQ(read(path).Tag(etcust2), "x");
}

TEST_F(InteropTest, WmaAndApeMappingOfOtherToolsTags) {
    const QString wma = copy("sine.wma");
    ASSERT_TRUE(MutagenWrite(wma, spec({{"WM/Year", {"2003-05-01"}},
                                        {"WM/PartOfSet", {"1/2"}},
                                        {"WM/TrackNumber", {"5"}},
                                        {"TRACKCOUNT", {"9"}},
                                        {"Author", {"Anne"}},
                                        {"QVRLCUST5", {"five"}}})));
    TAudioDataRead r = read(wma);
    EXPECT_EQ(r.Tag(etYear), "2003");
    EXPECT_EQ(r.Tag(etCDNumber), "1");
    EXPECT_EQ(r.Tag(etCDCount), "2");
    EXPECT_EQ(r.Tag(etTrackNumber), "5");
    EXPECT_EQ(r.Tag(etTrackCount), "9");
    EXPECT_EQ(r.Tag(etArtist), "Anne");
    EXPECT_EQ(r.Tag(etcust5), "five");
    // Only the count is flagged, so the disc number 1 has to come from the stored "1/2", giving
    // "1/4".
    ASSERT_TRUE(write(wma, only({{etCDCount, "4"}})));
    EXPECT_EQ(Texts(MutagenDump(wma), "WM/PartOfSet"), QStringList({"1/4"}));

    const QString ape = copy("sine.ape");
    // Covers both forms of a multiple value in APE: one text holding backslash and n reads as CR
    // LF for the album artists, and two separate Artist values are joined with backslash and n.
    // "3/12" is split here too, although the program writes the two numbers to separate keys.
    ASSERT_TRUE(MutagenWrite(ape, spec({{"Track", {"3/12"}},
                                        {"Year", {"2003-05"}},
                                        {"ALBUMARTISTS", {"A\\nB"}},
                                        {"Artist", {"X", "Y"}},
                                        {"QVRLCUST1", {"c1"}}})));
    r = read(ape);
    EXPECT_EQ(r.Tag(etTrackNumber), "3");
    EXPECT_EQ(r.Tag(etTrackCount), "12");
    EXPECT_EQ(r.Tag(etYear), "2003");
    EXPECT_EQ(r.Tag(etAlbumArtists), "A\r\nB");
    EXPECT_EQ(r.Tag(etArtist), "X\\nY");
    EXPECT_EQ(r.Tag(etcust1), "c1");
}
