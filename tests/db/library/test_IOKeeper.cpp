// The per-library layout: its document, the reader defaults, the grid layout
// stored beside it, the default row and the library's scan folders.
#include "IOKeeper.h"
#include "ScratchLibrary.h"

#include <gtest/gtest.h>

namespace {

// The nine values differ from one another and from the reader defaults, so a value that is lost,
// or swapped with another, makes the comparison with this record fail.
TColumnsSettingRec FullRecord() {
    TColumnsSettingRec r;
    r.panelorder = "etComposer;etComposition;etAlbum";
    r.panelwidth = "200;180;150";
    r.picwidth = "128";
    r.panelfixed = "etAlbum";
    r.flavor = "Classical";
    r.playrecord = "3";
    r.LinesClassical = "YY@etComposer@etTitle";
    r.LinesNonClassical = "YY@etArtist@etTitle";
    // The ampersand and angle brackets are markup in XML, so this path only survives if the writer
    // escapes them. The bar separates two folders.
    r.RootPath = "/music/A & B|/music/<Dvořák>";
    return r;
}

TEST(LayoutDocumentTest, RoundTripsEveryValueWithoutBlankLines) {
    const QString doc = TIOKeeperClass::LayoutDocument(FullRecord());
    EXPECT_TRUE(doc.startsWith("<?xml")) << doc.toStdString();
    // Splitting a text that ends in a line break yields an empty last piece, so this loop also
    // rules out a trailing CR LF.
    for (const QString& line : doc.split("\r\n"))
        EXPECT_FALSE(line.trimmed().isEmpty());
    TColumnsSettingRec back;
    EXPECT_TRUE(TIOKeeperClass::ReadLayoutDocument(doc, back));
    EXPECT_EQ(back, FullRecord());
}

TEST(LayoutDocumentTest, ReaderDefaultsFillWhatTheDocumentLacks) {
    const TColumnsSettingRec defaults = TIOKeeperClass::ReaderDefaults();
    EXPECT_EQ(defaults.LinesClassical, "YY@etComposer;etComposition@etTitle;etAlbumArtists");
    EXPECT_EQ(defaults.LinesNonClassical, "YY@etArtist;etAlbum@etTitle;etAlbumArtists");

    TColumnsSettingRec onlyFlavor;
    onlyFlavor.flavor = "Jazz";
    TColumnsSettingRec back;
    EXPECT_TRUE(TIOKeeperClass::ReadLayoutDocument(TIOKeeperClass::LayoutDocument(onlyFlavor), back));
    EXPECT_EQ(back.flavor, "Jazz");
    EXPECT_EQ(back.LinesClassical, defaults.LinesClassical); // empty class keeps the default

    TColumnsSettingRec onlyRoot;
    onlyRoot.RootPath = "/music";
    // A root path alone does not count as a layout, so the result is false, yet the path is still
    // filled in. A caller that wants the folders must look at the record despite the false.
    EXPECT_FALSE(TIOKeeperClass::ReadLayoutDocument(TIOKeeperClass::LayoutDocument(onlyRoot), back));
    EXPECT_EQ(back.RootPath, "/music");

    for (const QString& bad :
         {QString("<root><flavor>x</root>"), QString(), TIOKeeperClass::DefaultRowText()}) {
        // The record is filled again on each round, so a value surviving a failed read would show
        // up against the defaults.
        back = FullRecord();
        EXPECT_FALSE(TIOKeeperClass::ReadLayoutDocument(bad, back));
        EXPECT_EQ(back, defaults);
    }
}

class IOKeeperTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(oLib.Open()); }
    ScratchLibrary oLib;
};

TEST_F(IOKeeperTest, LayoutAndGridAreStoredIndependentlyInRowZero) {
    TIOKeeperClass keeper(oLib.DB.get());
    TColumnsSettingRec rec;
    EXPECT_FALSE(keeper.LoadColumnsSettings(rec)); // no row yet
    EXPECT_EQ(rec, TIOKeeperClass::ReaderDefaults());
    EXPECT_FALSE(keeper.LoadGridSetting());
    EXPECT_TRUE(keeper.MemStrm().isEmpty());

    ASSERT_TRUE(keeper.SaveColumnsSettings(FullRecord()));
    // The length is given because the first byte is zero: without it the array would end there and
    // be empty. The seven bytes are two control bytes, four letters and 0xFF.
    const QByteArray grid("\x00\x01grid\xff", 7);
    keeper.MemStrm() = grid;
    ASSERT_TRUE(keeper.SaveGridSetting());
    TColumnsSettingRec changed = FullRecord();
    changed.panelorder = "etArtist";
    // Saving the layout again after the grid must change the layout alone and leave the stored
    // grid bytes in place.
    ASSERT_TRUE(keeper.SaveColumnsSettings(changed));

    // A second keeper reads everything back, so the values must come from the library and not from
    // what the first one holds in memory.
    TIOKeeperClass reader(oLib.DB.get());
    EXPECT_TRUE(reader.LoadColumnsSettings(rec));
    EXPECT_EQ(rec, changed);
    ASSERT_TRUE(reader.LoadGridSetting());
    EXPECT_EQ(reader.MemStrm(), grid);
    EXPECT_EQ(oLib.Ints("SELECT NDX FROM IOSETTINGS"), QList<qint64>{0});
}

TEST_F(IOKeeperTest, ClearLeavesOnlyTheDefaultRow) {
    TIOKeeperClass keeper(oLib.DB.get());
    ASSERT_TRUE(keeper.SaveColumnsSettings(FullRecord()));
    keeper.MemStrm() = "grid";
    ASSERT_TRUE(keeper.SaveGridSetting());
    ASSERT_TRUE(keeper.Clear());

    TColumnsSettingRec rec;
    EXPECT_FALSE(keeper.LoadColumnsSettings(rec));
    EXPECT_EQ(rec, TIOKeeperClass::ReaderDefaults());
    EXPECT_FALSE(keeper.LoadGridSetting());
    // One row remains, but its text is read as no layout, hence the false results above.
    EXPECT_EQ(oLib.Ints("SELECT COUNT(*) FROM IOSETTINGS"), QList<qint64>{1});
}

TEST_F(IOKeeperTest, RootPathIsKeptWithTheLayout) {
    QString path;
    EXPECT_FALSE(TIOKeeperClass::GetRootPath(oLib.DB.get(), path));
    // A library whose layout was never saved still keeps its scan folders.
    ASSERT_TRUE(TIOKeeperClass::SetRootPath(oLib.DB.get(), "/music/a|/music/b"));
    ASSERT_TRUE(TIOKeeperClass::GetRootPath(oLib.DB.get(), path));
    EXPECT_EQ(path, "/music/a|/music/b");

    TIOKeeperClass keeper(oLib.DB.get());
    ASSERT_TRUE(keeper.SaveColumnsSettings(FullRecord()));
    // Only the root path in the stored layout may change, so the other values are expected back as
    // they were saved.
    ASSERT_TRUE(TIOKeeperClass::SetRootPath(oLib.DB.get(), "/new"));
    TColumnsSettingRec rec;
    ASSERT_TRUE(keeper.LoadColumnsSettings(rec));
    TColumnsSettingRec expected = FullRecord();
    expected.RootPath = "/new";
    EXPECT_EQ(rec, expected);
}

TEST(IOKeeperNoLibraryTest, EverythingFailsWhenNotConnected) {
    ScratchLibrary lib;
    // This is a real connection object that was never opened, so the failures below come from the
    // missing connection and not from a null pointer.
    TDBFirebirdIBDAC closed;
    TIOKeeperClass keeper(&closed);
    TColumnsSettingRec rec;
    EXPECT_FALSE(keeper.SaveColumnsSettings(FullRecord()));
    EXPECT_FALSE(keeper.LoadColumnsSettings(rec));
    // Even when the load fails, the record is left holding usable defaults.
    EXPECT_EQ(rec, TIOKeeperClass::ReaderDefaults());
    EXPECT_FALSE(keeper.SaveGridSetting());
    EXPECT_FALSE(keeper.Clear());
    QString path;
    EXPECT_FALSE(TIOKeeperClass::GetRootPath(&closed, path));
    EXPECT_FALSE(TIOKeeperClass::SetRootPath(&closed, "/x"));
}

} // namespace
