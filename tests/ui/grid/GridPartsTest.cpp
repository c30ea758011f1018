// The grid's parts without a library: display rules, playing time in words,
// random draws, the column pickers' items and the layout bytes.
#include "Translate.h"
#include "grid/ColumnPicking.h"
#include "grid/ElidingHeader.h"
#include "grid/GridLayout.h"
#include "grid/GridRows.h"
#include "grid/TitlesColumns.h"
#include "grid/TitlesDelegate.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

using namespace quorvel::grid;

namespace {

TEST(GridDisplay, RulesPerColumn) {
    struct TCase {
        const char* Field;
        const char* Stored;
        const char* Shown;
    };
    // Number codes in brackets at the end of a line, such as (12) or (3.1.4), are dropped and
    // lines are joined with " & ", a final line break adding nothing. Brackets with words stay, as
    // in Jazz (vocal), and TITLE is shown as stored.
    const TCase cases[] = {
        {"ALBUMARTIST", "Glenn Gould\nYo-Yo Ma", "Glenn Gould & Yo-Yo Ma"},
        {"ALBUMARTIST", "Glenn Gould (12)\r\nBerliner Phil. (3.1.4)", "Glenn Gould & Berliner Phil."},
        {"INSTRUMENTS", "Piano (1)\nViolin (2)\n", "Piano & Violin"},
        {"GENRE", "Baroque (3.1)", "Baroque"},
        {"PERIOD", "Romantic (4)", "Romantic"},
        {"GENRE", "Jazz (vocal)", "Jazz (vocal)"},
        {"TITLE", "Opus (12)", "Opus (12)"},
        {"TITLE", "Line\nbreak", "Line\nbreak"},
    };
    for (const TCase& c : cases) {
        const int column = TitlesColumnOf(QLatin1String(c.Field));
        // An unknown field gives a negative column, which must not reach DisplayRuleOf.
        ASSERT_GE(column, 0) << c.Field;
        EXPECT_EQ(DisplayedText(QString::fromUtf8(c.Stored), DisplayRuleOf(column)), QString::fromUtf8(c.Shown))
            << c.Field << " " << c.Stored;
    }
}

TEST(GridDisplay, ColumnsAndCaptions) {
    // The number column, 27 tag kinds, 7 file columns.
    EXPECT_EQ(TitlesColumnCount(), 35);
    EXPECT_EQ(TitlesColumnCaption(0), "#");
    EXPECT_EQ(TitlesColumnCaption(TitlesColumnOf("FILEDIR")), "File directory");
    // Column 0 is the number column, so the 27 tag kinds take columns 1 to 27 and etcust6 is the
    // last of them.
    EXPECT_EQ(TitlesColumnOfTag(etcust6), 27);
    quorvel::SetLanguage(2);
    EXPECT_EQ(TitlesColumnCaption(TitlesColumnOf("SAMPLERATE")), QString::fromUtf8("Fréqu. d'échantillonnage"));
    // The language is shared by the whole program, and the other tests compare English texts.
    quorvel::SetLanguage(1);
}

TEST(GridRows, PlayingTimeInWords) {
    struct TCase {
        qint64 Seconds;
        const char* Text;
    };
    // Units that are zero are left out: 3605 seconds are 1 hour, 0 minutes and 5 seconds, shown
    // without the minutes. Each unit takes its plural from its own count.
    const TCase cases[] = {{0, "Empty"},
                           {1, "1 second"},
                           {61, "1 minute 1 second"},
                           {3605, "1 hour 5 seconds"},
                           {2 * 86400 + 2 * 3600 + 120, "2 days 2 hours 2 minutes"}};
    for (const TCase& c : cases)
        EXPECT_EQ(PlayingTimeText(c.Seconds), c.Text) << c.Seconds;
    quorvel::SetLanguage(2);
    EXPECT_EQ(PlayingTimeText(86400 + 2), "1 jour 2 secondes");
    quorvel::SetLanguage(1);
}

TEST(GridRows, RandomDrawsAreIndependentAndBounded) {
    // The fixed seed gives the same draws on every run.
    QRandomGenerator random(42);
    const QList<int> few = RandomRows(100, 40, random);
    EXPECT_EQ(few.size(), 40);
    EXPECT_TRUE(std::all_of(few.begin(), few.end(), [](int r) { return r >= 0 && r < 40; }));
    // 40 draws among 40 rows: repeats are all but certain.
    EXPECT_LT(QSet<int>(few.begin(), few.end()).size(), 40);
    // The first argument is the number of draws and the second the number of rows, which is an
    // exclusive upper limit. With no rows there is nothing to draw from and the list is empty,
    // whatever number was asked for.
    EXPECT_EQ(RandomRows(5, 1000, random).size(), 5);
    EXPECT_TRUE(RandomRows(5, 0, random).isEmpty());
}

TEST(GridRows, FoldersSortedOnceIgnoringCaseAndCompositionHead) {
    // Of the spellings that differ only in case, the one given first stays: /m/b came before /m/B,
    // and /m/A before /m/a.
    EXPECT_EQ(SortedWithoutDuplicates({"/m/b", "/m/A", "/m/B", "/m/a", "/m/c"}), QStringList({"/m/A", "/m/b", "/m/c"}));
    EXPECT_EQ(CompositionHead("Goldberg Variations; Aria"), "Goldberg Variations");
    EXPECT_EQ(CompositionHead("Sonata"), "Sonata");
}

TEST(GridPickers, FilterFieldsLeaveOutKeyNumberTrackAndRating) {
    const QList<TPickItem> items = FilterFieldItems();
    // The lambda is called on the spot and lists every row, so fields holds the field of each item
    // in item order.
    QStringList fields = FieldsOfRows(items, [&] {
        QList<int> all;
        for (int i = 0; i < items.size(); ++i)
            all << i;
        return all;
    }());
    for (const char* f : {"NDX", "TRACKNUMBER", "RATING"})
        EXPECT_FALSE(fields.contains(f)) << f;
    EXPECT_EQ(fields.first(), "FYEAR");
    EXPECT_TRUE(fields.contains("COMPOSITION"));

    // The check state: 0 checks everything, otherwise one bit per item.
    EXPECT_EQ(ChecksFromState(3, 0), QList<bool>({true, true, true}));
    // Bit 0 stands for the first item, so 0b101 checks items 0 and 2. StateFromRows goes the other
    // way: rows 0 and 2 give 1 + 4 = 5.
    EXPECT_EQ(ChecksFromState(3, 0b101), QList<bool>({true, false, true}));
    EXPECT_EQ(StateFromRows({0, 2}), 0b101u);
    const QStringList classical = FieldsOfRows(items, RowsOfTags(items, ClassicalFilterTags()));
    EXPECT_EQ(classical, QStringList({"TITLE", "ALBUM", "ALBUMARTIST", "COMPOSER", "COMPOSITION"}));

    const QList<TPickItem> chooser = ChooserItems();
    EXPECT_EQ(chooser.size(), TitlesColumnCount());
    // The chooser offers every column, ordered by caption and not by column number, so the order
    // depends on the language in use.
    EXPECT_TRUE(std::is_sorted(chooser.begin(), chooser.end(), [](const TPickItem& a, const TPickItem& b) {
        return a.Caption.localeAwareCompare(b.Caption) < 0;
    }));
}

TEST(GridLayout, BytesRoundTripAndUnknownColumns) {
    TGridLayout layout;
    // The unknown column sits between two known ones, so skipping it must not disturb those around
    // it.
    layout.Columns = {{"TITLE", 250, false}, {"NOSUCH", 10, false}, {"ALBUM", 80, true}};
    layout.SortField = "COMPOSER";
    layout.Descending = true;
    TGridLayout back;
    ASSERT_TRUE(DecodeGridLayout(EncodeGridLayout(layout), back));
    // Decoding keeps the unknown name, as it restores the layout without checking the fields. Only
    // ApplyHeaderLayout passes over it.
    ASSERT_EQ(back.Columns.size(), 3);
    EXPECT_EQ(back.Columns[0].Field, "TITLE");
    EXPECT_EQ(back.Columns[0].Width, 250);
    EXPECT_TRUE(back.Columns[2].Hidden);
    EXPECT_EQ(back.SortField, "COMPOSER");

    // The layout is applied by column number, so the header needs a section for each titles
    // column, even though the model has no rows.
    QStandardItemModel model(0, TitlesColumnCount());
    QTableView view;
    view.setModel(&model);
    QHeaderView& h = *view.horizontalHeader();
    ASSERT_TRUE(ApplyHeaderLayout(h, back));
    const int title = TitlesColumnOf("TITLE");
    // TITLE comes first in the layout and is moved to the first visible place, although column 0
    // is the number column.
    EXPECT_EQ(h.visualIndex(title), 0);
    EXPECT_EQ(h.sectionSize(title), 250);
    EXPECT_TRUE(h.isSectionHidden(TitlesColumnOf("ALBUM")));
    // Columns the layout does not name are hidden after the named ones.
    EXPECT_TRUE(h.isSectionHidden(TitlesColumnOf("COMPOSER")));
    EXPECT_EQ(h.sortIndicatorSection(), TitlesColumnOf("COMPOSER"));
    EXPECT_EQ(h.sortIndicatorOrder(), Qt::DescendingOrder);

    // Nothing known or nothing shown: refused, header unchanged.
    TGridLayout unknown;
    unknown.Columns = {{"NOSUCH", 10, false}};
    EXPECT_FALSE(ApplyHeaderLayout(h, unknown));
    TGridLayout hidden;
    hidden.Columns = {{"TITLE", 10, true}};
    EXPECT_FALSE(ApplyHeaderLayout(h, hidden));
    // Both refused layouts leave the header alone: the second asked for a TITLE width of 10, yet
    // the 250 set earlier is still there.
    EXPECT_EQ(h.sectionSize(title), 250);
    // Truncated or trailing bytes are no layout.
    const QByteArray bytes = EncodeGridLayout(layout);
    // The decoder must use up the bytes exactly, so one byte too few and one too many both fail.
    EXPECT_FALSE(DecodeGridLayout(bytes.left(bytes.size() - 1), back));
    EXPECT_FALSE(DecodeGridLayout(bytes + "x", back));
}

} // namespace

namespace {

// The columns (x) where a cell painted by the grid's delegate left ink on a
// white image.
QList<int> inkedColumns(const TTitlesDelegate& fDelegate, const QString& fText, const QRect& fCell, int fWidth) {
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), fText);
    // The image reaches past the cell to the right and below, so text that spills over leaves ink
    // that can be found. A cell ending at row 21 gives a height of 25.
    QImage image(fWidth, fCell.bottom() + 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = fCell;
    option.font = QFont();
    option.fontMetrics = QFontMetrics(option.font);
    option.palette.setColor(QPalette::Text, Qt::black);
    // Neither selected nor focused, so no highlight or focus frame is counted as ink.
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&image);
        fDelegate.paint(&painter, option, model.index(0, 0));
    }
    QList<int> inked;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                // Each column is added once, from left to right, so the first and last entries are
                // the outer edges of the ink.
                inked << x;
                break;
            }
    return inked;
}

} // namespace

// Cells keep their text inside them (elided to the cell's width), and a text
// drawn again at another width is laid out for that width (the laid-out
// texts are kept between paints).
TEST(GridDisplay, CellTextStaysInItsCellAtEveryWidth) {
    TTitlesDelegate delegate;
    const QString text = QStringLiteral("Goldberg-Variationen BWV 988: Aria mit verschiedenen Veränderungen");
    // QRect counts its right edge as left + width - 1, so the cells end at x = 89 and x = 509,
    // both inside the 600 pixel image.
    const QRect narrow(10, 2, 80, 20), wide(10, 2, 500, 20);
    // The second round draws with the same delegate, so both widths meet texts already kept from
    // the first round, each time just after the other width was drawn.
    for (int round = 0; round < 2; ++round) {
        const QList<int> n = inkedColumns(delegate, text, narrow, 600);
        ASSERT_FALSE(n.isEmpty());
        EXPECT_GE(n.first(), narrow.left());
        EXPECT_LE(n.last(), narrow.right());
        const QList<int> w = inkedColumns(delegate, text, wide, 600);
        ASSERT_FALSE(w.isEmpty());
        // The ink must go past x = 189, which a layout made for the narrow cell could not reach.
        EXPECT_GT(w.last(), narrow.right() + 100) << "laid out for the narrow cell";
        EXPECT_LE(w.last(), wide.right());
    }
}

// A column caption wider than its column ends with an ellipsis within it;
// one that fits is shown whole.
TEST(GridDisplay, HeaderCaptionsEndWithAnEllipsisWhenTooWide) {
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Name, title or movement"), QStringLiteral("Year")});
    QTableView view;
    auto* header = new TElidingHeader(Qt::Horizontal, &view);
    view.setModel(&model);
    // The header takes over the view's model here. Its sections exist only from then on, so the
    // widths are set afterwards.
    view.setHorizontalHeader(header);
    header->resizeSection(0, 70);
    header->resizeSection(1, 200);
    const QString narrow = header->ShownCaption(0);
    EXPECT_TRUE(narrow.endsWith(QChar(0x2026))) << narrow.toStdString();
    // The ellipsis counts towards the width, so the shortened caption as a whole must be narrower
    // than the 70 pixel column.
    EXPECT_LT(header->fontMetrics().horizontalAdvance(narrow), 70);
    EXPECT_EQ(header->ShownCaption(1), QStringLiteral("Year"));
    // Widening the column brings back the full caption, which shows that the shortened text does
    // not replace the model's own.
    header->resizeSection(0, 400);
    EXPECT_EQ(header->ShownCaption(0), QStringLiteral("Name, title or movement"));
}
