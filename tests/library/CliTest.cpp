// quorvelctl import, search and select on a library file that does not exist
// yet (made from the template).
#include "DBTitles.h"
#include "FTSLite.h"
#include "LibTestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <memory>

#include <gtest/gtest.h>

namespace {

struct TRun {
    int Code = -1;
    QString Out;
};

QString ctlPath() {
    return QStringLiteral(QUORVEL_TEST_BINARY_DIR) + QStringLiteral("/src/cli/quorvelctl");
}

TRun ctl(const QStringList& fArgs) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const QString build = QStringLiteral(QUORVEL_TEST_BINARY_DIR);
    p.start(build + QStringLiteral("/src/cli/quorvelctl"), fArgs);
    EXPECT_TRUE(p.waitForFinished(120000))
        << p.program().toStdString() << ": " << p.errorString().toStdString();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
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

    TRun r = ctl({"import", "--library", lib, dir.path() + "/m"});
    ASSERT_EQ(r.Code, 0) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains("[0] " + dir.path() + "/m/"));
    EXPECT_TRUE(r.Out.contains(": 2 files, 2 new, 0 changed, 0 unchanged, 0 duplicates skipped"));
    r = ctl({"import", "--library", lib, dir.path() + "/m"});
    EXPECT_TRUE(r.Out.contains(": 2 files, 0 new, 0 changed, 2 unchanged"));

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
        out << TRun{p->exitCode(), QString::fromUtf8(p->readAllStandardOutput())};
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
