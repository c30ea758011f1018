// Rescans that do not read the files unchanged on disk since the scan that
// last read them: reads counted, changes that must be seen (tags, covers
// beside the audio, moved files), the reread that sees what a kept time
// hides, a library without remembered states, "Refresh folders", and rows
// equal to those of a scan that compares every file; rows changed by other
// writers of the library.
#include "DBSQLite.h"
#include "FTSLite.h"
#include "LibTestEnv.h"
#include "TagReadAhead.h"
#include "TitlesChanges.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include <gtest/gtest.h>

using libtest::MakeTrack;

namespace {

constexpr qint64 kSecond = 1000000000;

qint64 nowNs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return qint64(t.tv_sec) * kSecond + t.tv_nsec;
}

qint64 MTime(const QString& fPath) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(fPath).constData(), &st), 0) << fPath.toStdString();
    return qint64(st.st_mtim.tv_sec) * kSecond + st.st_mtim.tv_nsec;
}

// Sets a file's modification time, as touch -d or touch -r does.
void SetMTime(const QString& fPath, qint64 fNs) {
    timespec times[2]{};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(fNs / kSecond);
    times[1].tv_nsec = long(fNs % kSecond);
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(fPath).constData(), times, 0), 0)
        << fPath.toStdString();
}

const QString kBach = QStringLiteral("Bach, Johann Sebastian");

// The two Requiem tracks differ only in their titles, of the same length: their
// files have the same size.
libtest::TTags Requiem(const QString& fTitle) {
    return {{etComposer, "Mozart"},
            {etComposition, "Requiem"},
            {etAlbum, "Requiem"},
            {etArtist, "Karajan"},
            {etTitle, fTitle}};
}

class Rescan : public ::testing::Test {
protected:
    void SetUp() override {
        libtest::WriteSettings({M()});
        MakeTrack(M("Bach/Goldberg/01.flac"),
                  {{etComposer, kBach}, {etAlbum, "Goldberg"}, {etTitle, "Aria"}, {etTrackNumber, "1"}},
                  libtest::Jpeg(64, Qt::red));
        MakeTrack(
            M("Bach/Goldberg/02.mp3"),
            {{etComposer, kBach}, {etAlbum, "Goldberg"}, {etTitle, "Variatio 1"}, {etTrackNumber, "2"}});
        MakeTrack(M("Mozart/Requiem/01.flac"), Requiem("Kyrie"));
        MakeTrack(M("Mozart/Requiem/02.flac"), Requiem("Credo"));
        ASSERT_TRUE(libtest::WriteFile(M("Mozart/Requiem/folder.jpg"), libtest::Jpeg(48, Qt::blue)));
        // Files written a moment ago are read at every scan (a change within
        // the same tick of the file system's clock would not show): the files
        // of these tests were written an hour ago.
        QDirIterator it(M(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            SetMTime(it.next(), kHourAgo);
    }

    QString M(const QString& fRel = QString()) const {
        return fRel.isEmpty() ? E.Music() : E.Music() + QLatin1Char('/') + fRel;
    }
    // Rewrites a file and dates it fMinutes after the others.
    void Rewrite(const QString& fRel, const libtest::TTags& fTags, int fMinutes = 1) {
        MakeTrack(M(fRel), fTags);
        SetMTime(M(fRel), kHourAgo + fMinutes * 60 * kSecond);
    }
    // An incremental scan; returns the number of files whose tags it read.
    qint64 Scan() {
        const qint64 before = quorvel::library::FilesReadSoFar();
        EXPECT_TRUE(E.Man->ScanFiles2(false));
        return quorvel::library::FilesReadSoFar() - before;
    }
    qint64 Refresh(const QStringList& fFolders) {
        const qint64 before = quorvel::library::FilesReadSoFar();
        EXPECT_TRUE(E.Man->RefreshFolders(fFolders));
        return quorvel::library::FilesReadSoFar() - before;
    }
    const TScanSummary& Summary() const { return E.Man->LastSummary(); }
    QString MD5Of(const QString& fTitle) {
        return E.Strings("SELECT MD5 FROM TITLES WHERE TITLE = '" + fTitle + "'").value(0);
    }
    QString FileOf(const QString& fTitle) {
        return E.Strings("SELECT FILENAME FROM TITLES WHERE TITLE = '" + fTitle + "'").value(0);
    }
    // Every row of TITLES, column by column, in the order of the files; the
    // keys (the title's and its lookup keys) only with fKeys.
    QStringList Rows(bool fKeys) {
        QStringList out;
        auto ds = E.DB->CreateDataset();
        ds->SetSQL(QStringLiteral("SELECT * FROM TITLES ORDER BY FILEDIR, FILENAME, NDX"));
        EXPECT_TRUE(ds->Open());
        const QStringList names = ds->FieldNames();
        for (int r = 0; r < ds->RecordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < names.size(); ++c)
                if (fKeys || !names.at(c).endsWith(QLatin1String("NDX")))
                    cells << names.at(c) + QLatin1Char('=') + ds->Value(r, c).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    const qint64 kHourAgo = nowNs() - 3600 * kSecond;
    libtest::TLibEnv E;
};

} // namespace

TEST_F(Rescan, UnchangedFilesAreNotRead) {
    EXPECT_EQ(Scan(), 4);
    EXPECT_EQ(Scan(), 0);
    EXPECT_EQ(Summary().FilesSeen, 4);
    EXPECT_EQ(Summary().Unchanged, 4);
    EXPECT_EQ(Summary().NotRead, 4);

    // A file rewritten: only it is read, and its row follows.
    Rewrite("Mozart/Requiem/02.flac", Requiem("Agnus"));
    EXPECT_EQ(Scan(), 1);
    EXPECT_EQ(Summary().Updated, 1);
    EXPECT_EQ(E.AllTitles(), (QStringList{"Agnus", "Aria", "Kyrie", "Variatio 1"}));
    EXPECT_EQ(Scan(), 0);

    // Written just now: read at each scan until its time is settled.
    MakeTrack(M("Mozart/Requiem/02.flac"), Requiem("Credo"));
    EXPECT_EQ(Scan(), 1);
    EXPECT_EQ(Summary().Updated, 1);
    EXPECT_EQ(Scan(), 1);
    EXPECT_EQ(Summary().Unchanged, 4);
    SetMTime(M("Mozart/Requiem/02.flac"), kHourAgo + 2 * 60 * kSecond);
    EXPECT_EQ(Scan(), 1);
    EXPECT_EQ(Scan(), 0);
    EXPECT_EQ(E.AllTitles(), (QStringList{"Aria", "Credo", "Kyrie", "Variatio 1"}));
}

TEST_F(Rescan, ATagChangedWithItsTimeKeptIsSeenOnlyWithReread) {
    ASSERT_EQ(Scan(), 4);
    // The title changed in place by a tagger that keeps the file's time
    // (touch -r): same file, same size, same time. (The program's own tag
    // writer replaces the file: another inode, read again.)
    const QString kyrie = M("Mozart/Requiem/01.flac");
    const qint64 time = MTime(kyrie);
    {
        QFile f(kyrie);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const qsizetype at = bytes.indexOf("=Kyrie");
        ASSERT_GE(at, 0);
        bytes.replace(at, 6, "=Kyrje");
        ASSERT_TRUE(f.seek(0));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    SetMTime(kyrie, time);

    EXPECT_EQ(Scan(), 0);
    EXPECT_EQ(E.AllTitles(), (QStringList{"Aria", "Credo", "Kyrie", "Variatio 1"}));
    E.Man->RereadAll = true;
    EXPECT_EQ(Scan(), 4);
    EXPECT_EQ(Summary().Updated, 1);
    EXPECT_EQ(Summary().NotRead, 0);
    EXPECT_EQ(E.AllTitles(), (QStringList{"Aria", "Credo", "Kyrje", "Variatio 1"}));
    // What the reread saw is remembered.
    E.Man->RereadAll = false;
    EXPECT_EQ(Scan(), 0);
}

TEST_F(Rescan, AChangedCoverFileBesideTheAudioMakesItsFolderReadAgain) {
    ASSERT_EQ(Scan(), 4);
    const QString blue = MD5Of("Kyrie");
    ASSERT_EQ(blue.size(), 32);
    const QString aria = MD5Of("Aria");

    ASSERT_TRUE(libtest::WriteFile(M("Mozart/Requiem/folder.jpg"), libtest::Jpeg(48, Qt::yellow)));
    SetMTime(M("Mozart/Requiem/folder.jpg"), kHourAgo);
    EXPECT_EQ(Scan(), 2);
    EXPECT_EQ(Summary().Updated, 2);
    EXPECT_NE(MD5Of("Kyrie"), blue);
    EXPECT_EQ(MD5Of("Credo"), MD5Of("Kyrie"));
    EXPECT_EQ(Scan(), 0);

    // A picture comes into a folder that had none: its titles are read, the
    // one without a cover of its own takes it.
    ASSERT_EQ(MD5Of("Variatio 1"), QStringLiteral("N/A"));
    ASSERT_TRUE(libtest::WriteFile(M("Bach/Goldberg/cover.jpg"), libtest::Jpeg(40, Qt::green)));
    SetMTime(M("Bach/Goldberg/cover.jpg"), kHourAgo);
    EXPECT_EQ(Scan(), 2);
    EXPECT_EQ(MD5Of("Variatio 1").size(), 32);
    EXPECT_EQ(MD5Of("Aria"), aria);
    // And goes again.
    ASSERT_TRUE(QFile::remove(M("Bach/Goldberg/cover.jpg")));
    EXPECT_EQ(Scan(), 2);
    EXPECT_EQ(MD5Of("Variatio 1"), QStringLiteral("N/A"));
}

TEST_F(Rescan, MovedFilesAreReadWhereTheyAre) {
    ASSERT_EQ(Scan(), 4);
    // Two files of the same size and time swap places: each path holds the
    // other's tags now.
    const QString one = M("Mozart/Requiem/01.flac"), two = M("Mozart/Requiem/02.flac");
    ASSERT_EQ(QFileInfo(one).size(), QFileInfo(two).size());
    ASSERT_EQ(MTime(one), MTime(two));
    ASSERT_TRUE(QFile::rename(one, one + ".tmp"));
    ASSERT_TRUE(QFile::rename(two, one));
    ASSERT_TRUE(QFile::rename(one + ".tmp", two));
    EXPECT_EQ(Scan(), 2);
    EXPECT_EQ(Summary().Updated, 2);
    EXPECT_EQ(FileOf("Kyrie"), QStringLiteral("02.flac"));
    EXPECT_EQ(FileOf("Credo"), QStringLiteral("01.flac"));

    // Into another folder: read there as a new title (the old row stays
    // until its folder is refreshed).
    QDir().mkpath(M("Bach/Goldberg/CD2"));
    ASSERT_TRUE(QFile::rename(M("Bach/Goldberg/02.mp3"), M("Bach/Goldberg/CD2/02.mp3")));
    EXPECT_EQ(Scan(), 1);
    EXPECT_EQ(Summary().Inserted, 1);
    EXPECT_EQ(Summary().NotRead, 3);
    EXPECT_EQ(Scan(), 0);
}

TEST_F(Rescan, ALibraryWithoutRememberedStatesIsReadOnceThenRemembered) {
    ASSERT_EQ(Scan(), 4);
    // As a library scanned by a version that kept no states.
    TDBSQLite* lite = E.Man->FTS()->LibraryLite();
    ASSERT_NE(lite, nullptr);
    ASSERT_TRUE(lite->EXECQuery(QStringLiteral("DROP TABLE FileStates"), true, true));
    EXPECT_EQ(Scan(), 4);
    EXPECT_EQ(Summary().Unchanged, 4);
    EXPECT_EQ(Summary().NotRead, 0);
    EXPECT_EQ(Scan(), 0);
    // A title deleted behind the scan's back (another program, a maintenance
    // command): its file is read and its row written again.
    E.Exec("DELETE FROM TITLES WHERE TITLE = 'Aria'");
    EXPECT_EQ(Scan(), 1);
    EXPECT_EQ(Summary().Inserted, 1);
    EXPECT_EQ(E.AllTitles(), (QStringList{"Aria", "Credo", "Kyrie", "Variatio 1"}));
}

TEST_F(Rescan, ScansThatSkipGiveTheRowsOfScansThatCompareEveryFile) {
    ASSERT_EQ(Scan(), 4);
    // A tag changed, a cover beside the audio changed, a file added, a file gone.
    Rewrite("Bach/Goldberg/01.flac", {{etComposer, kBach}, {etAlbum, "Goldberg"}, {etTitle, "Aria da capo"}});
    ASSERT_TRUE(libtest::WriteFile(M("Mozart/Requiem/folder.jpg"), libtest::Jpeg(48, Qt::yellow)));
    SetMTime(M("Mozart/Requiem/folder.jpg"), kHourAgo);
    Rewrite("Mozart/Requiem/03.flac", Requiem("Sanctus"));
    ASSERT_TRUE(QFile::remove(M("Bach/Goldberg/02.mp3")));
    EXPECT_EQ(Scan(), 4);
    const QStringList rows = Rows(true);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(Scan(), 0);
    EXPECT_EQ(Rows(true), rows);
    // Every file read and compared: nothing to write.
    E.Man->RereadAll = true;
    EXPECT_EQ(Scan(), 4);
    EXPECT_EQ(Summary().Updated + Summary().Inserted, 0);
    EXPECT_EQ(Rows(true), rows);
}

TEST_F(Rescan, RefreshFoldersKeepsTheTitlesOfUnchangedFiles) {
    ASSERT_EQ(Scan(), 4);
    const QList<qint64> kyrie = E.Ints("SELECT NDX FROM TITLES WHERE TITLE = 'Kyrie'");
    Rewrite("Mozart/Requiem/02.flac", Requiem("Agnus"));
    EXPECT_EQ(Refresh({M("Mozart/Requiem")}), 1);
    EXPECT_EQ(E.AllTitles(), (QStringList{"Agnus", "Aria", "Kyrie", "Variatio 1"}));
    EXPECT_EQ(E.Ints("SELECT NDX FROM TITLES WHERE TITLE = 'Kyrie'"), kyrie);
    const QStringList rows = Rows(false);
    // Refreshed again reading every file: the same rows (new keys aside).
    E.Man->RereadAll = true;
    EXPECT_EQ(Refresh({M("Mozart/Requiem")}), 2);
    EXPECT_NE(E.Ints("SELECT NDX FROM TITLES WHERE TITLE = 'Kyrie'"), kyrie);
    EXPECT_EQ(Rows(false), rows);
    // A vanished file leaves with its folder's refresh.
    E.Man->RereadAll = false;
    ASSERT_TRUE(QFile::remove(M("Mozart/Requiem/02.flac")));
    EXPECT_EQ(Refresh({M("Mozart/Requiem")}), 0);
    EXPECT_EQ(E.AllTitles(), (QStringList{"Aria", "Kyrie", "Variatio 1"}));
}

TEST_F(Rescan, RefreshFoldersKeepsTheStatesInLineWithTheRowsItDeletes) {
    namespace changes = quorvel::titleschanges;
    ASSERT_EQ(Scan(), 4);
    const std::optional<qint64> counter = changes::Counter(*E.DB);
    ASSERT_TRUE(counter.has_value());
    // The changed file's row is deleted and written again: its state goes
    // with the row, the others stay valid and the counter does not move.
    Rewrite("Mozart/Requiem/02.flac", Requiem("Agnus"));
    EXPECT_EQ(Refresh({M("Mozart/Requiem")}), 1);
    EXPECT_EQ(changes::Counter(*E.DB), counter);
    EXPECT_EQ(Scan(), 0);
    Rewrite("Mozart/Requiem/02.flac", Requiem("Credo"), 2);
    EXPECT_EQ(Scan(), 1);
    EXPECT_EQ(Summary().Updated, 1);
    EXPECT_EQ(E.AllTitles(), (QStringList{"Aria", "Credo", "Kyrie", "Variatio 1"}));
    EXPECT_EQ(E.Ints("SELECT COUNT(*) FROM TITLES WHERE FILENAME = '02.flac'"), QList<qint64>{1});
}

TEST_F(Rescan, AFullImportRemembersWhatItRead) {
    ASSERT_TRUE(E.Man->ScanFiles(true, true, false));
    EXPECT_EQ(Scan(), 0);
    EXPECT_EQ(Summary().NotRead, 4);
    // Imported again without one file: the titles' keys are given out afresh.
    ASSERT_TRUE(QFile::remove(M("Bach/Goldberg/01.flac")));
    ASSERT_TRUE(E.Man->ScanFiles(true, true, false));
    EXPECT_EQ(Scan(), 0);
    Rewrite("Mozart/Requiem/02.flac", Requiem("Agnus"));
    EXPECT_EQ(Scan(), 1);
    EXPECT_EQ(E.AllTitles(), (QStringList{"Agnus", "Kyrie", "Variatio 1"}));
}

TEST_F(Rescan, RowsChangedByOtherWritersAreSeen) {
    namespace changes = quorvel::titleschanges;
    ASSERT_EQ(Scan(), 4);
    ASSERT_EQ(Scan(), 0);
    // A row's file name changed behind the scan's back: its file has no row
    // any more and is read as a new title.
    E.Exec("UPDATE TITLES SET FILENAME = 'gone.flac' WHERE TITLE = 'Kyrie'");
    EXPECT_EQ(Scan(), 1);
    EXPECT_EQ(Summary().Inserted, 1);
    E.Exec("DELETE FROM TITLES WHERE FILENAME = 'gone.flac'");
    EXPECT_EQ(FileOf("Kyrie"), QStringLiteral("01.flac"));
    EXPECT_EQ(Scan(), 0);

    // The counter's trigger dropped (another program), then a row deleted:
    // the trigger is made again and the row's file read.
    E.Exec("DROP TRIGGER TITLES_FILE_CHANGES");
    E.Exec("DELETE FROM TITLES WHERE TITLE = 'Aria'");
    EXPECT_EQ(Scan(), 1);
    EXPECT_EQ(E.AllTitles(), (QStringList{"Aria", "Credo", "Kyrie", "Variatio 1"}));
    EXPECT_EQ(Scan(), 0);

    // Another program adds a second row for a file and commits only after a
    // scan: that scan cannot see the row, and the next one must.
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty()
                             ? QStringLiteral("isql")
                             : QStringLiteral("isql-fb");
    const std::optional<qint64> before = changes::Counter(*E.DB);
    ASSERT_TRUE(before.has_value());
    QProcess other;
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(isql, {QStringLiteral("-u"), QStringLiteral("SYSDBA"), E.LibFile});
    ASSERT_TRUE(other.waitForStarted());
    other.write(
        QStringLiteral("SET AUTODDL OFF;\nINSERT INTO TITLES (FILEDIR, FILENAME, TITLE) VALUES ('%1', "
                       "'02.mp3', 'Copy');\n")
            .arg(M("Bach/Goldberg"))
            .toUtf8());
    ASSERT_TRUE(other.waitForBytesWritten(5000));
    for (int i = 0; i < 200 && changes::Counter(*E.DB) == before; ++i)
        QThread::msleep(100);
    ASSERT_NE(changes::Counter(*E.DB), before)
        << "the other program's insert did not run: " << other.readAll().toStdString();
    EXPECT_EQ(Scan(), 0);
    other.write("COMMIT;\nEXIT;\n");
    ASSERT_TRUE(other.waitForBytesWritten(5000));
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(20000));
    EXPECT_EQ(Scan(), 1);
    EXPECT_EQ(Summary().Duplicates, QStringList{M("Bach/Goldberg/02.mp3")});
}
