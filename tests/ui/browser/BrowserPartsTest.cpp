// The browser's parts without a library: layout texts, panel dragging and
// count limits, count lines in both languages, the album-artists filter, the
// column dialog, the panel models and widgets over hand-made rows, the web
// link and booklet rules, and tracks made from titles rows.
#include "browser/AlbumArtistFilter.h"
#include "browser/BrowserLayout.h"
#include "browser/ColumnDialog.h"
#include "browser/ExternalOpen.h"
#include "browser/PanelKinds.h"
#include "browser/PanelModels.h"
#include "browser/PanelNavBar.h"
#include "browser/SelectionPanel.h"
#include "browser/TrackTransfer.h"

#include "DBColumnStore.h"
#include "player/QueueView.h"
#include "Language.h"
#include "Translate.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace quorvel::browser;
using quorvel::db::TResultSnapshot;

// Drives the album browser from its plain rules up to its widgets: layout texts and filters are
// called directly, while models and panels get snapshots built by rows() and are then worked with
// keys, clicks and direct calls. Panel tests attach a spy to the Selected signal, since the line
// between moving the current row and choosing one is the main rule they hold. Each test builds its
// own objects; what they share is the interface language, which a TLanguage local changes and puts
// back. PrintTo has to sit in the global namespace beside QString, where GoogleTest finds it by
// argument lookup and prints readable text when a comparison fails.
inline void PrintTo(const QString& fText, std::ostream* fOut) {
    *fOut << '"' << fText.toStdString() << '"';
}

namespace {

// Switches to a language for one test and back to English.
struct TLanguage {
    // Here 1 stands for English and 2 for French. Keep the object in a named local: the destructor
    // then runs at the end of the scope, even when an ASSERT leaves the test early.
    explicit TLanguage(int fLanguage) { quorvel::ui::SwitchLanguage(fLanguage); }
    // Goes to English whatever the language was before, so a nested TLanguage would not bring back
    // the outer one.
    ~TLanguage() { quorvel::ui::SwitchLanguage(1); }
};

// A snapshot of text rows under the given column names.
TResultSnapshot rows(const QStringList& fColumns, const QList<QStringList>& fRows);

} // namespace

// --- layout texts ---

TEST(BrowserLayout, StartsWithTheOtherPresetAndItsTexts) {
    // The order and width texts run in parallel: item i of one belongs to item i of the other, so
    // five panels come with five widths and the first panel gets 157.
    TBrowserLayout l;
    EXPECT_EQ(l.OrderText(), "etArtist;etAlbumArtists;etGenre;etComposer;etEpoque");
    EXPECT_EQ(l.FixedText(), "etAlbum");
    EXPECT_EQ(l.WidthText(), "157;100;100;100;100");
}

TEST(BrowserLayout, ReadsTheOrderKeepingSevenFloatingPanels) {
    struct Case {
        const char* Text;
        const char* Expected;
    } cases[] = {
        // Nine valid identifiers: the first seven only.
        {"etArtist;etAlbumArtists;etGenre;etComposer;etInstruments;etEpoque;etGrouping;ettech;etcust1",
         "etArtist;etAlbumArtists;etGenre;etComposer;etInstruments;etEpoque;etGrouping"},
        // The fixed panels and unknown names are dropped, the rest close up.
        {"etComposer;etAlbum;etGenre;nonsense;etComposition", "etComposer;etGenre"},
        // Identifiers compare without case, a panel shows once.
        {"ETCOMPOSER;etGenre;etComposer", "etComposer;etGenre"},
        // An empty text changes nothing.
        {"", "etArtist;etAlbumArtists;etGenre;etComposer;etEpoque"},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh layout, because a text that changes nothing shows what was there
        // before; the empty case expects the starting order, not the result of the previous case.
        TBrowserLayout l;
        l.ReadOrder(QString::fromLatin1(c.Text));
        EXPECT_EQ(l.OrderText(), QString::fromLatin1(c.Expected)) << c.Text;
    }
}

TEST(BrowserLayout, ReadsTheFixedPanelAndWidths) {
    TBrowserLayout l;
    // Starts from the composition so that the next two outcomes can be told apart: an unknown name
    // keeps the current panel, while a known tag that cannot be the fixed panel falls back to the
    // albums.
    l.ReadFixed("etComposition");
    EXPECT_EQ(l.Fixed, etComposition);
    l.ReadFixed("unknown");
    EXPECT_EQ(l.Fixed, etComposition);
    l.ReadFixed("etGenre"); // another tag: the albums
    EXPECT_EQ(l.Fixed, etAlbum);

    // Three shown panels mean three width slots, which still hold 157, 100 and 100 before the
    // widths are read.
    l.ReadOrder("etComposer;etGenre;etEpoque");
    // Slot 0 takes the number in front of "px" and becomes 120, and slot 2 becomes 90.
    l.ReadWidths("120px;abc;90;300");
    EXPECT_EQ(l.WidthText(), "120;100;90"); // slot 1 left as it was, item 4 beyond the shown slots
    // Digits that overflow give 40, unlike text without digits, which keeps the old width. The 7
    // is taken as it is, so 40 is not a lower limit applied while reading.
    l.ReadWidths("99999999999999;7");
    EXPECT_EQ(l.WidthText(), "40;7;90"); // too long to be a number
    l.ReadWidths("55"); // fewer items than panels: only the first slot
    EXPECT_EQ(l.WidthText(), "55;7;90");
}

TEST(BrowserLayout, DraggingAPanelPutsItAtTheTargetsPlace) {
    const QList<TEnumTags> four = {etArtist, etGenre, etComposer, etEpoque};
    // The panel is taken out and put back at the index the target had before. The artist goes to
    // index 2, the composer's old place, so a move to the right ends up behind the target.
    EXPECT_EQ(TBrowserLayout::MovePanel(four, etArtist, etComposer),
              (QList<TEnumTags>{etGenre, etComposer, etArtist, etEpoque}));
    // With the same rule, a move to the left ends up in front of the target: the period goes to
    // index 1 and pushes the genre to 2.
    EXPECT_EQ(TBrowserLayout::MovePanel(four, etEpoque, etGenre),
              (QList<TEnumTags>{etArtist, etEpoque, etGenre, etComposer}));
    EXPECT_EQ(TBrowserLayout::MovePanel(four, etAlbum, etGenre), four); // not shown: nothing
}

TEST(BrowserLayout, PanelCountErrorsInBothLanguages) {
    // An empty text is the answer for an allowed count, so callers can test the text itself for an
    // error.
    EXPECT_EQ(TBrowserLayout::MenuCountError(3), QString());
    EXPECT_EQ(TBrowserLayout::MenuCountError(0), "You must choose at least one column");
    // The menu adds one panel at a time, so its text speaks of one more. The dialog can be far
    // over the limit and says how many must go: 8 - 7 = 1 in the singular, 11 - 7 = 4 in the
    // plural.
    EXPECT_EQ(TBrowserLayout::MenuCountError(8),
              "You must choose a maximum of 7 columns\nSorry! I cannot add one more");
    EXPECT_EQ(TBrowserLayout::DialogCountError(8),
              "You must choose a maximum of 7 columns\nSorry! Please remove 1 column");
    EXPECT_EQ(TBrowserLayout::DialogCountError(11),
              "You must choose a maximum of 7 columns\nSorry! Please remove 4 columns");
    TLanguage french(2);
    EXPECT_EQ(TBrowserLayout::DialogCountError(9),
              "Vous devez choisir un maximum de 7 colonnes\nDésolé! S'il vous plaît supprimez 2 colonnes");
}

// --- count lines ---

TEST(CountLine, CountsOrNamesInEnglishAndFrench) {
    // The last argument says whether there is a result set at all. With one, the count picks the
    // plural, the singular or the "No ..." form; without one the line stays empty, so a panel not
    // yet filled does not claim zero entries.
    EXPECT_EQ(CountLine(etComposer, 12, true), "All (12 composers)");
    EXPECT_EQ(CountLine(etComposer, 1, true), "All (1 composer)");
    EXPECT_EQ(CountLine(etComposer, 0, true), "No composer");
    EXPECT_EQ(CountLine(etEpoque, 0, true), "No period");
    EXPECT_EQ(CountLine(etAlbumArtists, 2, true), "All (2 performers)");
    EXPECT_EQ(CountLine(etGrouping, 1, true), "All (1 group)");
    EXPECT_EQ(CountLine(ettech, 3, true), "All (3 Audio Spec.)"); // kept as written
    EXPECT_EQ(CountLine(etComposer, 5, false), QString());        // no result set
    TLanguage french(2);
    EXPECT_EQ(CountLine(etComposer, 12, true), "Tous (12 compositeurs)");
    EXPECT_EQ(CountLine(etEpoque, 0, true), "Pas de période");
    EXPECT_EQ(CountLine(etAlbumArtists, 1, true), "Tous (1 interprète)");
}

// --- album-artists filter ---

TEST(AlbumArtistFilter, ChoicesFromBracketsAndTheNamesTheyLetThrough) {
    const QString ensemble = "Ensemble/Orchestra";
    const QStringList names = {"X [cello]", "Y [Cello]", "Z"};
    // "cello" and "Cello" fold into one choice, shown in lower case. Z has no bracket, and that is
    // what brings in the ensemble choice.
    EXPECT_EQ(AlbumArtistChoices(names, ensemble), (QStringList{"cello", ensemble}));
    // Brackets that touch are joined with " & ", while text standing between two brackets is kept
    // as the joiner. A name without brackets gives an empty role.
    EXPECT_EQ(BracketRole("Kremer [violin][piano]"), "violin & piano");
    EXPECT_EQ(BracketRole("W [violin] and [piano]"), "violin and piano");
    EXPECT_EQ(BracketRole("Berliner Philharmoniker"), QString());

    // The two cellists have a role, so the ensemble choice drops them; the name without a bracket
    // stays.
    QStringList kept;
    for (const QString& n : names)
        if (AlbumArtistPasses(n, {ensemble}, ensemble))
            kept << n;
    EXPECT_EQ(kept, QStringList{"Z"});
    // The whole joined role is compared, without case. A violinist alone therefore does not pass
    // the choice "violin & piano", although the word occurs in it.
    EXPECT_TRUE(AlbumArtistPasses("Kremer [Violin][piano]", {"violin & piano"}, ensemble));
    EXPECT_FALSE(AlbumArtistPasses("Kremer [violin]", {"violin & piano"}, ensemble));
}

// --- column dialog ---

TEST(ColumnDialog, PresetsOrderAndLimits) {
    TColumnDialog d({etArtist, etGenre}, etAlbum);
    // The dialog deals in 11 floating tags, and those not shown are available: 11 - 2 = 9 here,
    // and 11 - 5 = 6 after the preset. The fixed panel is held apart and does not enter this
    // count.
    EXPECT_EQ(d.Available().size(), 9);
    d.ApplyPreset(TPreset::Classical);
    EXPECT_EQ(d.Order(), (QList<TEnumTags>{etEpoque, etComposer, etGenre, etInstruments, etAlbumArtists}));
    EXPECT_EQ(d.Fixed(), etComposition);
    EXPECT_EQ(d.Available().size(), 6);

    d.MoveShown(0, 2); // the period takes the genre's place
    EXPECT_EQ(d.Order(), (QList<TEnumTags>{etComposer, etGenre, etEpoque, etInstruments, etAlbumArtists}));
    // After the move the composer is at index 0. A hidden item is appended to the end of the
    // available list rather than returned to an earlier place.
    d.HideItem(0);
    EXPECT_EQ(d.Available().last(), quorvel::TagCaption(etComposer));

    // The dialog lets the user pass the limit of seven for the moment; CheckError is what reports
    // it, with 11 - 7 = 4 columns to remove.
    d.ShowAll();
    EXPECT_EQ(d.Order().size(), 11);
    EXPECT_EQ(d.CheckError(), TBrowserLayout::DialogCountError(11));
    d.HideAll();
    EXPECT_EQ(d.CheckError(), "You must choose at least one column");

    // A preset replaces both the order and the fixed panel, so it also leads out of the empty
    // state and turns the composition back into the album.
    d.ApplyPreset(TPreset::Jazz);
    EXPECT_EQ(d.Order(), TBrowserLayout::PresetPanels(TPreset::Jazz));
    EXPECT_EQ(d.Fixed(), etAlbum);
    EXPECT_EQ(d.CheckError(), QString());
    // A language switch renames the items but keeps the choice.
    TLanguage french(2);
    // Shown() gives captions in the current language, whereas Order() gives tags, which is why the
    // choice outlasts the renaming.
    EXPECT_EQ(d.Shown().first(), "Artiste");
    EXPECT_EQ(d.Order(), TBrowserLayout::PresetPanels(TPreset::Jazz));
}

// --- models and panels ---

namespace {

// Builds the store in the order the steps depend on: columns first, then each row is inserted
// before its cells are set. Every column is a text column whose name serves for both name fields,
// so the panels can find their data by the names given here.
TResultSnapshot rows(const QStringList& fColumns, const QList<QStringList>& fRows) {
    auto store = std::make_shared<quorvel::db::TColumnStore>();
    std::vector<quorvel::db::TColumnInfo> info;
    for (const QString& c : fColumns)
        info.push_back({c, c, {}, TDBFieldType::Text, 100});
    store->SetColumns(info);
    for (int r = 0; r < fRows.size(); ++r) {
        store->InsertRow(r);
        // value() gives an empty text when a row has fewer cells than there are columns, where
        // indexing would go out of range.
        for (int c = 0; c < fColumns.size(); ++c)
            store->Set(r, c, fRows[r].value(c));
    }
    return TResultSnapshot(store);
}

// Lists use NDX as the key, so the key is one more than the row. Brahms alone starts with "br",
// which makes the typing test land on one certain row.
TResultSnapshot composers() {
    return rows({"NDX", "COMPOSER"}, {{"1", "Bach"}, {"2", "Bartók"}, {"3", "Brahms"}, {"4", "Chopin"}});
}

// Trees use CODE as the key instead of NDX, and a parent code of "-1" marks a top node. The last
// row names a parent "03" that has no row of its own.
TResultSnapshot genres() {
    return rows({"NDX", "CODE", "PARENTCODE", "GENREIO"}, {{"1", "01", "-1", "Classical"},
                                                          {"2", "0101", "01", "Baroque"},
                                                          {"3", "010101", "0101", "Concerto"},
                                                          {"4", "02", "-1", "Jazz"},
                                                          {"5", "0301", "03", "Orphan"}});
}

} // namespace

TEST(PanelModels, TreeFollowsParentCodes) {
    TPanelTreeModel m(QStringLiteral("GENREIO"));
    m.SetSnapshot(genres());
    // NodeCount covers all levels, while rowCount without a parent counts the top nodes alone,
    // hence 5 against 3.
    EXPECT_EQ(m.NodeCount(), 5);
    EXPECT_EQ(m.rowCount(), 3); // Classical, Jazz and the node whose parent is not listed
    const QModelIndex concerto = m.IndexOfKey("010101");
    ASSERT_TRUE(concerto.isValid());
    EXPECT_EQ(concerto.data().toString(), "Concerto");
    EXPECT_EQ(concerto.parent().data().toString(), "Baroque");
    EXPECT_EQ(concerto.parent().parent().data().toString(), "Classical");
    EXPECT_FALSE(concerto.parent().parent().parent().isValid());
    // Looks a node up by its shown value rather than its key, then reads the code back through
    // KeyRole.
    EXPECT_EQ(m.IndexOfValue("GENREIO", "Jazz").data(KeyRole).toString(), "02");
}

TEST(SelectionPanel, TypingMovesTheRowAndOnlyEnterOrAClickChooses) {
    TSelectionPanel panel(etComposer);
    panel.resize(200, 300);
    panel.show();
    // The spy is attached before the first fill, so a report sent by SetRows itself would also be
    // counted and break the zero expected below.
    QSignalSpy reported(&panel, &TSelectionPanel::Selected);
    panel.SetRows(composers());
    EXPECT_EQ(panel.CountText(), "All (4 composers)");
    QAbstractItemView* view = panel.View();
    view->setFocus();
    // Jumps to the first match as typing in the view does. The current row moves to Brahms, but
    // the panel must not treat that as a choice.
    view->keyboardSearch("br");
    EXPECT_EQ(view->currentIndex().data().toString(), "Brahms");
    EXPECT_EQ(reported.count(), 0);
    EXPECT_FALSE(panel.HasSelection());

    // Enter turns the current row into the choice: one report, the key "3" from NDX, and the count
    // line switches to the chosen name in bold.
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(reported.count(), 1);
    EXPECT_TRUE(panel.HasSelection());
    EXPECT_EQ(panel.Key(), "3");
    EXPECT_EQ(panel.CountText(), "Brahms");
    EXPECT_TRUE(panel.CountBold());

    // Reset keeps the count line until the next refresh; a click on the
    // count line reports even without a choice.
    panel.Reset();
    auto* countLine = panel.findChild<QLabel*>("LbTotal");
    EXPECT_EQ(countLine->text(), "Brahms");
    QTest::mouseClick(countLine, Qt::LeftButton);
    EXPECT_EQ(reported.count(), 2);
    EXPECT_EQ(countLine->text(), "Brahms");
    // Filling the panel again, even with its own rows, is what brings the count line back in step
    // with the choice, now empty.
    panel.SetRows(panel.Rows()); // the answer to that report
    EXPECT_EQ(countLine->text(), "All (4 composers)");

    // An unknown key returns false and reports nothing; a known key moves the row, makes it the
    // choice and reports, just as a click would.
    EXPECT_FALSE(panel.GoToKey("99"));
    EXPECT_EQ(reported.count(), 2);
    EXPECT_TRUE(panel.GoToKey("2"));
    EXPECT_EQ(panel.Caption(), "Bartók");
    EXPECT_EQ(reported.count(), 3);
}

TEST(SelectionPanel, TreeExpandsToTheChosenCode) {
    TSelectionPanel panel(etGenre);
    panel.resize(200, 300);
    panel.show();
    panel.SetRows(genres());
    EXPECT_EQ(panel.RowCount(), 5);
    ASSERT_TRUE(panel.GoToKey("010101"));
    auto* tree = qobject_cast<QTreeView*>(panel.View());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->currentIndex().data().toString(), "Concerto");
    // The chosen node lies two levels down, so both ancestors must be open for it to be visible.
    EXPECT_TRUE(tree->isExpanded(tree->currentIndex().parent()));
    EXPECT_TRUE(tree->isExpanded(tree->currentIndex().parent().parent()));
    EXPECT_EQ(panel.Caption(), "Concerto");
    EXPECT_EQ(panel.Key(), "010101");
}

TEST(SelectionPanel, NavigationBarMovesTheRowWithoutChoosing) {
    QList<QStringList> names;
    // Forty rows are more than the panel can show at once, so paging has room to work. Row i - 1
    // holds key i, and the padded numbers keep the names the same length.
    for (int i = 1; i <= 40; ++i)
        names << QStringList{QString::number(i), QStringLiteral("Composer %1").arg(i, 2, 10, QLatin1Char('0'))};
    TSelectionPanel panel(etComposer);
    panel.resize(200, 300);
    panel.show();
    QSignalSpy reported(&panel, &TSelectionPanel::Selected);
    panel.SetRows(rows({"NDX", "COMPOSER"}, names));
    TPanelNavBar* nav = panel.NavBar();
    ASSERT_NE(nav, nullptr);
    // Clicks the real button and returns the row that is current afterwards. EXPECT is used
    // because ASSERT returns without a value, which a lambda that returns a row cannot do; the
    // second check then skips the click on a missing or disabled button.
    auto press = [&](const char* fButton) {
        auto* b = nav->findChild<QToolButton*>(fButton);
        EXPECT_TRUE(b && b->isEnabled()) << fButton;
        if (b && b->isEnabled())
            QTest::mouseClick(b, Qt::LeftButton);
        return panel.View()->currentIndex().row();
    };
    auto enabled = [&](const char* fButton) { return nav->findChild<QToolButton*>(fButton)->isEnabled(); };
    // The page size depends on the row height of the style, so it is asked for instead of fixed.
    // Above 1, a page differs from a single step; below 20, a page and one step more still fit
    // into the 40 rows.
    const int page = nav->PageRows();
    ASSERT_GT(page, 1);
    ASSERT_LT(page, 20);
    EXPECT_FALSE(enabled("NavGoToBookmark")); // nothing saved yet

    EXPECT_EQ(press("NavNext"), 0); // no current row yet: the first
    EXPECT_FALSE(enabled("NavPrior"));
    EXPECT_FALSE(enabled("NavFirst"));
    // With a page of 12 the rows run 0, 12, 13, 1 and then 0, because the last page step is cut
    // off at the top.
    EXPECT_EQ(press("NavNextPage"), page);
    EXPECT_EQ(press("NavNext"), page + 1);
    EXPECT_EQ(press("NavPriorPage"), 1);
    EXPECT_EQ(press("NavPriorPage"), 0); // stops at the top
    EXPECT_EQ(press("NavLast"), 39);
    EXPECT_FALSE(enabled("NavNext"));
    EXPECT_FALSE(enabled("NavNextPage"));
    EXPECT_EQ(press("NavPrior"), 38);
    EXPECT_EQ(press("NavFirst"), 0);
    // Moving is not choosing: no report, no choice, the count line unchanged.
    EXPECT_EQ(reported.count(), 0);
    EXPECT_FALSE(panel.HasSelection());
    EXPECT_EQ(panel.CountText(), "All (40 composers)");

    // The bookmark keeps the row's key: found again after a refill that
    // moved it, refused once the row is gone.
    panel.View()->setCurrentIndex(panel.View()->model()->index(5, 0));
    press("NavSaveBookmark");
    EXPECT_EQ(nav->Bookmark(), "6");
    press("NavLast");
    // Key "6" moves from row 5 to row 34 here, so a bookmark that stored the row number would land
    // on another composer.
    QList<QStringList> reversed(names.rbegin(), names.rend());
    panel.SetRows(rows({"NDX", "COMPOSER"}, reversed));
    press("NavGoToBookmark");
    EXPECT_EQ(panel.View()->currentIndex().data().toString(), "Composer 06");
    // Drops the keys 1 to 10 and with them the bookmarked one. The failed jump must return false
    // and leave the current row at 2.
    panel.SetRows(rows({"NDX", "COMPOSER"}, names.mid(10)));
    panel.View()->setCurrentIndex(panel.View()->model()->index(2, 0));
    EXPECT_FALSE(nav->GoToBookmark());
    EXPECT_EQ(panel.View()->currentIndex().row(), 2);
    // Bookmark jumps and refills are moves as well, so the count of reports is still zero.
    EXPECT_EQ(reported.count(), 0);

    // An empty list: every move is off.
    panel.SetRows(rows({"NDX", "COMPOSER"}, {}));
    for (const char* b : {"NavFirst", "NavPriorPage", "NavPrior", "NavNext", "NavNextPage", "NavLast",
                          "NavSaveBookmark", "NavGoToBookmark"})
        EXPECT_FALSE(enabled(b)) << b;
    EXPECT_FALSE(nav->Move(TPanelNavBar::TMove::Last));

    // Hints in both languages; trees have no bar.
    EXPECT_EQ(nav->findChild<QToolButton*>("NavNextPage")->toolTip(), "Next page");
    {
        // The inner block ends the French part before the last hint is read, which shows that an
        // existing bar also follows the switch back.
        TLanguage french(2);
        EXPECT_EQ(nav->findChild<QToolButton*>("NavNextPage")->toolTip(), "Page suivante");
        EXPECT_EQ(nav->findChild<QToolButton*>("NavGoToBookmark")->toolTip(), "Aller au signet");
    }
    EXPECT_EQ(nav->findChild<QToolButton*>("NavPrior")->toolTip(), "Prior");
    TSelectionPanel tree(etGenre);
    EXPECT_EQ(tree.NavBar(), nullptr);
}

TEST(SelectionPanel, TreesStayFullyOpenThroughRefills) {
    TSelectionPanel panel(etGenre);
    panel.resize(200, 300);
    panel.show();
    panel.SetRows(genres());
    auto* tree = qobject_cast<QTreeView*>(panel.View());
    ASSERT_NE(tree, nullptr);
    // Collapsing and expanding do not touch the model, so this index stays usable up to the next
    // SetRows.
    const QModelIndex baroque = qobject_cast<TPanelTreeModel*>(tree->model())->IndexOfKey("0101");
    EXPECT_TRUE(tree->isExpanded(baroque));
    // Closes everything first, so that the checks below depend on ExpandAll and not on the state
    // left by the fill.
    tree->collapseAll();
    panel.ExpandAll();
    EXPECT_TRUE(tree->isExpanded(baroque));
    EXPECT_TRUE(tree->isExpanded(baroque.parent()));

    // New rows: the tree opens fully again.
    TResultSnapshot more = rows({"NDX", "CODE", "PARENTCODE", "GENREIO"}, {{"1", "01", "-1", "Classical"},
                                                                           {"2", "0101", "01", "Baroque"},
                                                                           {"6", "010102", "0101", "Suite"},
                                                                           {"7", "0102", "01", "Romantic"},
                                                                           {"8", "010201", "0102", "Lied"}});
    panel.SetRows(more);
    const auto* model = qobject_cast<TPanelTreeModel*>(tree->model());
    // These are the codes that have children in the new rows. Each is looked up again, since
    // indexes taken before the refill belong to the old rows.
    for (const char* code : {"01", "0101", "0102"})
        EXPECT_TRUE(tree->isExpanded(model->IndexOfKey(code))) << code;
}

TEST(SelectionPanel, FixedPanelRowsAreDraggedToTheQueueUnderTheirPanelsName) {
    for (TEnumTags tag : {etAlbum, etComposition}) {
        TSelectionPanel panel(tag);
        // The shown column has to match the tag, so its name changes with the panel while the keys
        // stay the same.
        panel.SetRows(rows({"NDX", tag == etAlbum ? "ALBUM" : "COMPOSITION"}, {{"7", "One"}, {"9", "Two"}}));
        QAbstractItemView* view = panel.View();
        EXPECT_TRUE(view->dragEnabled());
        const QModelIndexList both = {view->model()->index(0, 0), view->model()->index(1, 0)};
        // mimeData() hands the object over to its caller, so the test owns it and must free it.
        std::unique_ptr<QMimeData> mime(view->model()->mimeData(both));
        ASSERT_TRUE(mime);
        EXPECT_EQ(TQueueView::SourceOf(mime.get()), TQueueView::esrcFixedPanel);
        // The payload is the NDX keys joined with semicolons in row order, not the names or the
        // row numbers.
        EXPECT_EQ(mime->data(TPanelListModel::KeysMimeType()), "7;9");
    }
    // The floating panels' rows are not dragged out.
    TSelectionPanel composers(etComposer);
    EXPECT_FALSE(composers.View()->dragEnabled());
}

TEST(SelectionPanel, AlbumArtistFilterNarrowsTheListAndItsCount) {
    TSelectionPanel panel(etAlbumArtists);
    panel.SetRows(rows({"NDX", "ALBUMARTIST"}, {{"1", "X [cello]"}, {"2", "Y [cello]"}, {"3", "Z"}}));
    // The filter works on the rows already in the panel, and the count line follows the listed
    // names: one of three is left, so the singular is used.
    panel.SetNameFilter({"Ensemble/Orchestra"});
    EXPECT_EQ(panel.ListedNames(), QStringList{"Z"});
    EXPECT_EQ(panel.CountText(), "All (1 performer)");
    // An empty choice list means no filter. All three rows come back without another SetRows, so
    // filtering does not discard them.
    panel.SetNameFilter({});
    EXPECT_EQ(panel.RowCount(), 3);
}

// --- links and booklets ---

TEST(ExternalOpen, OnlyHttpAndHttpsLinksOpen) {
    struct Case {
        const char* Link;
        bool Opens;
    } cases[] = {
        {"http://example.org/a", true},   {"HTTPS://example.org/b?x=1", true}, {" https://example.org ", true},
        {"file:///etc/passwd", false},    {"javascript:alert(1)", false},      {"/usr/bin/xterm", false},
        {"ftp://example.org/f", false},   {"http:///nohost", false},           {"xdg-open http://a.b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeWebLink(QString::fromLatin1(c.Link)).isValid(), c.Opens) << c.Link;
}

TEST(ExternalOpen, EachBookletOfAFolderOnceRegularFilesOnly) {
    // The folder and its contents are removed when this object goes out of scope, so it must
    // outlive the search.
    QTemporaryDir dir;
    const QString d = dir.path();
    for (const char* f : {"/a.flac", "/b.flac", "/Booklet.pdf", "/notes.PDF", "/cover.jpg", "/sub/deep.pdf"}) {
        // Creates the parent folder first, which matters for "/sub/deep.pdf". The files stay
        // empty, so a booklet is recognised by its name and not by its content.
        QDir().mkpath(QFileInfo(d + f).absolutePath());
        QFile file(d + f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(d + "/folder.pdf");                          // a folder named like a booklet
    QFile::link(d + "/cover.jpg", d + "/link.pdf");            // a link, not a regular file
    // Two albums whose first titles share a folder.
    const QStringList found = PdfFilesBeside({d + "/a.flac", d + "/b.flac"});
    EXPECT_EQ(found, (QStringList{d + "/Booklet.pdf", d + "/notes.PDF"}));
}

// --- tracks ---

TEST(TrackTransfer, RowsBecomeTracksInPlayOrder) {
    const TResultSnapshot titles =
        rows({"NDX", "FILEDIR", "FILENAME", "ALBUM", "CDNUMBER", "TRACKNUMBER", "DURATION", "TITLE"},
             {{"1", "/m/b", "t3.flac", "B", "1", "1", "01:00", "b1"},
              {"2", "/m/a/", "t2.flac", "A", "2", "1", "75:30", "a21"},
              {"3", "/m/a", "t1.flac", "A", "1", "2", "bad", "a12"},
              {"4", "/m/a", "t0.flac", "A", "1", "10", "3:07", "a110"}});
    // PlayOrder supplies the row sequence and TracksOfRows builds the tracks in it. Album comes
    // first, then disc, then track, the last compared as a number: 2 before 10, where text order
    // would reverse them.
    const TTrackArray tracks = TracksOfRows(titles, PlayOrder(titles, etAlbum));
    // Stops the test on a wrong count, because the checks below index into the array.
    ASSERT_EQ(tracks.size(), 4u);
    QStringList order;
    for (const auto& t : tracks)
        order << t->Title;
    EXPECT_EQ(order, (QStringList{"a12", "a110", "a21", "b1"}));
    // One folder is written with a closing slash and one without; both paths must end up with
    // exactly one slash before the file name.
    EXPECT_EQ(tracks[0]->FilePath, "/m/a/t1.flac");
    EXPECT_EQ(tracks[2]->FilePath, "/m/a/t2.flac");
    EXPECT_EQ(tracks[1]->TrackNumber, 10);
    // Durations are fractions of a day: 75:30 is 4530 seconds, divided by 86400.
    EXPECT_DOUBLE_EQ(tracks[2]->Duration, (3600 + 15 * 60 + 30) / 86400.0); // minutes carry into hours
    // A text that is no duration gives zero and the track is still made. The same holds for values
    // out of range: 1500 minutes are 25 hours, and 75 is too much for the seconds.
    EXPECT_EQ(tracks[0]->Duration, 0.0);
    EXPECT_EQ(DurationOfText("1500:00"), 0.0); // past a day
    EXPECT_EQ(DurationOfText("3:75"), 0.0);
}
