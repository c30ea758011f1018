// The genre, instrument and period pickers of the tag editors: the flavor's
// lists joined with the library's values, the text each entry puts into the
// field, a parent walk that loops, and the rows read from a real library.
#include "EditPickTrees.h"

#include "CodeLists.h"
#include "LibTestEnv.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel::library;

namespace {

// "caption|value|parent caption" per entry, in order (parent empty at the top).
QStringList Shape(const TPickTree& fTree) {
    // An entry's Parent is an index into the same Entries list, and a negative one marks the top
    // level. Printing the parent's caption lets the tests compare nesting and order as plain text,
    // without index numbers.
    QStringList out;
    for (const TPickEntry& e : fTree.Entries)
        out << e.Caption + '|' + e.Value + '|' + (e.Parent >= 0 ? fTree.Entries[e.Parent].Caption : QString());
    return out;
}

// Rows name their parent by PARENTCODE. The ROOT rows of STYLES and INSTRUMENTS carry code 00 and
// are expected in no tree, while 00 among the PERIODS is a real entry, Medieval. The escaped
// ampersand must come back as a plain one in both caption and value.
const char* const kFlavor =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>\r\n<STYLES>\r\n"
    "<ROW CODE=\"00\" STYLE=\"ROOT\" PARENTCODE=\"00\"/>\r\n"
    "<ROW CODE=\"03\" STYLE=\"Classical\" PARENTCODE=\"00\"/>\r\n"
    "<ROW CODE=\"03.01\" STYLE=\"Baroque\" PARENTCODE=\"03\"/>\r\n"
    "<ROW CODE=\"03.01.02\" STYLE=\"Early &amp; late\" PARENTCODE=\"03.01\"/>\r\n"
    "<ROW CODE=\"05\" STYLE=\"Jazz\" PARENTCODE=\"00\"/>\r\n"
    "</STYLES>\r\n<INSTRUMENTS>\r\n"
    "<ROW CODE=\"00\" INSTRUMENT=\"ROOT\" PARENTCODE=\"00\"/>\r\n"
    "<ROW CODE=\"20\" INSTRUMENT=\"Strings\" PARENTCODE=\"00\"/>\r\n"
    "<ROW CODE=\"20.01\" INSTRUMENT=\"Violin\" PARENTCODE=\"20\"/>\r\n"
    "<ROW CODE=\"20.01.01\" INSTRUMENT=\"Baroque violin\" PARENTCODE=\"20.01\"/>\r\n"
    "</INSTRUMENTS>\r\n<PERIODS>\r\n"
    "<ROW NDX=\"00\" PERIOD=\"Medieval\"/>\r\n"
    "<ROW NDX=\"01\" PERIOD=\"Baroque\"/>\r\n"
    "</PERIODS>\r\n</root>\r\n";

// The QFile is closed, and its buffer written out, when it goes out of scope on return, so the
// caller can read the whole file at once. fDir owns the file and must outlive its use.
QString WriteFlavor(const QTemporaryDir& fDir) {
    const QString file = fDir.path() + QStringLiteral("/ClassicalPickData.xml");
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kFlavor);
    return file;
}

} // namespace

TEST(PickTrees, FlavorEntriesAndLibraryValuesMakeOneTreeWithTheTextEachPickGives) {
    libtest::Home();
    QTemporaryDir dir;
    const QString flavor = WriteFlavor(dir);
    // Fields are given in the order value, code, parent code, caption. Folk's code R007 must not
    // show up in the text a pick gives, unlike the numeric codes.
    const QList<TLibraryCodeRow> library{
        // Known to the flavor: not twice.
        {"(03.01) Classical>Baroque", "03.01", "03", "Baroque"},
        // The library's own, under a flavor entry.
        {"(03.02) Classical>Romantic", "03.02", "03", "Romantic"},
        // Without a code: as it stands, at the top.
        {"Folk", "R007", "00", "Folk"},
    };
    // A genre's value is its code followed by the captions from the top down: 03.01.02 goes to
    // 03.01, then 03, and gives "(03.01.02) Classical>Baroque>Early & late". Romantic is listed
    // after the flavor's entries under Classical but before Jazz, so a library value joins its
    // parent's branch and not the end of the list.
    EXPECT_EQ(Shape(LoadPickTree(etGenre, flavor, library)),
              (QStringList{"Classical|(03) Classical|", "Baroque|(03.01) Classical>Baroque|Classical",
                           "Early & late|(03.01.02) Classical>Baroque>Early & late|Baroque",
                           "Romantic|(03.02) Classical>Romantic|Classical", "Jazz|(05) Jazz|", "Folk|Folk|"}));
    // Instruments name their parent only.
    EXPECT_EQ(Shape(LoadPickTree(etInstruments, flavor, {})),
              (QStringList{"Strings|(20) Strings|", "Violin|(20.01) Strings>Violin|Strings",
                           "Baroque violin|(20.01.01) Violin>Baroque violin|Violin"}));
    // Periods: the flavor's in order, then the library's it lacks (by number or text).
    const QList<TLibraryCodeRow> periods{{"(01) Baroque", "01", "", "Baroque"},
                                         {"(01) Barock", "01", "", "Barock"},
                                         {"(07) Modern", "07", "", "Modern"},
                                         {"Romantic", "", "", "Romantic"}};
    // Barock has another text than Baroque but the same number 01, so it is dropped. 07 is unknown
    // to the flavor and is added, and Romantic, having no number, is added as bare text.
    EXPECT_EQ(Shape(LoadPickTree(etEpoque, flavor, periods)),
              (QStringList{"Medieval|(00) Medieval|", "Baroque|(01) Baroque|", "Modern|(07) Modern|",
                           "Romantic|Romantic|"}));
    // No flavor file: the library alone.
    EXPECT_EQ(Shape(LoadPickTree(etGenre, dir.path() + "/none.xml", library)),
              (QStringList{"Baroque|(03.01) Baroque|", "Romantic|(03.02) Romantic|", "Folk|Folk|"}));
}

TEST(PickTrees, ParentWalksThatLoopAreCutAndEveryEntryIsKept) {
    TStyles list;
    // AddItem takes code, caption and parent code. Ten and Eleven name each other as parent, and
    // Twelve names itself, so following parent codes without a check would never end.
    list.AddItem("10", "Ten", "11");
    list.AddItem("11", "Eleven", "10");
    list.AddItem("12", "Twelve", "12");
    list.AddItem("12.01", "Child", "12");
    const TPickTree tree = CodeTree(etGenre, list, {});
    ASSERT_EQ(tree.Entries.size(), 4);
    // Top entries pass as well, their Parent being negative. Keeping this order means a tree can
    // be built in one pass, since the parent's node exists when its child is reached.
    for (int i = 0; i < tree.Entries.size(); ++i)
        EXPECT_LT(tree.Entries[i].Parent, i) << "a parent comes before its child";
    // Ten's walk goes to Eleven, meets Ten again and stops, giving "Eleven>Ten". Ten is placed
    // first and so stands at the top, with Eleven below it. Eleven's text comes from a walk of its
    // own, "Ten>Eleven". Twelve, its own parent, is named once.
    EXPECT_EQ(Shape(tree), (QStringList{"Ten|(10) Eleven>Ten|", "Eleven|(11) Ten>Eleven|Ten", "Twelve|(12) Twelve|",
                                        "Child|(12.01) Twelve>Child|Twelve"}));
}

TEST(PickTrees, TheLibrarysRowsComeWithTheirCodesAndAddedParents) {
    libtest::TLibEnv E;
    libtest::WriteSettings({E.Music()});
    // The instruments tag holds two values parted by a line break, one with a code and one
    // without. They become separate entries in the tree checked below.
    libtest::MakeTrack(E.Music() + "/1.flac", {{etTitle, "One"},
                                               {etGenre, "(03.01) Classical>Baroque"},
                                               {etInstruments, "(20.01) Strings>Violin\r\nPiano"}});
    libtest::MakeTrack(E.Music() + "/2.mp3", {{etTitle, "Two"}, {etGenre, "Jazz"}, {etEpoque, "(05) Baroque"}});
    ASSERT_TRUE(E.Man->ScanFiles(true, true, false));

    QStringList genres;
    // The rows are flattened to value, code, parent code and caption. The checks look each one up
    // by content, so the test does not depend on the order of the rows.
    for (const TLibraryCodeRow& r : LibraryCodeRows(E.DB.get(), etGenre))
        genres << r.Value + '|' + r.Code + '|' + r.ParentCode + '|' + r.Caption;
    ASSERT_EQ(genres.size(), 3) << genres.join(", ").toStdString();
    EXPECT_TRUE(genres.contains("(03) Classical|03|00|Classical")) << "the parent the library added";
    EXPECT_TRUE(genres.contains("(03.01) Classical>Baroque|03.01|03|Baroque"));
    // Jazz came without a code and got one from the library: R and at least three digits. The
    // number itself is left open, and the parent is 00, the top.
    EXPECT_TRUE(genres.filter(QRegularExpression("^Jazz\\|R\\d{3,}\\|00\\|Jazz$")).size() == 1);

    // With an empty flavor path the tree comes from the library's rows alone. Strings was in no
    // file as a value of its own; it is there because Violin's code 20.01 needs its parent 20.
    const TPickTree instruments = LoadPickTree(etInstruments, QString(), LibraryCodeRows(E.DB.get(), etInstruments));
    EXPECT_EQ(Shape(instruments), (QStringList{"Strings|(20) Strings|", "Violin|(20.01) Strings>Violin|Strings",
                                               "Piano|Piano|"}));
    const TPickTree periods = LoadPickTree(etEpoque, QString(), LibraryCodeRows(E.DB.get(), etEpoque));
    EXPECT_EQ(Shape(periods), QStringList{"Baroque|(05) Baroque|"});
}
