// Writing one record into many files several at a time: each file's outcome
// at its position, reports on the calling thread, the stop flag, and the
// tag edit leaving alone the files that already hold the values.
#include "TagWriteBatch.h"

#include "AudioFile.h"
#include "LibTestEnv.h"
#include "TagEdit.h"
#include "Tagger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace quorvel::library;

namespace {

QString Composer(const QString& fPath) {
    TAudioDataRead r;
    EXPECT_TRUE(quorvel::GetTags(fPath, r, false)) << fPath.toStdString();
    return r.Tag(etComposer);
}

TAudioDataWrite ComposerRecord(const QString& fValue) {
    TAudioDataWrite w;
    w.blank();
    w.Tag(etComposer) = fValue;
    w.ToModify[etComposer] = true;
    return w;
}

QStringList MakeFiles(const QString& fFolder, int fCount) {
    QStringList files;
    for (int i = 0; i < fCount; ++i) {
        files << fFolder + QStringLiteral("/%1.%2").arg(i).arg(i % 2 ? "mp3" : "flac");
        libtest::MakeTrack(files.last(), {{etTitle, QString::number(i)}, {etComposer, "Old"}});
    }
    return files;
}

} // namespace

TEST(TagWriteBatch, EveryFileIsWrittenOrReportedAtItsPositionOnTheCallingThread) {
    libtest::Home();
    QTemporaryDir dir;
    QStringList files = MakeFiles(dir.path(), 9);
    files.insert(4, dir.path() + "/gone.flac");
    const auto caller = std::this_thread::get_id();
    QList<int> reported;
    bool elsewhere = false;
    QStringList readBack;
    const QList<int> outcome = WriteTagsToFiles(
        files, ComposerRecord("New"), 4,
        [&](int fIndex, bool fWritten, TAudioDataRead* fNow) {
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
            reported << (fWritten ? fIndex : -100 - fIndex);
            if (fNow)
                readBack << fNow->FilePath + '=' + fNow->Tag(etComposer);
        },
        nullptr, TTagReadBack::TagsAndCover);
    EXPECT_FALSE(elsewhere);
    ASSERT_EQ(outcome.size(), 10);
    for (int i = 0; i < files.size(); ++i) {
        EXPECT_EQ(outcome[i], i == 4 ? 0 : 1) << i;
        if (i != 4) {
            EXPECT_EQ(Composer(files[i]), QStringLiteral("New")) << i;
        }
    }
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, (QList<int>{-104, 0, 1, 2, 3, 5, 6, 7, 8, 9})) << "each file once";
    // Each file written, as read back after the write.
    ASSERT_EQ(readBack.size(), 9);
    for (const QString& r : std::as_const(readBack))
        EXPECT_TRUE(r.endsWith("=New") && files.contains(r.section('=', 0, 0))) << r.toStdString();
}

TEST(TagWriteBatch, NoFileIsStartedOnceTheStopFlagIsRaised) {
    libtest::Home();
    QTemporaryDir dir;
    const QStringList files = MakeFiles(dir.path(), 64);
    auto workingCopies = [&] {
        return int(QDir(dir.path()).entryList({".*.*.*"}, QDir::Files | QDir::Hidden).size());
    };
    quorvel::TStopFlag stop;
    const int threads = 2;
    // The stop is raised from another thread as soon as the first working
    // copy shows, long before the last file could be started.
    int startedAtStop = -1;
    std::thread stopper([&] {
        for (int i = 0; i < 5000 && workingCopies() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stop.Request();
        // Started before the stop, counted after it: the working copies
        // (looked for first: a copy renamed meanwhile is counted twice,
        // never missed), the files written, and one under way per thread.
        startedAtStop = workingCopies() + threads;
        for (const QString& f : files)
            startedAtStop += Composer(f) == QStringLiteral("New") ? 1 : 0;
    });
    const QList<int> outcome = WriteTagsToFiles(files, ComposerRecord("New"), threads, {}, &stop);
    stopper.join();
    int tried = 0;
    for (int i = 0; i < files.size(); ++i) {
        tried += outcome[i] < 0 ? 0 : 1;
        EXPECT_EQ(Composer(files[i]), outcome[i] < 0 ? QStringLiteral("Old") : QStringLiteral("New")) << i;
    }
    EXPECT_LE(tried, startedAtStop) << "files were started after the stop";
    EXPECT_GT(tried, 0) << "the files under way are finished";
    EXPECT_EQ(workingCopies(), 0) << "working copies left behind";
}

TEST(TagWriteBatch, TheTagEditDoesNotRewriteAFileThatHoldsTheValuesAlready) {
    libtest::TLibEnv E;
    libtest::WriteSettings({E.Music()});
    const QString a = E.Music() + "/a.flac", b = E.Music() + "/b.mp3";
    libtest::MakeTrack(a, {{etTitle, "A"}, {etComposer, "Bach"}});
    libtest::MakeTrack(b, {{etTitle, "B"}, {etComposer, "Handel"}});
    ASSERT_TRUE(E.Man->ScanFiles(true, true, false));
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    for (const QString& f : {a, b}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    TTagger tagger;
    TTagEdit edit(tagger, E.Man.get());
    TEditUndoLog log;
    TAudioDataWrite shared;
    ASSERT_TRUE(edit.Read({a, b}, shared, log));
    const auto r = edit.Write({a, b}, ComposerRecord("Bach"), log);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Written, (QStringList{a, b}));
    EXPECT_EQ(r.Unchanged, QStringList{a});
    EXPECT_EQ(QFileInfo(a).lastModified(), old) << "not written again";
    EXPECT_NE(QFileInfo(b).lastModified(), old);
    EXPECT_EQ(Composer(b), QStringLiteral("Bach"));
    EXPECT_EQ(r.Keys.size(), 2);
    EXPECT_EQ(E.Strings("SELECT DISTINCT COMPOSER FROM TITLES"), QStringList{"Bach"});
    // The undo puts back the file that was written and leaves the other.
    const auto u = edit.Undo(log);
    EXPECT_EQ(Composer(b), QStringLiteral("Handel"));
    EXPECT_EQ(QFileInfo(a).lastModified(), old);
    EXPECT_TRUE(u.Failed.isEmpty());
}
