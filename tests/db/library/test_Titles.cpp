// TITLES: the template's schema, the bulk import, single-record writes,
// maintenance statements and the full-text index kept in step.
#include "DBCovers.h"
#include "DBTitles.h"
#include "FTSLite.h"
#include "LibraryUpgrade.h"
#include "SearchBuffer.h"
#include "TemplateFixture.h"

#include <QTextStream>

using namespace dblibtest;

namespace {

// Runs the title table against a library made from the template, from bulk import and single edits
// to folder deletion, duplicates and text dumps. Most tests import the three tracks of
// SmallLibrary through the fixture, look up a row's key by its path, and then compare the stored
// rows with the tags that went in. Titles, covers and the full-text index work over one
// connection, and truncation reports are gathered in ErrLog. The scratch table tests add a second
// connection to the same file to show that rows are not shared.
const QString kDvorakDir = QStringLiteral("/music/Dvořák/l'été");

// A small library: accents, quotes, multi-valued fields, empty values.
QList<TAudioDataRead> SmallLibrary() {
    // Tests pick these tracks by position, so the order matters. The first is a plain track with a
    // two-line comment. The second has quotes and accents in its path, an empty album and a track
    // number that is no integer. The third has a title 200 characters over the column's limit, and
    // an artist that differs from the first track's in case only.
    return {
        Track(QStringLiteral("/music/Bach/01 Aria.flac"),
              {{etTitle, QStringLiteral("Aria")},
               {etArtist, QStringLiteral("Glenn Gould")},
               {etAlbum, QStringLiteral("Goldberg Variations")},
               {etComposer, QStringLiteral("Johann Sebastian Bach")},
               {etComposition, QStringLiteral("Goldberg-Variationen, BWV 988")},
               {etGenre, QStringLiteral("(03.01) Classical>Baroque")},
               {etEpoque, QStringLiteral("(05) Baroque")},
               {etInstruments, QStringLiteral("Piano")},
               {etAlbumArtists, QStringLiteral("Glenn Gould")},
               {etTrackNumber, QStringLiteral("1")},
               {etComments, QStringLiteral("first line\r\nsecond line")}}),
        Track(kDvorakDir + QStringLiteral("/02 L'été.flac"),
              {{etTitle, QStringLiteral("L'été")},
               {etArtist, QStringLiteral("Orchestre d'Été")},
               {etAlbum, QString()},
               {etComposer, QStringLiteral("Antonín Dvořák")},
               {etGenre, QStringLiteral("Jazz")},
               {etInstruments, QStringLiteral("Violin; Viola/Cello")},
               {etAlbumArtists, QStringLiteral("Václav Neumann\r\n  Czech Philharmonic  \r\n\r\n")},
               {etTrackNumber, QStringLiteral("3/12")}}),
        Track(QStringLiteral("/music/Bach/sub/03 Long.flac"),
              {{etTitle, QString(1200, QLatin1Char('x'))},
               {etArtist, QStringLiteral("glenn gould")},
               {etComposer, QStringLiteral("Johann Sebastian Bach")},
               {etAlbumArtists, QStringLiteral("glenn gould\r\nGlenn Gould\r\nglenn gould")}}),
    };
}

// Lib is declared first, so it is destroyed last and its connection outlives the objects built on
// the raw pointer to it.
class TitlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        oTitles = std::make_unique<TDBTitles>(Lib.DB.get());
        oCovers = std::make_unique<TDBCovers>(Lib.DB.get());
        oTitles->DBCovers = oCovers.get();
        // Each entry holds the file, the message and the full text before the cut, in that order.
        oTitles->CallBack_ErrLog = [this](const QVariantList& fEntry) { ErrLog << fEntry; };
    }
    // Inserts have to stand between ImportDataStart and ImportDataFinish. A failed ASSERT ends
    // this helper, not the test that called it.
    void Import(const QList<TAudioDataRead>& fTracks) {
        oTitles->ImportDataStart(false);
        for (const TAudioDataRead& t : fTracks)
            ASSERT_TRUE(oTitles->CB_InsertaRecord(t.FilePath, t));
        oTitles->ImportDataFinish();
    }
    // Tests look keys up by path instead of assuming which number the import gave a track.
    qint64 Key(const QString& fPath) { return oTitles->FindNdxFromFile(fPath); }

    TTemplateLibrary Lib;
    std::unique_ptr<TDBTitles> oTitles;
    std::unique_ptr<TDBCovers> oCovers;
    QList<QVariantList> ErrLog;
};

TEST_F(TitlesTest, TemplateHoldsEveryTableAndTheStructureVersion) {
    QStringList tables;
    Lib.DB->Catalog(tables, {TDBTablesObject::catdbTable});
    for (const char* t : {"TITLES",   "SBUFFER",   "IDS",          "REVISIONS",         "ARTISTS",
                          "ALBUMS",   "COMPOSERS", "COMPOSITIONS", "GROUPINGS",         "TECHS",
                          "CUSTS1",   "CUSTS2",    "CUSTS3",       "ALBUMARTISTS",      "ALBUMARTIST_TITLES",
                          "GENRES",   "PERIODS",   "INSTRUMENTS",  "INSTRUMENT_TITLES", "COVERS",
                          "SCRVIEWS", "IOSETTINGS"})
        EXPECT_TRUE(Lib.DB->TableExist(QLatin1String(t))) << t;
    EXPECT_EQ(Lib.Value(QStringLiteral("SELECT REVVAL FROM REVISIONS WHERE VNAME = 'library'")).toString(),
              QStringLiteral("5.0.20"));
    EXPECT_EQ(Lib.DB->PrimaryKeyFieldsName(QStringLiteral("SBUFFER")), QStringLiteral("TITLESNDX"));
    // A key of several columns comes back as one string, its names joined by semicolons in key
    // order.
    EXPECT_EQ(Lib.DB->PrimaryKeyFieldsName(QStringLiteral("ALBUMARTIST_TITLES")),
              QStringLiteral("ALBUMARTISTNDX;TITLENDX"));
    // Before-insert triggers draw keys from the generators, starting at 1.
    ASSERT_TRUE(Lib.Exec(QStringLiteral("INSERT INTO GENRES (GENRE) VALUES ('x')")));
    EXPECT_EQ(Lib.Value(QStringLiteral("SELECT NDX FROM GENRES")).toLongLong(), 1);
    // The event procedure is there.
    EXPECT_EQ(Lib.Value(QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = "
                                       "'GENERATE_EVENT'"))
                  .toInt(),
              1);
    // The header sets no page cache: each connection sizes its own to the library.
    Lib.DB->PageBuffers = 3000;
    // The cache size is set before connecting, and the monitoring table then shows what this
    // attachment got.
    ASSERT_TRUE(Lib.DB->Connect());
    EXPECT_EQ(Lib.Value(QStringLiteral("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE")).toInt(), 3000);
}

// The scratch tables hold rows of each attachment's own: a program filtering
// the library never sees (nor empties) another's keys. Older libraries, where
// they are ordinary tables, get them in that form when opened.
TEST_F(TitlesTest, ScratchTablesAreEachConnectionsOwn) {
    // A failure is reported with EXPECT because ASSERT returns without a value, which a lambda
    // that returns the connection cannot do.
    auto other = [&] {
        auto db = std::make_unique<TDBFirebirdIBDAC>();
        db->UserName = QStringLiteral("SYSDBA");
        db->DBFileName = Lib.Path;
        EXPECT_TRUE(db->Connect());
        return db;
    };
    // Gives -1 when the query fails, so a missing table is not mistaken for an empty one.
    auto count = [](TDBObjectRoot& fDB, const QString& fTable) {
        auto ds = fDB.CreateDataset();
        ds->SetSQL(QStringLiteral("SELECT COUNT(*) FROM ") + fTable);
        return ds->Open() && ds->RecordCount() == 1 ? ds->Value(0, 0).toInt() : -1;
    };
    // Round 0 takes the tables as the template has them, and rounds 1 and 2 put older forms in
    // their place first. Each round starts from the tables the one before left behind, so the
    // older forms are made by dropping the current ones.
    for (int older = 0; older < 3; ++older) {
        SCOPED_TRACE(older);
        if (older > 0) { // a table this attachment used is not dropped
            Lib.DB->DisConnect();
            ASSERT_TRUE(Lib.DB->Connect());
        }
        if (older == 1) { // an ordinary table with its key
            ASSERT_TRUE(Lib.Exec(QStringLiteral("DROP TABLE SBUFFER")));
            ASSERT_TRUE(Lib.Exec(
                QStringLiteral("CREATE TABLE SBUFFER (TITLESNDX INTEGER NOT NULL PRIMARY KEY)")));
            ASSERT_TRUE(Lib.Exec(QStringLiteral("DROP TABLE IDS")));
            ASSERT_TRUE(Lib.Exec(QStringLiteral("CREATE TABLE IDS (NDX INTEGER NOT NULL PRIMARY KEY)")));
        } else if (older == 2) { // the oldest: a nullable column with a plain index
            // Only SBUFFER is made old here. IDS keeps the form round 1 gave it, so the upgrade
            // meets one table to convert beside one that is already right.
            ASSERT_TRUE(Lib.Exec(QStringLiteral("DROP TABLE SBUFFER")));
            ASSERT_TRUE(Lib.Exec(QStringLiteral("CREATE TABLE SBUFFER (TITLESNDX INTEGER)")));
            ASSERT_TRUE(Lib.Exec(QStringLiteral("CREATE INDEX SBUFFER_IDX1 ON SBUFFER (TITLESNDX)")));
        }
        if (older > 0) {
            // The row makes the upgrade deal with a table that is not empty. Key 7 is in neither
            // list filled below, so the counts of 3 and 2 would show it if it stayed.
            ASSERT_TRUE(Lib.Exec(QStringLiteral("INSERT INTO SBUFFER (TITLESNDX) VALUES (7)")));
            EXPECT_TRUE(quorvel::EnsureScratchTables(Lib.DB.get()));
        }
        EXPECT_TRUE(quorvel::EnsureScratchTables(Lib.DB.get())) << "a second call changes nothing";
        // The key columns must carry the same names in all three rounds, whichever form the tables
        // came from.
        EXPECT_EQ(Lib.DB->PrimaryKeyFieldsName(QStringLiteral("SBUFFER")), QStringLiteral("TITLESNDX"));
        EXPECT_EQ(Lib.DB->PrimaryKeyFieldsName(QStringLiteral("IDS")), QStringLiteral("NDX"));

        // Both connections stay open while they fill the same table. Shared rows would show up as
        // 5, or as the last list alone, instead of 3 and 2.
        auto second = other();
        ASSERT_TRUE(quorvel::library::FillSearchBuffer(Lib.DB.get(), {1, 2, 3}));
        ASSERT_TRUE(quorvel::library::FillSearchBuffer(second.get(), {4, 5}));
        ASSERT_TRUE(Lib.Exec(QStringLiteral("INSERT INTO IDS (NDX) VALUES (9)")));
        EXPECT_EQ(count(*Lib.DB, QStringLiteral("SBUFFER")), 3) << "kept over commits, not mixed";
        EXPECT_EQ(count(*second, QStringLiteral("SBUFFER")), 2);
        EXPECT_EQ(count(*second, QStringLiteral("IDS")), 0);
        // The second attachment goes away before the next round drops the tables, since Firebird
        // does not drop a table that is in use.
        second->DisConnect();
        Lib.Exec(QStringLiteral("DELETE FROM SBUFFER"));
        Lib.Exec(QStringLiteral("DELETE FROM IDS"));
        // The column refuses NULL after round 2 as well, where the old table allowed it.
        EXPECT_FALSE(Lib.Exec(QStringLiteral("INSERT INTO SBUFFER (TITLESNDX) VALUES (NULL)")));
    }
}

TEST_F(TitlesTest, SearchBufferHoldsExactlyTheKeysGiven) {
    // Large lists go to the engine in several pieces; duplicates count once;
    // each fill replaces what the buffer held.
    QList<qint64> keys;
    // Multiples of 7 leave gaps between the keys, so a fill that stored a running range instead of
    // the list would give another sum.
    for (qint64 k = 1; k <= 25000; ++k)
        keys << k * 7;
    // Both keys are already in the list, from k = 1 and k = 2. They stand at the far end from
    // their first copies, so duplicates have to be dropped across the whole list and not just
    // among neighbours. The count stays 25000 instead of 25002.
    keys << 7 << 14;
    ASSERT_TRUE(quorvel::library::FillSearchBuffer(Lib.DB.get(), keys));
    EXPECT_EQ(Lib.Value(QStringLiteral("SELECT COUNT(*) FROM SBUFFER")).toInt(), 25000);
    // The sum is 7 * 312512500 = 2187587500, just above the largest signed 32-bit value,
    // 2147483647. That is why it is read as a 64-bit number and why the expected product starts
    // with 7LL.
    EXPECT_EQ(Lib.Value(QStringLiteral("SELECT SUM(TITLESNDX) FROM SBUFFER")).toLongLong(),
              7LL * 25000 * 25001 / 2);
    // A short list after a long one shows that the old 25000 keys are gone, and the ten-digit key
    // that large values are not cut.
    ASSERT_TRUE(quorvel::library::FillSearchBuffer(Lib.DB.get(), {3, 1234567890}));
    EXPECT_EQ(
        Lib.Value(QStringLiteral("SELECT LIST(TITLESNDX) FROM (SELECT TITLESNDX FROM SBUFFER ORDER BY 1)"))
            .toString(),
        QStringLiteral("3,1234567890"));
    // An empty list is a fill like the others: it empties the buffer and still reports success.
    ASSERT_TRUE(quorvel::library::FillSearchBuffer(Lib.DB.get(), {}));
    EXPECT_EQ(Lib.Value(QStringLiteral("SELECT COUNT(*) FROM SBUFFER")).toInt(), 0);
}

TEST_F(TitlesTest, ImportStoresValuesCutsLongTextsAndBindsEmptyAsNull) {
    Import(SmallLibrary());
    EXPECT_EQ(oTitles->CountRecords(), 3);

    // The path has accents and a quote in both folder and file name, so finding the key already
    // proves that they survive the import and the lookup.
    const qint64 dvorak = Key(kDvorakDir + QStringLiteral("/02 L'été.flac"));
    ASSERT_GT(dvorak, 0);
    const auto row =
        Lib.Rows(QStringLiteral("SELECT TITLE, ARTIST, ALBUM, TRACKNUMBER, FILEDIR, FILENAME, MD5, "
                                "ALBUMARTIST FROM TITLES WHERE NDX = %1")
                     .arg(dvorak));
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0][0].toString(), QStringLiteral("L'été"));
    EXPECT_EQ(row[0][1].toString(), QStringLiteral("Orchestre d'Été"));
    EXPECT_TRUE(row[0][2].isNull()) << "an empty album is stored as NULL";
    EXPECT_EQ(row[0][3].toInt(), 0) << "\"3/12\" is not a whole number";
    // The path is stored in two columns, the folder without its trailing slash and the file name
    // by itself.
    EXPECT_EQ(row[0][4].toString(), kDvorakDir);
    EXPECT_EQ(row[0][5].toString(), QStringLiteral("02 L'été.flac"));
    EXPECT_EQ(row[0][6].toString(), QStringLiteral("N/A"));
    // The stored text keeps its line break and the spaces around the second name, so trimming is
    // not done in this column.
    EXPECT_TRUE(row[0][7].toString().contains(QStringLiteral("\r\n  Czech")));
    // Three tracks were imported, yet the 'N/A' key has one row in COVERS, not one for each title.
    EXPECT_EQ(Lib.Value(QStringLiteral("SELECT COUNT(*) FROM COVERS WHERE MD5 = 'N/A'")).toInt(), 1);

    // The 1200-character title is cut to the column's 1000 and reported once.
    EXPECT_EQ(
        Lib.Value(QStringLiteral("SELECT CHAR_LENGTH(TITLE) FROM TITLES WHERE FILENAME = '03 Long.flac'"))
            .toInt(),
        1000);
    // The other two tracks fit their columns, so the long title gives the only entry.
    ASSERT_EQ(ErrLog.size(), 1);
    EXPECT_EQ(ErrLog[0][0].toString(), QStringLiteral("(Tr.CD.) /music/Bach/sub/03 Long.flac"));
    EXPECT_EQ(ErrLog[0][1].toString(),
              QStringLiteral("Field TITLE truncation (length 1200 of max. allowed 1000)"));
    // The report carries the text as it was before the cut, so what the column lost can still be
    // read there.
    EXPECT_EQ(ErrLog[0][2].toString().size(), 1200);

    // Reading the row back into a track record.
    TAudioDataRead back;
    // The track, the key and the MD5 come back through the arguments, while the return value is 1
    // for the one row found.
    qint64 key = 0;
    QString md5;
    ASSERT_EQ(oTitles->GetFromFileName(QStringLiteral("/music/Bach"), QStringLiteral("01 Aria.flac"), back,
                                       key, md5),
              1);
    const TAudioDataRead aria = SmallLibrary()[0];
    EXPECT_EQ(back.FilePath, aria.FilePath);
    // The comment has a line break inside, which must come back unchanged.
    EXPECT_EQ(back.Tag(etComments), aria.Tag(etComments));
    EXPECT_EQ(back.Tag(etGenre), aria.Tag(etGenre));
    EXPECT_EQ(back.Tag(etTrackNumber), QStringLiteral("1"));
    EXPECT_EQ(back.DateModified, aria.DateModified);
    EXPECT_EQ(md5, QStringLiteral("N/A"));
}

TEST_F(TitlesTest, EditARecordReplacesUnderItsKeyOrInsertsANewOne) {
    Import(SmallLibrary());
    const qint64 aria = Key(QStringLiteral("/music/Bach/01 Aria.flac"));
    TAudioDataRead changed = SmallLibrary()[0];
    changed.Tag(etTitle) = QStringLiteral("Aria (da capo)");
    // An emptied tag has to overwrite the old artist with NULL. An edit that skipped empty values
    // would leave "Glenn Gould" in the row.
    changed.Tag(etArtist).clear();
    ASSERT_TRUE(oTitles->EditARecord(aria, changed.FilePath, changed));
    // Still three rows: the edit replaced the row under its key and did not add one.
    EXPECT_EQ(oTitles->CountRecords(), 3);
    const auto row = Lib.Rows(QStringLiteral("SELECT TITLE, ARTIST FROM TITLES WHERE NDX = %1").arg(aria));
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0][0].toString(), QStringLiteral("Aria (da capo)"));
    EXPECT_TRUE(row[0][1].isNull());

    ErrLog.clear(); // the import reported its cut title
    // No row has this key yet, so EditARecord inserts instead of replacing, and the new row must
    // be found under exactly this key.
    const qint64 fresh = oTitles->GetNextNDXNumber();
    TAudioDataRead added =
        Track(QStringLiteral("/music/New/x.flac"), {{etTitle, QString(1100, QLatin1Char('y'))}});
    ASSERT_TRUE(oTitles->EditARecord(fresh, added.FilePath, added));
    EXPECT_EQ(Key(added.FilePath), fresh);
    EXPECT_TRUE(ErrLog.isEmpty()) << "single-record writes cut silently";
}

TEST_F(TitlesTest, FullTextOfARecordIsTheTextOfItsRow) {
    // The text a scan gives the full-text index without reading the row back
    // is the one the rows give: values cut to their columns, NULL as empty,
    // the sample rate as a number, the file type.
    QList<TAudioDataRead> tracks = SmallLibrary();
    tracks[0].SampleRate = 44100;
    tracks[0].AudioType = QStringLiteral("FLAC");
    tracks[1].Tag(etcust6) = QStringLiteral("last column");
    // This character takes two bytes in UTF-8, so a cut counted in bytes would leave a different
    // text from one counted in characters.
    tracks[2].Tag(etComments) = QString(3100, QChar(0x00E9)); // cut at 3000 characters
    Import(tracks);
    for (const TAudioDataRead& t : tracks) {
        // The dump statement ends where a WHERE clause can follow, and the indexed text is its
        // second column.
        const auto rows =
            Lib.Rows(TDBTitles::SqlDumpToFTS() + QStringLiteral("WHERE NDX = %1").arg(Key(t.FilePath)));
        ASSERT_EQ(rows.size(), 1);
        // This overload works from the track in memory, while the row's text comes from the
        // database. If the two differed, a title's search hits would depend on which way it was
        // indexed.
        EXPECT_EQ(oTitles->FTSText(t), rows[0].value(1).toString()) << t.FilePath.toStdString();
    }
}

TEST_F(TitlesTest, FolderDeletionRelativePathsAndDuplicates) {
    // With the second import there are five rows: Aria twice in /music/Bach, one in its subfolder,
    // one under Dvořák and one in the relative folder.
    Import(SmallLibrary());
    // A second row for the same file, and a folder that is already relative.
    Import({SmallLibrary()[0], Track(QStringLiteral("../Music/rel/r.flac"), {})});

    QStringList dups;
    // The result counts files that occur more than once, not the surplus rows. The number of rows
    // for a file is in its text, as "(X 2)".
    EXPECT_EQ(oTitles->CheckDuplicates(dups), 1);
    EXPECT_EQ(dups, QStringList{QStringLiteral("/music/Bach/01 Aria.flac (X 2)")});

    // Only folders that begin with the first argument are rewritten. "../Music/rel" does not, so
    // it must come through without a second prefix.
    oTitles->ChangePathToRelative(QStringLiteral("/music/"), QStringLiteral("../Music/"));
    EXPECT_TRUE(oTitles->DirInLib(QStringLiteral("../Music/Bach/sub")));
    EXPECT_TRUE(oTitles->DirInLib(QStringLiteral("../Music/rel")));
    EXPECT_FALSE(oTitles->DirInLib(QStringLiteral("/music/Bach")));

    QList<qint64> removed;
    // Both Aria rows sit in this folder, so two keys are handed back. The match is on the whole
    // folder name, not on its beginning.
    oTitles->DeleteRecord(QStringLiteral("../Music/Bach"), &removed);
    EXPECT_EQ(removed.size(), 2);
    EXPECT_FALSE(oTitles->DirInLib(QStringLiteral("../Music/Bach")));
    EXPECT_TRUE(oTitles->DirInLib(QStringLiteral("../Music/Bach/sub"))) << "subfolders are kept";
}

TEST_F(TitlesTest, QuotedValuesCannotChangeStatements) {
    Import(SmallLibrary());
    const QString path = kDvorakDir + QStringLiteral("/02 L'été.flac");
    // The quotes belong to the value. They must reach RATING as typed, and only the row of this
    // path may change, which the count of 1 checks.
    oTitles->UpdateRating(path, QStringLiteral("4' OR ''='"));
    EXPECT_EQ(Lib.Value(QStringLiteral("SELECT COUNT(*) FROM TITLES WHERE RATING IS NOT NULL")).toInt(), 1);
    EXPECT_EQ(Lib.Value(QStringLiteral("SELECT RATING FROM TITLES WHERE NDX = %1").arg(Key(path))).toString(),
              QStringLiteral("4' OR ''='"));

    // The hits are left as keys in SBUFFER instead of being returned. The search text has a quote
    // too, and only the second track contains it.
    oTitles->foo(QStringLiteral("l'é"));
    EXPECT_EQ(Lib.Column(QStringLiteral("SELECT TITLESNDX FROM SBUFFER")),
              QStringList{QString::number(Key(path))});

    QString condition;
    // The condition names the table as T, so the statement it is put into must use that alias for
    // TITLES.
    oTitles->PrepareSQLFromSearchFavorites(QStringLiteral("No0"), condition);
    EXPECT_EQ(condition, QStringLiteral("(T.RATING >'0')"));
}

TEST_F(TitlesTest, FullTextIndexFollowsInsertUpdateDeleteAndEmpty) {
    Import(SmallLibrary());
    // The index is built after the import, from the rows already in TITLES.
    TFTSLite fts(Lib.DB.get(), Lib.Lite.get());
    ASSERT_TRUE(fts.ConnectFTSDB_Build(TDBTitles::SqlDumpToFTS()));
    // Clear reaches the index through this pointer, so it has to be set before the last part of
    // the test.
    oTitles->FTS = &fts;
    const qint64 aria = Key(QStringLiteral("/music/Bach/01 Aria.flac"));
    QList<int> keys;
    // Both words must occur, though not in the same field. The third track also has Gould as
    // artist but no Goldberg, so it is not a hit.
    ASSERT_TRUE(fts.Search(QStringLiteral("goldberg gould"), keys));
    EXPECT_EQ(keys, QList<int>{int(aria)});

    // A title with NULL artist and album still has its text.
    EXPECT_TRUE(oTitles->FTSText(Key(kDvorakDir + QStringLiteral("/02 L'été.flac")))
                    .contains(QStringLiteral("Dvořák")));

    TAudioDataRead changed = SmallLibrary()[0];
    changed.Tag(etAlbum) = QStringLiteral("Partitas");
    ASSERT_TRUE(oTitles->EditARecord(aria, changed.FilePath, changed));
    // The test updates the index itself after the edit, from the row's new text, so the order is
    // row first and index second.
    ASSERT_TRUE(fts.InsertReplace(int(aria), oTitles->FTSText(aria)));
    // The word stood only in the old album name. The composition has "Variationen", which does not
    // begin with "variations".
    EXPECT_FALSE(fts.Search(QStringLiteral("variations"), keys));
    // The beginning of a word is enough: "partit" finds "Partitas".
    ASSERT_TRUE(fts.Search(QStringLiteral("partit"), keys));
    EXPECT_EQ(keys, QList<int>{int(aria)});

    oTitles->DeleteRecordFromKey(aria);
    ASSERT_TRUE(fts.Delete({int(aria)}));
    EXPECT_FALSE(fts.Search(QStringLiteral("partit"), keys));

    // Emptying TITLES empties the index with it, and keys start again at 1.
    ASSERT_TRUE(fts.Search(QStringLiteral("bach"), keys));
    // The third track still matched "bach" just before, so the miss that follows is due to Clear
    // and not to an index that was already empty.
    oTitles->Clear();
    EXPECT_EQ(oTitles->CountRecords(), 0);
    EXPECT_FALSE(fts.Search(QStringLiteral("bach"), keys));
    EXPECT_EQ(oTitles->GetNextNDXNumber(), 1);
}

TEST_F(TitlesTest, RecentEntriesAndTextDump) {
    QList<TAudioDataRead> tracks = SmallLibrary();
    tracks[0].DateCreated = QDateTime(QDate(2020, 1, 1), QTime(9, 0));
    tracks[1].DateCreated = QDateTime(QDate(2021, 6, 1), QTime(9, 0));
    tracks[2].DateCreated = QDateTime(QDate(2022, 3, 1), QTime(9, 0));
    Import(tracks);
    QString condition;
    // The second newest date, 2021-06-01, becomes the lower limit. The limit is a day, so further
    // titles created on that day would be included and the result could exceed the number asked
    // for.
    const QString sql = oTitles->RequeryLastEntries(2, condition);
    EXPECT_EQ(condition, QStringLiteral(" (T.DATECREATED>='2021-06-01')"));
    EXPECT_EQ(Lib.Rows(sql).size(), 2);

    QString text;
    QTextStream out(&text);
    oTitles->DumpToTextFile(out, {});
    out.flush();
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One heading and three tracks. Line breaks inside tags become semicolons, otherwise the
    // comment and the album artists would split their rows into more lines.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Index\t")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\tFile path")));
    // value(0) gives an empty string when no line matches, so the checks below fail cleanly
    // instead of reading past the list.
    const QString aria = lines.filter(QStringLiteral("01 Aria.flac")).value(0);
    EXPECT_TRUE(aria.contains(QStringLiteral("first line;second line")));
    EXPECT_TRUE(aria.endsWith(QStringLiteral("\t/music/Bach/01 Aria.flac")));
}

} // namespace
