// Search and filter engine against a small library with hand-checked
// expectations: panel selections, joins of multi-valued tags, the free-text
// filter through the full-text index and SBUFFER, rating codes, recently
// added, and their combinations.
#include "BufferPanels.h"
#include "CustomAudioDBObjects.h"
#include "DBObjectRoot.h"
#include "DBTitles.h"
#include "FTSLite.h"
#include "KeyedTitles.h"
#include "LibTestEnv.h"
#include "SearchBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each test gets its own library of six titles, already cross-indexed and in the full-text index,
// with a manager showing five panels and nothing selected. The expected keys in the tests are
// worked out by hand from the rows in SetUp, so a change to a row can alter the results of many
// tests.
class LibFilter : public ::testing::Test {
protected:
    // The order matters: rows first, then the lookup tables and the full-text index made from
    // them, then the panel setup, and last the load that uses all of these.
    void SetUp() override {
        struct Row {
            int Ndx;
            const char *Title, *Composer, *Composition, *Album, *Artist, *AlbumArtist, *Rating, *Created;
        } rows[] = {
            {1, "t1", "Bach", "Goldberg", "GoldbergA", "Gould", "Gould\r\nSony", "'5'", "2020-01-01"},
            {2, "t2", "Bach", "Goldberg", "GoldbergB", "Perahia", "Perahia", "NULL", "2020-01-02"},
            {3, "t3", "Bach", "Mass in B", "MassA", "Herreweghe", "Herreweghe", "''", "2021-05-05"},
            {4, "t4", "Mozart", "Requiem", "RequiemA", "Karajan", "Karajan\r\nSony", "'0'", "2022-03-03"},
            {5, "t5", "Mozart", "Requiem", "RequiemB", "Böhm", nullptr, "'3'", "2022-03-03"},
            {6, "t6", "Mozart", "Sonata K331", "SonataA", "Perahia", "Perahia", "'5'", "2023-01-01"},
        };
        // The first arg() fills %1 with the number; the second fills %2 to %9 in one pass, so a
        // value holding a percent sign could not be taken for a marker. %7 and %8 have no quotes
        // in the SQL because their values bring their own: that is how RATING can be NULL for
        // title 2 but an empty string for title 3.
        for (const Row& r : rows)
            E.Exec(QStringLiteral(
                       "INSERT INTO TITLES (NDX, FILENAME, FILEDIR, TITLE, COMPOSER, COMPOSITION, ALBUM, "
                       "ARTIST, ALBUMARTIST, RATING, DATECREATED) VALUES (%1, '%2.flac', '/m', '%2', "
                       "'%3', '%4', '%5', '%6', %7, %8, '%9')")
                       .arg(r.Ndx)
                       .arg(r.Title, r.Composer, r.Composition, r.Album, r.Artist,
                            r.AlbumArtist ? "'" + QString(r.AlbumArtist) + "'" : QStringLiteral("NULL"),
                            r.Rating, r.Created));
        // The rows above were given their keys by hand, so the generator is moved to the last one;
        // the next key it gives is 7 and cannot collide.
        E.Exec("SET GENERATOR GEN_TITLES_ID TO 6");
        // The INSERTs fill only the text columns. Without this step the lookup tables would not
        // hold the values, and Select could not find a key for them.
        E.Man->ReCrossIndexLibrary();
        ASSERT_TRUE(E.Man->FTS()->InsertReplaceFTSTable(TDBTitles::SqlDumpToFTS(), true, false));
        E.Man->Panels = {etComposer, etComposition, etAlbum, etArtist, etAlbumArtists};
        // The two lists run parallel to Panels, one entry for each panel, and an empty string
        // means no selection there. They must be resized whenever Panels changes.
        E.Man->SelectedValues = QStringList(5, QString());
        E.Man->SelectedKeyValues = QStringList(5, QString());
        // Records which panels the manager reports as requeried, and in what order. The load that
        // follows may add entries, so tests clear the list before the step they examine.
        E.Man->Call_BackDisplayPanels = [this](TEnumTags fTag) { oRequeried << fTag; };
        E.Man->ReloadLibraryData();
    }

    // Turns the displayed text into its lookup key, selects it and requeries. The list is cleared
    // between the two manager calls, so afterwards it holds just what the requery reported. A
    // value that is not found ends this helper only: the calling test runs on with a failure
    // recorded.
    void Select(TEnumTags fTag, const QString& fValue) {
        const qint64 key = E.Man->LookupObject(fTag)->IndexOf(fValue);
        ASSERT_GE(key, 0) << fValue.toStdString();
        E.Man->SelectInPanel(fTag, QString::number(key), fValue);
        oRequeried.clear();
        E.Man->RequeryAllData();
    }
    // Sorted, so the tests compare which titles are found and do not depend on the order of the
    // query.
    QList<qint64> Titles() {
        QList<qint64> keys = E.Man->TitleKeys();
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // QStringList::sort goes by code point, which is the order the expected lists must be written
    // in.
    QStringList Panel(TEnumTags fTag) {
        QStringList v = E.Man->PanelValues(fTag);
        v.sort();
        return v;
    }

    libtest::TLibEnv E;
    QList<TEnumTags> oRequeried;
};

using Keys = QList<qint64>;

} // namespace

TEST_F(LibFilter, PanelSelectionsNarrowTitlesAndTheFollowingPanels) {
    EXPECT_EQ(Titles(), (Keys{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(E.Man->TitleSQL.size(), 1); // no WHERE without a selection

    Select(etComposer, "Bach");
    EXPECT_EQ(Titles(), (Keys{1, 2, 3}));
    EXPECT_EQ(Panel(etComposition), (QStringList{"Goldberg", "Mass in B"}));
    // "Sony" comes from the second line of title 1's album artist: each line of the text counts as
    // a value of its own.
    EXPECT_EQ(Panel(etAlbumArtists), (QStringList{"Gould", "Herreweghe", "Perahia", "Sony"}));
    // The selected panel and those before it keep their content.
    EXPECT_EQ(oRequeried, (QList<TEnumTags>{etComposition, etAlbum, etArtist, etAlbumArtists}));
    // Bach is selected, yet Mozart is still listed, so the user can change the choice within the
    // same panel.
    EXPECT_EQ(Panel(etComposer), (QStringList{"Bach", "Mozart"}));

    // The composer stays selected, so both conditions apply: Bach leaves 1, 2 and 3, and Goldberg
    // leaves 1 and 2.
    Select(etComposition, "Goldberg");
    EXPECT_EQ(Titles(), (Keys{1, 2}));
    EXPECT_EQ(Panel(etAlbum), (QStringList{"GoldbergA", "GoldbergB"}));
    EXPECT_EQ(Panel(etArtist), (QStringList{"Gould", "Perahia"}));
}

TEST_F(LibFilter, MultiValuedSelectionJoinsTheLinkTable) {
    // Titles 1 and 4 name Sony on the second line of their album artist, so a comparison with the
    // whole text would find neither.
    Select(etAlbumArtists, "Sony");
    EXPECT_EQ(Titles(), (Keys{1, 4}));
    EXPECT_TRUE(E.Man->TitleSQL.join(' ').contains("INNER JOIN ALBUMARTIST_TITLES"));
    // Mozart alone would give 4, 5 and 6; the selection in the album artist panel is still in
    // force and leaves 4.
    Select(etComposer, "Mozart");
    EXPECT_EQ(Titles(), (Keys{4}));
    EXPECT_EQ(Panel(etComposition), QStringList{"Requiem"});
}

TEST_F(LibFilter, FreeTextFillsTheBufferAndCombinesWithSelections) {
    // Words match by their beginning and all of them must match: "moz req" finds the two Mozart
    // Requiems, 4 and 5, but not the sonata, 6. Case and accents make no difference, so "BÖHM" and
    // "bohm" both find title 5.
    struct Case {
        QString Text;
        Keys Expected;
    } cases[] = {{"perahia", {2, 6}}, {"moz req", {4, 5}}, {"BÖHM", {5}}, {"bohm", {5}}, {"zzz", {}}};
    // There is no reload between the texts: each one must replace the result of the one before.
    // Filtering mode stays on for "zzz" although nothing matches.
    for (const Case& c : cases) {
        E.Man->FilterLibrary(c.Text);
        EXPECT_TRUE(E.Man->FilteringMode());
        EXPECT_EQ(Titles(), c.Expected) << c.Text.toStdString();
    }
    E.Man->FilterLibrary("zzz");
    // An empty result must give empty panels; it must not be taken for "no filter", which would
    // list everything.
    EXPECT_TRUE(Panel(etComposer).isEmpty());

    E.Man->FilterLibrary("perahia");
    EXPECT_EQ(Panel(etComposer), (QStringList{"Bach", "Mozart"}));
    // The text finds 2 and 6, and only 2 is by Bach: the selection narrows the filter and does not
    // replace it.
    Select(etComposer, "Bach");
    EXPECT_EQ(Titles(), (Keys{2}));
    // The buffer condition is the last part of the statement and begins with AND, because the
    // composer's condition already stands before it.
    EXPECT_TRUE(E.Man->TitleSQL.last().startsWith("AND EXISTS(SELECT Z.TITLESNDX FROM SBUFFER"));
    EXPECT_EQ(Panel(etAlbum), QStringList{"GoldbergB"});

    // An empty text reloads: no filter any more.
    E.Man->FilterLibrary("  ");
    EXPECT_FALSE(E.Man->FilteringMode());
    EXPECT_EQ(Titles(), (Keys{1, 2, 3, 4, 5, 6}));
    // Leaving the filter also empties SBUFFER, so no old keys remain for a later join.
    EXPECT_EQ(E.Ints("SELECT COUNT(*) FROM SBUFFER"), Keys{0});

    // No filter field: the search does nothing.
    E.Man->FilterFields.clear();
    // With no field to search in, the call must leave all titles shown and not end in an empty
    // result.
    E.Man->FilterLibrary("perahia");
    EXPECT_EQ(Titles(), (Keys{1, 2, 3, 4, 5, 6}));
}

TEST_F(LibFilter, FreeTextPanelsMatchEachPanelsOwnQuery) {
    // The free-text filter fills its panels from one read of the buffered
    // titles' keys: the rows must be those each panel's own query gives,
    // genres with their parents included, in the same order.
    E.Exec("UPDATE TITLES SET GENRE = '(01.02) Classical>Baroque', PERIOD = 'Baroque' WHERE NDX <= 3");
    // Title 6 gets neither genre nor period. "perahia" finds titles 2 and 6, so the comparison
    // also covers a found title without a value in these panels.
    E.Exec(
        "UPDATE TITLES SET GENRE = '(01.04) Classical>Classical', PERIOD = 'Classical' WHERE NDX IN (4, 5)");
    // Accents sort by code point, as the library orders them ("Élégie" after "GoldbergB").
    E.Exec("UPDATE TITLES SET ALBUM = 'Élégie' WHERE NDX = 6");
    // Coded instruments: their parents are listed with them.
    E.Exec("UPDATE TITLES SET INSTRUMENTS = '(02.03) Keyboards>Organ; Choir' WHERE NDX IN (1, 4)");
    // The updates changed the text in TITLES only; lookups, links and the full-text index must be
    // made again before a filter can see the new values.
    E.Man->ReCrossIndexLibrary();
    ASSERT_TRUE(E.Man->FTS()->InsertReplaceFTSTable(TDBTitles::SqlDumpToFTS(), true, false));
    E.Man->Panels = {etComposer, etComposition, etAlbum,        etArtist,
                     etGenre,    etEpoque,      etAlbumArtists, etInstruments};
    E.Man->SelectedValues = QStringList(E.Man->Panels.size(), QString());
    E.Man->SelectedKeyValues = QStringList(E.Man->Panels.size(), QString());
    // Gives each record as one string and keeps the record order, since the order is part of what
    // is compared. A null dataset gives an empty list, the same as one without rows.
    auto rows = [](TDBDataset* fDs) {
        QStringList out;
        for (int r = 0; fDs && r < fDs->RecordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < fDs->FieldCount(); ++c)
                cells << fDs->Value(r, c).toString();
            out << cells.join('|');
        }
        return out;
    };
    // For each text, the panels filled by FilterLibrary are compared with each panel's own query
    // joined to SBUFFER. That query must run after the filter and before the next text, because it
    // reads the keys the filter has just left in the buffer. An ASSERT in here leaves the lambda,
    // not the test.
    auto compare = [&](const char* fPass) {
        for (const char* text : {"perahia", "moz req", "bach", "sony", "zzz"}) {
            oRequeried.clear();
            E.Man->FilterLibrary(QString::fromUtf8(text));
            for (TEnumTags t : E.Man->Panels) {
                auto own = E.Man->DBObj()->CreateDataset();
                own->SetSQL(E.Man->LookupObject(t)->SelectPanelSQL(
                    QStringLiteral("INNER JOIN SBUFFER ON (T.NDX = SBUFFER.TITLESNDX)")));
                ASSERT_TRUE(own->Open()) << quorvel::TagIdentifier(t).toStdString();
                EXPECT_EQ(rows(E.Man->PanelDataset(t)), rows(own.get()))
                    << fPass << ": " << text << " " << quorvel::TagIdentifier(t).toStdString();
            }
            // Every panel must be reported exactly as often as there are panels, eight in all,
            // even when the text finds nothing.
            EXPECT_EQ(oRequeried.size(), E.Man->Panels.size()) << text;
        }
    };
    compare("small tables, read whole");
    // Tables that have given out many keys: the few rows found are read by key.
    for (const char* generator :
         {"GEN_COMPOSERS_ID", "GEN_COMPOSITIONS_ID", "GEN_ALBUMS_ID", "GEN_ARTISTS_ID"})
        E.Exec(QStringLiteral("ALTER SEQUENCE %1 RESTART WITH 1000").arg(QLatin1String(generator)));
    // Only the sequences have moved; the tables hold the same rows as in the first pass. The
    // second way of reading must therefore give the same result as the first.
    compare("big tables, read by key");
    {
        // Thousands of keys (a long key list, more than a text parameter of
        // the connection's character set holds): the rows of the keys that exist.
        E.Exec("ALTER SEQUENCE GEN_ALBUMS_ID RESTART WITH 1000000");
        // "bach" finds titles 1 to 3, each on an album of its own, which gives the three rows
        // expected below.
        E.Man->FilterLibrary("bach");
        QSet<qint64> keys;
        // These 5000 keys, 100000 to 104999, belong to no album: the few albums there got low
        // keys, and only the sequence was moved up.
        for (qint64 k = 100000; k < 105000; ++k)
            keys.insert(k);
        TDBDataset* albums = E.Man->PanelDataset(etAlbum);
        const QStringList found = rows(albums);
        ASSERT_EQ(found.size(), 3) << found.join(',').toStdString();
        // Column 0 of the panel is the album's key. The three real keys are mixed in with the
        // others, so the result must again be just the three rows.
        for (int r = 0; r < albums->RecordCount(); ++r)
            keys.insert(albums->Value(r, 0).toLongLong());
        ASSERT_TRUE(
            quorvel::library::OpenBufferPanel(E.Man->DBObj(), E.Man->LookupObject(etAlbum), etAlbum, keys));
        // The rows were copied into found before the panel was opened again, so the comparison
        // does not rest on the earlier dataset pointer.
        EXPECT_EQ(rows(E.Man->PanelDataset(etAlbum)), found);
    }
    E.Man->FilterLibrary("perahia");
    // Perahia plays a baroque title (01.02): the panel lists its parent (01) too.
    QStringList codes;
    TDBDataset* genres = E.Man->PanelDataset(etGenre);
    for (int r = 0; r < genres->RecordCount(); ++r)
        codes << genres->Value(r, genres->FieldIndex("CODE")).toString().trimmed();
    // The title itself carries 01.02 only. The code 01 can appear in the list only if the filter
    // adds the parents of the genres it finds.
    EXPECT_TRUE(codes.contains("01.02") && codes.contains("01")) << codes.join(',').toStdString();
}

TEST_F(LibFilter, FreeTextOverThousandsOfTitlesGivesTheRowsOfTheBuffer) {
    // Enough titles found for the first of them to be read by key on a second
    // attachment while the buffer is written; keys wide enough to take two
    // key lists; NULLs, accents and long comments among the values; every
    // tenth title not found.
    E.Exec("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 6000) DO BEGIN "
           "INSERT INTO TITLES (NDX, FILENAME, FILEDIR, TITLE, COMPOSER, ALBUM, ARTIST, ALBUMARTIST, "
           "COMMENT, TRACKNUMBER) VALUES (1000000000 + :I * 3, :I || '.flac', '/n', "
           "IIF(MOD(:I, 10) = 0, 'Prélude ', 'Nocturne ') || :I, "
           "DECODE(MOD(:I, 3), 0, 'Chopin', 1, 'Fauré'), 'Album ' || (:I / 12), "
           "IIF(MOD(:I, 4) = 0, NULL, 'Pollini'), IIF(MOD(:I, 5) = 0, 'Pollini' || ASCII_CHAR(13) || "
           "ASCII_CHAR(10) || 'DG', NULL), IIF(MOD(:I, 7) = 0, LPAD('', 2500, 'é'), NULL), MOD(:I, 12)); "
           "I = I + 1; END END");
    E.Man->ReCrossIndexLibrary();
    ASSERT_TRUE(E.Man->FTS()->InsertReplaceFTSTable(TDBTitles::SqlDumpToFTS(), true, false));
    E.Man->Panels = {etComposer, etAlbum, etArtist, etAlbumArtists};
    E.Man->SelectedValues = QStringList(4, QString());
    E.Man->SelectedKeyValues = QStringList(4, QString());
    // Columns are fetched by name, so their position in either dataset does not matter. NULL is
    // written as "<null>" to keep it apart from an empty string, and the rows are sorted because a
    // result read in several parts may come in another order than a single read.
    auto rows = [](TDBDataset* fDs, const QStringList& fColumns) {
        QStringList out;
        for (int r = 0; fDs && r < fDs->RecordCount(); ++r) {
            QStringList cells;
            for (const QString& column : fColumns) {
                const QVariant v = fDs->Value(r, fDs->FieldIndex(column));
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            out << cells.join('|');
        }
        out.sort();
        return out;
    };
    E.Man->FilterLibrary("nocturne");
    // 6000 titles less the 600 preludes.
    EXPECT_EQ(E.Ints("SELECT COUNT(*) FROM SBUFFER"), Keys{5400});
    // Every title of the buffer, once, with every value, as one read gives them.
    auto own = E.Man->DBObj()->CreateDataset();
    own->SetSQL(TDBTitles::ColumnList() +
                QStringLiteral(" INNER JOIN SBUFFER ON (T.NDX = SBUFFER.TITLESNDX)"));
    ASSERT_TRUE(own->Open());
    const QStringList columns = own->FieldNames();
    const QStringList expected = rows(own.get(), columns);
    // The expected side is checked first: if the plain query were short of rows, two equally short
    // lists would otherwise pass as equal.
    ASSERT_EQ(expected.size(), 5400);
    // As the lists are sorted and compared whole, a title read twice shows up just as a missing
    // one does.
    EXPECT_EQ(rows(E.Man->TitlesDataset(), columns), expected);
    for (TEnumTags t : E.Man->Panels) {
        auto panel = E.Man->DBObj()->CreateDataset();
        panel->SetSQL(E.Man->LookupObject(t)->SelectPanelSQL(
            QStringLiteral("INNER JOIN SBUFFER ON (T.NDX = SBUFFER.TITLESNDX)")));
        ASSERT_TRUE(panel->Open());
        EXPECT_EQ(E.Man->PanelDataset(t)->RecordCount(), panel->RecordCount())
            << quorvel::TagIdentifier(t).toStdString();
    }
    // A selection narrows within the buffer; a new word replaces it all.
    Select(etComposer, "Fauré");
    EXPECT_EQ(Titles().size(), 1800);
    E.Man->FilterLibrary("prélude");
    // All 600 preludes are shown, not just Fauré's 200: the new text has dropped the selection as
    // well.
    EXPECT_EQ(Titles().size(), 600);
}

TEST_F(LibFilter, KeyedReadOfPlainTitleSelects) {
    // Only a plain column list of TITLES becomes a read by key.
    const QString select = quorvel::library::WithKeyColumns(TDBTitles::ColumnList(), {etComposer, etAlbum});
    // Letter case and line breaks in the select do not matter. A condition, a join, an expression,
    // another alias or a column named twice each rule out the read by key.
    struct Case {
        QString Select;
        bool Keyed;
    } cases[] = {
        {select, true},
        {"select t.NDX, T.title\nfrom titles t", true},
        {TDBTitles::ColumnList() + " WHERE T.NDX > 1", false},
        {TDBTitles::ColumnList() + " INNER JOIN SBUFFER ON (T.NDX = SBUFFER.TITLESNDX)", false},
        {"SELECT T.NDX, UPPER(T.TITLE) FROM TITLES T", false},
        {"SELECT A.NDX FROM TITLES A", false},
        {"SELECT T.NDX, T.NDX FROM TITLES T", false},
    };
    // An empty result means that the select cannot be turned into a read by key.
    for (const Case& c : cases)
        EXPECT_EQ(!quorvel::library::TitlesByKeySQL(c.Select).isEmpty(), c.Keyed) << c.Select.toStdString();
    // The rows of the keys given, in their order, with the select's columns;
    // keys without a title give nothing.
    auto keyed = E.Man->DBObj()->CreateDataset();
    keyed->SetSQL(quorvel::library::TitlesByKeySQL(select));
    // Key 77 has no title, so the four keys must give three rows. This few keys fit into one run,
    // whose two values, KEYS and W, are the parameters of the keyed statement.
    const QList<QVariantMap> runs = quorvel::library::KeyListRuns({5, 2, 77, 6});
    ASSERT_EQ(runs.size(), 1);
    keyed->SetParam("KEYS", runs[0].value("KEYS"));
    keyed->SetParam("W", runs[0].value("W"));
    ASSERT_TRUE(keyed->Open());
    auto plain = E.Man->DBObj()->CreateDataset();
    // IN gives no order of its own, so the rows are sorted by key to make their positions known:
    // 2, 5, 6.
    plain->SetSQL(select + " WHERE T.NDX IN (5, 2, 6) ORDER BY T.NDX");
    ASSERT_TRUE(plain->Open());
    // The cells are compared by column index further down, which needs the same columns in the
    // same order.
    ASSERT_EQ(keyed->FieldNames(), plain->FieldNames());
    ASSERT_EQ(keyed->RecordCount(), 3);
    const int plainRow[] = {1, 0, 2}; // keys 5, 2, 6 among 2, 5, 6
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < plain->FieldCount(); ++c)
            EXPECT_EQ(keyed->Value(r, c), plain->Value(plainRow[r], c)) << r << " " << c;
}

TEST_F(LibFilter, RatingCodesSelectTheirTitles) {
    // Item 0 stands for the rating 5, item 2 for 3 and item 5 for 0. Item 6 leaves out only title
    // 2, whose rating is NULL, and so keeps title 3 with its empty string. Item 7 takes ratings
    // above 0, and item 8 those that are NULL or empty.
    struct Case {
        int Item;
        Keys Expected;
    } cases[] = {{0, {1, 6}}, {2, {5}}, {5, {4}}, {6, {1, 3, 4, 5, 6}}, {7, {1, 5, 6}}, {8, {2, 3}}};
    for (const Case& c : cases) {
        E.Man->RequeryFromSearchFavorite(TLibManagerPlayer::RatingCode(c.Item));
        EXPECT_EQ(Titles(), c.Expected) << "item " << c.Item;
    }
    // An item past the last one gives an empty code.
    EXPECT_TRUE(TLibManagerPlayer::RatingCode(9).isEmpty());

    E.Man->RequeryFromSearchFavorite("5");
    EXPECT_EQ(Panel(etComposer), (QStringList{"Bach", "Mozart"}));
    EXPECT_EQ(Panel(etAlbum), (QStringList{"GoldbergA", "SonataA"}));
}

TEST_F(LibFilter, NotRatedNarrowsTogetherWithPanelSelections) {
    // NULL stands for "not rated" and covers titles 2 and 3, the second with an empty string for
    // its rating. Mozart's titles 4, 5 and 6 are all rated, so that selection leaves nothing.
    E.Man->RequeryFromSearchFavorite("NULL");
    Select(etComposer, "Mozart");
    EXPECT_EQ(Titles(), Keys{});
    // A second choice in the same panel replaces the first; the rating condition stays.
    Select(etComposer, "Bach");
    EXPECT_EQ(Titles(), (Keys{2, 3}));
    EXPECT_EQ(Panel(etComposition), (QStringList{"Goldberg", "Mass in B"}));
    // Rated titles with a selection: the condition applies to the panels too.
    E.Man->ReloadLibraryData();
    E.Man->RequeryFromSearchFavorite("5");
    Select(etComposer, "Bach");
    // The rating 5 gives titles 1 and 6, and Bach leaves 1. The composition panel then lacks "Mass
    // in B", which Bach alone would show.
    EXPECT_EQ(Titles(), Keys{1});
    EXPECT_EQ(Panel(etComposition), QStringList{"Goldberg"});
}

TEST_F(LibFilter, RecentlyAddedTakesTheDateOfTheNthNewestAlbum) {
    // Starts from a filtered state to show that asking for the last entries ends the filter; with
    // it still on, only titles 2 and 6 could appear.
    E.Man->FilterLibrary("perahia");
    E.Man->RequeryLastEntries(2);
    EXPECT_FALSE(E.Man->FilteringMode());
    // The newest album dates from 2023-01-01 and the second newest from 2022-03-03. That date is
    // the limit, and as two albums share it, three titles come back for two albums asked for.
    EXPECT_EQ(Titles(), (Keys{4, 5, 6}));
    EXPECT_EQ(Panel(etComposer), QStringList{"Mozart"});
    // Fewer albums than asked for: the oldest date of them all.
    E.Man->RequeryLastEntries(20);
    EXPECT_EQ(Titles(), (Keys{1, 2, 3, 4, 5, 6}));
}

TEST_F(LibFilter, FixedPanelFollowsTheCurrentTitlesCondition) {
    Select(etComposer, "Bach");
    oRequeried.clear();
    E.Man->FixedSearchPanel(etComposition);
    // Only the panel asked for is queried again; the others are not reported.
    EXPECT_EQ(oRequeried, QList<TEnumTags>{etComposition});
    EXPECT_EQ(Panel(etComposition), (QStringList{"Goldberg", "Mass in B"}));
    E.Man->ReloadLibraryData();
    // After the reload no condition is left, so the same call now lists the compositions of all
    // titles.
    E.Man->FixedSearchPanel(etComposition);
    EXPECT_EQ(Panel(etComposition), (QStringList{"Goldberg", "Mass in B", "Requiem", "Sonata K331"}));
}
