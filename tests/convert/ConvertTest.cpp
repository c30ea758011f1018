// The files manager: copies, moves and conversions on real files, with the
// real lame program and stand-ins for a failing or a missing encoder; tags
// of the MP3 read back by ffprobe (not by the program's own tag reader).
#include "AudioData.h"
#include "AudioFile.h"
#include "AudioFilesManager.h"
#include "BassConverter.h"
#include "FileCopy.h"
#include "LibTestEnv.h"
#include "UserMessages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace quorvel::convert;

namespace {

// A file that is missing or cannot be opened reads as an empty array, so a comparison with known
// content fails for it too.
QByteArray readAll(const QString& fPath) {
    QFile f(fPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folders first and replaces what the file held. The result is true only if all
// bytes were accepted.
bool writeAll(const QString& fPath, const QByteArray& fData) {
    QDir().mkpath(QFileInfo(fPath).path());
    QFile f(fPath);
    return f.open(QIODevice::WriteOnly) && f.write(fData) == fData.size();
}

// One second of stereo audio at 44.1 kHz (made once), copied to fPath and
// tagged with fTags.
void makeFlac(const QString& fPath, const libtest::TTags& fTags = {}) {
    // The static initialiser runs ffmpeg on the first call only; later calls copy the same tone,
    // so two files made with equal tags start from identical audio.
    static const QString source = [] {
        const QString p = libtest::Home() + QStringLiteral("/tone.flac");
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                           "sine=frequency=440:duration=1:sample_rate=44100", "-ac", "2", p});
        return p;
    }();
    QDir().mkpath(QFileInfo(fPath).path());
    // QFile::copy refuses to replace an existing file, so an earlier one has to go first.
    QFile::remove(fPath);
    ASSERT_TRUE(QFile::copy(source, fPath));
    // The copy takes over the permissions of its source; the owner needs write access for the tags
    // set below.
    QFile(fPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    TAudioDataRead rec;
    for (auto it = fTags.begin(); it != fTags.end(); ++it)
        rec.Tag(it.key()) = it.value();
    ASSERT_TRUE(quorvel::SetTags(fPath, rec, false));
}

// Tags of a file as ffprobe reads them (keys in lower case).
QJsonObject probeTags(const QString& fPath) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format_tags", "-of", "json", fPath});
    // If ffprobe fails or is late, the chain below meets missing keys, each of which turns into an
    // empty object, and the caller gets no tags.
    p.waitForFinished(30000);
    const QJsonObject tags = QJsonDocument::fromJson(p.readAllStandardOutput())
                                 .object()
                                 .value(QStringLiteral("format"))
                                 .toObject()
                                 .value(QStringLiteral("tags"))
                                 .toObject();
    QJsonObject lower;
    for (auto it = tags.begin(); it != tags.end(); ++it)
        lower.insert(it.key().toLower(), it.value());
    return lower;
}

// An executable script standing in for the encoder.
QString standIn(const QString& fFolder, const QByteArray& fBody) {
    const QString path = fFolder + QStringLiteral("/fake-lame.sh");
    writeAll(path, "#!/bin/sh\n" + fBody + "\n");
    // Without the execute right the script could not be started, and the test would exercise a
    // missing encoder instead of a failing one.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// One manager serves all runs of a test, so the action, duplicate rule and target folder stay set
// from one run to the next until the test changes them.
class FilesManager : public ::testing::Test {
protected:
    void SetUp() override {
        libtest::Home();
        // Sends the cache, and with it the error log, into the temporary folder; the
        // failing-encoder test checks that path.
        qputenv("XDG_CACHE_HOME", (Dir.path() + QStringLiteral("/cache")).toUtf8());
        Src = Dir.path() + QStringLiteral("/src");
        Dst = Dir.path() + QStringLiteral("/dst");
        QDir().mkpath(Dst);
        // With this mode a target is the target folder plus the bare file name, so the tests can
        // predict it: /src/cd2/x.flac goes to /dst/x.flac.
        Man.DestinationMode = edcjustfilename;
        Man.oDestinationPath = Dst;
    }
    // Runs the manager on fFiles; the result lines in Lines.
    bool run(const QStringList& fFiles) {
        Lines.clear();
        // The order is fixed: load the list, make the sources absolute, compute the targets, then
        // act. The targets are computed anew on each run because the tests change the folder and
        // the action in between.
        Man.LoadFromStrings(fFiles);
        EXPECT_TRUE(Man.ConvertToAbsolute());
        Man.ComputeDestinations();
        return Man.Perform_Action([this](int, const QString& fLine) { Lines << fLine; });
    }

    // Declared first and so destroyed last, after the manager that works on files inside it.
    QTemporaryDir Dir;
    QString Src, Dst;
    TAudioFilesManager Man;
    QStringList Lines;
};

} // namespace

TEST_F(FilesManager, DuplicateRulesForCopyMoveAndConvert) {
    const QString song = Src + QStringLiteral("/song.flac");
    makeFlac(song);
    // Ten bytes that no copy of the song could produce, so an untouched target is easy to tell
    // from a replaced one.
    writeAll(Dst + QStringLiteral("/song.flac"), "old target");
    // Create a new file: song_01, then song_02.
    Man.IfDuplicateAction = edupcreatenew;
    ASSERT_TRUE(run({song}));
    EXPECT_TRUE(Lines.value(0).contains(QStringLiteral("Copy (new file) target")))
        << Lines.value(0).toStdString();
    // Now song.flac and song_01.flac are both taken, so the same source has to land in
    // song_02.flac.
    ASSERT_TRUE(run({song}));
    EXPECT_EQ(readAll(Dst + QStringLiteral("/song_01.flac")), readAll(song));
    EXPECT_EQ(readAll(Dst + QStringLiteral("/song_02.flac")), readAll(song));
    EXPECT_EQ(readAll(Dst + QStringLiteral("/song.flac")), "old target");
    // Skip: both files untouched, whatever the action.
    writeAll(Dst + QStringLiteral("/song.mp3"), "old mp3");
    Man.IfDuplicateAction = edupskip;
    for (TEnumFileAction action : {efacopy, efamove, efaconvert}) {
        Man.ActionToPerform = action;
        ASSERT_TRUE(run({song})) << action;
        EXPECT_TRUE(Lines.value(0).startsWith(QStringLiteral("Skipped : Copy target")))
            << Lines.value(0).toStdString();
        // Matters most for the move: a skipped file was not copied, so its source must not be
        // deleted.
        EXPECT_TRUE(QFileInfo::exists(song));
        EXPECT_EQ(readAll(Dst + QStringLiteral("/song.flac")), "old target");
        EXPECT_EQ(readAll(Dst + QStringLiteral("/song.mp3")), "old mp3");
    }
    // Overwrite replaces the target with the whole source.
    Man.ActionToPerform = efacopy;
    Man.IfDuplicateAction = edupoverride;
    ASSERT_TRUE(run({song}));
    EXPECT_TRUE(Lines.value(0).contains(QStringLiteral("Copy (overwrite) target")));
    EXPECT_EQ(readAll(Dst + QStringLiteral("/song.flac")), readAll(song));
}

TEST_F(FilesManager, MoveDeletesTheSourceOnlyAfterAWholeCopy) {
    const QString a = Src + QStringLiteral("/a.flac");
    const QString b = Src + QStringLiteral("/b.flac");
    makeFlac(a);
    makeFlac(b);
    // Read before the move, as the source is gone afterwards. It also serves for b, which is made
    // from the same tone without tags.
    const QByteArray bytes = readAll(a);
    Man.ActionToPerform = efamove;
    ASSERT_TRUE(run({a}));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(readAll(Dst + QStringLiteral("/a.flac")), bytes);
    EXPECT_TRUE(Lines.value(0).contains(QStringLiteral("Deleted source")));
    // A target folder that cannot be made (a file stands in its place): the
    // source stays, the run fails, nothing half-written is left.
    writeAll(Dir.path() + QStringLiteral("/blocked"), "a file");
    Man.oDestinationPath = Dir.path() + QStringLiteral("/blocked/sub");
    EXPECT_FALSE(run({b}));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_EQ(readAll(b), bytes);
    EXPECT_TRUE(Lines.value(0).startsWith(QStringLiteral("Failure"))) << Lines.value(0).toStdString();
}

TEST_F(FilesManager, SameFileAsSourceAndTargetIsNeverTouched) {
    const QString a = Src + QStringLiteral("/a.flac");
    makeFlac(a);
    const QByteArray bytes = readAll(a);
    // The same path, and the same file through a link to its folder.
    QFile::link(Src, Dir.path() + QStringLiteral("/linked"));
    // The second target has a different path but leads to the same folder, so comparing path texts
    // would not be enough to notice it.
    for (const QString& target : {Src, Dir.path() + QStringLiteral("/linked")}) {
        for (TEnumDuplicateAction dup : {edupoverride, edupcreatenew}) {
            // Move is the dangerous action here: the file is its own target, so deleting the
            // source would destroy the only copy.
            Man.ActionToPerform = efamove;
            Man.IfDuplicateAction = dup;
            Man.oDestinationPath = target;
            EXPECT_FALSE(run({a}));
            EXPECT_EQ(readAll(a), bytes);
            EXPECT_TRUE(Lines.value(0).contains(QStringLiteral("same file")));
        }
    }
    EXPECT_TRUE(SameFile(a, Dir.path() + QStringLiteral("/linked/a.flac")));
    EXPECT_FALSE(SameFile(a, Dir.path() + QStringLiteral("/linked/b.flac")));
}

TEST_F(FilesManager, ConversionCarriesTheChangedTagsIntoTheMp3) {
    const QString a = Src + QStringLiteral("/cd2/05 Gigue.flac");
    makeFlac(a, {{etTitle, QStringLiteral("Gigue")},
                 {etComposer, QStringLiteral("Bach, Johann Sebastian")},
                 {etArtist, QStringLiteral("Gould")},
                 {etComposition, QStringLiteral("Partita No. 1")},
                 {etAlbum, QStringLiteral("Partitas")},
                 {etTrackNumber, QStringLiteral("5")},
                 {etCDNumber, QStringLiteral("2")}});
    const QString mp3src = Src + QStringLiteral("/plain.mp3");
    libtest::MakeTrack(mp3src, {{etTitle, QStringLiteral("Plain")}});
    Man.ActionToPerform = efaconvert;
    // The three options change what the MP3 carries: the composer replaces Gould as artist, the
    // composition replaces Partitas as album, and CD 2 with track 5 becomes track 2005. The title
    // stays.
    Man.CopyComposerToArtist = true;
    Man.CopyCompositionToAlbum = true;
    Man.NumberTracksConsecutively = true;
    Man.MP3Quality = 2;
    ASSERT_TRUE(run({a, mp3src})) << Lines.join(QLatin1Char('\n')).toStdString();
    // Only the file name survives: the folder cd2 is dropped and the extension changes to mp3.
    const QString mp3 = Dst + QStringLiteral("/05 Gigue.mp3");
    EXPECT_EQ(Lines.value(0).toStdString(),
              (mp3 + QStringLiteral(" converted and tagged to mp3")).toStdString());
    ASSERT_TRUE(DecodesAudio(mp3));
    // The whole second of audio, as ffprobe measures it.
    QProcess probe;
    // The csv format with p=0 prints the bare number without a section name, so it can be read as
    // a double directly.
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", mp3});
    probe.waitForFinished(30000);
    // MP3 encoding pads the audio, so the length is compared with a tolerance of a tenth of a
    // second.
    EXPECT_NEAR(probe.readAllStandardOutput().trimmed().toDouble(), 1.0, 0.1);
    const QJsonObject tags = probeTags(mp3);
    EXPECT_EQ(tags.value(QStringLiteral("title")).toString().toStdString(), "Gigue");
    EXPECT_EQ(tags.value(QStringLiteral("artist")).toString().toStdString(), "Bach, Johann Sebastian");
    EXPECT_EQ(tags.value(QStringLiteral("album")).toString().toStdString(), "Partita No. 1");
    // A track tag may hold a total after a slash; only the part before it is compared.
    EXPECT_EQ(tags.value(QStringLiteral("track")).toString().section(QLatin1Char('/'), 0, 0).toStdString(),
              "2005");
    // The source stays; no copy of it and no partial file in the target folder.
    EXPECT_TRUE(QFileInfo::exists(a));
    // Two files are expected, the converted 05 Gigue.mp3 and the copied plain.mp3. Hidden files
    // are listed too, so that a leftover partial file would show.
    EXPECT_EQ(QDir(Dst).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << QDir(Dst).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
    // An MP3 source is only copied.
    EXPECT_EQ(readAll(Dst + QStringLiteral("/plain.mp3")), readAll(mp3src));
    EXPECT_TRUE(Lines.value(1).contains(QStringLiteral("Copy target")));
    // An existing MP3 is not overwritten by "Create a new file".
    Man.IfDuplicateAction = edupcreatenew;
    // Kept before the second run, which must leave this file alone and write 05 Gigue_01.mp3.
    const QByteArray first = readAll(mp3);
    ASSERT_TRUE(run({a}));
    EXPECT_EQ(readAll(mp3), first);
    EXPECT_TRUE(DecodesAudio(Dst + QStringLiteral("/05 Gigue_01.mp3")));
}

TEST_F(FilesManager, FailingOrMissingEncoderLeavesNoMp3) {
    const QString a = Src + QStringLiteral("/a.flac");
    const QString b = Src + QStringLiteral("/b.flac");
    makeFlac(a);
    makeFlac(b);
    QStringList messages;
    // While the scope lives, messages go to this list; the handler answers false to each.
    const quorvel::TMessageScope scope([&](quorvel::TMessageKind, const QString& fText) {
        messages << fText;
        return false;
    });
    Man.ActionToPerform = efaconvert;
    Man.SafeMode = false;
    struct TCase {
        const char* Name;
        QByteArray Body;
    };
    // Exits 1 after reading its input; exits 0 but writes a file that is no MP3.
    const TCase cases[] = {
        {"exit 1", "cat >/dev/null; exit 1"},
        {"not mp3", "cat >/dev/null; for a; do t=\"$a\"; done; echo junk > \"$t\"; exit 0"}};
    // Both scripts first read all their input, so the failure comes from the exit code or the
    // result and not from a broken pipe. In the second, the loop leaves t at the last argument,
    // which is the output path, and writes text there.
    for (const TCase& c : cases) {
        Man.Encoder = standIn(Dir.path(), c.Body);
        messages.clear();
        EXPECT_FALSE(run({a, b})) << c.Name;
        ASSERT_EQ(Lines.size(), 2) << c.Name;
        for (const QString& l : Lines)
            EXPECT_TRUE(l.contains(QStringLiteral("could not be converted to mp3"))) << l.toStdString();
        EXPECT_TRUE(QDir(Dst).entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.Name;
        // Both failures are in the error log, in the cache folder.
        EXPECT_EQ(Man.ErrorFileList.size(), 2);
        const QString log = QString::fromUtf8(readAll(TAudioFilesManager::ErrorLogFile()));
        EXPECT_TRUE(log.contains(a + QStringLiteral("->"))) << log.toStdString();
        EXPECT_TRUE(TAudioFilesManager::ErrorLogFile().startsWith(Dir.path() +
                                                                  QStringLiteral("/cache/QuorvelLite/")));
        // One message for the whole run, although two files failed.
        EXPECT_EQ(messages.size(), 1);
    }
    // A missing encoder: one stream error, nothing converted, the run ends.
    Man.Encoder = Dir.path() + QStringLiteral("/no-such-lame");
    messages.clear();
    EXPECT_FALSE(run({a, b}));
    EXPECT_EQ(Lines.size(), 1);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Error creating stream")))
        << messages.first().toStdString();
    EXPECT_TRUE(QDir(Dst).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(FilesManager, StopEndsTheRunAfterTheCurrentFile) {
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        files << Src + QStringLiteral("/f%1.flac").arg(i);
        makeFlac(files.last());
    }
    // The steps of run() are written out here because the callback has to call StopAction, not
    // just collect lines.
    Man.LoadFromStrings(files);
    Man.ConvertToAbsolute();
    Man.ComputeDestinations();
    QStringList lines;
    Man.Perform_Action([&](int fPos, const QString& fLine) {
        lines << fLine;
        // Positions count from 0, so the stop comes with the report on f1: two lines in all, f1
        // copied, f2 never begun.
        if (fPos == 1)
            Man.StopAction();
    });
    EXPECT_EQ(lines.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(Dst + QStringLiteral("/f1.flac")));
    EXPECT_FALSE(QFileInfo::exists(Dst + QStringLiteral("/f2.flac")));
    // A conversion stopped half-way leaves no partial MP3.
    Man.ActionToPerform = efaconvert;
    // An encoder that takes no input: the feeding waits, Stop ends it at once.
    Man.Encoder = standIn(Dir.path(), "exec sleep 30");
    QElapsedTimer clock;
    clock.start();
    QString line;
    // Perform_Action blocks this thread until the run ends, so the stop has to come from another
    // one. The 300 ms give the encoder time to start.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Man.StopAction();
    });
    Man.Perform_Action([&](int, const QString& fLine) { line = fLine; });
    // A thread must be joined before its object is destroyed, or the program terminates.
    stopper.join();
    // Well under the 30 seconds of the sleep, so passing shows that the run did not wait for the
    // encoder to finish.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(line.contains(QStringLiteral("could not be converted"))) << line.toStdString();
    // Only MP3 files are looked for, since f0.flac and f1.flac from the first run are still in the
    // folder.
    EXPECT_TRUE(QDir(Dst).entryList({QStringLiteral("*.mp3")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST(Encoder, ArgumentsAndVersion) {
    // Quality 1 becomes -V0, 44100 Hz becomes 44.1 and two channels become -m j. The lone dash
    // makes lame read standard input, and the path stays one list entry despite its space.
    const QStringList args = TBassConverter::EncoderArguments(1, 44100, 2, QStringLiteral("/t/a b.mp3"));
    EXPECT_EQ(args.join(QLatin1Char(' ')).toStdString(),
              "-r -s 44.1 --bitwidth 16 --signed --little-endian -m j -V0 --quiet - /t/a b.mp3");
    EXPECT_EQ(TBassConverter::QualitySwitch(0).toStdString(), "-b320");
    EXPECT_EQ(TBassConverter::QualitySwitch(2).toStdString(), "-b256");
    // Entry 2 is the value after -r and -s, the sample rate in kHz: 22050 gives 22.05.
    EXPECT_EQ(
        TBassConverter::EncoderArguments(0, 22050, 1, QStringLiteral("x")).mid(2, 1).value(0).toStdString(),
        "22.05");
    EXPECT_TRUE(
        TBassConverter::EncoderVersion(TBassConverter::DefaultEncoder()).startsWith(QStringLiteral("LAME")));
    EXPECT_TRUE(TBassConverter::EncoderVersion(QStringLiteral("/no/such/lame")).isEmpty());
}

TEST(FilesManagerInput, ListFileAndRelativeSources) {
    QTemporaryDir dir;
    TAudioFilesManager man;
    EXPECT_FALSE(man.LoadFromFile(dir.path() + QStringLiteral("/missing.txt")));
    const QString list = dir.path() + QStringLiteral("/lists/files.txt");
    // Blanks around a name, an empty line and a Windows line end: after trimming, two names must
    // remain.
    ASSERT_TRUE(writeAll(list, "  ../music/é.flac \n\n../music/b.mp3\r\n"));
    ASSERT_TRUE(man.LoadFromFile(list));
    EXPECT_EQ(man.FilesCount(), 2);
    EXPECT_TRUE(man.IsInputRelative());
    // Relative sources need their base folder.
    EXPECT_FALSE(man.ConvertToAbsolute());
    // The base is the folder of the list, so ../music/b.mp3 climbs out of lists and ends in music
    // beside it. These audio files do not exist; resolving works on the paths alone.
    man.InputBaseDirectory = dir.path() + QStringLiteral("/lists");
    ASSERT_TRUE(man.ConvertToAbsolute());
    EXPECT_EQ(man.InputListConvertedToAbsolute, (QStringList{dir.path() + QStringLiteral("/music/é.flac"),
                                                             dir.path() + QStringLiteral("/music/b.mp3")}));
}
