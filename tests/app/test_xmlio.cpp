/*
 * Runs TXMLIO on small documents held in strings or in files of a temporary folder. Lookups and
 * value changes work on the tree that SetFilename, LoadFromString or LoadFromStream has built, and
 * a change reaches the disk when SaveFile is called. UpdateXML needs no object: it rewrites one
 * block in the text of the named file. Tests of written files read the result back, as plain text
 * or through a second TXMLIO, so they judge the file and not the tree in memory. No test depends
 * on another, as each builds its own objects and folder.
 */
#include "XMLIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Opened without the Text flag, so a CR LF pair comes back as two characters and the comparisons
// see the real line ends.
QString readAll(const QString& f) {
    QFile file(f);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}
// WriteOnly truncates, so nothing of an earlier case remains; leaving the function closes the file
// and flushes it before the next read.
void writeAll(const QString& f, const QString& text) {
    QFile file(f);
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
}
} // namespace

// The document repeats names at several depths on purpose: for audio//vol the deeper 7 stands
// before the shallower 9, so a search that preferred direct children would answer 9.
TEST(XMLIO, PathsResolveFirstMatchInDocumentOrderAtAnyDepth) {
    TXMLIO x;
    ASSERT_TRUE(x.LoadFromString(QStringLiteral(
        "<root><lng>2</lng><audio><deep><vol>7</vol></deep><vol>9</vol></audio>"
        "<iosettings><libscan><path>/a|/b</path></libscan><path>other</path></iosettings>"
        "<x><lng>nested</lng></x></root>")));
    struct Case {
        const char* path;
        const char* value;
        bool exists;
    } cases[] = {
        {"lng", "2", true},                              // one name: a child of root
        {"audio//vol", "7", true},                       // any depth, first in document order
        {"iosettings//libscan//path", "/a|/b", true},
        {"iosettings//path", "/a|/b", true},             // first descendant named path
        {"libscan//path", "", false},                    // first name must be a child of root
        {"missing", "", false},
    };
    for (const Case& c : cases) {
        // Starts as true so that a lookup that fails without clearing the flag is caught by the
        // two cases expecting false.
        bool exists = true;
        EXPECT_EQ(x.CoreGetValue2(QString::fromLatin1(c.path), exists), QString::fromLatin1(c.value)) << c.path;
        EXPECT_EQ(exists, c.exists) << c.path;
    }
    QStringList all;
    // The list form goes on after the first match, so the path below libscan and the one directly
    // below iosettings both come back, in document order. The bar inside a value is not a
    // separator here.
    x.CoreGetValues(QStringLiteral("iosettings//path"), all, false);
    EXPECT_EQ(all, (QStringList{QStringLiteral("/a|/b"), QStringLiteral("other")}));
}

// A missing file, a mismatched tag and an empty string all leave the object without a tree. The
// path was still handed to SetFilename, so the last check proves that SaveFile does not create a
// file there.
TEST(XMLIO, NotLoadedReadsEmptyAndWritesNothing) {
    QTemporaryDir dir;
    TXMLIO x;
    EXPECT_FALSE(x.SetFilename(dir.path() + QStringLiteral("/missing.xml")));
    EXPECT_FALSE(x.LoadFromString(QStringLiteral("<root><unclosed></root>")));
    EXPECT_FALSE(x.LoadFromString(QString()));
    EXPECT_TRUE(x.CoreGetValue(QStringLiteral("root")).isEmpty());
    EXPECT_FALSE(x.CoreSetORCreateValue2(QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_FALSE(x.SaveFile());
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/missing.xml")));
}

// Set needs the element itself, create needs its parent, and set-or-create adds a missing leaf
// below a parent that exists. With a single name the parent is the root, which is why explay
// succeeds while iosettings//scr does not.
TEST(XMLIO, SetAndCreateFollowWriteModes) {
    TXMLIO x;
    ASSERT_TRUE(x.LoadFromString(QStringLiteral("<root><audio><vol>1</vol></audio></root>")));
    EXPECT_TRUE(x.CoreSetValue(QStringLiteral("audio//vol"), QStringLiteral("5")));
    EXPECT_FALSE(x.CoreSetValue(QStringLiteral("audio//bufferms"), QStringLiteral("5"))); // update only
    EXPECT_FALSE(x.CoreCreateValue(QStringLiteral("iosettings//scr"), QStringLiteral("1"))); // no parent
    EXPECT_TRUE(x.CoreSetORCreateValue2(QStringLiteral("audio//output"), QStringLiteral("W")));
    EXPECT_TRUE(x.CoreSetORCreateValue2(QStringLiteral("explay"), QStringLiteral("vlc %1"))); // top level
    EXPECT_EQ(x.CoreGetValue(QStringLiteral("audio//vol")), QStringLiteral("5"));
    EXPECT_EQ(x.CoreGetValue(QStringLiteral("audio//output")), QStringLiteral("W"));
    EXPECT_EQ(x.CoreGetValue(QStringLiteral("explay")), QStringLiteral("vlc %1"));
}

TEST(XMLIO, SpecialCharacterEncoding) {
    // Holds quotes, an ampersand, a slash, angle brackets and a line break; blanks are expected to
    // stay as they are.
    const QString raw = QStringLiteral("a \"b\" & c/d <e>\r\nnext");
    const QString enc = TXMLIO::EncodeSpecialChar(raw, true);
    EXPECT_EQ(enc, QStringLiteral("a %22b%22 %26 c%2Fd %3Ce%3E%0D%0Anext"));
    EXPECT_EQ(TXMLIO::DecodeSpecialChar(enc, true), raw);
    // With false, line breaks are left alone; with true, above, they became %0D%0A.
    EXPECT_EQ(TXMLIO::EncodeSpecialChar(QStringLiteral("x\r\ny"), false), QStringLiteral("x\r\ny"));
    // The last percent sign has no two hex digits after it, so it is kept instead of being
    // decoded.
    EXPECT_EQ(TXMLIO::DecodeSpecialChar(QStringLiteral("say %22hi%22 100%"), false), QStringLiteral("say \"hi\" 100%"));
}

TEST(XMLIO, AttributesKeepTheirSourceOrder) {
    TXMLIO x;
    // zname stands before apath, the reverse of alphabetical order, so sorted attributes would
    // fail the test.
    ASSERT_TRUE(x.LoadFromString(QStringLiteral(
        "<root><favorites><ROW zname=\"Lib %26 Co\" apath=\"/m/a.fdb\"/>\n<ROW zname=\"B\" apath=\"/b\"/></favorites></root>")));
    QStringList texts, attrs;
    x.CoreGetValuesAttributes(QStringLiteral("favorites//ROW"), texts, false, attrs);
    // The values of all rows form one flat list, two entries for each ROW here, and %26 has been
    // decoded to an ampersand.
    EXPECT_EQ(attrs, (QStringList{QStringLiteral("Lib & Co"), QStringLiteral("/m/a.fdb"), QStringLiteral("B"),
                                  QStringLiteral("/b")}));
    QStringList pairs;
    attrs.clear();
    // With true an entry also carries its attribute name, in the form name=value.
    x.CoreGetValuesAttributes(QStringLiteral("favorites//ROW"), texts, true, pairs);
    EXPECT_EQ(pairs.first(), QStringLiteral("zname=Lib & Co"));
}

TEST(XMLIO, UpdateXMLRewritesBlocks) {
    QTemporaryDir dir;
    const QString f = dir.path() + QStringLiteral("/s.xml");
    const QStringList rows = {TXMLIO::RowLine(QStringLiteral("caption"), QStringLiteral("Baroque"),
                                              QStringLiteral("hot"), QStringLiteral("1"))};
    // The new block uses CR LF between its lines, while the text around it keeps the line ends it
    // had.
    const QString block = QStringLiteral("<flavors>\r\n<ROW caption=\"Baroque\" hot=\"1\"/>\r\n</flavors>");
    struct Case {
        const char* before;
        QString after;
    } cases[] = {
        // A full block, spanning lines, is replaced up to its last closing tag.
        {"<root>\n<flavors>\n<ROW caption=\"x\" hot=\"0\"/>\n</flavors>\n<a/></root>",
         QStringLiteral("<root>\n") + block + QStringLiteral("\n<a/></root>")},
        // An empty element, with or without a blank, is replaced.
        {"<root><flavors/><a/></root>", QStringLiteral("<root>") + block + QStringLiteral("<a/></root>")},
        {"<root><flavors /></root>", QStringLiteral("<root>") + block + QStringLiteral("</root>")},
        // Neither form: the file is not changed.
        {"<root><a/></root>", QStringLiteral("<root><a/></root>")},
    };
    // UpdateXML also answers true when it finds no block to replace; false is expected below for a
    // file that does not exist, which must not be created either.
    for (const Case& c : cases) {
        writeAll(f, QString::fromLatin1(c.before));
        EXPECT_TRUE(TXMLIO::UpdateXML(f, QStringLiteral("flavors"), rows));
        EXPECT_EQ(readAll(f), c.after) << c.before;
    }
    EXPECT_FALSE(TXMLIO::UpdateXML(dir.path() + QStringLiteral("/none.xml"), QStringLiteral("flavors"), rows));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/none.xml")));
}

TEST(XMLIO, SaveKeepsValuesAndWritesUtf8) {
    QTemporaryDir dir;
    const QString f = dir.path() + QStringLiteral("/s.xml");
    writeAll(f, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><root><a>Dvořák &amp; Suk</a></root>"));
    TXMLIO x;
    ASSERT_TRUE(x.SetFilename(f));
    // The new value mixes letters outside ASCII with an ampersand and angle brackets, so both the
    // encoding and the escaping must survive the trip through the file.
    x.CoreSetValue(QStringLiteral("a"), QStringLiteral("Dvořák & <Janáček>"));
    ASSERT_TRUE(x.SaveFile());
    TXMLIO y;
    ASSERT_TRUE(y.SetFilename(f));
    EXPECT_EQ(y.CoreGetValue(QStringLiteral("a")), QStringLiteral("Dvořák & <Janáček>"));
}

// Files from outside: a nesting deep enough to overflow the stack of the
// recursive tree walks, or a file too large to hold, is refused with a reason.
TEST(XMLIO, DeepOrOversizedDocumentsAreRefusedWithAReason) {
    QTemporaryDir dir;
    QByteArray deep = "<smil><body>";
    // The start and end tags balance, so the document is refused for its depth and not for a
    // syntax error.
    for (int i = 0; i < 60000; ++i)
        deep += "<seq>";
    deep += "<audio src=\"/a.flac\"/>";
    for (int i = 0; i < 60000; ++i)
        deep += "</seq>";
    deep += "</body></smil>";
    const QString f = dir.path() + QStringLiteral("/deep.xml");
    {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(deep);
    }
    TXMLIO x;
    EXPECT_FALSE(x.SetFilename(f));
    // A refused document leaves nothing to search, so Match comes back empty.
    EXPECT_TRUE(x.Match(QStringLiteral("body//seq//audio")).isEmpty());
    EXPECT_TRUE(x.LastError().contains(QStringLiteral("nested"))) << x.LastError().toStdString();
    TXMLIO fromText;
    EXPECT_FALSE(fromText.LoadFromStream(deep));

    // Nesting up to the cap is read.
    QByteArray fine = "<root>";
    // With root and b around them, the 200 elements make 202 levels. They go into the object that
    // has just refused the deep text, so a failed load must not hinder the next one.
    for (int i = 0; i < 200; ++i)
        fine += "<a>";
    fine += "<b>x</b>";
    for (int i = 0; i < 200; ++i)
        fine += "</a>";
    fine += "</root>";
    ASSERT_TRUE(fromText.LoadFromStream(fine));
    EXPECT_EQ(fromText.CoreGetValue(QStringLiteral("a//b")), QStringLiteral("x"));

    // Well-formed but over 64 MiB.
    const QString big = dir.path() + QStringLiteral("/big.xml");
    {
        QFile out(big);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<root><a>x</a>");
        // The blanks alone fill 64 MiB, or 67108864 bytes, and the tags push the file past it.
        out.write(QByteArray(64 * 1024 * 1024, ' '));
        out.write("</root>");
    }
    EXPECT_FALSE(x.SetFilename(big));
    EXPECT_EQ(x.LastError(), QStringLiteral("file too large"));
    // The size has to be checked before anything is written: the next line would fail if the file
    // had been cut down to a short block.
    EXPECT_FALSE(TXMLIO::UpdateXML(big, QStringLiteral("a"), {}));
    EXPECT_GT(QFileInfo(big).size(), 64 * 1024 * 1024);
}

// Control characters in a value never reach a written file: the file stays
// readable and keeps everything else.
TEST(XMLIO, ControlCharactersAreDroppedFromWrittenValues) {
    QTemporaryDir dir;
    const QString f = dir.path() + QStringLiteral("/s.xml");
    writeAll(f, QStringLiteral("<root><a/><flavors/></root>"));
    TXMLIO x;
    ASSERT_TRUE(x.SetFilename(f));
    // The tab is a legal XML character and stays; 01, 1F and 0B are not allowed in XML 1.0 and
    // must go.
    x.CoreSetValue(QStringLiteral("a"), QStringLiteral("Bach\x01\x1F, Suite\tNo. 1\x0B"));
    ASSERT_TRUE(x.SaveFile());
    // caption passes through EncodeSpecialChar first and hot is given raw, so control characters
    // are tried on both routes into a row.
    const QString row = TXMLIO::RowLine(QStringLiteral("caption"), TXMLIO::EncodeSpecialChar(QStringLiteral("Ba\x02roque"), true),
                                        QStringLiteral("hot"), QStringLiteral("1\x03"));
    // Must come after SaveFile: x still holds the empty flavors element in its tree, and saving it
    // later would overwrite the new block.
    ASSERT_TRUE(TXMLIO::UpdateXML(f, QStringLiteral("flavors"), {row}));
    TXMLIO y;
    ASSERT_TRUE(y.SetFilename(f)) << y.LastError().toStdString();
    EXPECT_EQ(y.CoreGetValue(QStringLiteral("a")), QStringLiteral("Bach, Suite\tNo. 1"));
    const QList<QDomElement> rows = y.Match(QStringLiteral("flavors//ROW"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().attribute(QStringLiteral("caption")), QStringLiteral("Baroque"));
    EXPECT_EQ(rows.first().attribute(QStringLiteral("hot")), QStringLiteral("1"));
}

// Qt's writer turns some documents its reader takes (here a processing
// instruction of an odd name, found by fuzzing) into text the reader refuses:
// such a document is not saved, and the old file stays readable.
TEST(XMLIO, SaveNeverWritesAFileThatWouldNotReadBack) {
    QTemporaryDir dir;
    const QString f = dir.path() + QStringLiteral("/s.xml");
    const QString text = QStringLiteral("<?~?>\n<smil>\n<track>2</track>\n</smil>\n");
    writeAll(f, text);
    TXMLIO x;
    ASSERT_TRUE(x.SetFilename(f)) << x.LastError().toStdString();
    // The changed value makes a refused save visible: had the file been written, it would hold 3
    // and differ from the old text.
    x.CoreSetValue(QStringLiteral("track"), QStringLiteral("3"));
    EXPECT_FALSE(x.SaveFile());
    EXPECT_EQ(readAll(f), text);
}
