// Saved views: the view document, its summary, and storing, listing,
// recovering and deleting views in SCRVIEWS.
#include "ScratchLibrary.h"
#include "UserMessages.h"
#include "ViewsKeeper.h"

#include <gtest/gtest.h>

namespace {

// Checks that a view's window geometry, panels and filters survive being written as an XML
// document, and that named views can be stored, replaced, listed, recovered and deleted. FillView
// supplies one view with characters that are special in XML, used both by the document tests,
// which need no database, and by the storage tests, which work on SCRVIEWS in a scratch library.
// Messages meant for the user are collected in a list, so that a refusal can be checked by its
// text as well as by its result.
void FillView(TViewsKeeper& fView) {
    fView.Height = 700;
    fView.Width = 1200;
    fView.Left = 40;
    fView.Top = 30;
    fView.cols.panelorder = "etComposer;etAlbum;etGenre";
    fView.cols.panelwidth = "200;150;100";
    fView.cols.panelfixed = "etComposition";
    fView.DBField = QStringList{"COMPOSER", "ALBUM", "GENRE"};
    fView.FilteredValue = QStringList{"Bach & Sons", "", "Dvořák: \"hi\" <now>"};
}

// Ids without a caption give an empty string, which makes the summary leave that panel out.
QString Caption(const QString& fId) {
    if (fId == "etComposer")
        return "Composer";
    if (fId == "etAlbum")
        return "Album";
    if (fId == "etComposition")
        return "Composition";
    return {};
}

TEST(ViewDocumentTest, DocumentLinesAndRoundTrip) {
    TViewsKeeper view(nullptr);
    FillView(view);
    const QStringList lines = view.ToXML().split("\r\n");
    ASSERT_EQ(lines.size(), 12);
    EXPECT_TRUE(lines[0].startsWith("<?xml"));
    EXPECT_EQ(lines[2], "<scr>700;1200;40;30</scr>");
    EXPECT_EQ(lines[3], "<panelorder>etComposer;etAlbum;etGenre</panelorder>");
    // The ampersand is written as a percent code, not as an XML entity, and reading has to turn it
    // back.
    EXPECT_EQ(lines[7], "<filter field=\"COMPOSER\" value=\"Bach %26 Sons\"/>");
    // A filter without a value still gets its line, because fields and values are matched by
    // position.
    EXPECT_EQ(lines[8], "<filter field=\"ALBUM\" value=\"\"/>");

    TViewsKeeper back(nullptr);
    back.FromXML(view.ToXML());
    EXPECT_EQ(back.Height, 700);
    EXPECT_EQ(back.Width, 1200);
    EXPECT_EQ(back.Left, 40);
    EXPECT_EQ(back.Top, 30);
    EXPECT_EQ(back.cols.panelorder, view.cols.panelorder);
    EXPECT_EQ(back.cols.panelwidth, view.cols.panelwidth);
    EXPECT_EQ(back.cols.panelfixed, view.cols.panelfixed);
    EXPECT_EQ(back.DBField, view.DBField);
    EXPECT_EQ(back.FilteredValue, view.FilteredValue);
}

TEST(ViewDocumentTest, GeometryPartsThatAreNotNumbersCountZero) {
    TViewsKeeper view(nullptr);
    // The order is height, width, left, top. "abc" is no number and the fourth part is absent, so
    // width and top become 0 while the parts around them keep their values.
    view.FromXML("<root><scr>700;abc;40</scr></root>");
    EXPECT_EQ(view.Height, 700);
    EXPECT_EQ(view.Width, 0);
    EXPECT_EQ(view.Left, 40);
    EXPECT_EQ(view.Top, 0);
}

TEST(ViewDocumentTest, SummaryNamesEachPanelWithItsValueThenTheFixedPanel) {
    TViewsKeeper view(nullptr);
    FillView(view);
    view.cols.panelorder = "etComposer;etAlbum;bogus";
    // "Composer" has a filter value, "Album" has an empty one and shows its caption alone, and
    // "bogus" has no caption and is dropped together with the third value.
    EXPECT_EQ(view.ColumnsStrings(Caption), "Composer = Bach & Sons\r\nAlbum\r\nComposition");
}

class ViewsKeeperTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(oLib.Open());
        quorvel::SetMessageHandler([this](quorvel::TMessageKind, const QString& fText) {
            oMessages << fText;
            return false;
        });
    }
    // The handler captures the fixture, so it must be taken out before the fixture is destroyed.
    void TearDown() override { quorvel::SetMessageHandler({}); }
    ScratchLibrary oLib;
    QStringList oMessages;
};

TEST_F(ViewsKeeperTest, SaveReplaceListRecoverDelete) {
    TViewsKeeper keeper(oLib.DB.get());
    EXPECT_FALSE(keeper.IsThereData());
    FillView(keeper);
    ASSERT_TRUE(keeper.Save("Bach's view"));
    // Four zeros stand for a maximised window and must be stored like other numbers.
    keeper.Height = keeper.Width = keeper.Left = keeper.Top = 0; // maximised
    ASSERT_TRUE(keeper.Save("Other"));
    keeper.cols.panelorder = "etArtist";
    ASSERT_TRUE(keeper.Save("Other")); // replaces
    EXPECT_TRUE(keeper.IsThereData());

    QStringList labels;
    keeper.GetViewLabels(labels);
    labels.sort();
    EXPECT_EQ(labels, (QStringList{"Bach's view", "Other"}));

    // A second object has none of the values in memory, so what it shows was read from the table.
    TViewsKeeper reader(oLib.DB.get());
    ASSERT_TRUE(reader.Recover("Other"));
    EXPECT_EQ(reader.cols.panelorder, "etArtist");
    EXPECT_EQ(reader.Height + reader.Width + reader.Left + reader.Top, 0);
    // Recovering another view replaces the zeros left by "Other".
    ASSERT_TRUE(reader.Recover("Bach's view"));
    EXPECT_EQ(reader.Width, 1200);
    EXPECT_EQ(reader.FilteredValue, keeper.FilteredValue);
    EXPECT_TRUE(oMessages.isEmpty());

    EXPECT_FALSE(reader.Recover("Nope"));
    ASSERT_EQ(oMessages.size(), 1);
    EXPECT_EQ(oMessages[0], "Sorry! Cannot find the item Nope");

    ASSERT_TRUE(keeper.Delete("Other"));
    keeper.GetViewLabels(labels);
    EXPECT_EQ(labels, QStringList{"Bach's view"});
    EXPECT_TRUE(keeper.GetSettingForView("Other").isEmpty());
}

TEST_F(ViewsKeeperTest, NamesTheTableCannotHoldAreRefusedWithAMessage) {
    TViewsKeeper keeper(oLib.DB.get());
    FillView(keeper);
    // The limit counts characters, not bytes: 100 of these take 200 bytes in UTF-8 and are
    // accepted below, while 101 are refused.
    EXPECT_FALSE(keeper.Save(QString(101, QChar(0x00E9)))); // 101 characters
    EXPECT_FALSE(keeper.Save("   "));
    EXPECT_EQ(oMessages.size(), 2);
    EXPECT_FALSE(keeper.IsThereData());

    const QString longest(100, QChar(0x00E9));
    ASSERT_TRUE(keeper.Save(longest));
    QStringList labels;
    keeper.GetViewLabels(labels);
    EXPECT_EQ(labels, QStringList{longest});
}

TEST_F(ViewsKeeperTest, AMissingTableIsReportedAndCreatedAgainOnSave) {
    oLib.Exec("DROP TABLE SCRVIEWS");
    TViewsKeeper keeper(oLib.DB.get());
    // Asking for data stays silent without the table; the one message comes from Recover.
    EXPECT_FALSE(keeper.IsThereData());
    EXPECT_FALSE(keeper.Recover("x"));
    ASSERT_EQ(oMessages.size(), 1);
    EXPECT_EQ(oMessages[0], "You need to first save a view");

    FillView(keeper);
    // Save creates the missing table before it stores the view.
    ASSERT_TRUE(keeper.Save("again"));
    EXPECT_TRUE(keeper.Recover("again"));
    EXPECT_EQ(keeper.cols.panelfixed, "etComposition");
}

} // namespace
