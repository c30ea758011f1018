// Mp3FramesDoc.bin: the frame list read from the file, and the built-in list
// whenever the file is missing or not sound, whatever its bytes.
#include "FrameDocs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using quorvel::TFrameDoc;

namespace {

// The static counter gives each call a new name, so files written in one test do not overwrite
// each other. The QFile closes when the function returns, which puts the bytes on disk before the
// caller opens the path.
QString Write(const QTemporaryDir& fDir, const QByteArray& fBytes) {
    static int n = 0;
    const QString path = fDir.path() + QStringLiteral("/f%1.bin").arg(++n);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(fBytes);
    return path;
}

// Low byte first: 60000 is 0xEA60 and is written as 60 EA.
void PutU16(QByteArray& fOut, int fValue) {
    fOut.append(char(fValue & 0xFF));
    fOut.append(char((fValue >> 8) & 0xFF));
}
// The length counts bytes, not characters, and no terminator follows: "Tag" becomes 03 00 'T' 'a'
// 'g'.
void PutText(QByteArray& fOut, const QByteArray& fText) {
    PutU16(fOut, int(fText.size()));
    fOut.append(fText);
}

const QList<TFrameDoc> kSmall{{"TIT2", "Title", "Titre"}, {"TXXX", "User text", "Texte libre é"}};

} // namespace

TEST(FrameDocs, AWrittenFileIsReadBackAndColumnsAreFoundByName) {
    QTemporaryDir dir;
    QList<TFrameDoc> docs;
    ASSERT_TRUE(quorvel::ReadFrameDocFile(Write(dir, quorvel::FrameDocFileBytes(kSmall)), docs));
    EXPECT_EQ(docs, kSmall);
    EXPECT_EQ(quorvel::LoadFrameDocs(Write(dir, quorvel::FrameDocFileBytes(kSmall))), kSmall);

    // Columns in another order, in another case, with one more to skip.
    QByteArray b("QVFRMDOC");
    // After the eight bytes of magic come the version, 1, and the number of columns, 4.
    PutU16(b, 1);
    PutU16(b, 4);
    for (const char* c : {"descriptionfr", "Extra", "TAG", "DescriptionEN"})
        PutText(b, c);
    // The row count takes four bytes, low byte first, so this is one row.
    b.append(char(1)).append(char(0)).append(char(0)).append(char(0));
    // Values follow the column order of the header, so "x" belongs to Extra and must not reach any
    // field.
    for (const char* v : {"Compositeur", "x", "TCOM", "Composer"})
        PutText(b, v);
    ASSERT_TRUE(quorvel::ReadFrameDocFile(Write(dir, b), docs));
    EXPECT_EQ(docs, (QList<TFrameDoc>{{"TCOM", "Composer", "Compositeur"}}));
}

TEST(FrameDocs, AMissingOrUnsoundFileGivesTheBuiltInList) {
    QTemporaryDir dir;
    const QByteArray good = quorvel::FrameDocFileBytes(kSmall);
    const QList<TFrameDoc> builtIn = quorvel::BuiltInFrameDocs();
    ASSERT_GE(builtIn.size(), 30);

    QByteArray badVersion = good;
    // Byte 8 is the first after the magic: the low byte of the version.
    badVersion[8] = 2;
    // The sum covers the magic, the version, the column count and three length-prefixed names: 8 +
    // 2 + 2 + 5 + 15 + 15 = 47 bytes, which ends just before the row count.
    QByteArray hugeCount = good.left(8 + 2 + 2 + (2 + 3) + (2 + 13) + (2 + 13));
    hugeCount.append("\xff\xff\xff\x7f", 4);
    QByteArray longValue = good.left(hugeCount.size() - 0);
    longValue.append(QByteArray("\x01\x00\x00\x00", 4));
    PutU16(longValue, 60000);
    longValue.append(QByteArray(60000, 'A'));
    QByteArray badTag = good;
    badTag.replace("TIT2", "ti 2");
    QByteArray badUtf8 = good;
    // Five bytes replace five, so the length prefix stays right and only the encoding is bad. The
    // literal is split because "\xfe" directly followed by "e" would be read as one longer hex
    // escape.
    badUtf8.replace("Titre", "Ti\xff\xfe" "e");
    QByteArray noTagColumn = good;
    noTagColumn.replace("Tag", "Tog");
    const QList<std::pair<const char*, QByteArray>> cases{
        {"empty", QByteArray()},
        {"other magic", "QVFRMDOX" + good.mid(8)},
        {"other version", badVersion},
        {"no Tag column", noTagColumn},
        {"row count past the cap", hugeCount},
        {"value longer than allowed", longValue},
        {"a tag that is not one", badTag},
        {"invalid UTF-8", badUtf8},
        {"trailing bytes", good + "x"},
    };
    for (const auto& [name, bytes] : cases) {
        // The row put in beforehand shows that a failed read empties the list instead of leaving
        // old content.
        QList<TFrameDoc> docs{{"KEEP", "", ""}};
        EXPECT_FALSE(quorvel::ReadFrameDocFile(Write(dir, bytes), docs)) << name;
        EXPECT_TRUE(docs.isEmpty()) << name;
        EXPECT_EQ(quorvel::LoadFrameDocs(Write(dir, bytes)), builtIn) << name;
    }
    // Cut at every length: never read past the end, never taken as sound.
    for (qsizetype n = 0; n < good.size(); ++n) {
        QList<TFrameDoc> docs;
        EXPECT_FALSE(quorvel::ReadFrameDocFile(Write(dir, good.left(n)), docs)) << "cut at " << n;
    }
    EXPECT_EQ(quorvel::LoadFrameDocs(dir.path() + "/missing.bin"), builtIn);
    // A file past the size cap is not read at all.
    QByteArray big = good;
    // The padding alone is as long as the cap, so with the bytes of good before it the file is
    // over the limit whatever the cap's value.
    big.append(QByteArray(quorvel::kMaxFrameDocFileSize, '\0'));
    EXPECT_EQ(quorvel::LoadFrameDocs(Write(dir, big)), builtIn);
}
