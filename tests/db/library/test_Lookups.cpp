// Lookup tables rebuilt from TITLES: flat lookups, album artists through the
// scratch SQLite database, edits re-linked, search buffer, pick lists.
#include "AlbumArtists.h"
#include "FlatLookups.h"
#include "LibraryImport.h"
#include "PickLists.h"

using namespace dblibtest;

namespace {

// The four titles are chosen for their edge cases, and the counts in the tests rest on them: an
// artist spelled in two cases, a name with a quote, a missing and an empty album, and album artist
// texts with padding, blank lines and repeats. A title added here changes many expected numbers.
class LookupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Titles = std::make_unique<TDBTitles>(Lib.DB.get());
        ImportTracks(
            *Titles,
            {
                Track(QStringLiteral("/m/a/1.flac"), {{etArtist, QStringLiteral("Zimerman")},
                                                      {etAlbum, QStringLiteral("Ballades")},
                                                      {etComposer, QStringLiteral("Chopin")},
                                                      {etAlbumArtists, QStringLiteral("Krystian Zimerman")}}),
                Track(QStringLiteral("/m/a/2.flac"),
                      {{etArtist, QStringLiteral("Argerich")},
                       {etAlbum, QStringLiteral("Ballades")},
                       {etComposer, QStringLiteral("Dvořák")},
                       {etAlbumArtists, QStringLiteral("Martha Argerich\r\n  Nelson Freire  \r\n\r\n")}}),
                Track(QStringLiteral("/m/b/3.flac"),
                      {{etArtist, QStringLiteral("argerich")},
                       {etComposer, QStringLiteral("Chopin")},
                       {etAlbumArtists, QStringLiteral("martha argerich\r\nMartha "
                                                       "Argerich\r\nmartha argerich")}}),
                Track(QStringLiteral("/m/b/4.flac"), {{etArtist, QStringLiteral("O'Hara")}}),
            });
        // A value of empty text (not NULL), as older scans may have stored.
        Lib.Exec(QStringLiteral("UPDATE TITLES SET ALBUM = '' WHERE FILENAME = '4.flac'"));
    }
    // Titles are looked up by file name without the folder, so names must be unique across
    // folders. The name goes into the SQL text as it is and must not contain a quote.
    qint64 Key(const QString& fFile) {
        return Lib.Value(QStringLiteral("SELECT NDX FROM TITLES WHERE FILENAME = '%1'").arg(fFile))
            .toLongLong();
    }
    // The names come back in sorted order, not in the order of the tag, so expected lists have to
    // be written sorted.
    QStringList AlbumArtistsOf(const QString& fFile) {
        return Lib.Column(
            QStringLiteral("SELECT A.ALBUMARTIST FROM ALBUMARTIST_TITLES L JOIN ALBUMARTISTS A ON "
                           "A.NDX = L.ALBUMARTISTNDX WHERE L.TITLENDX = %1 ORDER BY 1")
                .arg(Key(fFile)));
    }
    // Hooks up the scratch SQLite database that FillData2 works in when it reads the values from
    // TITLES itself. Tests that set DM_MEM to null afterwards show when it can be done without.
    std::unique_ptr<TAlbumArtists> AlbumArtists() {
        auto aa = std::make_unique<TAlbumArtists>(Lib.DB.get());
        aa->DM_MEM = Lib.Lite->DBobj();
        return aa;
    }

    // Declared before Titles so that the connection outlives the object built on it.
    TTemplateLibrary Lib;
    std::unique_ptr<TDBTitles> Titles;
};

TEST_F(LookupsTest, FlatRebuildKeysSortedValuesAndLinksEveryTitle) {
    TDBArtists artists(Lib.DB.get());
    ASSERT_TRUE(artists.RebuildFromTitles(*Titles, QStringLiteral("Unassigned")));
    // Keys 1.. in the order of the values; exact comparison keeps case apart.
    EXPECT_EQ(Lib.Column(QStringLiteral("SELECT ARTIST FROM ARTISTS ORDER BY NDX")),
              (QStringList{"Argerich", "O'Hara", "Zimerman", "argerich"}));
    // Keys start at 1 because 0 is kept for the row of titles without a value.
    EXPECT_EQ(Lib.Value(QStringLiteral("SELECT MIN(NDX) FROM ARTISTS")).toInt(), 1);
    // The join goes by key and the condition by text, so a title counts only if its key leads to
    // its own spelling. Linking "argerich" to the row of "Argerich" would give 3 instead of 4.
    EXPECT_EQ(Lib.Value(QStringLiteral("SELECT COUNT(*) FROM TITLES T JOIN ARTISTS A ON A.NDX = T.ARTISTNDX "
                                       "WHERE A.ARTIST = T.ARTIST"))
                  .toInt(),
              4);
    // IndexOf takes the plain text; the quote is doubled only in the SQL literal it is compared
    // with.
    EXPECT_EQ(artists.IndexOf(QStringLiteral("O'Hara")),
              Lib.Value(QStringLiteral("SELECT NDX FROM ARTISTS WHERE ARTIST = 'O''Hara'")).toLongLong());
    // An unknown value gives -1, since 0 is a key that can exist.
    EXPECT_EQ(artists.IndexOf(QStringLiteral("nobody")), -1);
    EXPECT_EQ(Lib.Value(QStringLiteral("SELECT COUNT(*) FROM ARTISTS WHERE NDX = 0")).toInt(), 0)
        << "no label row while every title has an artist";
}

TEST_F(LookupsTest, EmptyAndNullValuesBothGoToTheUnassignedRow) {
    TDBAlbums albums(Lib.DB.get());
    ASSERT_TRUE(albums.RebuildFromTitles(*Titles, QStringLiteral("Unassigned")));
    EXPECT_EQ(Lib.Column(QStringLiteral("SELECT ALBUM FROM ALBUMS ORDER BY NDX")),
              (QStringList{"( Unassigned )", "Ballades"}));
    // 3.flac has NULL, 4.flac the empty text: both are found under key 0.
    EXPECT_EQ(Lib.Column(QStringLiteral("SELECT FILENAME FROM TITLES WHERE ALBUMNDX = 0 ORDER BY 1")),
              (QStringList{"3.flac", "4.flac"}));
    // The rebuild has already added the label row, so asking for it again must leave one row and
    // not fail on the key or add a second.
    albums.AddEmptyLabel(QStringLiteral("Unassigned"));
    EXPECT_EQ(Lib.Value(QStringLiteral("SELECT COUNT(*) FROM ALBUMS WHERE NDX = 0")).toInt(), 1);

    // Without the label wanted, titles without a value keep no key.
    TDBComposers composers(Lib.DB.get());
    ASSERT_TRUE(composers.RebuildFromTitles(*Titles, QString()));
    EXPECT_TRUE(
        Lib.Value(QStringLiteral("SELECT COMPOSERNDX FROM TITLES WHERE FILENAME = '4.flac'")).isNull());

    // Asked for afterwards, the label points every title without a value at
    // key 0, whatever key it had; the others keep theirs.
    Lib.Exec(QStringLiteral("UPDATE TITLES SET COMPOSER = '', COMPOSERNDX = 7 WHERE FILENAME = '3.flac'"));
    // Remembered before the call to show that a title with a composer is left alone.
    const QString keyOf1 = Lib.Value(QStringLiteral("SELECT COMPOSERNDX FROM TITLES WHERE FILENAME = '1.flac'"))
                               .toString();
    // Composers are keyed 1 and 2 here, so the 7 on 3.flac leads nowhere, while 4.flac has no key
    // at all. Both must end at 0.
    EXPECT_TRUE(Titles->HaveEmpty(etComposer));
    EXPECT_EQ(Lib.Column(QStringLiteral("SELECT FILENAME || ':' || COMPOSERNDX FROM TITLES WHERE COMPOSER IS NULL "
                                        "OR COMPOSER = '' ORDER BY 1")),
              (QStringList{"3.flac:0", "4.flac:0"}));
    EXPECT_EQ(Lib.Value(QStringLiteral("SELECT COMPOSERNDX FROM TITLES WHERE FILENAME = '1.flac'")).toString(),
              keyOf1);
}

TEST_F(LookupsTest, PanelSearchBufferAndStrayValues) {
    TDBComposers composers(Lib.DB.get());
    ASSERT_TRUE(composers.RebuildFromTitles(*Titles, QString()));
    // Starts as true so that the false below proves the call has set it: the condition works on
    // TITLES alone, and the next query runs it without a join.
    bool join = true;
    const QString where = composers.TitlesWhereSQL(
        QString::number(composers.IndexOf(QStringLiteral("Chopin"))), QStringLiteral("Chopin"), join);
    EXPECT_FALSE(join);
    // Chopin is the composer of 1.flac and 3.flac, hence two rows.
    EXPECT_EQ(Lib.Rows(TDBTitles::ColumnList() + QStringLiteral(" WHERE ") + where).size(), 2);
    // The key is placed in the SQL as a number. Text that is not a number gives an empty result
    // instead of a condition, so it cannot widen the query.
    EXPECT_EQ(composers.TitlesWhereSQL(QStringLiteral("1) OR (1=1"), QStringLiteral("x"), join), QString());
    // The caller's condition refers to the titles as T. Only 2.flac has this exact spelling of the
    // artist, so one composer is listed; a match ignoring case would add Chopin from 3.flac.
    EXPECT_EQ(Lib.Column(composers.SelectPanelSQL(QStringLiteral("WHERE (T.ARTIST = 'Argerich')"))).size(),
              1);

    // The search leaves title keys in SBUFFER, not composer keys, and finds Dvořák although the
    // text is in upper case.
    composers.foo(QStringLiteral("DVOŘ"));
    EXPECT_EQ(Lib.Column(QStringLiteral("SELECT TITLESNDX FROM SBUFFER")),
              QStringList{QString::number(Key("2.flac"))});

    Lib.Exec(QStringLiteral("UPDATE TITLES SET COMPOSER = 'Chopin' WHERE FILENAME = '2.flac'"));
    // After the update no title has the composer Dvořák any more, so his row is dropped, while
    // Chopin's is still in use and stays.
    composers.DeleteStray();
    EXPECT_EQ(Lib.Column(QStringLiteral("SELECT COMPOSER FROM COMPOSERS")), QStringList{"Chopin"});
}

TEST_F(LookupsTest, AlbumArtistRebuildSplitsTrimsRanksAndLinks) {
    auto aa = AlbumArtists();
    QStringList progress;
    aa->CallBack_Progress = [&](const QString& fLine) { progress << fLine; };
    ASSERT_TRUE(aa->FillData2(*Titles, QString()));
    // Ranked by exact text: upper case before lower case; key = rank.
    EXPECT_EQ(Lib.Column(QStringLiteral("SELECT ALBUMARTIST FROM ALBUMARTISTS ORDER BY NDX")),
              (QStringList{"Krystian Zimerman", "Martha Argerich", "Nelson Freire", "martha argerich"}));
    EXPECT_EQ(Lib.Column(QStringLiteral("SELECT NDX FROM ALBUMARTISTS ORDER BY NDX")),
              (QStringList{"1", "2", "3", "4"}));
    // The tag of 2.flac has padding around the second name and a blank line at the end. Names are
    // trimmed and empty pieces dropped, which leaves two.
    EXPECT_EQ(AlbumArtistsOf("2.flac"), (QStringList{"Martha Argerich", "Nelson Freire"}));
    // A name repeated in one title links once.
    EXPECT_EQ(AlbumArtistsOf("3.flac"), (QStringList{"Martha Argerich", "martha argerich"}));
    EXPECT_EQ(progress.last(), QStringLiteral("OK"));

    // The scratch tables are gone: a second rebuild gives the same result.
    ASSERT_TRUE(aa->FillData2(*Titles, QString()));
    // One link for 1.flac, two each for 2.flac and 3.flac and none for 4.flac make 5. Links left
    // over from the first run, or added twice, would change the number.
    EXPECT_EQ(Lib.Value(QStringLiteral("SELECT COUNT(*) FROM ALBUMARTIST_TITLES")).toInt(), 5);

    // 4.flac is the only title without album artists. The call creates the label row and links the
    // title to it, so the title can be found like the others.
    EXPECT_TRUE(Titles->HaveEmptyAlbumArtists(QStringLiteral("Unassigned")));
    EXPECT_EQ(AlbumArtistsOf("4.flac"), QStringList{"( Unassigned )"});
}

TEST_F(LookupsTest, AlbumArtistRebuildLinksThousandsOfTitles) {
    // Links go to the library in blocks of a thousand: 2,500 titles of two
    // artists each (keys of one to four digits) make five blocks.
    QList<TAudioDataRead> tracks;
    // The remainders give seven artists and three ensembles, so the 2,500 titles share ten names
    // and each title has exactly two.
    for (int i = 0; i < 2500; ++i)
        tracks << Track(QStringLiteral("/m/many/%1.flac").arg(i),
                        {{etAlbumArtists, QStringLiteral("Artist %1\r\nEnsemble %2").arg(i % 7).arg(i % 3)}});
    ImportTracks(*Titles, tracks);
    auto aa = AlbumArtists();
    ASSERT_TRUE(aa->FillData2(*Titles, QString()));
    // The rebuild covers the whole table, so the 5 links of the fixture's titles come on top of
    // the 5,000 new ones.
    EXPECT_EQ(Lib.Value(QStringLiteral("SELECT COUNT(*) FROM ALBUMARTIST_TITLES")).toInt(), 5 + 5000);
    // Every link names the title's own artists.
    EXPECT_EQ(
        Lib.Value(QStringLiteral(
                      "SELECT COUNT(*) FROM ALBUMARTIST_TITLES L JOIN ALBUMARTISTS A ON A.NDX = "
                      "L.ALBUMARTISTNDX JOIN TITLES T ON T.NDX = L.TITLENDX WHERE T.FILEDIR = '/m/many' "
                      "AND POSITION(A.ALBUMARTIST IN T.ALBUMARTIST) > 0"))
            .toInt(),
        5000);
    // 2498 is 7 x 356 + 6 and 3 x 832 + 2, which gives Artist 6 and Ensemble 2.
    EXPECT_EQ(AlbumArtistsOf("2498.flac"), (QStringList{"Artist 6", "Ensemble 2"}));
}

TEST_F(LookupsTest, AlbumArtistRebuildFromKnownValuesMatchesTheScratchTables) {
    // A scan that knows what it wrote gives the titles' values instead of the
    // table being read: the same values, keys, links and progress lines.
    ImportTracks(
        *Titles,
        {Track(QStringLiteral("/m/c/5.flac"),
               {{etAlbumArtists, QStringLiteral("Émile Zola\r\nZed\r\nÄnne; 𝄞 Ensemble\r\n\uFB01ne")}}),
         Track(QStringLiteral("/m/c/6.flac"), {{etAlbumArtists, QStringLiteral("  \r\n ")}})});
    // Packs the keyed names, the links and the progress lines into one text, so a single
    // comparison covers all three. The links are sorted, so the order in which they were written
    // does not matter.
    auto snapshot = [this](const QStringList& fLines) {
        return Lib.Column(QStringLiteral("SELECT NDX || '=' || ALBUMARTIST FROM ALBUMARTISTS ORDER BY NDX"))
                   .join(QLatin1Char('/')) +
               QLatin1Char('#') +
               Lib.Column(QStringLiteral(
                              "SELECT ALBUMARTISTNDX || '-' || TITLENDX FROM ALBUMARTIST_TITLES ORDER BY 1"))
                   .join(QLatin1Char('/')) +
               QLatin1Char('#') + fLines.join(QLatin1Char('|'));
    };
    auto aa = AlbumArtists();
    QStringList lines;
    aa->CallBack_Progress = [&](const QString& fLine) { lines << fLine; };
    // With a separator given, the text is split there as well as at line breaks: "Änne; 𝄞
    // Ensemble" becomes two names.
    ASSERT_TRUE(aa->FillData2(*Titles, QStringLiteral(";")));
    // Taken now because the second rebuild overwrites the same tables.
    const QString fromTable = snapshot(lines);

    QList<QPair<qint64, QString>> values;
    // Each row is the key, a bar and the value. The value is cut as everything after the first
    // bar, so a bar inside a name would not shorten it.
    for (const QString& row : Lib.Column(QStringLiteral("SELECT NDX || '|' || ALBUMARTIST FROM TITLES WHERE "
                                                        "ALBUMARTIST IS NOT NULL ORDER BY NDX")))
        values << qMakePair(row.section(QLatin1Char('|'), 0, 0).toLongLong(),
                            row.section(QLatin1Char('|'), 1));
    // The callback keeps adding to this list, so lines of the first run would otherwise end up in
    // the second snapshot.
    lines.clear();
    aa->DM_MEM = nullptr; // no scratch database needed
    ASSERT_TRUE(aa->FillData2(*Titles, QStringLiteral(";"), &values));
    // Keys follow rank, so both ways must sort alike. SQLite's default order goes by UTF-8 bytes,
    // which puts U+FB01 before the clef U+1D11E. Comparing UTF-16 units, as QString does, would
    // put the clef first, because its surrogate 0xD834 is below 0xFB01, and the keys would differ.
    EXPECT_EQ(snapshot(lines), fromTable);
    EXPECT_EQ(AlbumArtistsOf("5.flac"), (QStringList{"Zed", "Änne", "Émile Zola", "ﬁne", "𝄞 Ensemble"}));
}

TEST_F(LookupsTest, AlbumArtistRebuildReportsFailure) {
    auto aa = AlbumArtists();
    // Without the link table the rebuild has nowhere to store its links and has to return false.
    ASSERT_TRUE(Lib.Exec(QStringLiteral("DROP TABLE ALBUMARTIST_TITLES")));
    EXPECT_FALSE(aa->FillData2(*Titles, QString()));
    // The scratch database was detached despite the failure.
    ASSERT_TRUE(
        Lib.Exec(QStringLiteral("CREATE TABLE ALBUMARTIST_TITLES (ALBUMARTISTNDX INTEGER NOT NULL, TITLENDX "
                                "INTEGER NOT NULL, PRIMARY KEY (ALBUMARTISTNDX, TITLENDX))")));
    // The same object must succeed once the table is back, so a failed run may leave nothing
    // behind that blocks the next one.
    EXPECT_TRUE(aa->FillData2(*Titles, QString()));
    // Without values handed in, the scratch database is required, and its absence is a failure and
    // not an empty result.
    aa->DM_MEM = nullptr;
    EXPECT_FALSE(aa->FillData2(*Titles, QString()));
}

TEST_F(LookupsTest, EditedAlbumArtistsAreRelinked) {
    auto aa = AlbumArtists();
    ASSERT_TRUE(aa->FillData2(*Titles, QString()));
    // Replaces the links of the listed titles by the names in the edited text, which is split and
    // trimmed as in a rebuild. Nelson Freire keeps his existing row; Mischa Maisky needs a new
    // one.
    aa->RefreshColumn(QStringLiteral("Nelson Freire\r\nMischa Maisky "), {Key("1.flac")});
    EXPECT_EQ(AlbumArtistsOf("1.flac"), (QStringList{"Mischa Maisky", "Nelson Freire"}));
    // Krystian Zimerman lost his only title; the new artist took the next key.
    EXPECT_FALSE(
        Lib.Column(QStringLiteral("SELECT ALBUMARTIST FROM ALBUMARTISTS")).contains("Krystian Zimerman"));
    // The rebuild gave out keys 1 to 4, so the new artist gets 5. The freed key 1 is not used
    // again, and from here on keys no longer follow the order of the names until the next rebuild.
    EXPECT_EQ(
        Lib.Value(QStringLiteral("SELECT NDX FROM ALBUMARTISTS WHERE ALBUMARTIST = 'Mischa Maisky'")).toInt(),
        5);

    QStringList files;
    // Gives full paths with folder. 2.flac was linked by the rebuild and 1.flac by the edit; the
    // list is sorted because its order is not part of what is checked.
    aa->FindFilesFromCode(aa->IndexOf(QStringLiteral("Nelson Freire")), files);
    files.sort();
    EXPECT_EQ(files, (QStringList{"/m/a/1.flac", "/m/a/2.flac"}));
    // The text matches in the middle of "Mischa Maisky" and in a different case.
    aa->foo(QStringLiteral("maisky"));
    EXPECT_EQ(Lib.Column(QStringLiteral("SELECT TITLESNDX FROM SBUFFER")),
              QStringList{QString::number(Key("1.flac"))});
}

TEST_F(LookupsTest, PickListsMatchPrefixOrContainedTextIgnoringCaseAndAccents) {
    TDBArtists artists(Lib.DB.get());
    ASSERT_TRUE(artists.RebuildFromTitles(*Titles, QString()));
    // "HAR*" finds O'Hara by text inside the name, and "o'h" finds it by its start, with the quote
    // taken as a plain character. The percent sign finds nothing, so it does not act as an SQL
    // wildcard.
    struct {
        TEnumTags Tag;
        const char* Search;
        QStringList Expected;
    } cases[] = {
        {etArtist, "ARG", {"Argerich", "argerich"}},
        {etArtist, "HAR*", {"O'Hara"}},
        {etArtist, "o'h", {"O'Hara"}},
        {etArtist, "%", {}},
        {etAlbumArtists, "x", {}},
    };
    for (const auto& c : cases) {
        QStringList items;
        const int found =
            quorvel::picklists::PickFromLibOther(Lib.DB.get(), c.Tag, QLatin1String(c.Search), items);
        items.sort(); // values equal but for case have no fixed order
        EXPECT_EQ(items, c.Expected) << c.Search;
        // The result says whether something was found, not how much: "ARG" fills in two items and
        // still returns 1.
        EXPECT_EQ(found, c.Expected.isEmpty() ? 0 : 1) << c.Search;
    }
    ASSERT_TRUE(Lib.Exec(QStringLiteral("UPDATE TITLES SET PUBLISHER = 'Éditions Dvořák'")));
    QStringList items;
    EXPECT_EQ(quorvel::picklists::PickFromLibOther(Lib.DB.get(), etPublisher, QStringLiteral("édi"), items),
              1);
    EXPECT_EQ(items, QStringList{"Éditions Dvořák"}) << "DISTINCT: one value for four titles";
    // Only the result is checked for an empty search text. What happens to items, which still held
    // the publisher, is left open.
    EXPECT_EQ(quorvel::picklists::PickFromLibOther(Lib.DB.get(), etTitle, QString(), items), 0);
}

} // namespace
