// The queue handed to an external player: the setting's program and
// arguments (no shell) with the M3U8 playlist last.
#include "PlayerPanelFixture.h"

#include "Settings.h"
#include "player/ExternalPlayer.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString readFile(const QString& fPath) {
    QFile f(fPath);
    // A file that cannot be opened reads as an empty text, so it shows up as a failed comparison.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(ExternalPlayerCommand, SplitsTheSettingWithoutAShell) {
    // The outer blanks vanish, each quoted part stays one argument, and the semicolon is plain
    // text because no shell reads it. The playlist is added as the fourth and last argument.
    const TExternalCommand c = ExternalPlayerCommand(
        QStringLiteral("  /opt/player --enqueue \"two words\" \";rm -rf x\" "), "/c/q.m3u8");
    EXPECT_EQ(c.Program, QStringLiteral("/opt/player"));
    EXPECT_EQ(c.Arguments, (QStringList{"--enqueue", "two words", ";rm -rf x", "/c/q.m3u8"}));
    EXPECT_FALSE(ExternalPlayerCommand(QStringLiteral("   "), "/c/q.m3u8").IsValid());
    EXPECT_TRUE(ExternalPlaylistFile().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
        QStringLiteral("/QuorvelLite/")));
}

TEST_F(PanelTest, PlayWithTheExternalPlayerOnStartsItWithTheQueue) {
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("player.sh"));
    const QString record = dir.filePath(QStringLiteral("args.txt"));
    {
        // The block closes the file before it is started; Linux refuses to run a file that is
        // still open for writing.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes one argument per line to a temporary name and then renames it. The test waits for
        // args.txt to exist, so it must appear only when complete.
        f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
                "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Add({"one", "two"});

    // A blank setting: the user is told, nothing starts, nothing plays.
    Context->Settings().UseExternalPlayer = true;
    Context->Settings().ExternalPlayer.clear();
    Bar->PlayAction()->trigger();
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(Ctl().State(), bspStopped);

    Context->Settings().ExternalPlayer = script + QStringLiteral(" --enqueue \"two words\"");
    Bar->PlayAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 10000));
    const QString playlist = ExternalPlaylistFile();
    // "two words" on a single line shows that it arrived as one argument.
    EXPECT_EQ(readFile(record), QStringLiteral("--enqueue\ntwo words\n") + playlist + QLatin1Char('\n'));
    const QString m3u = readFile(playlist);
    EXPECT_TRUE(m3u.contains(QStringLiteral("/music/one.flac")));
    // Compares positions to check the queue order. A missing second track gives -1 and fails too.
    EXPECT_TRUE(m3u.indexOf(QStringLiteral("/music/one.flac")) <
                m3u.indexOf(QStringLiteral("/music/two.flac")));
    EXPECT_EQ(Ctl().State(), bspStopped);
    EXPECT_EQ(Engine->Played, QStringList());

    // The playlists list's fourth item does the same.
    QFile::remove(record);
    // With the setting off, the list command must still start the external player.
    Context->Settings().UseExternalPlayer = false;
    Bar->PlaylistActions()[3]->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 10000));
}

} // namespace
