// quorvelctl edit and undo: tags written into files of the library and outside
// it, the library following (search), an unknown tag and a missing file
// reported with the other files still done, and the undo of that edit.
#include "AudioFile.h"
#include "CliRun.h"
#include "LibTestEnv.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TCtl = libtest::TCtlRun;

TCtl quorvelctl(const QStringList& fArgs) {
    return libtest::RunQuorvelctl(fArgs);
}

// Reads the tag from the audio file itself and not from the library, so the checks see what really
// reached the disk. A failed read marks the test as failed but does not stop it.
QString tagOf(const QString& fPath, TEnumTags fTag) {
    TAudioDataRead r;
    EXPECT_TRUE(quorvel::GetTags(fPath, r, false)) << fPath.toStdString();
    return r.Tag(fTag);
}

} // namespace

TEST(QuorvelctlEdit, WritesFilesAndLibraryReportsEachFileAndUndoes) {
    libtest::Home();
    QTemporaryDir dir;
    const QString lib = dir.path() + "/LIB.FDB";
    const QString a = dir.path() + "/m/1.flac", b = dir.path() + "/m/2.mp3", out = dir.path() + "/out.flac";
    libtest::MakeTrack(a, {{etComposer, "Bach"}, {etTitle, "Aria"}});
    libtest::MakeTrack(b, {{etComposer, "Bach"}, {etTitle, "Largo"}});
    libtest::MakeTrack(out, {{etTitle, "Outside"}});
    // Only the m folder is imported, which leaves out.flac unknown to the library. The import has
    // to precede the edit so that there are entries to follow the change.
    ASSERT_EQ(quorvelctl({"import", "--library", lib, dir.path() + "/m"}).Code, 0);

    const QString missing = dir.path() + "/m/gone.flac";
    TCtl r = quorvelctl({"edit", "--library", lib, "composer=Händel", "Rating=4", "Conductor=X", a, b, out, missing});
    // The exit code reports failure even though three files were written, so a caller has to read
    // the lines to learn which ones.
    EXPECT_NE(r.Code, 0);
    const QStringList lines = r.Out.trimmed().split('\n');
    // The unknown tag is reported once, ahead of the files, and then each file gets a line in
    // argument order.
    EXPECT_EQ(lines, (QStringList{"error: unknown tag: Conductor", "written: " + a, "written: " + b, "written: " + out,
                                  "error: not written: " + missing}))
        << r.Out.toStdString();
    EXPECT_EQ(tagOf(a, etComposer), QStringLiteral("Händel"));
    EXPECT_EQ(tagOf(b, etRating), QStringLiteral("4"));
    // Tags not named in the edit must survive it.
    EXPECT_EQ(tagOf(b, etTitle), QStringLiteral("Largo"));
    EXPECT_EQ(tagOf(out, etComposer), QStringLiteral("Händel"));
    r = quorvelctl({"search", "--library", lib, "händel"});
    // Two lines stand for the two imported files. The edited file outside the library does not
    // appear, and the lowercase search word still finds the capitalised name.
    EXPECT_EQ(r.Out.trimmed().split('\n').size(), 2) << r.Out.toStdString();
    r = quorvelctl({"select", "--library", lib, "composer=Händel"});
    EXPECT_EQ(r.Code, 0) << "the lookup table knows the new composer";

    r = quorvelctl({"undo", "--library", lib});
    EXPECT_EQ(r.Code, 0) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains("restored: " + a)) << r.Out.toStdString();
    EXPECT_EQ(tagOf(a, etComposer), QStringLiteral("Bach"));
    // This file had no composer before the edit, so undoing it must leave the tag empty again.
    EXPECT_EQ(tagOf(out, etComposer), QString());
    // With both composers restored nothing matches, and an empty search ends with code 1.
    EXPECT_EQ(quorvelctl({"search", "--library", lib, "händel"}).Code, 1);
    // The first undo used up the only edit, and the import does not count as one.
    EXPECT_TRUE(quorvelctl({"undo", "--library", lib}).Out.contains("nothing to undo"));
}
