// Genre values in ID3v2 tags: the program's coded genres ("(03.01) Barock")
// must come back exactly, while the ID3v1 genre references other programs
// write ("(13)", "(13)Pop") still read as TagLib reads them.
#include "AudioFile.h"
#include "TagTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

using namespace quorvel;
using namespace tagtest;

// Google Test finds this printer by argument-dependent lookup, so it has to stay in the global
// namespace where QString lives. In the unnamed namespace below it would not be found, and
// failures would no longer show the text as a quoted string.
void PrintTo(const QString& fText, std::ostream* fOut) {
    *fOut << '"' << fText.toStdString() << '"';
}

namespace {

// Two characters, a backslash and an n, not a line feed. The "\\n" in the expected values of these
// tests is the same pair.
const QString kSep = QStringLiteral("\\n"); // the default line separator of the MP3 mapping

// Writes the lowest fBytes bytes, highest first, and drops anything above them: 300 in three bytes
// gives 00 01 2C.
QByteArray bigEndian(quint32 fValue, int fBytes) {
    QByteArray out;
    for (int i = fBytes - 1; i >= 0; --i)
        out.append(static_cast<char>((fValue >> (8 * i)) & 0xFF));
    return out;
}

// Seven bits go into each of four bytes, so the top bit stays clear: 300 is 2 * 128 + 44 and gives
// 00 00 02 2C. Values of 2^28 and above lose their upper bits.
QByteArray synchsafe(quint32 fValue) {
    QByteArray out;
    for (int i = 3; i >= 0; --i)
        out.append(static_cast<char>((fValue >> (7 * i)) & 0x7F));
    return out;
}

// An ID3v2 tag of version 2.fVersion whose genre frame holds fTexts as
// written by another program (Latin-1 up to 2.3, UTF-8 in 2.4).
QByteArray genreTag(int fVersion, const QStringList& fTexts) {
    // ID3v2 text frames open with an encoding byte, 3 for UTF-8 and 0 for Latin-1. It belongs to
    // the body and therefore counts in the frame size.
    QByteArray body(1, fVersion == 4 ? '\x03' : '\x00');
    // Several values share one frame with a NUL between them and none after the last.
    body += fVersion == 4 ? fTexts.join(QChar(0)).toUtf8() : fTexts.join(QChar(0)).toLatin1();
    QByteArray frame;
    // A 2.2 frame has a three-letter ID, a three-byte size and no flags; later versions have four
    // letters, four size bytes and two flag bytes. Only 2.4 makes the frame size synchsafe.
    if (fVersion == 2)
        frame = "TCO" + bigEndian(body.size(), 3) + body;
    else
        frame = "TCON" + (fVersion == 4 ? synchsafe(body.size()) : bigEndian(body.size(), 4)) +
                QByteArray(2, '\0') + body;
    // The header is "ID3", the major version, a zero revision, zero flags and a size that is
    // synchsafe in every version and leaves out these ten bytes. "(03.01) Barock" in 2.3 gives a
    // body of 15 bytes and a frame of 25, so 25 is stored here.
    return "ID3" + QByteArray(1, static_cast<char>(fVersion)) + QByteArray(2, '\0') +
           synchsafe(frame.size()) + frame;
}

class Id3v2GenreTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseTemporaryHome();
        ASSERT_FALSE(FixtureDir().isEmpty());
    }
    // sine.mp3 behind the given tag (none: untagged).
    QString mp3(const QByteArray& fTag = QByteArray()) {
        // The counter gives each call its own file, g1.mp3, g2.mp3 and so on, so rows of a loop
        // never work on an earlier row's result.
        const QString path = CopyFixture("sine.mp3", dir, QStringLiteral("g%1.mp3").arg(++count));
        if (!fTag.isEmpty()) {
            EXPECT_TRUE(WriteFile(path, fTag + ReadFile(path)));
        }
        return path;
    }
    QTemporaryDir dir;
    int count = 0;
};

// Each call creates a new file object, so the value comes from the disk and not from an object
// that wrote it. EXPECT is used because ASSERT cannot be used in a function that returns a value.
QString readGenre(const QString& fPath) {
    TAudioDataRead r;
    auto f = CreateAudioFileFor(fPath);
    f->SetFileName(fPath);
    EXPECT_TRUE(f->GetAll(r, false)) << f->LastError().toStdString();
    return r.Tag(etGenre);
}

// Only the genre is flagged for modification. If SetAll fails, SaveFile is not called and the
// result is false.
bool writeGenre(const QString& fPath, const QString& fGenre) {
    TAudioDataWrite w;
    w.Tag(etGenre) = fGenre;
    w.SetModify(TSetEnumTags{etGenre});
    auto f = CreateAudioFileFor(fPath);
    f->SetFileName(fPath);
    return f->SetAll(w) && f->SaveFile();
}

// The genre values plain TagLib reads from the file.
QString tagLibGenre(const QString& fPath) {
    TagLib::MPEG::File f(QFile::encodeName(fPath).constData(), false);
    QStringList out;
    // ID3v2Tag() returns null for a file without such a tag, and the result is then an empty
    // string.
    if (f.ID3v2Tag())
        for (auto* frame : f.ID3v2Tag()->frameList("TCON"))
            if (auto* t = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame))
                for (const TagLib::String& s : t->fieldList())
                    out.append(QString::fromStdString(s.to8Bit(true)));
    return out.join(kSep);
}

} // namespace

// In these rows a space after the closing parenthesis goes with a value that stays whole: "(03)
// Classical" is kept, while "(13)Pop" in the next test loses its reference.
TEST_F(Id3v2GenreTest, StoredGenresReadAsWritten) {
    struct Case {
        int version;
        QStringList stored;
        QString expected;
    };
    const Case cases[] = {
        {3, {"(03.01) Barock"}, "(03.01) Barock"},
        {4, {"(03.01) Barock"}, "(03.01) Barock"},
        {2, {"(03.01) Barock"}, "(03.01) Barock"},
        {3, {"(03) Classical"}, "(03) Classical"},
        {4, {"(03.01.02) Classical>Baroque>Suite"}, "(03.01.02) Classical>Baroque>Suite"},
        {4, {"(03.01) Barock", "(05) Jazz", "Folk"}, "(03.01) Barock\\n(05) Jazz\\nFolk"},
        {3, {"Jazz"}, "Jazz"},
        {3, {"(Live) Jazz"}, "(Live) Jazz"},
        {4,
         {QString::fromUtf8("(07) Musique ancienne – Renaissance")},
         QString::fromUtf8("(07) Musique ancienne – Renaissance")},
        // "((" stands for "(" up to version 2.3 only.
        {3, {"((03) Classical"}, "(03) Classical"},
        {2, {"((x"}, "(x"},
        {4, {"((03) Classical"}, "((03) Classical"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("v2.%1 %2").arg(c.version).arg(c.stored.join('|')).toStdString());
        EXPECT_EQ(readGenre(mp3(genreTag(c.version, c.stored))), c.expected);
    }
}

TEST_F(Id3v2GenreTest, Id3v1ReferencesReadAsTagLibReadsThem) {
    struct Case {
        int version;
        const char* stored;
        const char* expected;
    };
    // Genre 13 of ID3v1 is Pop, so "(13)Pop" names one genre twice and reads as "Pop", while
    // "(13)Rock" gives two values. A number alone stays a number, and 300, beyond ID3v1's one-byte
    // range, is dropped.
    const Case cases[] = {
        {3, "(13)", "13"},
        {4, "(13)", "13"},
        {3, "(13)Pop", "Pop"},
        {3, "(13)Rock", "13\\nRock"},
        {3, "13", "13"},
        {4, "13", "13"},
        {3, "(03)", "03"},
        {3, "(RX)", "RX"},
        {3, "(13)(26)", "13\\n26"},
        {3, "(300)Other", "Other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("v2.%1 %2").arg(c.version).arg(c.stored).toStdString());
        const QString path = mp3(genreTag(c.version, {c.stored}));
        EXPECT_EQ(readGenre(path), c.expected);
        // The fixed expectation and the linked TagLib must both agree with the program, so a
        // change in TagLib's own reading shows up here.
        EXPECT_EQ(readGenre(path), tagLibGenre(path));
    }
}

TEST_F(Id3v2GenreTest, ProgramGenresRoundTripInVersion23And24) {
    const QString values[] = {
        "(03.01) Barock",
        "(03) Classical",
        "(03.01.02) Classical>Baroque>Suite",
        "Jazz",
        "(Live) Jazz",
        "((x) y",
        "(03.01) Barock\\n(05) Jazz",
        "Jazz\\nFolk\\n13\\n(13) Pop",
        QString::fromUtf8("(07) Musique ancienne – Renaissance\\nÉté"),
        QString::fromUtf8("(07) Musique ancienne – Renaissance"),
    };
    for (const int version : {3, 4}) {
        for (const QString& v : values) {
            SCOPED_TRACE(QStringLiteral("v2.%1 %2").arg(version).arg(v).toStdString());
            // A 2.3 tag stays 2.3; an untagged file gets a 2.4 tag.
            const QString path = mp3(version == 3 ? genreTag(3, {"Rock"}) : QByteArray());
            ASSERT_TRUE(writeGenre(path, v));
            // Byte 3 of the file is the tag's major version, right after "ID3".
            EXPECT_EQ(ReadFile(path).at(3), version);
            EXPECT_EQ(readGenre(path), v);
        }
    }
}

TEST_F(Id3v2GenreTest, OtherPlayersReadTheStoredText) {
    // Coded genres are stored as they stand; only a 2.3 value opening with
    // "((" gets the "(" escape.
    const struct {
        int version;
        const char* value;
        const char* stored;
    } cases[] = {
        {3, "(03.01) Barock", "\x00(03.01) Barock"},
        {4, "(03.01) Barock", "\x03(03.01) Barock"},
        {3, "((x) y", "\x00(((x) y"},
        {4, "((x) y", "\x03((x) y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("v2.%1 %2").arg(c.version).arg(c.value).toStdString());
        const QString path = mp3(c.version == 3 ? genreTag(3, {"Rock"}) : QByteArray());
        ASSERT_TRUE(writeGenre(path, c.value));
        // The text is measured from its second character because the leading encoding byte may be
        // NUL, which would end qstrlen at once. "\x00(03.01) Barock" thus becomes 1 + 14 = 15
        // bytes, and the search requires the encoding byte directly before the text.
        const QByteArray stored(c.stored, static_cast<qsizetype>(qstrlen(c.stored + 1) + 1));
        EXPECT_TRUE(ReadFile(path).contains("TCON")) << "genre frame";
        EXPECT_TRUE(ReadFile(path).contains(stored)) << ReadFile(path).left(64).toHex().toStdString();
    }
    // Saving another tag keeps the stored genre texts as they are.
    const QString path = mp3(genreTag(3, {"(03.01) Barock", "(13)Pop", "(((x"}));
    TAudioDataWrite w;
    w.Tag(etTitle) = "Title";
    w.SetModify(TSetEnumTags{etTitle});
    auto f = CreateAudioFileFor(path);
    f->SetFileName(path);
    ASSERT_TRUE(f->SetAll(w) && f->SaveFile());
    // mutagen reads the saved 2.3 frame as the same three values.
    EXPECT_EQ(Texts(MutagenDump(path), "TCON"), QStringList({"(03.01) Barock", "Pop", "((x"}));
    // The tag listing shows the genre values one by one.
    QStringList labels, listed;
    f = CreateAudioFileFor(path);
    f->SetFileName(path);
    f->ListAllTags(labels, listed, true);
    QStringList genres;
    // The two lists run in parallel. value(i) gives an empty string if the second is shorter, so
    // the comparison fails instead of the access.
    for (int i = 0; i < labels.size(); ++i)
        if (labels[i] == "TCON")
            genres.append(listed.value(i));
    EXPECT_EQ(genres, QStringList({"(03.01) Barock", "Pop", "((x"}));
    EXPECT_EQ(readGenre(path), "(03.01) Barock\\nPop\\n((x");
}

TEST_F(Id3v2GenreTest, EveryFormatKeepsCodedGenres) {
    for (const char* fixture : {"sine.flac", "sine_aac.m4a", "sine.wav", "sine.aif"})
        for (const QString v : {"(03.01) Barock", "(03) Classical", "(13)Pop", "((x) y"}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(fixture, v).toStdString());
            const QString path =
                CopyFixture(fixture, dir, QStringLiteral("g%1_%2").arg(++count).arg(fixture));
            ASSERT_TRUE(writeGenre(path, v));
            // WAV and AIFF carry their genre in an ID3v2 tag, so the reference rule applies to
            // them as to MP3; FLAC and M4A return "(13)Pop" unchanged.
            const bool id3 = QString(fixture).endsWith(".wav") || QString(fixture).endsWith(".aif");
            EXPECT_EQ(readGenre(path), id3 && v == "(13)Pop" ? "Pop" : v); // an ID3v1 reference
        }
}
