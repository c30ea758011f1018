// Library synchronisation over a real library made from the template and
// tiny audio files: full import, incremental scans after adding, changing,
// moving and deleting files, duplicates, cancel, and the folder list of
// "Refresh folders from the library".
#include "AppFolders.h"
#include "DBQuery.h"
#include "FTSLite.h"
#include "LibTestEnv.h"
#include "UserMessages.h"

#include <QDir>
#include <QFile>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

using libtest::MakeTrack;

namespace {

const QString kBach = QStringLiteral("Bach, Johann Sebastian");

// Each test starts with an empty library and four small audio files, two for Bach and two for
// Mozart, under one scan root. They differ on purpose: Aria has two album artists, an instrument
// and its own cover, Variatio 1 has no cover, and the Mozart files have neither album artist nor
// genre but share a folder picture. The counts in the tests follow from these differences.
class LibSync : public ::testing::Test {
protected:
    // The first Goldberg track, with an embedded cover of fCover.
    void MakeAria(Qt::GlobalColor fCover) {
        // Path and tags are the same on every call, so calling again with another colour changes
        // nothing but the picture.
        MakeTrack(M("Bach/Goldberg/01.flac"),
                  {{etComposer, kBach},
                   {etComposition, "Goldberg-Variationen"},
                   {etAlbum, "Goldberg"},
                   {etArtist, "Glenn Gould"},
                   {etAlbumArtists, "Glenn Gould\r\nSony Classical"},
                   {etGenre, "Baroque"},
                   {etInstruments, "Piano"},
                   {etTitle, "Aria"},
                   {etTrackNumber, "1"}},
                  libtest::Jpeg(64, fCover));
    }
    // The files and settings are written, but nothing is scanned yet: each test chooses its own
    // kind of scan for filling the library.
    void SetUp() override {
        libtest::WriteSettings({M()});
        MakeAria(Qt::red);
        MakeTrack(M("Bach/Goldberg/02.mp3"), {{etComposer, kBach},
                                              {etComposition, "Goldberg-Variationen"},
                                              {etAlbum, "Goldberg"},
                                              {etArtist, "Glenn Gould"},
                                              {etAlbumArtists, "Glenn Gould"},
                                              {etGenre, "Baroque"},
                                              {etTitle, "Variatio 1"},
                                              {etTrackNumber, "2"}});
        MakeTrack(M("Mozart/Requiem/01.flac"), {{etComposer, "Mozart"},
                                                {etComposition, "Requiem"},
                                                {etAlbum, "Requiem"},
                                                {etArtist, "Karajan"},
                                                {etTitle, "Introitus"},
                                                {etComments, "first"}});
        MakeTrack(M("Mozart/Requiem/02.flac"), {{etComposer, "Mozart"},
                                                {etComposition, "Requiem"},
                                                {etAlbum, "Requiem"},
                                                {etArtist, "Karajan"},
                                                {etTitle, "Kyrie"}});
        ASSERT_TRUE(libtest::WriteFile(M("Mozart/Requiem/folder.jpg"), libtest::Jpeg(48, Qt::blue)));
    }

    // Without an argument this is the scan root itself, with no slash at the end.
    QString M(const QString& fRel = QString()) const {
        return fRel.isEmpty() ? E.Music() : E.Music() + QLatin1Char('/') + fRel;
    }
    // Every title with a value points to the lookup row of that value, and
    // every lookup row is used.
    void ExpectLookupsConsistent() {
        struct Flat {
            const char *Table, *Column, *Key;
        } flats[] = {{"COMPOSERS", "COMPOSER", "COMPOSERNDX"},
                     {"ALBUMS", "ALBUM", "ALBUMNDX"},
                     {"ARTISTS", "ARTIST", "ARTISTNDX"},
                     {"COMPOSITIONS", "COMPOSITION", "COMPOSITIONNDX"}};
        for (const Flat& f : flats) {
            // Counts the titles whose text is filled but whose key leads to no row, or to a row
            // with another text. The LEFT JOIN keeps the titles without a row, so they are counted
            // too. Titles without a value drop out, as neither NULL nor '' passes the first
            // comparison.
            const QString q =
                QStringLiteral("SELECT COUNT(*) FROM TITLES T LEFT JOIN %1 L ON L.NDX = T.%3 WHERE "
                               "T.%2 <> '' AND (L.%2 IS NULL OR L.%2 <> T.%2)")
                    .arg(f.Table, f.Column, f.Key);
            EXPECT_EQ(E.Ints(q), QList<qint64>{0}) << f.Table;
            // Counts lookup rows that no title points to. Row 0 is left out because it is the row
            // for titles without a value and may stand unused.
            const QString unused = QStringLiteral("SELECT COUNT(*) FROM %1 L WHERE L.NDX <> 0 AND NOT EXISTS "
                                                  "(SELECT 1 FROM TITLES T WHERE T.%2 = L.NDX)")
                                       .arg(f.Table, f.Key);
            EXPECT_EQ(E.Ints(unused), QList<qint64>{0}) << f.Table;
        }
    }
    // Row 0 is left out, so the lists hold real values only. The order is that of the database,
    // not of Qt.
    QStringList Values(const char* fTable, const char* fColumn) {
        return E.Strings(QStringLiteral("SELECT %2 FROM %1 WHERE NDX <> 0 ORDER BY %2").arg(fTable, fColumn));
    }
    QString MD5Of(const QString& fTitle) {
        return E.Strings("SELECT MD5 FROM TITLES WHERE TITLE = '" + fTitle + "'").value(0);
    }
    // Returns the number of titles the text finds. It also leaves their keys in SBUFFER, which
    // some tests read afterwards.
    int Found(const QString& fText) { return E.Man->SetSearchParametersNew2(fText); }

    libtest::TLibEnv E;
};

} // namespace

TEST_F(LibSync, FullImportFillsTitlesLookupsCoversAndIndex) {
    ASSERT_TRUE(E.Man->ScanFiles(true, true, false));
    EXPECT_EQ(E.AllTitles(), (QStringList{"Aria", "Introitus", "Kyrie", "Variatio 1"}));
    EXPECT_EQ(Values("COMPOSERS", "COMPOSER"), (QStringList{kBach, "Mozart"}));
    EXPECT_EQ(Values("ALBUMARTISTS", "ALBUMARTIST"), (QStringList{"Glenn Gould", "Sony Classical"}));
    // Aria has two album artists and Variatio 1 has one, which makes three links. Links to row 0
    // are not counted.
    EXPECT_EQ(E.Ints("SELECT COUNT(*) FROM ALBUMARTIST_TITLES WHERE ALBUMARTISTNDX <> 0"), QList<qint64>{3});
    EXPECT_EQ(E.Ints("SELECT COUNT(*) FROM INSTRUMENT_TITLES WHERE INSTRUMENTNDX <> 0"), QList<qint64>{1});
    ExpectLookupsConsistent();
    // Embedded cover, folder picture and no cover at all.
    EXPECT_EQ(MD5Of("Aria").size(), 32);
    // Kyrie has no picture of its own, so its key comes from the folder.jpg beside it. A key is an
    // MD5 written as 32 hex digits.
    EXPECT_EQ(MD5Of("Kyrie").size(), 32);
    EXPECT_NE(MD5Of("Aria"), MD5Of("Kyrie"));
    // The Bach folder holds no picture file, and Aria's embedded cover must not pass to its
    // neighbour.
    EXPECT_EQ(MD5Of("Variatio 1"), QStringLiteral("N/A"));
    EXPECT_EQ(E.Ints("SELECT COUNT(*) FROM COVERS WHERE MD5 = '" + MD5Of("Aria") + "'"), QList<qint64>{1});
    EXPECT_EQ(Found("gould"), 2);
    // Both words must match and the second is only a beginning: Introitus has "requiem" too but no
    // word starting with "kyr".
    EXPECT_EQ(Found("requiem kyr"), 1);
    const TScanSummary& s = E.Man->LastSummary();
    EXPECT_EQ(s.Inserted, 4);
    EXPECT_TRUE(s.Completed);

    // A second full import starts from empty titles: no row twice.
    ASSERT_TRUE(E.Man->ScanFiles(true, true, false));
    EXPECT_EQ(E.AllTitles().size(), 4);
    EXPECT_EQ(Found("gould"), 2);

    // Values added afterwards get keys after those the import gave out.
    MakeTrack(M("Haydn/Creation/01.flac"),
              {{etComposer, "Haydn"}, {etAlbum, "Die Schöpfung"}, {etTitle, "Chaos"}});
    // Here the incremental scan runs on a library filled by the full import, so the two ways of
    // writing must agree on the next free keys.
    ASSERT_TRUE(E.Man->ScanFiles2(false));
    EXPECT_EQ(E.Man->LastSummary().Inserted, 1);
    EXPECT_EQ(Values("COMPOSERS", "COMPOSER"), (QStringList{kBach, "Haydn", "Mozart"}));
    ExpectLookupsConsistent();
    // The indexes of TITLES are kept up to date by the inserts when they fit
    // the page cache, built at the end otherwise: either way all end active.
    const QString inactive = QStringLiteral(
        "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'TITLES' AND RDB$INDEX_INACTIVE = 1");
    EXPECT_EQ(E.Ints(inactive), QList<qint64>{0});
    // With no pages allowed for them the indexes cannot fit, which forces the way that builds them
    // at the end; the imports before this ran with the default value.
    E.Man->ImportIndexPages = 0;
    ASSERT_TRUE(E.Man->ScanFiles(true, true, false));
    EXPECT_EQ(E.Ints(inactive), QList<qint64>{0});
    EXPECT_EQ(E.AllTitles().size(), 5);
    EXPECT_EQ(Found("gould"), 2);
    ExpectLookupsConsistent();
}

TEST_F(LibSync, FullImportLinksTitlesWithoutAValueToTheUnassignedRow) {
    const QString aaUnassigned = "SELECT COUNT(*) FROM ALBUMARTIST_TITLES WHERE ALBUMARTISTNDX = 0";
    const QString instrumentsUnassigned = "SELECT COUNT(*) FROM INSTRUMENT_TITLES WHERE INSTRUMENTNDX = 0";
    ASSERT_TRUE(E.Man->ScanFiles(true, true, false));
    EXPECT_EQ(E.Ints(aaUnassigned), QList<qint64>{2}); // the Requiem
    // Only Aria names an instrument; the other three titles go to row 0.
    EXPECT_EQ(E.Ints(instrumentsUnassigned), QList<qint64>{3});
    // The titles linked are those TITLES holds without a value, a blank one too.
    MakeTrack(M("Mozart/Requiem/03.flac"),
              {{etComposer, "Mozart"}, {etAlbumArtists, "   "}, {etTitle, "Dies"}});
    // Album artists of blanks only must count as none. The comparison with '' in the query below
    // holds for such a value too, because SQL comparison in Firebird ignores trailing blanks.
    ASSERT_TRUE(E.Man->ScanFiles(true, true, false));
    for (const auto& [link, key, column] :
         {std::tuple{"ALBUMARTIST_TITLES", "ALBUMARTISTNDX", "ALBUMARTIST"},
          std::tuple{"INSTRUMENT_TITLES", "INSTRUMENTNDX", "INSTRUMENTS"}}) {
        const QList<qint64> linked =
            E.Ints(QStringLiteral("SELECT TITLENDX FROM %1 WHERE %2 = 0 ORDER BY 1").arg(link, key));
        EXPECT_EQ(
            linked,
            E.Ints(
                QStringLiteral("SELECT NDX FROM TITLES WHERE %1 IS NULL OR %1 = '' ORDER BY 1").arg(column)))
            << link;
        // Album artists are lacking in the three Requiem files. Instruments are lacking in those
        // and in Variatio 1 as well, hence four.
        EXPECT_EQ(linked.size(), QString::fromLatin1(link).startsWith('A') ? 3 : 4) << link;
    }
    // Every title with album artists: no title goes to the row of none.
    for (const char* f : {"Mozart/Requiem/01.flac", "Mozart/Requiem/02.flac", "Mozart/Requiem/03.flac"})
        MakeTrack(M(f), {{etComposer, "Mozart"}, {etAlbumArtists, "Herbert von Karajan"}, {etTitle, f}});
    // MakeTrack has rewritten the three files, so the import must take their new album artist and
    // must not fall back on links to row 0.
    ASSERT_TRUE(E.Man->ScanFiles(true, true, false));
    EXPECT_EQ(E.Ints(aaUnassigned), QList<qint64>{0});
    EXPECT_EQ(E.Ints(instrumentsUnassigned), QList<qint64>{4});
    EXPECT_EQ(Values("ALBUMARTISTS", "ALBUMARTIST"),
              (QStringList{"Glenn Gould", "Herbert von Karajan", "Sony Classical"}));
    // Counts all links, row 0 included: two for Aria, one for Variatio 1 and one for each of the
    // three Requiem files.
    EXPECT_EQ(E.Ints("SELECT COUNT(*) FROM ALBUMARTIST_TITLES"), QList<qint64>{6});
}

TEST_F(LibSync, IncrementalScansLinkAsARebuildDoes) {
    // The links of album artists and instruments, as (title, value) pairs.
    auto links = [this] {
        // The pairs are made of texts, not keys, because a rebuild may give the lookup rows other
        // keys while the links mean the same. Rows of none appear with their label.
        QStringList out;
        for (const char* sql :
             {"SELECT T.TITLE || '|' || A.ALBUMARTIST FROM ALBUMARTIST_TITLES L JOIN TITLES T ON T.NDX = "
              "L.TITLENDX JOIN ALBUMARTISTS A ON A.NDX = L.ALBUMARTISTNDX",
              "SELECT T.TITLE || '|' || I.INSTRUMENT FROM INSTRUMENT_TITLES L JOIN TITLES T ON T.NDX = "
              "L.TITLENDX JOIN INSTRUMENTS I ON I.NDX = L.INSTRUMENTNDX"})
            out << E.Strings(QString::fromLatin1(sql));
        out.sort();
        return out;
    };
    // The links must be read before ReCrossIndexLibrary runs, since that call replaces them. The
    // library stays in its rebuilt state afterwards, and the next scan goes on from there.
    auto expectAsRebuilt = [&](const char* fWhen) {
        const QStringList scanned = links();
        E.Man->ReCrossIndexLibrary();
        EXPECT_EQ(scanned, links()) << fWhen;
    };
    // Into an empty library, with a title whose album artists and instruments
    // are blank: it goes to the rows of none, as the titles without any.
    MakeTrack(M("Mozart/Requiem/03.flac"),
              {{etComposer, "Mozart"}, {etAlbumArtists, "   "}, {etInstruments, " "}, {etTitle, "Dies"}});
    ASSERT_TRUE(E.Man->ScanFiles2(false));
    EXPECT_TRUE(links().contains("Aria|Sony Classical"));
    for (const auto& [link, key, column, count] :
         {std::tuple{"ALBUMARTIST_TITLES", "ALBUMARTISTNDX", "ALBUMARTIST", 3},
          std::tuple{"INSTRUMENT_TITLES", "INSTRUMENTNDX", "INSTRUMENTS", 4}}) {
        const QList<qint64> linked =
            E.Ints(QStringLiteral("SELECT TITLENDX FROM %1 WHERE %2 = 0 ORDER BY 1").arg(link, key));
        // Three titles lack album artists: the Requiem files, the blank one included. Variatio 1
        // comes on top for instruments. Checking the numbers too keeps two empty lists from
        // passing as equal.
        EXPECT_EQ(linked.size(), count) << link;
        EXPECT_EQ(
            linked,
            E.Ints(
                QStringLiteral("SELECT NDX FROM TITLES WHERE %1 IS NULL OR %1 = '' ORDER BY 1").arg(column)))
            << link;
    }
    expectAsRebuilt("into an empty library");
    // In one scan: a title's album artists and instruments change, new titles come.
    MakeTrack(M("Bach/Goldberg/02.mp3"), {{etComposer, kBach},
                                          {etAlbumArtists, "Glenn Gould\r\nCBS"},
                                          {etInstruments, "Harpsichord; Piano"},
                                          {etTitle, "Variatio 1"}});
    // The new files 03 to 05 become Variatio 2 to 4. The last has CBS alone, a name that also
    // reaches the changed title 02 in the same scan, so both must end at the same lookup row.
    for (int i = 3; i <= 5; ++i)
        MakeTrack(M(QStringLiteral("Bach/Goldberg/0%1.flac").arg(i)),
                  {{etComposer, kBach},
                   {etAlbumArtists, i == 5 ? "CBS" : "Glenn Gould\r\nSony Classical"},
                   {etInstruments, "Piano"},
                   {etTitle, QStringLiteral("Variatio %1").arg(i - 1)}});
    ASSERT_TRUE(E.Man->ScanFiles2(false));
    // Only the three new files count as inserted; 02.mp3 was in the library already and is an
    // update.
    EXPECT_EQ(E.Man->LastSummary().Inserted, 3);
    EXPECT_TRUE(links().contains("Variatio 1|CBS"));
    expectAsRebuilt("after changes and new titles");
}

TEST_F(LibSync, ATitleWrittenByAnotherProgramDuringAScanIsLinkedToo) {
    // Another connection writes a title without album artists while the scan
    // runs in a library that had none: the scan cannot take the titles it
    // wrote for all of them.
    TDBFirebirdIBDAC other;
    // A connection of its own, so that its row is committed independently of what the scan has
    // open.
    other.UserName = QStringLiteral("SYSDBA");
    other.UseUnicode = true;
    other.DBFileName = E.LibFile;
    ASSERT_TRUE(other.Connect());
    bool written = false;
    TLibReporter reporter;
    // Runs inside the scan, on the first line reported for a file. The flag is set before the
    // query so that the row is written once only, at a point where the scan has begun but not
    // finished.
    reporter.Progress = [&](const QString& fText) {
        if (written || !fText.startsWith('[')) // a file's line
            return;
        written = true;
        auto q = other.CreateQuery(nullptr, true);
        q->SetSQL(QStringLiteral(
            "INSERT INTO TITLES (FILENAME, FILEDIR, TITLE) VALUES ('x.flac', '/else', 'Other')"));
        EXPECT_TRUE(q->Execute());
    };
    E.Man->SetReporter(reporter);
    ASSERT_TRUE(E.Man->ScanFiles2(false));
    // The reporter refers to local variables of this test, while the manager belongs to the
    // fixture and lives longer, so it must be taken away before the test ends.
    E.Man->SetReporter({});
    other.DisConnect();
    // Without this check, a scan that reported no file line would fail below for a reason hard to
    // see.
    ASSERT_TRUE(written);
    EXPECT_EQ(E.Ints("SELECT COUNT(*) FROM ALBUMARTIST_TITLES L JOIN TITLES T ON T.NDX = L.TITLENDX "
                     "WHERE L.ALBUMARTISTNDX = 0 AND T.TITLE = 'Other'"),
              QList<qint64>{1});
    // Introitus, Kyrie and the foreign title; each must be linked once.
    EXPECT_EQ(E.Ints("SELECT COUNT(*) FROM ALBUMARTIST_TITLES WHERE ALBUMARTISTNDX = 0"), QList<qint64>{3});
}

TEST_F(LibSync, IncrementalScanWritesOnlyNewAndChangedFiles) {
    ASSERT_TRUE(E.Man->ScanFiles2(false));
    EXPECT_EQ(E.Man->LastSummary().Inserted, 4);
    EXPECT_EQ(E.AllTitles(), (QStringList{"Aria", "Introitus", "Kyrie", "Variatio 1"}));
    // New titles take the generator's next keys.
    EXPECT_EQ(E.Ints("SELECT NDX FROM TITLES ORDER BY NDX"), (QList<qint64>{1, 2, 3, 4}));
    ExpectLookupsConsistent();
    EXPECT_EQ(Found("karajan"), 2);
    // Kept to compare with the key after the cover changes further down.
    const QString ariaMD5 = MD5Of("Aria");

    ASSERT_TRUE(E.Man->ScanFiles2(false));
    EXPECT_EQ(E.Man->LastSummary().Inserted, 0);
    EXPECT_EQ(E.Man->LastSummary().Updated, 0);
    // Nothing was touched between the two scans, so every file must be recognised and none written
    // again.
    EXPECT_EQ(E.Man->LastSummary().Unchanged, 4);

    // A selectable tag changes: the title follows, the old value stays while used.
    MakeTrack(M("Mozart/Requiem/02.flac"), {{etComposer, "Süßmayr"},
                                            {etComposition, "Requiem"},
                                            {etAlbum, "Requiem"},
                                            {etArtist, "Karajan"},
                                            {etTitle, "Kyrie"}});
    ASSERT_TRUE(E.Man->ScanFiles2(false));
    EXPECT_EQ(E.Man->LastSummary().Updated, 1);
    // Introitus still belongs to Mozart, so that composer must stay although Kyrie has left him.
    EXPECT_EQ(Values("COMPOSERS", "COMPOSER"), (QStringList{kBach, "Mozart", "Süßmayr"}));
    ExpectLookupsConsistent();
    EXPECT_EQ(Found("süßmayr"), 1);

    // Only the embedded cover changes: rewritten, new cover key.
    const QStringList composersBefore = Values("COMPOSERS", "COMPOSER");
    MakeAria(Qt::green);
    ASSERT_TRUE(E.Man->ScanFiles2(false));
    EXPECT_EQ(E.Man->LastSummary().Updated, 1);
    // The tags are as before, so a scan that compared tags alone would miss this change. The new
    // key shows that the row now points to the new picture.
    EXPECT_NE(MD5Of("Aria"), ariaMD5);
    EXPECT_EQ(MD5Of("Aria").size(), 32);

    // Only a non-selectable tag changes: rewritten, lookups untouched.
    const QList<qint64> keysBefore = E.Ints("SELECT NDX FROM COMPOSERS ORDER BY NDX");
    MakeTrack(M("Mozart/Requiem/01.flac"), {{etComposer, "Mozart"},
                                            {etComposition, "Requiem"},
                                            {etAlbum, "Requiem"},
                                            {etArtist, "Karajan"},
                                            {etTitle, "Introitus"},
                                            {etComments, "second"}});
    ASSERT_TRUE(E.Man->ScanFiles2(false));
    EXPECT_EQ(E.Man->LastSummary().Updated, 1);
    EXPECT_EQ(E.Strings("SELECT COMMENT FROM TITLES WHERE TITLE = 'Introitus'"), QStringList{"second"});
    // The keys are compared as well as the texts: rows deleted and inserted again would have the
    // same texts but other keys.
    EXPECT_EQ(E.Ints("SELECT NDX FROM COMPOSERS ORDER BY NDX"), keysBefore);
    EXPECT_EQ(Values("COMPOSERS", "COMPOSER"), composersBefore);
    EXPECT_EQ(Found("second"), 1);

    // A new file is added.
    MakeTrack(M("Mozart/Requiem/03.mp3"),
              {{etComposer, "Mozart"}, {etTitle, "Dies irae"}, {etAlbum, "Requiem"}});
    ASSERT_TRUE(E.Man->ScanFiles2(false));
    EXPECT_EQ(E.Man->LastSummary().Inserted, 1);
    EXPECT_EQ(E.AllTitles().size(), 5);
    // The updates before this kept the keys of their rows and used up none, so the fifth title
    // gets key 5.
    EXPECT_EQ(E.Ints("SELECT NDX FROM TITLES WHERE TITLE = 'Dies irae'"), QList<qint64>{5});
    EXPECT_EQ(Found("irae"), 1);
    // The buffer still holds the result of the search just above, so it must be read before any
    // other search.
    EXPECT_EQ(E.Ints("SELECT TITLESNDX FROM SBUFFER"), QList<qint64>{5});
    ExpectLookupsConsistent();
    // Its empty tags point to the "( Unassigned )" rows.
    EXPECT_EQ(E.Ints("SELECT COMPOSITIONNDX FROM TITLES WHERE TITLE = 'Dies irae'"), QList<qint64>{0});
}

TEST_F(LibSync, MovedAndDeletedFilesLeaveWithRefreshFolders) {
    ASSERT_TRUE(E.Man->ScanFiles2(false));
    // Move one file into a subfolder, delete another.
    QDir().mkpath(M("Bach/Goldberg/CD2"));
    // A title is known by folder and file name together, so after the move the same file looks
    // like a new one.
    ASSERT_TRUE(QFile::rename(M("Bach/Goldberg/02.mp3"), M("Bach/Goldberg/CD2/02.mp3")));
    ASSERT_TRUE(QFile::remove(M("Mozart/Requiem/02.flac")));
    ASSERT_TRUE(E.Man->ScanFiles2(false));
    // The incremental scan adds the moved file and keeps the old rows.
    EXPECT_EQ(E.Man->LastSummary().Inserted, 1);
    // Four rows plus the one for the moved file. The rows for its old place and for the deleted
    // Kyrie are still there.
    EXPECT_EQ(E.AllTitles().size(), 5);

    // One entry is a folder; the other names a file, with the count that the list of duplicates
    // adds. The second works although the file is gone, because it is the folder that gets
    // refreshed.
    ASSERT_TRUE(E.Man->RefreshFolders({M("Bach/Goldberg"), M("Mozart/Requiem/02.flac (X 2)")}));
    EXPECT_EQ(E.AllTitles(), (QStringList{"Aria", "Introitus", "Variatio 1"}));
    // Two rows had this title after the scan; the one that is left must be the one at the new
    // place.
    EXPECT_EQ(E.Strings("SELECT FILEDIR FROM TITLES WHERE TITLE = 'Variatio 1'"),
              QStringList{M("Bach/Goldberg/CD2")});
    ExpectLookupsConsistent();
    // The full-text index must lose the removed title too, not just TITLES.
    EXPECT_EQ(Found("kyrie"), 0);
    // Album artists of removed titles do not linger.
    EXPECT_EQ(
        E.Ints("SELECT COUNT(*) FROM ALBUMARTIST_TITLES L WHERE NOT EXISTS (SELECT 1 FROM TITLES T WHERE "
               "T.NDX = L.TITLENDX)"),
        QList<qint64>{0});
}

TEST_F(LibSync, AFolderListedTwiceIsWrittenOnce) {
    // The scan reads a folder's rows once; files met again must see what it wrote.
    libtest::WriteSettings({M("Mozart/Requiem"), M("Mozart/Requiem/"), M("Mozart/Requiem")});
    // The settings name one folder three times, once with a slash at the end. All three must be
    // taken for the same folder, or its two files would be written more than once.
    ASSERT_TRUE(E.Man->ScanFiles2(false));
    EXPECT_EQ(E.AllTitles(), (QStringList{"Introitus", "Kyrie"}));
    EXPECT_TRUE(E.Man->LastSummary().Duplicates.isEmpty());
    libtest::WriteSettings({M()});
    ASSERT_TRUE(E.Man->ScanFiles2(false));
    // With the whole root scanned again, only the two Bach files are new. The Requiem files count
    // as unchanged, so their rows were stored under the same folder name that the scan of the root
    // uses.
    EXPECT_EQ(E.Man->LastSummary().Inserted, 2);
    EXPECT_EQ(E.Man->LastSummary().Unchanged, 2);
}

TEST_F(LibSync, DuplicateRowsAreReportedSkippedAndCleanedByRefresh) {
    ASSERT_TRUE(E.Man->ScanFiles2(false));
    // Makes a second row for the same file by hand, with a key far above those in use.
    E.Exec(
        "INSERT INTO TITLES (NDX, FILENAME, FILEDIR, TITLE, COMPOSER) SELECT 1000, FILENAME, FILEDIR, TITLE, "
        "COMPOSER FROM TITLES WHERE TITLE = 'Kyrie'");
    // The file gets another title, so that an update of either row would be visible below.
    MakeTrack(M("Mozart/Requiem/02.flac"), {{etComposer, "Mozart"}, {etTitle, "Kyrie eleison"}});
    ASSERT_TRUE(E.Man->ScanFiles2(false));
    EXPECT_EQ(E.Man->LastSummary().Duplicates, QStringList{M("Mozart/Requiem/02.flac")});
    // Both rows still carry the old title: with two rows for one file the scan changes neither and
    // only reports the path.
    EXPECT_EQ(E.Ints("SELECT COUNT(*) FROM TITLES WHERE TITLE = 'Kyrie'"), QList<qint64>{2});
    const QStringList dups = E.Man->Duplicates();
    // The number is how many rows the file has. RefreshFolders takes the list in just this form.
    ASSERT_EQ(dups, QStringList{M("Mozart/Requiem/02.flac") + " (X 2)"});
    ASSERT_TRUE(E.Man->RefreshFolders(dups));
    // Both old rows are gone, and one row, read from the changed file, has taken their place.
    EXPECT_EQ(E.AllTitles(), (QStringList{"Aria", "Introitus", "Kyrie eleison", "Variatio 1"}));
    EXPECT_TRUE(E.Man->Duplicates().isEmpty());
}

TEST_F(LibSync, CancelledIncrementalScanKeepsWhatWasWrittenConsistent) {
    int files = 0;
    TLibReporter stopper;
    // Only lines that begin with "[" stand for a file; other progress texts are not counted. The
    // stop is requested while the second file is being reported.
    stopper.Progress = [&](const QString& fText) {
        if (fText.startsWith('[') && ++files == 2)
            E.Man->InteruptScan();
    };
    E.Man->SetReporter(stopper);
    EXPECT_FALSE(E.Man->ScanFiles2(false));
    // The file being reported when the stop came is still written, so there are two titles and not
    // one.
    EXPECT_EQ(E.AllTitles().size(), 2);
    ExpectLookupsConsistent();
    E.Man->SetReporter({});
    // The next scan must not be held up by the old request, and it adds the two files still to be
    // read.
    ASSERT_TRUE(E.Man->ScanFiles2(false));
    EXPECT_EQ(E.AllTitles().size(), 4);
    ExpectLookupsConsistent();
}

TEST_F(LibSync, CancelledFullImportKeepsTheFilesReadAndSaysSo) {
    QStringList messages;
    // The handler serves the whole program and refers to a local list, so it must be replaced
    // before this test ends.
    quorvel::SetMessageHandler([&](quorvel::TMessageKind, const QString& fText) {
        messages << fText;
        return false;
    });
    int read = 0;
    TLibReporter stopper;
    stopper.Progress = [&](const QString& fText) {
        // A line counts only if it also contains the music folder, which keeps out other texts
        // that start with a bracket.
        if (fText.startsWith("(") && fText.contains(E.Music()) && ++read == 3)
            E.Man->InteruptScan();
    };
    E.Man->SetReporter(stopper);
    EXPECT_FALSE(E.Man->ScanFiles(true, true, true));
    quorvel::SetMessageHandler([](quorvel::TMessageKind, const QString&) { return false; });
    // The third file was being reported at the stop and is kept, as in the incremental scan. Its
    // lookups must exist too, which the next check covers.
    EXPECT_EQ(E.AllTitles().size(), 3);
    ExpectLookupsConsistent();
    EXPECT_FALSE(Values("COMPOSERS", "COMPOSER").isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Scanning interrupted"));
    // The indexes are active again: a full import afterwards works.
    E.Man->SetReporter({});
    ASSERT_TRUE(E.Man->ScanFiles(true, true, false));
    EXPECT_EQ(E.AllTitles().size(), 4);

    // Stopped before any file was read: the library is reported useless.
    messages.clear();
    quorvel::SetMessageHandler([&](quorvel::TMessageKind, const QString& fText) {
        messages << fText;
        return false;
    });
    TLibReporter early;
    // Stops the scan at the heading for listing the files, before the first of them is read.
    early.ProgressTitle = [&](const QString& fText) {
        if (fText == "Listing Audio files")
            E.Man->InteruptScan();
    };
    E.Man->SetReporter(early);
    EXPECT_FALSE(E.Man->ScanFiles(true, true, true));
    E.Man->SetReporter({});
    quorvel::SetMessageHandler([](quorvel::TMessageKind, const QString&) { return false; });
    ASSERT_EQ(messages.size(), 1);
    // The message has two parts separated by a carriage return; the second is expected here
    // because no title was read.
    EXPECT_EQ(messages[0], QStringLiteral("Scanning interrupted\rThe library is useless"));
}

// A scan root that cannot be read (an unmounted drive): a full import is
// refused before the library is emptied, and refreshing folders of that root
// keeps their titles.
TEST_F(LibSync, ARootThatCannotBeReadLeavesTheLibraryAsItIs) {
    ASSERT_TRUE(E.Man->ScanFiles2(false));
    const QStringList titles = E.AllTitles();
    ASSERT_EQ(titles.size(), 4);
    QStringList messages;
    quorvel::SetMessageHandler([&](quorvel::TMessageKind, const QString& fText) {
        messages << fText;
        return false;
    });
    // Renaming the root stands in for the unmounted drive: the settings still name the old path,
    // which no longer exists.
    ASSERT_TRUE(QDir().rename(M(), M() + QStringLiteral("-unmounted")));
    EXPECT_FALSE(E.Man->ScanFiles(true, true, false));
    EXPECT_EQ(E.AllTitles(), titles);
    // The full-text index is checked apart from the titles, since it could have been emptied even
    // with TITLES left alone. The two Bach files have the word.
    EXPECT_EQ(Found("goldberg"), 2) << "the full-text index is untouched";
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "No folder to scan can be read: the library is left as it is\r" + M());

    messages.clear();
    // The call succeeds although no folder could be read: keeping the titles is the expected
    // result, not an error.
    EXPECT_TRUE(E.Man->RefreshFolders({M("Bach/Goldberg"), M("Mozart/Requiem")}));
    quorvel::SetMessageHandler([](quorvel::TMessageKind, const QString&) { return false; });
    EXPECT_EQ(E.AllTitles(), titles);
    // Two folders were given, so more than one message may come; only the first is examined.
    ASSERT_GE(messages.size(), 1);
    EXPECT_EQ(messages[0], "This folder cannot be read: its titles are kept\r" + M());
    // Puts the folder back, so that the root exists again when the fixture is taken down.
    ASSERT_TRUE(QDir().rename(M() + QStringLiteral("-unmounted"), M()));
}

TEST_F(LibSync, UnassignedRowsFollowTheSetting) {
    // The setting takes effect when the lookup tables are filled, so it must be made before the
    // import.
    E.Man->SetUseNoDataLabel(false);
    ASSERT_TRUE(E.Man->ScanFiles(true, true, false));
    EXPECT_TRUE(E.Ints("SELECT NDX FROM GENRES WHERE NDX = 0").isEmpty());
    EXPECT_TRUE(E.Ints("SELECT NDX FROM ALBUMARTISTS WHERE NDX = 0").isEmpty());
    // Switching it back and importing again must bring row 0 back.
    E.Man->SetUseNoDataLabel(true);
    ASSERT_TRUE(E.Man->ScanFiles(true, true, false));
    // Two Mozart titles have no genre and no album artist.
    EXPECT_EQ(E.Strings("SELECT GENRE FROM GENRES WHERE NDX = 0"), QStringList{"( Unassigned )"});
    EXPECT_EQ(E.Ints("SELECT COUNT(*) FROM ALBUMARTIST_TITLES WHERE ALBUMARTISTNDX = 0"), QList<qint64>{2});
    // Here the link is a key column in TITLES itself, while album artists go through a link table;
    // both must lead to row 0.
    EXPECT_EQ(E.Ints("SELECT COUNT(*) FROM TITLES WHERE GENRENDX = 0"), QList<qint64>{2});
}

namespace {

// Forty files, and scans that another thread stops while they run.
class LibSyncStop : public LibSync {
protected:
    // With the four files of the base class this makes forty. The numbers are padded to two
    // digits, 00 to 35, and i % 6 spreads the files over six composers.
    void SetUp() override {
        LibSync::SetUp();
        for (int i = 0; i < 36; ++i)
            MakeTrack(M(QStringLiteral("Many/%1.flac").arg(i, 2, 10, QLatin1Char('0'))),
                      {{etComposer, QStringLiteral("Composer %1").arg(i % 6)},
                       {etAlbum, "Many"},
                       {etTitle, QStringLiteral("Movement %1").arg(i)}});
    }
    // Runs fScan on this thread while a second thread requests the manager's
    // stop once the scan has reported its third file (the scan waits in that
    // report until the request is made). Returns fScan's result; fAfter: the
    // files the scan reported after the request.
    bool ScanStoppedAtThirdFile(const std::function<bool()>& fScan, int& fAfter) {
        // The lock guards the three flags and the file count. The scan sets reached, the second
        // thread sets requested, and done is set when the scan has returned; each change is
        // followed by a notify so the other side looks again.
        std::mutex lock;
        std::condition_variable changed;
        bool reached = false, requested = false, done = false;
        int files = 0;
        fAfter = 0;
        TLibReporter reporter;
        reporter.Progress = [&](const QString& fText) {
            // "(n) path" of the full import, "[n] path" of the incremental scan.
            if (!(fText.startsWith('(') || fText.startsWith('[')) || !fText.contains(E.Music()))
                return;
            std::unique_lock l(lock);
            // Once the stop has been requested, the callback only counts and no longer waits, so a
            // scan that went on too long shows in fAfter and does not hang.
            if (requested) {
                ++fAfter;
                return;
            }
            if (++files == 3) {
                reached = true;
                changed.notify_all();
                // Waiting releases the lock, which lets the second thread take it and make the
                // request. The condition guards against waking without a cause.
                changed.wait(l, [&] { return requested; });
            }
        };
        E.Man->SetReporter(reporter);
        std::thread stopper([&] {
            std::unique_lock l(lock);
            // Waits for the third file or for the end of the scan. Without done, a scan with fewer
            // than three files would leave this thread waiting and the join below would never
            // return.
            changed.wait(l, [&] { return reached || done; });
            if (!reached)
                return;
            // The stop is requested before requested is set, so the scan cannot resume without the
            // request being in place. The other way round it might begin a fourth file.
            E.Man->StopFlag().Request();
            requested = true;
            changed.notify_all();
        });
        const bool result = fScan();
        {
            // The block ends the lock before the join: the second thread needs it to leave its
            // wait, and joining with it held would block both for good.
            std::lock_guard l(lock);
            done = true;
            changed.notify_all();
        }
        stopper.join();
        // The reporter refers to the locals of this function and must not outlive it.
        E.Man->SetReporter({});
        EXPECT_TRUE(requested) << "the scan never reached its third file";
        return result;
    }
};

} // namespace

TEST_F(LibSyncStop, IncrementalScanStoppedFromAnotherThreadKeepsTheFilesWritten) {
    // Starts at a value the helper cannot leave behind, so the zero below shows that it really
    // ran.
    int after = -1;
    EXPECT_FALSE(ScanStoppedAtThirdFile([&] { return E.Man->ScanFiles2(false); }, after));
    EXPECT_EQ(after, 0); // the file being written was the last
    EXPECT_FALSE(E.Man->LastSummary().Completed);
    // Every file begun is written, with its lookups and its full-text entry.
    const QStringList titles = E.AllTitles();
    EXPECT_EQ(titles.size(), 3);
    ExpectLookupsConsistent();
    // At least one and not exactly one, because the words of a title may also match other titles.
    for (const QString& t : titles)
        EXPECT_GE(Found(t), 1) << t.toStdString();
    // The request is used up when the scan ends; otherwise it would stop the next scan at once.
    EXPECT_FALSE(E.Man->StopRequested());

    // The next scan runs to the end.
    ASSERT_TRUE(E.Man->ScanFiles2(false));
    EXPECT_EQ(E.AllTitles().size(), 40);
    // The three files kept from the stopped scan are recognised, so nothing is read in twice.
    EXPECT_EQ(E.Man->LastSummary().Unchanged, 3);
    ExpectLookupsConsistent();
    // The 36 files of the "Many" folder have the word in their title; the four of the base class
    // do not.
    EXPECT_EQ(Found("movement"), 36);
}

TEST_F(LibSyncStop, FullImportStoppedFromAnotherThreadKeepsTheFilesReadAndRebuildsTheLookups) {
    int after = -1;
    EXPECT_FALSE(ScanStoppedAtThirdFile([&] { return E.Man->ScanFiles(true, true, false); }, after));
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(E.Man->LastSummary().Completed);
    // The summary counts the files kept even though the import did not finish.
    EXPECT_EQ(E.Man->LastSummary().Inserted, 3);
    EXPECT_EQ(E.AllTitles().size(), 3);
    // The lookup tables are rebuilt for the titles read.
    ExpectLookupsConsistent();
    EXPECT_FALSE(E.Strings("SELECT COMPOSER FROM COMPOSERS WHERE NDX <> 0").isEmpty());
    EXPECT_FALSE(E.Man->StopRequested());

    // A full import starts over from empty titles, so the three from the stopped one must not
    // appear twice.
    ASSERT_TRUE(E.Man->ScanFiles(true, true, false));
    EXPECT_EQ(E.AllTitles().size(), 40);
    ExpectLookupsConsistent();
    EXPECT_EQ(Found("movement"), 36);
}

TEST(RefreshFolderList, EntriesAreNormalisedToFolders) {
    QTemporaryDir dir;
    const QString d = dir.path();
    // Of the paths in the list below, only this file, its folder and "Bach Vol.1" exist; the
    // others test what is made of names not on disk.
    ASSERT_TRUE(libtest::WriteFile(d + "/Album/01.flac", "x"));
    ASSERT_TRUE(QDir().mkpath(d + "/Bach Vol.1"));
    // The count in brackets and the outer blanks are cut off, and a file gives its folder. "Bach
    // Vol.1" stays whole because it is a folder, although its name looks as if it had an
    // extension, while the missing 05.mp3 is still taken for a file and gives "Gone".
    const QStringList in = {d + "/Album/01.flac (X 2)", d + "/Bach Vol.1", "  " + d + "/Album  ",
                            d + "/Gone/05.mp3 (X 12)",  d + "/b",          d + "/B",
                            d + "/Album/01.flac"};
    // The three forms of Album come out as one entry. "B" and "b" stay apart, and the order is by
    // code point, so "b" comes after all the capitals.
    EXPECT_EQ(TLibManager::NormaliseFolderList(in),
              (QStringList{d + "/Album", d + "/B", d + "/Bach Vol.1", d + "/Gone", d + "/b"}));
    // Here folders that differ only in case count as one, and the first spelling met is kept: "x"
    // stands for "X" as well.
    EXPECT_EQ(TLibManager::FoldersOfFiles({d + "/x/1.flac", d + "/X/2.flac", d + "/y/3.flac"}),
              (QStringList{d + "/x", d + "/y"}));
}
