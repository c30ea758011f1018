// The library maintenance commands on small real libraries: compaction
// (contents identical after, file smaller after large deletions, a failed
// restore or another connected program leaving the library as it was),
// emptying, the full-text synchronisation, folder and duplicate removal,
// re-index, rebuild from scratch and the version.
#include "DBTitles.h"
#include "FTSLite.h"
#include "LibMaintenance.h"
#include "LibTestEnv.h"
#include "UserMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

using libtest::MakeTrack;
using quorvel::library::TLibMaintenance;

namespace {

// Identifies the file itself rather than its path: as long as a file exists its inode number is
// its own, so an equal number before and after an operation shows that no other file was put in
// its place. The result is -1 when stat fails, and two failed calls would compare equal.
qint64 inodeOf(const QString& fPath) {
    struct stat st {};
    return ::stat(QFile::encodeName(fPath).constData(), &st) == 0 ? qint64(st.st_ino) : -1;
}

// GoogleTest builds a new fixture for each test, so each one starts from its own library filled
// with the same four tracks. The counts and names expected further down depend on exactly these
// tags and folders; changing a track here changes several tests.
class Maintenance : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before the library does any work, so that the compaction backup lands inside
        // the test's own folder. The compaction test checks for this very prefix.
        qputenv("XDG_CACHE_HOME", (E.Folder() + QStringLiteral("/cache")).toUtf8());
        libtest::WriteSettings({E.Music()});
        // The only track with album artists and an instrument. Once it is removed, the lookup of
        // album artists has to end up empty, which the folder removal test relies on.
        MakeTrack(M("Bach/Goldberg/01.flac"),
                  {{etComposer, "Bach"},
                   {etArtist, "Gould"},
                   {etAlbum, "Goldberg"},
                   {etAlbumArtists, "Gould\r\nSony"},
                   {etInstruments, "Piano"},
                   {etTitle, "Aria"}},
                  libtest::Jpeg(64, Qt::red));
        MakeTrack(
            M("Bach/Goldberg/02.flac"),
            {{etComposer, "Bach"}, {etArtist, "Gould"}, {etAlbum, "Goldberg"}, {etTitle, "Variatio 1"}});
        // Lies in a subfolder of Bach/Goldberg, with its own artist and album, so that removing
        // Bach/Goldberg can be seen to leave it alone.
        MakeTrack(M("Bach/Goldberg/Bonus/03.flac"),
                  {{etComposer, "Bach"}, {etArtist, "Tureck"}, {etAlbum, "Bonus"}, {etTitle, "Variatio 2"}});
        MakeTrack(
            M("Mozart/Requiem/01.mp3"),
            {{etComposer, "Mozart"}, {etArtist, "Karajan"}, {etAlbum, "Requiem"}, {etTitle, "Introitus"}},
            libtest::Jpeg(48, Qt::blue));
        ASSERT_TRUE(E.Man->ScanFiles(true, true, false));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // half-filled library.
        ASSERT_EQ(E.AllTitles().size(), 4);
    }
    QString M(const QString& fRel) const { return E.Music() + QLatin1Char('/') + fRel; }
    // Everything a compaction must keep: titles with their keys, lookups, covers.
    QStringList contents() {
        // Every row becomes one text joined with '|', and each query is sorted, so two snapshots
        // can be compared with a plain list comparison. Keys are included because a restore that
        // renumbered rows would otherwise go unnoticed.
        QStringList all;
        all << E.Strings(QStringLiteral(
            "SELECT NDX || '|' || TITLE || '|' || ARTISTNDX || '|' || MD5 FROM TITLES ORDER BY NDX"));
        // The column name is the table name without its last letter: ARTISTS gives ARTIST, so the
        // rows read like "ARTISTS|3|Gould".
        for (const char* t : {"ARTISTS", "ALBUMS", "COMPOSERS"})
            all << E.Strings(QStringLiteral("SELECT '%1|' || NDX || '|' || %2 FROM %1 ORDER BY NDX")
                                 .arg(QLatin1String(t), QLatin1String(t).chopped(1)));
        all << E.Strings(
            QStringLiteral("SELECT ALBUMARTISTNDX || '|' || TITLENDX FROM ALBUMARTIST_TITLES ORDER BY 1"));
        // The byte length stands beside the checksum key, so a cover that came back empty or cut
        // short shows up without comparing the pictures themselves.
        all << E.Strings(QStringLiteral("SELECT MD5 || '|' || OCTET_LENGTH(COVER) FROM COVERS ORDER BY MD5"));
        return all;
    }
    QStringList values(const char* fTable, const char* fColumn) {
        // Row 0 is left out, so the expected lists name only values that come from tracks. The
        // sorting fixes their order.
        return E.Strings(QStringLiteral("SELECT %2 FROM %1 WHERE NDX <> 0 ORDER BY %2").arg(fTable, fColumn));
    }

    libtest::TLibEnv E;
};

} // namespace

TEST_F(Maintenance, CompactionKeepsEverythingAndShrinksTheFileAfterLargeDeletions) {
    // A large table of rows, then deleted: the file keeps its size until compacted.
    E.Exec(QStringLiteral("CREATE TABLE BULK (B VARCHAR(4000) CHARACTER SET OCTETS)"));
    // LPAD repeats a 36-character identifier up to 4000 characters, and 10000 such rows make about
    // 40 MB. Varied text matters, because Firebird packs runs of one repeated character and blanks
    // would hardly enlarge the file.
    E.Exec(QStringLiteral("INSERT INTO BULK SELECT LPAD('', 4000, UUID_TO_CHAR(GEN_UUID())) FROM RDB$TYPES A "
                          "CROSS JOIN RDB$TYPES B ROWS 10000"));
    E.Exec(QStringLiteral("DELETE FROM BULK"));
    const QStringList before = contents();
    const qint64 sizeBefore = QFileInfo(E.LibFile).size();
    QStringList lines;
    TLibReporter reporter;
    reporter.Progress = [&](const QString& f) { lines << f; };
    E.Man->SetReporter(reporter);
    TLibMaintenance maint(*E.Man);
    ASSERT_TRUE(maint.CompactDB()) << maint.LastError().toStdString();
    // The manager has to be connected again on return, since the queries and scans below run
    // without connecting first.
    ASSERT_TRUE(E.Man->Connected());
    EXPECT_EQ(contents(), before);
    // Guards the next check: without a file that had really grown, a shrink to under a third would
    // prove little. From 42 MB, for example, the result must be below 14 MB.
    EXPECT_GT(sizeBefore, 30'000'000);
    EXPECT_LT(QFileInfo(E.LibFile).size(), sizeBefore / 3);
    EXPECT_TRUE(lines.contains(QStringLiteral("Library compacting: completed!")));
    // The completion text may stand anywhere in the list, but the idle text must come last, so
    // that the display does not stay on a finished job.
    EXPECT_EQ(lines.last().toStdString(), "No process pending");
    // The backup (in the user's cache folder) and the restored file are gone.
    EXPECT_TRUE(TLibMaintenance::BackupFileOf(E.LibFile).startsWith(E.Folder() +
                                                                    QStringLiteral("/cache/QuorvelLite/")));
    EXPECT_FALSE(QFileInfo::exists(TLibMaintenance::BackupFileOf(E.LibFile)));
    EXPECT_FALSE(QFileInfo::exists(TLibMaintenance::RestoreFileOf(E.LibFile)));
    // The library works as before: searches and scans.
    EXPECT_EQ(E.Man->SetSearchParametersNew2(QStringLiteral("Aria")), 1);
    MakeTrack(M("Bach/Goldberg/04.flac"), {{etComposer, "Bach"}, {etTitle, "Variatio 3"}});
    // Goes from 4 titles to 5, which shows that the restored file takes new rows and does not
    // merely answer queries.
    ASSERT_TRUE(E.Man->ScanFiles2(false));
    EXPECT_EQ(E.AllTitles().size(), 5);
}

// Three obstacles are tried in turn on one library: a blocked restore, a stop request and a second
// connection. Each must be cleared before the next, or a later false result could have the earlier
// cause.
TEST_F(Maintenance, FailedOrRefusedCompactionLeavesTheLibraryAsItWas) {
    TLibMaintenance maint(*E.Man);
    const QStringList before = contents();
    const QString lib = E.LibFile;
    // The restore cannot write its file (a folder stands in its place).
    QDir().mkpath(TLibMaintenance::RestoreFileOf(lib));
    const qint64 inode = inodeOf(lib);
    QStringList lines;
    TLibReporter reporter;
    reporter.Progress = [&](const QString& f) { lines << f; };
    E.Man->SetReporter(reporter);
    EXPECT_FALSE(maint.CompactDB());
    EXPECT_TRUE(maint.LastError().startsWith(QStringLiteral("Could not restore the library")))
        << maint.LastError().toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Could not restore the library")));
    ASSERT_TRUE(E.Man->Connected());
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(inodeOf(lib), inode); // the same file, not a replacement
    // The folder has to go before the next cases, which would otherwise fail for the same reason
    // as this one.
    QDir().rmdir(TLibMaintenance::RestoreFileOf(lib));

    // Stopped before it starts: nothing happens.
    E.Man->InteruptScan();
    EXPECT_FALSE(maint.CompactDB());
    // Withdraws the stop request, so that the refusal further down can only come from the other
    // connection.
    E.Man->StopFlag().Reset();

    // Another program connected to the library: refused with a message.
    EXPECT_EQ(maint.OtherConnections(), 0);
    QProcess other;
    // The other program is this same executable, whose main function connects to the library when
    // given this argument, prints "ready" and waits.
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-library"), lib});
    // Output arrives only after the child has connected, so the count below cannot run too early.
    // If connecting fails, the child writes the reason to its error stream and exits, and that
    // text is shown here.
    ASSERT_TRUE(other.waitForReadyRead(30000)) << other.readAllStandardError().toStdString();
    EXPECT_EQ(maint.OtherConnections(), 1);
    QStringList messages;
    {
        // Collects the message texts and answers each with false. The braces keep the handler to
        // this one compaction.
        const quorvel::TMessageScope scope([&](quorvel::TMessageKind, const QString& fText) {
            messages << fText;
            return false;
        });
        EXPECT_FALSE(maint.CompactDB());
    }
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(maint.Refused());
    EXPECT_TRUE(maint.LastError().contains(QStringLiteral("Another program")))
        << maint.LastError().toStdString();
    EXPECT_TRUE(E.Man->Connected());
    // The end of its input is what lets the child finish: its read returns, it disconnects and
    // exits.
    other.closeWriteChannel();
    other.waitForFinished(30000);
    EXPECT_EQ(contents(), before);
}

TEST_F(Maintenance, EmptyThenSynchroniseTheFullTextIndex) {
    const int coversBefore = int(E.Ints(QStringLiteral("SELECT COUNT(*) FROM COVERS")).value(0));
    TLibMaintenance maint(*E.Man);
    ASSERT_TRUE(maint.Empty());
    EXPECT_TRUE(E.AllTitles().isEmpty());
    // Counts without the NDX filter that values() uses, so not even a row 0 may remain in these
    // tables.
    for (const char* t : {"ARTISTS", "ALBUMS", "COMPOSERS", "ALBUMARTISTS", "ALBUMARTIST_TITLES",
                          "INSTRUMENTS", "INSTRUMENT_TITLES", "COMPOSITIONS", "GENRES", "PERIODS"})
        EXPECT_EQ(E.Ints(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).value(0), 0) << t;
    // Covers are the exception: emptying keeps them, and the number counted beforehand must be
    // unchanged.
    EXPECT_EQ(E.Ints(QStringLiteral("SELECT COUNT(*) FROM COVERS")).value(0), coversBefore);
    EXPECT_EQ(E.Man->SetSearchParametersNew2(QStringLiteral("Aria")), 0);

    // Synchronising fills the index from the titles again.
    ASSERT_TRUE(E.Man->ScanFiles(true, true, false));
    // Clears only the index while the titles stay. The search finding nothing proves it, so the
    // hits after SynchFTS must come from the synchronisation.
    ASSERT_TRUE(E.Man->FTS()->EmptyLibTable(false));
    EXPECT_EQ(E.Man->SetSearchParametersNew2(QStringLiteral("Aria")), 0);
    ASSERT_TRUE(maint.SynchFTS());
    // Matches "Variatio 1" and "Variatio 2", hence two.
    EXPECT_EQ(E.Man->SetSearchParametersNew2(QStringLiteral("Variatio")), 2);
}

TEST_F(Maintenance, RemoveFoldersTakesOnlyTitlesDirectlyInThem) {
    TLibMaintenance maint(*E.Man);
    // Tracks 01 and 02 lie directly in Bach/Goldberg and make the 2. The folder that does not
    // exist adds nothing and does not stop the removal.
    EXPECT_EQ(maint.RemoveFolders({M("Bach/Goldberg"), M("Nowhere")}), 2);
    EXPECT_EQ(E.AllTitles(), (QStringList{"Introitus", "Variatio 2"}));
    // Values only the removed titles had are gone; the files stay on disk.
    EXPECT_EQ(values("ARTISTS", "ARTIST"), (QStringList{"Karajan", "Tureck"}));
    EXPECT_TRUE(values("ALBUMARTISTS", "ALBUMARTIST").isEmpty());
    // Looks for link rows whose title is gone; a removal that forgot them would leave a count
    // above 0.
    for (const char* links : {"ALBUMARTIST_TITLES", "INSTRUMENT_TITLES"})
        EXPECT_EQ(
            E.Ints(QStringLiteral("SELECT COUNT(*) FROM %1 L WHERE NOT EXISTS (SELECT 1 FROM TITLES T WHERE "
                                  "T.NDX = L.TITLENDX)")
                       .arg(QLatin1String(links)))
                .value(0),
            0)
            << links;
    EXPECT_TRUE(QFileInfo::exists(M("Bach/Goldberg/01.flac")));
    EXPECT_EQ(E.Man->SetSearchParametersNew2(QStringLiteral("Aria")), 0);
}

TEST_F(Maintenance, DuplicatesAreFoundAndRemoved) {
    TLibMaintenance maint(*E.Man);
    QStringList dups;
    EXPECT_EQ(maint.CheckForDuplicates(dups), 0);
    // A second row for one file, as an interrupted program might leave.
    E.Exec(QStringLiteral(
        "INSERT INTO TITLES (FILENAME, FILEDIR, TITLE, MD5) SELECT FILENAME, FILEDIR, TITLE, MD5 "
        "FROM TITLES WHERE TITLE = 'Introitus'"));
    ASSERT_EQ(maint.CheckForDuplicates(dups), 1);
    EXPECT_EQ(dups.value(0), M("Mozart/Requiem/01.mp3") + QStringLiteral(" (X 2)"));
    // Takes the entries just as the check returned them, with the " (X 2)" suffix still on the
    // path.
    ASSERT_TRUE(maint.RemoveDuplicates(dups));
    dups.clear();
    EXPECT_EQ(maint.CheckForDuplicates(dups), 0);
    // One row of the pair must survive: Introitus is listed once, not gone altogether.
    EXPECT_EQ(E.AllTitles(), (QStringList{"Aria", "Introitus", "Variatio 1", "Variatio 2"}));
}

TEST_F(Maintenance, ReindexRebuildsTheChosenLookups) {
    // Both lookups are emptied directly while the titles stay, so the artists can return only
    // through Reindex.
    E.Exec(QStringLiteral("DELETE FROM ARTISTS"));
    E.Exec(QStringLiteral("DELETE FROM ALBUMS"));
    TLibMaintenance maint(*E.Man);
    TSetEnumTags tags;
    tags.Include(etArtist);
    ASSERT_TRUE(maint.Reindex(tags));
    EXPECT_EQ(values("ARTISTS", "ARTIST"), (QStringList{"Gould", "Karajan", "Tureck"}));
    EXPECT_TRUE(values("ALBUMS", "ALBUM").isEmpty()); // not chosen
}

TEST_F(Maintenance, ReconstituteImportsTheChosenFoldersOnly) {
    TLibMaintenance maint(*E.Man);
    // The Bach files are still on disk inside the music folder of the settings, yet only the
    // folder passed here may be imported: four titles become one.
    ASSERT_TRUE(maint.Reconstitute({M("Mozart")}));
    EXPECT_EQ(E.AllTitles(), QStringList{"Introitus"});
    EXPECT_EQ(values("COMPOSERS", "COMPOSER"), QStringList{"Mozart"});
}

TEST_F(Maintenance, LibraryVersion) {
    EXPECT_EQ(TLibMaintenance::LibraryVersion(E.DB.get()).toStdString(), "5.0.20");
    // The same object is asked again without a connection, and the answer must be an empty text.
    E.DB->DisConnect();
    EXPECT_TRUE(TLibMaintenance::LibraryVersion(E.DB.get()).isEmpty());
}
