// Target path rules, relative sources and free names.
#include "TargetRules.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel::convert;

namespace {

std::string s(const QString& f) {
    return f.toStdString();
}

} // namespace

TEST(TargetRules, FileNameOnlyAndCommonStructure) {
    struct TCase {
        TEnumDestinationMode Mode;
        const char* Source;
        const char* Target;
        const char* Expected;
    };
    const TCase cases[] = {
        {edcjustfilename, "/music/a/b.flac", "/media/usb", "/media/usb/b.flac"},
        {edcjustfilename, "/music/a/b.flac", "/media/usb/", "/media/usb/b.flac"},
        // The target's last folder is the source's first: not repeated.
        {edcCommonstructure, "/music/a/b.flac", "/media/e/music", "/media/e/music/a/b.flac"},
        {edcCommonstructure, "/Music/a/b.flac", "/media/e/music", "/media/e/music/a/b.flac"},
        {edcCommonstructure, "/music/a/b.flac", "/media/e/backup", "/media/e/backup/music/a/b.flac"},
        {edcCommonstructure, "/b.flac", "/media/e/b.flac", "/media/e/b.flac/b.flac"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(s(TargetPath(c.Mode, QString::fromUtf8(c.Source), QString::fromUtf8(c.Target))), c.Expected)
            << c.Source << " -> " << c.Target;
}

TEST(TargetRules, RelativeModeKeepsTheTailOrThePathBelowTheMountPoint) {
    QTemporaryDir dir;
    const QString src = dir.path() + QStringLiteral("/music/bach/cd1/01.flac");
    QDir().mkpath(QFileInfo(src).path());
    QFile(src).open(QIODevice::WriteOnly);
    // The temporary folder stands for a disk mounted at dir; "/media/player"
    // is a mount point of its own; nothing else is.
    const QSet<QString> mounts = {dir.path(), QStringLiteral("/media/player")};
    const TMountPointOf mountOf = [&](const QString& fPath) {
        for (QString p = fPath; !p.isEmpty() && p != QStringLiteral("/"); p = QFileInfo(p).path())
            if (mounts.contains(p))
                return p;
        return QStringLiteral("/");
    };
    // A mount point receives the source's path below its own mount point.
    EXPECT_EQ(s(TargetPath(edcrelative, src, QStringLiteral("/media/player"), mountOf)),
              "/media/player/music/bach/cd1/01.flac");
    EXPECT_EQ(s(TargetPath(edcrelative, src, QStringLiteral("/media/player/"), mountOf)),
              "/media/player/music/bach/cd1/01.flac");
    // Otherwise the source's folders lose as many leading folders as the
    // target has ("/backup" one, "/backup/x" two, ...).
    const QStringList srcFolders = QFileInfo(src).path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString tail2 = srcFolders.mid(2).join(QLatin1Char('/'));
    EXPECT_EQ(s(TargetPath(edcrelative, src, QStringLiteral("/home/u"), mountOf)),
              s(QStringLiteral("/home/u/") + tail2 + QStringLiteral("/01.flac")));
    // A target deeper than the source: the file name alone.
    EXPECT_EQ(s(TargetPath(edcrelative, src, QStringLiteral("/a/b/c/d/e/f/g/h/i/j/k"), mountOf)),
              "/a/b/c/d/e/f/g/h/i/j/k/01.flac");
    // A source that does not exist is its own target (reported "Not found").
    EXPECT_EQ(s(TargetPath(edcrelative, QStringLiteral("/no/such/file.flac"), QStringLiteral("/media/player"),
                           mountOf)),
              "/no/such/file.flac");
}

TEST(TargetRules, RelativeSourcesResolveAgainstTheBaseFolder) {
    EXPECT_EQ(s(ResolveAgainst(QStringLiteral("/home/u/lists"), QStringLiteral("../music/a.flac"))),
              "/home/u/music/a.flac");
    EXPECT_EQ(s(ResolveAgainst(QStringLiteral("/home/u/lists/"), QStringLiteral("../../x/a.flac"))),
              "/home/x/a.flac");
    EXPECT_EQ(s(ResolveAgainst(QStringLiteral("/home/u"), QStringLiteral("a.flac"))), "/home/u/a.flac");
    EXPECT_EQ(s(ResolveAgainst(QStringLiteral("/home/u"), QStringLiteral("./sub/a.flac"))),
              "/home/u/sub/a.flac");
    EXPECT_EQ(s(ResolveAgainst(QStringLiteral("/h"), QStringLiteral("../../../a.flac"))), "/a.flac");
    EXPECT_TRUE(IsRelativePath(QStringLiteral("../a.flac")));
    EXPECT_FALSE(IsRelativePath(QStringLiteral("/a.flac")));
}

TEST(TargetRules, FreeNamesCountUpFromTheTargetsOwnNumber) {
    QSet<QString> existing;
    const auto exists = [&](const QString& f) { return existing.contains(f); };
    existing = {QStringLiteral("/t/song.flac")};
    EXPECT_EQ(s(FreeFileName(QStringLiteral("/t/song.flac"), exists)), "/t/song_01.flac");
    existing << QStringLiteral("/t/song_01.flac");
    EXPECT_EQ(s(FreeFileName(QStringLiteral("/t/song.flac"), exists)), "/t/song_02.flac");
    existing = {QStringLiteral("/t/take_05.flac")};
    EXPECT_EQ(s(FreeFileName(QStringLiteral("/t/take_05.flac"), exists)), "/t/take_06.flac");
    existing = {QStringLiteral("/t/a.b.flac")};
    EXPECT_EQ(s(FreeFileName(QStringLiteral("/t/a.b.flac"), exists)), "/t/a.b_01.flac");
    // A free target is its own name.
    EXPECT_EQ(s(FreeFileName(QStringLiteral("/t/free.flac"), exists)), "/t/free.flac");
}
