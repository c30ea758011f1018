// quorvelctl import, search and select on a library file that does not exist
// yet (made from the template).
#include "LibTestEnv.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TRun {
    int Code = -1;
    QString Out;
};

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
