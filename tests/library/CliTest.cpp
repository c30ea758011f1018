// quorvelctl import, search and select on a library file that does not exist
// yet (made from the template).
#include "CliRun.h"
#include "DBTitles.h"
#include "FTSLite.h"
#include "LibTestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <memory>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using TRun = libtest::TCtlRun;

QString ctlPath() {
    return QStringLiteral(QUORVEL_TEST_BINARY_DIR) + QStringLiteral("/src/cli/quorvelctl");
}

TRun ctl(const QStringList& fArgs) {
    return libtest::RunQuorvelctl(fArgs);
}

} // namespace

TEST(Quorvelctl, ImportSearchAndSelect) {
    libtest::Home();
    QTemporaryDir dir;
    const QString lib = dir.path() + QStringLiteral("/new/LIB.FDB");
    libtest::MakeTrack(dir.path() + "/m/a/1.flac",
                       {{etComposer, "Bach"}, {etTitle, "Aria"}, {etAlbum, "Goldberg"}});
    libtest::MakeTrack(dir.path() + "/m/b/2.mp3",
                       {{etComposer, "Dvořák"}, {etTitle, "Largo"}, {etAlbum, "Neue Welt"}});
    // Files written a moment ago are read at every scan: these were written an hour ago.
    for (const char* f : {"/m/a/1.flac", "/m/b/2.mp3"}) {
        QFile file(dir.path() + f);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }

    TRun r = ctl({"import", "--library", lib, dir.path() + "/m"});
    ASSERT_EQ(r.Code, 0) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains("[0] " + dir.path() + "/m/"));
    EXPECT_TRUE(r.Out.contains(": 2 files, 2 new, 0 changed, 0 unchanged, 0 duplicates skipped"));
    r = ctl({"import", "--library", lib, dir.path() + "/m"});
    EXPECT_TRUE(r.Out.contains(": 2 files, 0 new, 0 changed, 2 unchanged, 0 duplicates skipped, 2 not read"))
        << r.Out.toStdString();
    r = ctl({"import", "--reread", "--library", lib, dir.path() + "/m"});
    EXPECT_TRUE(r.Out.contains(": 2 files, 0 new, 0 changed, 2 unchanged, 0 duplicates skipped, 0 not read"))
        << r.Out.toStdString();

    r = ctl({"search", "--library", lib, "dvorak", "lar"});
    EXPECT_EQ(r.Code, 0);
    ASSERT_EQ(r.Out.trimmed().split('\n').size(), 1) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains("Dvořák\t\tLargo\tNeue Welt\t" + dir.path() + "/m/b/2.mp3"));
    EXPECT_EQ(ctl({"search", "--library", lib, "nothing"}).Code, 1);

    r = ctl({"select", "--library", lib, "composer=Bach"});
    EXPECT_EQ(r.Code, 0);
    EXPECT_TRUE(r.Out.contains("\tAria\t"));
    EXPECT_FALSE(r.Out.contains("Largo"));
    EXPECT_EQ(ctl({"select", "--library", lib, "composer=Nobody"}).Code, 2);

    r = ctl({"import", "--full", "--library", lib, dir.path() + "/m/a"});
    EXPECT_EQ(r.Code, 0);
    EXPECT_TRUE(r.Out.contains(": 1 files read, 1 titles imported"));
    EXPECT_EQ(ctl({"search", "--library", lib, "largo"}).Code, 1);
}

TEST(Quorvelctl, EveryCommandAnswersHelpAndRefusesUnknownOptions) {
    libtest::Home();
    for (const char* command : {"devices", "import", "play", "search", "select", "send", "tags", "compact", "reindex",
                                "syncfts", "dedupe", "empty", "version", "copy", "move", "convert"}) {
        const QString name = QString::fromLatin1(command);
        TRun r = ctl({name, "--help"});
        EXPECT_EQ(r.Code, 0) << command << ": " << r.Err.toStdString();
        EXPECT_TRUE(r.Out.startsWith("usage: quorvelctl " + name + " ")) << r.Out.toStdString();
        r = ctl({name, "--no-such-option", "x"});
        EXPECT_EQ(r.Code, 2) << command;
        EXPECT_TRUE(r.Err.contains("unknown option --no-such-option")) << r.Err.toStdString();
        EXPECT_TRUE(r.Err.contains("usage: quorvelctl " + name + " ")) << r.Err.toStdString();
    }
    EXPECT_EQ(ctl({"select", "-h"}).Code, 0);
}

// search and select only read: a mistyped library is reported, and neither
// its folder nor a library is created.
TEST(Quorvelctl, ReadOnlyCommandsNeverCreateALibrary) {
    libtest::Home();
    QTemporaryDir dir;
    const QString typo = dir.path() + "/typo/LIB.FDB";
    for (const QStringList& args : {QStringList{"search", "--library", typo, "bach"},
                                    QStringList{"select", "--library", typo, "composer=Bach"}}) {
        const TRun r = ctl(args);
        EXPECT_EQ(r.Code, 1);
        EXPECT_TRUE(r.Err.contains(typo + " does not exist")) << r.Err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/typo"));
    }
}

// Names Qt cannot carry and paths the library cannot store whole are not
// imported, and are counted and listed; the library never holds a cut path.
TEST(Quorvelctl, ImportReportsNamesAndPathsItCannotStore) {
    libtest::Home();
    QTemporaryDir dir;
    const QString root = dir.path() + "/m";
    const QString lib = dir.path() + "/LIB.FDB";
    libtest::MakeTrack(root + "/good/a.flac", {{etTitle, "Fine"}});
    libtest::MakeTrack(root + "/good/b.flac", {{etTitle, "Latin"}});
    libtest::MakeTrack(root + "/old/c.flac", {{etTitle, "Cafe"}});
    const QByteArray native = QFile::encodeName(root);
    ASSERT_EQ(std::rename((native + "/good/b.flac").constData(), (native + "/good/b\xff.flac").constData()), 0);
    ASSERT_EQ(std::rename((native + "/old").constData(), (native + "/Caf\xe9 album").constData()), 0);
    // A folder of 1,100 characters (the column holds 1,000).
    QString deep = root;
    for (int i = 0; i < 5; ++i)
        deep += '/' + QString(215, QChar('a' + i));
    ASSERT_GT(deep.size(), 1000);
    libtest::MakeTrack(deep + "/long.flac", {{etTitle, "Deep"}});

    TRun r = ctl({"import", "--library", lib, root});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.contains(": 4 files, 1 new, 0 changed, 0 unchanged, 0 duplicates skipped, "))
        << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains(", 3 not imported")) << r.Out.toStdString();
    EXPECT_TRUE(r.Err.contains(root + "/good/b\\xFF.flac: not imported: file name is not valid UTF-8: rename it"))
        << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains(root + "/Caf\\xE9 album: not imported: folder name is not valid UTF-8: rename it"));
    EXPECT_TRUE(r.Err.contains(deep + "/long.flac: not imported: path too long for the library"));

    r = ctl({"import", "--library", lib, root});
    EXPECT_TRUE(r.Out.contains(": 4 files, 0 new, 0 changed, 1 unchanged, 0 duplicates skipped, "))
        << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains(", 3 not imported")) << r.Out.toStdString();
    r = ctl({"search", "--library", lib, "deep"});
    EXPECT_EQ(r.Code, 1) << "never stored cut: " << r.Out.toStdString();

    r = ctl({"import", "--full", "--library", lib, root});
    EXPECT_TRUE(r.Out.contains(": 4 files read, 1 titles imported, 3 not imported")) << r.Out.toStdString();
    // Names Qt can remove, for the temporary folder's clean-up.
    std::rename((native + "/good/b\xff.flac").constData(), (native + "/good/b.flac").constData());
    std::rename((native + "/Caf\xe9 album").constData(), (native + "/old").constData());
}

// An ALAC file whose sample description the tag library does not read (newer
// FFmpeg writes a bit-rate box in it): imported with FFmpeg's properties.
TEST(Quorvelctl, ImportTakesAlacWhosePropertiesOnlyFFmpegReads) {
    libtest::Home();
    QTemporaryDir dir;
    const QString lib = dir.path() + "/LIB.FDB";
    QDir().mkpath(dir.path() + "/m");
    const QString file = dir.path() + "/m/aria.m4a";
    QProcess ff;
    ff.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=440:duration=1:sample_rate=22050", "-ac", "1", "-c:a", "alac",
                        "-write_btrt", "1", "-metadata", "title=Aria", "-metadata", "composer=Bach", file});
    ASSERT_TRUE(ff.waitForFinished(60000));
    ASSERT_EQ(ff.exitCode(), 0);
    TRun r = ctl({"import", "--library", lib, dir.path() + "/m"});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.contains(": 1 files, 1 new")) << r.Out.toStdString() << r.Err.toStdString();
    r = ctl({"search", "--library", lib, "aria"});
    EXPECT_EQ(r.Code, 0);
    EXPECT_TRUE(r.Out.contains(file)) << r.Out.toStdString();
}
namespace {

// Runs each command line of fRuns in a process of its own, all at once, and
// waits for them (five minutes at most: on a busy machine the later ones wait
// for the earlier ones).
QList<TRun> ctlTogether(const QList<QStringList>& fRuns) {
    std::vector<std::unique_ptr<QProcess>> procs;
    for (const QStringList& args : fRuns) {
        procs.push_back(std::make_unique<QProcess>());
        procs.back()->start(ctlPath(), args);
    }
    QList<TRun> out;
    for (auto& p : procs) {
        EXPECT_TRUE(p->waitForFinished(300000)) << p->errorString().toStdString();
        out << TRun{p->exitCode(), QString::fromUtf8(p->readAllStandardOutput()),
                    QString::fromUtf8(p->readAllStandardError())};
    }
    return out;
}

} // namespace

// Two programs importing one folder into one new library at once: the second
// waits for the first (and says so), every file gives one title.
TEST(Quorvelctl, TwoImportsOfOneFolderAtOnceWriteEachFileOnce) {
    libtest::Home();
    QTemporaryDir dir;
    const QString lib = dir.path() + QStringLiteral("/LIB.FDB");
    const QString blank = libtest::BlankAudio(QStringLiteral("wav"));
    constexpr int kFiles = 200;
    for (int i = 0; i < kFiles; ++i) {
        const QString folder = dir.path() + QStringLiteral("/m/%1").arg(i % 20);
        QDir().mkpath(folder);
        ASSERT_TRUE(QFile::copy(blank, folder + QStringLiteral("/%1.wav").arg(i)));
    }
    auto countTitles = [&] {
        TDBFirebirdIBDAC db;
        db.UserName = QStringLiteral("SYSDBA");
        db.DBFileName = lib;
        EXPECT_TRUE(db.Connect());
        auto ds = db.CreateDataset();
        ds->SetSQL(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT FILEDIR || '/' || FILENAME) FROM TITLES"));
        EXPECT_TRUE(ds->Open());
        const QPair<qint64, qint64> n{ds->Value(0, 0).toLongLong(), ds->Value(0, 1).toLongLong()};
        db.DisConnect();
        return n;
    };
    const QStringList import{"import", "--library", lib, dir.path() + "/m"};
    QList<TRun> runs = ctlTogether({import, import});
    ASSERT_EQ(runs.size(), 2);
    for (const TRun& r : runs)
        EXPECT_EQ(r.Code, 0) << r.Out.toStdString();
    EXPECT_EQ(countTitles(), (QPair<qint64, qint64>{kFiles, kFiles}));
    // The one that waited found every file written by the other.
    EXPECT_TRUE(runs[0].Out.contains(": 200 files, 0 new") || runs[1].Out.contains(": 200 files, 0 new"))
        << runs[0].Out.toStdString() << runs[1].Out.toStdString();

    const QStringList full{"import", "--full", "--library", lib, dir.path() + "/m"};
    runs = ctlTogether({full, full});
    for (const TRun& r : runs)
        EXPECT_EQ(r.Code, 0) << r.Out.toStdString();
    EXPECT_EQ(countTitles(), (QPair<qint64, qint64>{kFiles, kFiles}));
}

// Three programs filtering one library side by side, over and over, each
// always lists what it lists alone.
TEST(Quorvelctl, ConcurrentFiltersOfOneLibraryGetTheirOwnResults) {
    libtest::TLibEnv env;
    // 5,000 titles: "major" in 3,000, "minor" in 2,000, "no" in 4,375 (enough
    // for the filter to read its titles in two parts side by side).
    env.Exec(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 5000) DO BEGIN "
        "INSERT INTO TITLES (NDX, FILEDIR, FILENAME, COMPOSER, TITLE) VALUES (NEXT VALUE FOR GEN_TITLES_ID, "
        "'/music/' || MOD(:I, 50), :I || '.flac', 'Composer ' || MOD(:I, 40), 'Sonata in ' || "
        "IIF(MOD(:I, 5) < 3, 'C major', 'a minor') || IIF(MOD(:I, 8) < 7, ' No. ' || :I, '')); "
        "I = I + 1; END END"));
    ASSERT_TRUE(env.Man->FTS()->InsertReplaceFTSTable(TDBTitles::SqlDumpToFTS(), true, false));
    env.Man->DBObj()->DisConnect();

    const std::array<QString, 3> words{QStringLiteral("major"), QStringLiteral("minor"), QStringLiteral("no")};
    const std::array<int, 3> expected{3000, 2000, 4375};
    auto lines = [](const TRun& fRun) { return int(fRun.Out.count(QLatin1Char('\n'))); };
    for (int i = 0; i < 3; ++i) {
        const TRun solo = ctl({"search", "--library", env.LibFile, words[i]});
        ASSERT_EQ(lines(solo), expected[i]) << words[i].toStdString();
    }
    for (int round = 0; round < 6; ++round) {
        QList<QStringList> runs;
        for (const QString& w : words)
            runs << QStringList{"search", "--library", env.LibFile, w};
        const QList<TRun> got = ctlTogether(runs);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(lines(got[i]), expected[i]) << words[i].toStdString() << " in round " << round;
    }
}
