// The full-text index: its file beside the library, the build from the titles,
// prefix searches that ignore case and accents, keeping it in step with
// TITLES, and search texts that must never act as query syntax.
#include "DBSQLite.h"
#include "FTSLite.h"
#include "ScratchLibrary.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The title text: a few tag columns, missing values taken as empty.
const QString kBodySQL = QStringLiteral(
    "SELECT NDX, COALESCE (ARTIST,'')||' '||COALESCE (ALBUM,'')||' '||COALESCE (COMPOSER,'')||' '||"
    "COALESCE (TITLE,'') AS TXT FROM TITLES");

TEST(FTSMatchTextTest, EveryWordBecomesAQuotedPrefixTerm) {
    const struct {
        const char* input;
        const char* match;
    } cases[] = {
        {"bach  cantat", "\"bach*\" \"cantat*\""},
        {"  Dvořák ", "\"Dvořák*\""},
        {"l'arbre", "\"l arbre*\""},
        {"\"unbalanced", "\"unbalanced*\""},
        {"ndx:2", "\"ndx 2*\""},
        {"bach* OR -mozart", "\"bach*\" \"OR*\" \"mozart*\""},
        {"NEAR/2 ^x", "\"NEAR 2*\" \"x*\""},
        {"-- & ' \"", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFTSLite::MatchText(QString::fromUtf8(c.input)), QString::fromUtf8(c.match)) << c.input;
}

TEST(FTSMatchTextTest, IndexFileIsTheLibraryNameWithDb3) {
    EXPECT_EQ(TFTSLite::FTSFileNameOf("/m/QUORVELMIXED.FDB"), "/m/QUORVELMIXED.db3");
    EXPECT_EQ(TFTSLite::FTSFileNameOf("/m/my.lib.fdb"), "/m/my.lib.db3");
    EXPECT_EQ(TFTSLite::FTSFileNameOf("/m/LIB"), "/m/LIB.db3");
}

class FTSLiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(oLib.Open());
        oLib.AddTitle(
            1, {{"COMPOSER", "Johann Sebastian Bach"}, {"TITLE", "Cantata BWV 140"}, {"ALBUM", "Kantaten"}});
        oLib.AddTitle(2, {{"COMPOSER", "Antonín Dvořák"}, {"TITLE", "Symphony 9"}});
        oLib.AddTitle(3, {{"COMPOSER", "DVORAK"}, {"TITLE", "L'Arbre de Noël"}, {"ARTIST", "Ndx 2 Quartet"}});
        oLib.AddTitle(4, {{"TITLE", "Untitled unbalanced"}}); // no artist, album or composer
        oFts = std::make_unique<TFTSLite>(oLib.DB.get(), &oDM);
    }
    QList<int> Find(const QString& fWords) {
        QList<int> keys;
        const bool found = oFts->Search(fWords, keys);
        EXPECT_EQ(found, !keys.isEmpty()) << fWords.toStdString();
        return keys;
    }
    qint64 RowsOf(int fNdx) {
        auto ds = oFts->LiteDM()->CreateDataset();
        ds->SetSQL(QStringLiteral("SELECT count(*) FROM Lib WHERE NDX = %1").arg(fNdx));
        EXPECT_TRUE(ds->Open());
        return ds->Fields(0).AsLargeInt();
    }

    ScratchLibrary oLib;
    TSQLiteDM oDM;
    std::unique_ptr<TFTSLite> oFts;
};

TEST_F(FTSLiteTest, BuildsAMissingIndexBesideTheLibraryAndSearchesPrefixes) {
    const QString indexFile = QFileInfo(oLib.File).dir().filePath("LIB.db3");
    ASSERT_FALSE(QFileInfo::exists(indexFile));
    ASSERT_TRUE(oFts->ConnectFTSDB_Build(kBodySQL));
    EXPECT_TRUE(QFileInfo::exists(indexFile));
    EXPECT_EQ(oFts->FTSFileName(), indexFile);
    EXPECT_FALSE(oDM.VacuumOnExit);

    // Words from different columns of one title; prefixes; case and accents.
    EXPECT_EQ(Find("bach  cantat"), QList<int>{1});
    EXPECT_EQ(Find("BACH"), QList<int>{1});
    EXPECT_EQ(Find("dvorak"), (QList<int>{2, 3}));
    EXPECT_EQ(Find("Dvořák symph"), QList<int>{2});
    EXPECT_EQ(Find("untitled"), QList<int>{4}); // NULL columns still give a row
    EXPECT_TRUE(Find("mozart").isEmpty());
    EXPECT_TRUE(Find("   ").isEmpty());
}

TEST_F(FTSLiteTest, UserTextNeverActsAsQuerySyntax) {
    ASSERT_TRUE(oFts->ConnectFTSDB_Build(kBodySQL));
    EXPECT_EQ(Find("l'arbre"), QList<int>{3});
    EXPECT_EQ(Find("\"unbalanced"), QList<int>{4});
    EXPECT_EQ(Find("ndx:2"), QList<int>{3}); // the words "ndx 2", not the NDX column
    EXPECT_TRUE(Find("bach OR mozart").isEmpty());
    EXPECT_EQ(Find("-bach"), QList<int>{1}); // no exclusion operator
}

TEST_F(FTSLiteTest, AnExistingIndexIsLeftAsIsUntilAFullRebuild) {
    ASSERT_TRUE(oFts->ConnectFTSDB_Build(kBodySQL));
    oLib.AddTitle(5, {{"COMPOSER", "Monteverdi"}});
    ASSERT_TRUE(oFts->ConnectFTSDB_Build(kBodySQL));
    EXPECT_TRUE(Find("monteverdi").isEmpty());

    oFts->FillChunkRows = 2; // the titles are read two at a time: 2 + 2 + 1
    ASSERT_TRUE(oFts->InsertReplaceFTSTable(kBodySQL, true, true));
    EXPECT_EQ(Find("monteverdi"), QList<int>{5});
    EXPECT_EQ(Find("bach"), QList<int>{1});
    for (int key : {1, 2, 3, 4, 5})
        EXPECT_EQ(RowsOf(key), 1) << key;
}

TEST_F(FTSLiteTest, KeptInStepThroughUpdateDeleteAndEmpty) {
    ASSERT_TRUE(oFts->ConnectFTSDB_Build(kBodySQL));

    // A title whose tags changed: the old words no longer find it, the new
    // ones find it once.
    ASSERT_TRUE(oFts->InsertReplace(1, "  Telemann Tafelmusik  "));
    ASSERT_TRUE(oFts->InsertReplace(1, "Telemann Tafelmusik Overture"));
    EXPECT_TRUE(Find("bach").isEmpty());
    EXPECT_EQ(Find("telemann over"), QList<int>{1});
    EXPECT_EQ(RowsOf(1), 1);

    // A new title.
    ASSERT_TRUE(oFts->InsertReplace(9, "Telemann Paris Quartets"));
    EXPECT_EQ(Find("telemann"), (QList<int>{1, 9}));

    ASSERT_TRUE(oFts->Delete({1, 4}));
    EXPECT_EQ(Find("telemann"), QList<int>{9});
    EXPECT_TRUE(Find("untitled").isEmpty());
    EXPECT_EQ(Find("dvorak"), (QList<int>{2, 3}));

    ASSERT_TRUE(oFts->EmptyLibTable(false));
    EXPECT_TRUE(Find("dvorak").isEmpty());
    EXPECT_TRUE(Find("telemann").isEmpty());
}

TEST_F(FTSLiteTest, AnIndexNotKeyedByTitleIsKeyedAgainWhenOpened) {
    // Rows written without the title key as docid, one key twice.
    const QString indexFile = QFileInfo(oLib.File).dir().filePath("LIB.db3");
    {
        TSQLiteDM other;
        other.VacuumOnExit = false;
        ASSERT_TRUE(other.CreateDatabaseAndConnect(indexFile));
        TDBSQLite* lite = other.DBobj();
        ASSERT_TRUE(lite->EXECQuery(
            "CREATE VIRTUAL TABLE Lib USING fts4(NDX AS INTEGER,  body, tokenize=unicode61);", true, true));
        for (const char* row : {"(3, 'old words')", "(1, 'Bach cantata')", "(3, 'new Dvorak')"})
            ASSERT_TRUE(lite->EXECQuery(QStringLiteral("INSERT OR REPLACE INTO Lib (NDX,BODY) VALUES ") + row,
                                        true, true));
    }
    ASSERT_TRUE(oFts->ConnectFTSDB_Build(kBodySQL));
    EXPECT_EQ(Find("dvorak"), QList<int>{3});
    EXPECT_TRUE(Find("old").isEmpty());
    EXPECT_EQ(Find("bach"), QList<int>{1});
    EXPECT_EQ(RowsOf(3), 1);
    ASSERT_TRUE(oFts->InsertReplace(1, "Telemann"));
    EXPECT_EQ(Find("telemann"), QList<int>{1});
    EXPECT_EQ(RowsOf(1), 1);
}

TEST_F(FTSLiteTest, SwitchingLibrariesSwitchesTheIndexFile) {
    ASSERT_TRUE(oFts->ConnectFTSDB_Build(kBodySQL));
    ASSERT_FALSE(Find("bach").isEmpty());

    ScratchLibrary other;
    ASSERT_TRUE(other.Open("OTHER.FDB"));
    other.AddTitle(7, {{"COMPOSER", "Rameau"}});
    TFTSLite otherFts(other.DB.get(), &oDM);
    ASSERT_TRUE(otherFts.ConnectFTSDB_Build(kBodySQL));
    QList<int> keys;
    EXPECT_TRUE(otherFts.Search("rameau", keys));
    EXPECT_EQ(keys, QList<int>{7});
    EXPECT_FALSE(otherFts.Search("bach", keys));
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(other.File).dir().filePath("OTHER.db3")));

    // The shared data module is on the other index now: writes of the first
    // library still land in its own index.
    ASSERT_TRUE(oFts->InsertReplace(8, "Lully"));
    ASSERT_TRUE(otherFts.Delete({7}));
    EXPECT_EQ(Find("lully"), QList<int>{8});
    EXPECT_FALSE(otherFts.Search("lully", keys));
    EXPECT_FALSE(otherFts.Search("rameau", keys));
    ASSERT_TRUE(otherFts.EmptyLibTable(false));
    EXPECT_EQ(Find("bach"), QList<int>{1});
}

TEST(FTSLiteNoLibraryTest, NothingOpensWithoutALibraryConnection) {
    ScratchLibrary lib; // not opened: no connection
    TFTSLite fts(nullptr, nullptr);
    EXPECT_FALSE(fts.ConnectFTSDB());
    EXPECT_FALSE(fts.ConnectFTSDB_Build(kBodySQL));
    QList<int> keys{1};
    EXPECT_FALSE(fts.Search("bach", keys));
    EXPECT_TRUE(keys.isEmpty());

    TDBFirebirdIBDAC closed;
    TSQLiteDM dm;
    TFTSLite fts2(&closed, &dm);
    EXPECT_FALSE(fts2.ConnectFTSDB());
    EXPECT_FALSE(fts2.IsFTSConnected());
}

} // namespace
