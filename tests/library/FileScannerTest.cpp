// Folder walkers: masks, exclusions, the error log, progress lines, the stop
// flag, sorted collection and links to folders.
#include "FileScanner.h"
#include "FileScannerIOUtils.h"
#include "LibTestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A folder tree on disk that lasts as long as the object: oDir removes it on destruction, so a
// Tree must outlive the scans that use its paths.
class Tree {
public:
    // Creates empty files (paths relative to the tree).
    explicit Tree(const QStringList& fFiles) {
        // Path() can be used here because oDir is constructed before this body runs. Names such as
        // sub/d.Flac rely on WriteFile to make the folder too.
        for (const QString& f : fFiles)
            EXPECT_TRUE(libtest::WriteFile(Path(f), "x"));
    }
    QString Path(const QString& fRel = QString()) const {
        return fRel.isEmpty() ? oDir.path() : oDir.path() + QLatin1Char('/') + fRel;
    }
    // Paths relative to the tree, sorted.
    QStringList Rel(QStringList fPaths) const {
        // Cuts the root and the slash after it, so each path must lie below the root; this is not
        // checked. With the root /tmp/t, six characters, mid(7) turns /tmp/t/sub/a into sub/a. The
        // sort is by character code, so expected lists put cover10.jpg before coverA.jpg.
        for (QString& p : fPaths)
            p = p.mid(oDir.path().size() + 1);
        fPaths.sort();
        return fPaths;
    }

private:
    QTemporaryDir oDir;
};

// Runs a scan with the default settings apart from roots and masks. A scan that returns false
// fails the test but still hands back what was listed.
QStringList collect(const QString& fRoot, const QString& fMasks, bool fRecursive = true) {
    TFileScannerIOUtils s;
    s.SetRootFolders(fRoot);
    s.SetFilesExtentions(fMasks);
    EXPECT_TRUE(s.Searchfiles(fRecursive));
    return s.List();
}

} // namespace

TEST(FileScannerIOUtils, MasksAreNormalisedAndMatchIgnoringCase) {
    Tree t({"a.flac", "b.MP3", "c.txt", "sub/d.Flac", "sub/e.mp3x", "coverA.jpg", "cover10.jpg"});
    // A bare extension and a *. mask mean the same and can be mixed with |. An empty mask takes
    // every file, and ? stands for exactly one character, so cover10.jpg is left out. e.mp3x shows
    // that an extension must match whole.
    struct Case {
        const char* Masks;
        QStringList Expected;
    } cases[] = {
        {"flac", {"a.flac", "sub/d.Flac"}},
        {"*.mp3|flac", {"a.flac", "b.MP3", "sub/d.Flac"}},
        {"", {"a.flac", "b.MP3", "c.txt", "cover10.jpg", "coverA.jpg", "sub/d.Flac", "sub/e.mp3x"}},
        {"*cover?.jpg", {"coverA.jpg"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.Rel(collect(t.Path(), QString::fromLatin1(c.Masks))), c.Expected) << c.Masks;
    EXPECT_EQ(t.Rel(collect(t.Path(), QStringLiteral("flac"), false)), QStringList{"a.flac"});
}

TEST(FileScannerIOUtils, ExclusionTextDropsAnyPathContainingIt) {
    // No exclusion is set here, so .AppleDouble is the scanner's default. It is matched as part of
    // the path, not as a whole folder name: x/y.AppleDoubleZ is dropped too.
    Tree t({"keep/a.flac", ".AppleDouble/b.flac", "x/.AppleDouble/c.flac", "x/y.AppleDoubleZ/d.flac"});
    EXPECT_EQ(t.Rel(collect(t.Path(), QStringLiteral("flac"))), QStringList{"keep/a.flac"});
}

TEST(FileScannerIOUtils, MissingRootIsLoggedAndTheOthersAreWalked) {
    Tree one({"a.flac"});
    Tree two({"b.flac"});
    const QString missing = one.Path() + QStringLiteral("-gone");
    TFileScannerIOUtils s;
    // The missing root stands in the middle, so finding b.flac shows that the walk goes on after
    // the failure. The list is compared unsorted: results keep the order of the roots.
    s.SetRootFolders(one.Path() + "|" + missing + "|" + two.Path());
    s.SetFilesExtentions(QStringLiteral("flac"));
    ASSERT_TRUE(s.SearchfilesRecursively());
    EXPECT_EQ(s.List(), (QStringList{one.Path("a.flac"), two.Path("b.flac")}));
    EXPECT_EQ(s.GetLog(), missing + "\r\n");
}

TEST(FileScannerIOUtils, ProgressLinesFollowTheIntervalAndEndWithTheCount) {
    QStringList files;
    for (int i = 0; i < 7; ++i)
        files << QStringLiteral("f%1.flac").arg(i);
    Tree t(files);
    TFileScannerIOUtils s;
    s.oRootFolders = {t.Path()};
    // A line is shown for the first file and then at multiples of the interval. Seven files give
    // 1, 3 and 6.
    s.oInterval = 3;
    QStringList lines;
    s.CB_Display = [&](const QString& fText) { lines << fText; };
    ASSERT_TRUE(s.SearchfilesRecursively());
    // Counters 1, 3 and 6 are announced, then the total.
    ASSERT_EQ(lines.size(), 4);
    // The check stops at the f because the order in which a folder lists its files is not fixed.
    EXPECT_TRUE(lines[0].startsWith("(1) f"));
    EXPECT_TRUE(lines[1].startsWith("(3) f"));
    EXPECT_TRUE(lines[2].startsWith("(6) f"));
    EXPECT_EQ(lines[3], QStringLiteral("(7) Ok"));
    // The counter ends one past the seven files found, while the closing line shows the true
    // count.
    EXPECT_EQ(s.oCounter, 8);
}

TEST(FileScannerIOUtils, StopFlagEndsTheWalkAndNothingMoreIsProcessed) {
    QStringList files;
    for (int i = 0; i < 20; ++i)
        files << QStringLiteral("f%1.flac").arg(i, 2, 10, QLatin1Char('0'));
    Tree t(files);
    quorvel::TStopFlag stop;
    TFileScannerIOUtils s;
    s.oRootFolders = {t.Path()};
    // An interval of 1 announces each file, so the fifth display call comes well before the 20
    // files are through.
    s.oInterval = 1;
    s.PToStop = &stop;
    s.SetActions({escprocess});
    int processed = 0;
    int seen = 0;
    s.CB_Process = [&](const QString&) { ++processed; };
    s.CB_Display = [&](const QString&) {
        if (++seen == 5)
            stop.Request(); // "Cancel" pressed while the folder is listed
    };
    EXPECT_FALSE(s.SearchfilesRecursively());
    // Five files had been announced by the time of the stop, yet none was processed: processing
    // must not start while the folder is still being listed.
    EXPECT_EQ(processed, 0);
    EXPECT_TRUE(s.List().isEmpty());
}

TEST(FileScannerIOUtils, SortedScannerKeepsOneEntryPerPathIgnoringCase) {
    Tree t({"b.jpg", "A.png", "c.jpeg", "d.gif"});
    // The old entry must be gone afterwards: this call replaces the list, and its result counts
    // the matches.
    QStringList list{"stale"};
    EXPECT_EQ(TFileScannerIOUtils::ListFilesInSingleDirectory(t.Path(), QStringLiteral("jpeg|jpg|png"), list),
              3);
    EXPECT_EQ(t.Rel(list), (QStringList{"A.png", "b.jpg", "c.jpeg"}));
    TFileScannerIOUtils s(true);
    // The same root twice yields each of the four files twice, and the sorted scanner keeps one of
    // each. No mask is set, so d.gif counts here.
    s.oRootFolders = {t.Path(), t.Path()};
    s.SearchfilesRecursively();
    EXPECT_EQ(s.List().size(), 4);
}

TEST(FolderWalk, LoopOfLinksIsWalkedOnce) {
    Tree t({"music/a.flac", "music/sub/b.flac"});
    // The loop link leads from music/sub back to music, so a walk that did not recognise visited
    // folders would go round in it.
    ASSERT_EQ(::symlink(t.Path("music").toUtf8().constData(), t.Path("music/sub/loop").toUtf8().constData()),
              0);
    ASSERT_EQ(::symlink(t.Path("music/sub").toUtf8().constData(), t.Path("music/again").toUtf8().constData()),
              0);
    // sub is reached through "again" or "sub", whichever comes first, but once.
    const QStringList found = t.Rel(collect(t.Path("music"), QStringLiteral("flac")));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0], QStringLiteral("music/a.flac"));
    EXPECT_TRUE(found[1].endsWith("/b.flac"));
    // A link to a folder outside the roots is followed.
    Tree other({"c.flac"});
    ASSERT_EQ(::symlink(other.Path().toUtf8().constData(), t.Path("music/linked").toUtf8().constData()), 0);
    EXPECT_EQ(collect(t.Path("music"), QStringLiteral("flac")).size(), 3);
}

TEST(FileScanner, ListsByExtensionSkipsLibrariesAndHonoursStop) {
    Tree t({"a.flac", "b.PDF", "sub/c.pdf", "d.abcdefghijk", "e"});
    // Unlike the call above that replaces its list, this one appends. The result 3 is the size of
    // the list, "kept" and two matches. The false does not turn off recursion, as sub/c.pdf is
    // found.
    QStringList list{"kept"};
    EXPECT_EQ(TFileScanner::ListFilesInDirectory(t.Path(), QStringLiteral("pdf"), false, list), 3);
    EXPECT_EQ(t.Rel(list.mid(1)), (QStringList{"b.PDF", "sub/c.pdf"}));
    // Extensions longer than ten characters never match a list.
    EXPECT_TRUE(TFileScanner::ListFilesInSingleDirectory(t.Path(), QStringLiteral("abcdefghijk")).isEmpty());
    // The star also takes the file with the overlong extension and the one with none; sub/c.pdf is
    // left out, as subfolders are not entered.
    EXPECT_EQ(TFileScanner::ListFilesInSingleDirectory(t.Path(), QStringLiteral("*")).size(), 4);

    QStringList all;
    // The entry "Libraries" is passed over and adds nothing; the three files come from the tree.
    TFileScanner::ListAllFiles({QStringLiteral("Libraries"), t.Path()}, QStringLiteral("flac;pdf"), nullptr,
                               all);
    EXPECT_EQ(all.size(), 3);
    quorvel::TStopFlag stop;
    stop.Request();
    all.clear();
    TFileScanner::ListAllFiles({t.Path()}, QStringLiteral("flac;pdf"), &stop, all);
    EXPECT_TRUE(all.isEmpty());
}

TEST(FileScanner, FullPathListIsSortedAndUniqueIgnoringCase) {
    Tree t({"B.flac", "a.flac", "c.mp3"});
    // Ignoring case puts a.flac before B.flac; by character code B would come first.
    EXPECT_EQ(TFileScanner::ListFilesInSingleDirectoryFullPath(t.Path(), QStringLiteral("flac~mp3")),
              (QStringList{t.Path("a.flac"), t.Path("B.flac"), t.Path("c.mp3")}));
    // The output lies inside the scanned folder, but its txt extension keeps it out of the mp3
    // list.
    const QString out = t.Path("list.txt");
    ASSERT_TRUE(TFileScanner::ListFilesInDirectoryToFile({t.Path()}, QStringLiteral("mp3"), out));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), t.Path("c.mp3").toUtf8() + "\n");
}
