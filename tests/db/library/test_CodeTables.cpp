// Coded values: parsing rules, the genre, period and instrument tables rebuilt
// from TITLES, and the pick lists of codes.
#include "CodeLists.h"
#include "CodeTables.h"
#include "CodeValues.h"
#include "LibraryImport.h"

#include <QFile>

using namespace dblibtest;
using namespace quorvel::codes;

namespace {

// A code counts only at the very start of the value and with two digits per level. The parent
// drops the last level (03.01.02 gives 03.01), and a top-level code has the parent 00. The label
// is the trimmed text after the last ">", so "A>B> C " gives "C".
TEST(CodeValues, CodedGenreAndInstrumentValues) {
    struct {
        const char* Value;
        bool HasCode;
        const char* Code;
        const char* Parent;
        const char* Label;
    } cases[] = {
        {"(03.01) Classical>Baroque", true, "03.01", "03", "Baroque"},
        {"(03) Classical", true, "03", "00", "Classical"},
        {"(03.01.02)A>B> C ", true, "03.01.02", "03.01", "C"},
        {"Jazz", false, "", "", "Jazz"},
        {" (03) late code", false, "", "", " (03) late code"},
        {"(3) one digit", false, "", "", "(3) one digit"},
    };
    for (const auto& c : cases) {
        const TCodedValue v = ParseCodedValue(QString::fromUtf8(c.Value));
        EXPECT_EQ(v.HasCode, c.HasCode) << c.Value;
        EXPECT_EQ(v.Code, QLatin1String(c.Code)) << c.Value;
        // Parent and label are checked only for coded values. Without a code, Rest must be the
        // whole value unchanged, even its leading space.
        if (v.HasCode) {
            EXPECT_EQ(ParentCode(v.Code), QLatin1String(c.Parent)) << c.Value;
            EXPECT_EQ(DisplayLabel(v.Rest), QLatin1String(c.Label)) << c.Value;
        } else {
            EXPECT_EQ(v.Rest, QLatin1String(c.Label)) << c.Value;
        }
    }
    // The number is padded to at least three digits but not cut, so 7 gives R007 and 1234 gives
    // R1234.
    EXPECT_EQ(UncodedCode(7), QStringLiteral("R007"));
    EXPECT_EQ(UncodedCode(1234), QStringLiteral("R1234"));
}

// Unlike a genre code, a period code is also found after the text. Only a leading code is taken
// out of the label: "(05) Baroque" becomes "Baroque", while "Early (02)" keeps its code. One digit
// in brackets is not a code here, and the text stays as it is.
TEST(CodeValues, PeriodValues) {
    struct {
        const char* Value;
        const char* Code;
        const char* Label;
    } cases[] = {
        {"(05) Baroque", "05", "Baroque"},
        {"  Romantic ", "", "Romantic"},
        {"Early (02)", "02", "Early (02)"},
        {"(5) Baroque", "", "(5) Baroque"},
    };
    for (const auto& c : cases) {
        const TPeriodValue p = ParsePeriodValue(QLatin1String(c.Value));
        EXPECT_EQ(p.Code, QLatin1String(c.Code)) << c.Value;
        EXPECT_EQ(p.Label, QLatin1String(c.Label)) << c.Value;
    }
}

// Imports four tracks into a fresh library for each test. The code tables are left for the tests
// to build, since each of them rebuilds only the table it checks.
class CodeTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Titles = std::make_unique<TDBTitles>(Lib.DB.get());
        // Track 1 has codes everywhere, and track 2 mixes coded and plain values and separates
        // instruments with ";" and "/". Track 3 separates them with a line break and has no
        // period, and track 4 has no tags. Violin occurs in tracks 2 and 3, which shows whether
        // repeated values are merged.
        ImportTracks(
            *Titles,
            {Track(QStringLiteral("/m/1.flac"), {{etGenre, QStringLiteral("(03.01) Classical>Baroque")},
                                                 {etEpoque, QStringLiteral("(05) Baroque")},
                                                 {etInstruments, QStringLiteral("(01.02) Strings>Violin")}}),
             Track(QStringLiteral("/m/2.flac"), {{etGenre, QStringLiteral("(03.02) Classical>Romantic")},
                                                 {etEpoque, QStringLiteral("Romantic")},
                                                 {etInstruments, QStringLiteral("Violin; Viola/Cello")}}),
             Track(QStringLiteral("/m/3.flac"),
                   {{etGenre, QStringLiteral("Jazz")}, {etInstruments, QStringLiteral("Piano\r\nViolin")}}),
             Track(QStringLiteral("/m/4.flac"), {})});
    }
    // fJoin is placed between FROM and WHERE, so a condition on the joined table can be tested by
    // passing that table's join text. The fixed order makes the result comparable with a literal
    // list.
    QStringList Files(const QString& fWhere, const QString& fJoin = QString()) {
        return Lib.Column(QStringLiteral("SELECT T.FILENAME FROM TITLES T ") + fJoin +
                          QStringLiteral(" WHERE ") + fWhere + QStringLiteral(" ORDER BY 1"));
    }
    TTemplateLibrary Lib;
    // Declared after Lib, so it is destroyed first, while the connection whose pointer it was
    // given still exists.
    std::unique_ptr<TDBTitles> Titles;
};

// Follows the genres from the rebuild through the conditions and panel list made from them to the
// removal of unused rows.
TEST_F(CodeTablesTest, GenresGetCodesParentsAndPanelConditions) {
    TDBGenres genres(Lib.DB.get());
    ASSERT_TRUE(genres.RebuildFromTitles(*Titles, QStringLiteral("Unassigned")));
    const auto rows =
        Lib.Rows(QStringLiteral("SELECT GENRE, CODE, PARENTCODE, GENREIO, NDX FROM GENRES ORDER BY CODE"));
    // Three different genres give five rows: the unassigned row and the parent 03 are added. The
    // check stops the test here because the loop below indexes the rows directly.
    ASSERT_EQ(rows.size(), 5);
    // The code of an uncoded genre is made from its row key, so the expected value is worked out
    // from the key instead of being written down.
    const qint64 jazz = genres.IndexOf(QStringLiteral("Jazz"));
    const QStringList expected[] = {
        {"( Unassigned )", "00.00", "00", "( Unassigned )"},
        {"(03) Classical", "03", "00", "Classical"}, // the missing parent, added once
        {"(03.01) Classical>Baroque", "03.01", "03", "Baroque"},
        {"(03.02) Classical>Romantic", "03.02", "03", "Romantic"},
        {"Jazz", UncodedCode(jazz), "00", "Jazz"},
    };
    // Compares the four text columns; the fifth, NDX, is left out.
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(rows[i][c].toString(), expected[i][c]) << i << "," << c;

    bool join = false;
    // join is an output that tells the caller whether the condition needs TitlesTableJoint. It
    // stays false for the top code 03, which still finds the titles of both 03.01 and 03.02.
    EXPECT_EQ(Files(genres.TitlesWhereSQL(QStringLiteral("03"), QStringLiteral("Classical"), join)),
              (QStringList{"1.flac", "2.flac"}));
    EXPECT_FALSE(join);
    // For the lower code 03.01 join comes back true, so the next query has to include the join
    // text.
    const QString baroque = genres.TitlesWhereSQL(QStringLiteral("03.01"), QStringLiteral("Baroque"), join);
    EXPECT_TRUE(join);
    EXPECT_EQ(Files(baroque, genres.TitlesTableJoint()), QStringList{"1.flac"});
    EXPECT_EQ(Files(genres.TitlesWhereSQL(UncodedCode(jazz), QStringLiteral("Jazz"), join)),
              QStringList{"3.flac"});
    // The title without a genre is linked to key 0, the key of the unassigned row.
    EXPECT_EQ(Files(QStringLiteral("T.GENRENDX = 0")), QStringList{"4.flac"});

    // The panel lists the genres of the matching titles and their parents.
    EXPECT_EQ(Lib.Column(genres.SelectPanelSQL(QStringLiteral("WHERE T.FILENAME = '2.flac'"))).size(), 2);
    // An empty string means that no code is used twice.
    EXPECT_EQ(genres.CheckDuplicateCodes(), QString());

    // Stray values go, the parent survives while it has a child.
    ASSERT_TRUE(
        Lib.Exec(QStringLiteral("UPDATE TITLES SET GENRE = '(03.01) Classical>Baroque' WHERE FILENAME = "
                                "'2.flac'")));
    // No title uses 03.02 after the update, so that row goes. No title uses 03 directly either,
    // but it stays as the parent of 03.01. The query below leaves out key 0, the unassigned row.
    genres.DeleteStray();
    EXPECT_EQ(Lib.Column(QStringLiteral("SELECT CODE FROM GENRES WHERE NDX <> 0 ORDER BY CODE")),
              (QStringList{"03", "03.01", UncodedCode(jazz)}));
}

// The rows are read by index, which relies on the sort order: "(0)( Unassigned )" comes before
// "(05) Baroque", and "Romantic" comes last.
TEST_F(CodeTablesTest, PeriodsGetCodeAndLabel) {
    TDBPeriods periods(Lib.DB.get());
    ASSERT_TRUE(periods.RebuildFromTitles(*Titles, QStringLiteral("Unassigned")));
    const auto rows = Lib.Rows(QStringLiteral("SELECT PERIOD, CODE, PERIODIO FROM PERIODS ORDER BY PERIOD"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("(0)( Unassigned )"));
    EXPECT_EQ(rows[1][1].toString(), QStringLiteral("05"));
    EXPECT_EQ(rows[1][2].toString(), QStringLiteral("Baroque"));
    // An uncoded period keeps a NULL code, whereas an uncoded genre or instrument gets an R code.
    EXPECT_TRUE(rows[2][1].isNull());
    EXPECT_EQ(rows[2][2].toString(), QStringLiteral("Romantic"));
    EXPECT_EQ(
        Lib.Column(periods.SelectPanelSQL(QStringLiteral("WHERE T.FILENAME IN ('1.flac', '2.flac')"))).size(),
        2);

    // Insert returns the key of the new row and splits code and label as the rebuild does.
    const qint64 added = periods.Insert(QStringLiteral("(07) Modern"));
    EXPECT_EQ(Lib.Value(QStringLiteral("SELECT PERIODIO FROM PERIODS WHERE NDX = %1").arg(added)).toString(),
              QStringLiteral("Modern"));
}

// Fills the instrument table and its links to the titles, then changes one title. One tag can hold
// several instruments, so titles and instruments meet through INSTRUMENT_TITLES instead of a key
// in TITLES.
TEST_F(CodeTablesTest, InstrumentsSplitCodeAndLink) {
    TDBInstruments instruments(Lib.DB.get());
    instruments.DM_MEM = Lib.Lite->DBobj();
    ASSERT_TRUE(instruments.FillData2(*Titles));
    // Every value once; the coded one gets its code and a parent "(01) Strings".
    EXPECT_EQ(Lib.Column(QStringLiteral("SELECT INSTRUMENT FROM INSTRUMENTS ORDER BY NDX")),
              (QStringList{"(01.02) Strings>Violin", "Cello", "Piano", "Viola", "Violin", "(01) Strings"}));
    // The five values found in the titles take keys 1 to 5 in sorted order, and the added parent
    // takes 6. Cello has key 2 and therefore the code R002. Joining the columns with || also
    // exposes a missing one, because a NULL part makes the whole result NULL.
    EXPECT_EQ(
        Lib.Column(QStringLiteral("SELECT CODE || '|' || PARENTCODE || '|' || INSTRUMENTIO FROM INSTRUMENTS "
                                  "WHERE NDX IN (1, 2, 6) ORDER BY NDX")),
        (QStringList{"01.02|01|Violin", "R002|00|Cello", "01|00|Strings"}));
    // Reads the instruments of one file through the link table, sorted by name so that the order
    // of linking does not matter.
    auto instrumentsOf = [&](const char* fFile) {
        return Lib.Column(
            QStringLiteral("SELECT I.INSTRUMENT FROM INSTRUMENT_TITLES L JOIN INSTRUMENTS I ON I.NDX = "
                           "L.INSTRUMENTNDX JOIN TITLES T ON T.NDX = L.TITLENDX WHERE T.FILENAME = "
                           "'%1' ORDER BY 1")
                .arg(QLatin1String(fFile)));
    };
    // "Violin; Viola/Cello" has to be split at both separators, and the line break in track 3
    // separates values too.
    EXPECT_EQ(instrumentsOf("2.flac"), (QStringList{"Cello", "Viola", "Violin"}));
    EXPECT_EQ(instrumentsOf("3.flac"), (QStringList{"Piano", "Violin"}));

    // Selecting the parent code selects its descendants.
    bool join = false;
    // The code alone is enough here, as the label is empty. Tracks 2 and 3 are not found: their
    // plain "Violin" is a separate instrument from the coded "(01.02) Strings>Violin", though both
    // have the same label.
    EXPECT_EQ(Files(instruments.TitlesWhereSQL(QStringLiteral("01"), QString(), join),
                    instruments.TitlesTableJoint()),
              QStringList{"1.flac"});

    // An edit re-links; a new coded value arrives with its codes.
    const qint64 four =
        Lib.Value(QStringLiteral("SELECT NDX FROM TITLES WHERE FILENAME = '4.flac'")).toLongLong();
    // Track 4 had no instruments before. The new code 02.01 also needs a parent row 02, whose
    // label Winds is taken from the text before ">".
    instruments.RefreshColumn(QStringLiteral("(02.01) Winds>Flute\r\nPiano"), {four});
    EXPECT_EQ(instrumentsOf("4.flac"), (QStringList{"(02.01) Winds>Flute", "Piano"}));
    EXPECT_EQ(Lib.Column(QStringLiteral("SELECT INSTRUMENTIO FROM INSTRUMENTS WHERE CODE = '02'")),
              QStringList{"Winds"});
    EXPECT_EQ(instruments.CheckDuplicateCodes(), QString());
}

TEST(CodeLists, TreePathsPickerLinesAndTypedCodes) {
    // The entries form a chain of three levels (03, 03.01, 03.01.01), an orphan whose parent 05 is
    // not in the list, and two entries that name each other as parent.
    TStyles styles;
    styles.AddItem(QStringLiteral("03"), QStringLiteral("Classical"), QStringLiteral("00"));
    styles.AddItem(QStringLiteral("03.01"), QStringLiteral("Baroque"), QStringLiteral("03"));
    styles.AddItem(QStringLiteral("03.01.01"), QStringLiteral("Early"), QStringLiteral("03.01"));
    styles.AddItem(QStringLiteral("05.01"), QStringLiteral("Orphan"), QStringLiteral("05"));
    styles.AddItem(QStringLiteral("07"), QStringLiteral("Loop A"), QStringLiteral("08"));
    styles.AddItem(QStringLiteral("08"), QStringLiteral("Loop B"), QStringLiteral("07"));
    // The path is built by following the parent codes upwards and is written from the top down. It
    // ends where a parent is not found, so the orphan shows only its own label, and an unknown
    // code gives an empty string.
    EXPECT_EQ(styles.TreePathLabel(QStringLiteral("03.01.01")),
              QStringLiteral("(03.01.01) Classical>Baroque>Early"));
    EXPECT_EQ(styles.TreePathLabel(QStringLiteral("05.01")), QStringLiteral("(05.01) Orphan"));
    EXPECT_EQ(styles.TreePathLabel(QStringLiteral("99")), QString());
    EXPECT_FALSE(styles.TreePathLabel(QStringLiteral("07")).isEmpty()) << "a loop ends the walk";
    // The code may stand anywhere in the typed text. The answer is the full path of the existing
    // entry, not the typed words, and is empty when the code is not in the list.
    EXPECT_EQ(styles.CheckCodeDuplicate(QStringLiteral("my (03.01) text")),
              QStringLiteral("(03.01) Classical>Baroque"));
    EXPECT_EQ(styles.CheckCodeDuplicate(QStringLiteral("(03)")), QStringLiteral("(03) Classical"));
    EXPECT_EQ(styles.CheckCodeDuplicate(QStringLiteral("(04) unknown")), QString());

    TPeriods periods;
    periods.AddItem(5, QStringLiteral("Baroque"));
    periods.AddItem(9, QStringLiteral("Modern"));
    // A single typed digit is accepted here and written back with two, although ParsePeriodValue
    // does not take "(5)" as a code.
    EXPECT_EQ(periods.CheckCodeDuplicate(QStringLiteral("(9)")), QStringLiteral("(09) Modern"));
    // The NDX values count the rows from 00; they are not the codes 5 and 9 given to AddItem.
    EXPECT_EQ(periods.WriteBlock(),
              (QStringList{"<ROW NDX=\"00\" PERIOD=\"Baroque\"/>", "<ROW NDX=\"01\" PERIOD=\"Modern\"/>"}));
}

// Loads a pick list, adds an entry, writes it back and reads the file with a second object, so
// that the final checks see only what reached the file.
TEST(CodeLists, RowBlocksRoundTripThroughTheFile) {
    ProcessHome();
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/ClassicalPickData.xml");
    {
        // The inner block closes the file at its end, so the text is written out before the list
        // is loaded.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>\r\n<STYLES>\r\n"
                "<ROW CODE=\"00\" STYLE=\"ROOT\" PARENTCODE=\"00\"/>\r\n"
                "<ROW CODE=\"03\" STYLE=\"Classical\" PARENTCODE=\"00\"/>\r\n"
                "</STYLES>\r\n<PERIODS>\r\n</PERIODS>\r\n</root>\r\n");
    }
    TStyles styles;
    ASSERT_TRUE(styles.LoadFromXML(file, QStringLiteral("STYLES//ROW")));
    // The ROOT row counts as an entry, which is why one visible style gives two.
    ASSERT_EQ(styles.Count(), 2);
    // The ampersand and quotation marks must be escaped inside an XML attribute and come back
    // unchanged on loading.
    styles.AddItem(QStringLiteral("03.01"), QStringLiteral("Baroque & \"Early\""), QStringLiteral("03"));
    ASSERT_TRUE(styles.UpdateXML(file, QStringLiteral("STYLES")));

    TStyles again;
    ASSERT_TRUE(again.LoadFromXML(file, QStringLiteral("STYLES//ROW")));
    ASSERT_EQ(again.Count(), 3) << "the root row is written once";
    // Index 2 follows ROOT and Classical, so this also checks that the new entry is written last.
    EXPECT_EQ(again.Items[2].Caption, QStringLiteral("Baroque & \"Early\""));
    EXPECT_EQ(again.Items[2].PARENTCODE, QStringLiteral("03"));
    TPeriods periods;
    // Updating STYLES must leave the PERIODS section in place. An empty section loads successfully
    // with no entries, so it is not treated as an error.
    EXPECT_TRUE(periods.LoadFromXML(file, QStringLiteral("PERIODS//ROW")));
    EXPECT_EQ(periods.Count(), 0);
}

} // namespace
