// quorvelctl's maintenance commands on a small real library (dedupe, empty
// with and without its answer, version), copy/move/convert of generated
// files (tags carried into the MP3 and read back by ffprobe, failures in the
// exit code and the error log) and the wrong command lines.
#include "CliRun.h"
#include "LibTestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using libtest::RunQuorvelctl;
using libtest::TCtlRun;

namespace {

// Runs fSQL on the library, then leaves it (the commands refuse to compact
// under another connection); the first column of the first row.
QString sqlValue(const QString& fLibrary, const QString& fSQL) {
    TDBFirebirdIBDAC db;
    db.UserName = QStringLiteral("SYSDBA");
    db.DBFileName = fLibrary;
    EXPECT_TRUE(db.Connect());
    QString value;
    if (fSQL.startsWith(QLatin1String("SELECT"))) {
        auto ds = db.CreateDataset();
        ds->SetSQL(fSQL);
        EXPECT_TRUE(ds->Open()) << fSQL.toStdString();
        value = ds->Value(0, 0).toString();
        ds->Close();
    } else {
        auto q = db.CreateQuery(nullptr, true);
        q->SetSQL(fSQL);
        QString error;
        EXPECT_TRUE(q->Execute(&error)) << fSQL.toStdString() << ": " << error.toStdString();
    }
    db.DisConnect();
    return value;
}

// The tags of an audio file as ffprobe reads them (lower-case keys).
QMap<QString, QString> probeTags(const QString& fFile) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {"-v", "error", "-show_entries", "format_tags", "-of", "default=noprint_wrappers=1", fFile});
    EXPECT_TRUE(p.waitForFinished(60000));
    QMap<QString, QString> tags;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf('=');
        tags[line.left(eq).remove(QStringLiteral("TAG:")).toLower()] = line.mid(eq + 1);
    }
    return tags;
}

} // namespace

TEST(QuorvelctlMaintenance, DedupeEmptyAndVersionOnARealLibrary) {
    libtest::Home();
    QTemporaryDir dir;
    const QString lib = dir.path() + "/LIB.FDB", music = dir.path() + "/m";
    // The settings file's scan folder is another library's: dedupe never reads it.
    libtest::WriteSettings({dir.path() + "/elsewhere"});
    libtest::MakeTrack(dir.path() + "/elsewhere/x.flac", {{etTitle, "Elsewhere"}});
    libtest::MakeTrack(music + "/Bach/1.flac", {{etComposer, "Bach"}, {etTitle, "Aria"}});
    libtest::MakeTrack(music + "/Mozart/1.mp3", {{etComposer, "Mozart"}, {etTitle, "Introitus"}});
    ASSERT_EQ(RunQuorvelctl({"import", "--library", lib, music}).Code, 0);
    const QString count = QStringLiteral("SELECT COUNT(*) FROM TITLES");

    TCtlRun r = RunQuorvelctl({"dedupe", "--library", lib});
    EXPECT_EQ(r.Code, 0);
    EXPECT_TRUE(r.Out.contains(lib + ": no duplicate entries")) << r.Out.toStdString();
    // A second row for one file, as an interrupted program might leave.
    sqlValue(lib, "INSERT INTO TITLES (FILENAME, FILEDIR, TITLE, MD5) SELECT FILENAME, FILEDIR, TITLE, MD5 "
                  "FROM TITLES WHERE TITLE = 'Introitus'");
    ASSERT_EQ(sqlValue(lib, count), "3");
    r = RunQuorvelctl({"dedupe", "--library", lib});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.contains("duplicate: " + music + "/Mozart/1.mp3 (X 2)")) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains(lib + ": 1 files had duplicate entries, 0 left")) << r.Out.toStdString();
    EXPECT_EQ(sqlValue(lib, count), "2");
    EXPECT_EQ(sqlValue(lib, "SELECT COUNT(DISTINCT FILEDIR || FILENAME) FROM TITLES WHERE TITLE IN ('Aria', "
                            "'Introitus')"),
              "2");

    // Re-index of one tag: its lookup table rebuilt, another left as it is.
    sqlValue(lib, "DELETE FROM COMPOSERS");
    sqlValue(lib, "DELETE FROM ALBUMS");
    r = RunQuorvelctl({"reindex", "--library", lib, "composer"});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.contains(lib + ": re-indexed and compacted")) << r.Out.toStdString();
    EXPECT_EQ(sqlValue(lib, "SELECT COUNT(*) FROM COMPOSERS WHERE COMPOSER IN ('Bach', 'Mozart')"), "2");
    EXPECT_EQ(sqlValue(lib, "SELECT COUNT(*) FROM ALBUMS"), "0");

    // Another program connected: compaction refuses, and says so.
    {
        TDBFirebirdIBDAC other;
        other.UserName = QStringLiteral("SYSDBA");
        other.DBFileName = lib;
        ASSERT_TRUE(other.Connect());
        r = RunQuorvelctl({"compact", "--library", lib});
        EXPECT_EQ(r.Code, 1);
        EXPECT_TRUE(r.Err.contains("Another program is connected to the library")) << r.Err.toStdString();
        EXPECT_FALSE(r.Out.contains(": compacted")) << r.Out.toStdString();
        other.DisConnect();
    }
    EXPECT_EQ(sqlValue(lib, count), "2");

    // No terminal to answer the question: nothing is emptied.
    r = RunQuorvelctl({"empty", "--library", lib});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.contains(lib + ": not emptied (no terminal to ask: give --yes)"))
        << r.Err.toStdString();
    EXPECT_EQ(sqlValue(lib, count), "2");

    r = RunQuorvelctl({"empty", "--yes", "--library", lib});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.contains("== Compacting library")) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains(lib + ": emptied and compacted")) << r.Out.toStdString();
    EXPECT_FALSE(r.Out.contains("gbak:")) << "the backup tool's own lines are left out";
    EXPECT_EQ(sqlValue(lib, count), "0");
    EXPECT_EQ(sqlValue(lib, "SELECT COUNT(*) FROM COMPOSERS WHERE COMPOSER IN ('Bach', 'Mozart')"), "0");
    EXPECT_TRUE(QFileInfo::exists(music + "/Bach/1.flac")) << "audio files stay";

    // The emptied library still opens, and tells its version.
    r = RunQuorvelctl({"version", "--library", lib});
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Out.trimmed(), "Library version: 5.0.20");
    // A library that does not exist is reported, never made.
    r = RunQuorvelctl({"version", "--library", dir.path() + "/typo/LIB.FDB"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/typo"));
}

TEST(QuorvelctlFiles, ConvertCarriesTagsAndFailuresSetTheExitCode) {
    libtest::Home();
    QTemporaryDir dir;
    const QString src = dir.path() + "/src/Aria.flac", out = dir.path() + "/out";
    libtest::MakeTrack(src, {{etComposer, "Bach"},
                             {etArtist, "Gould"},
                             {etTitle, "Aria"},
                             {etAlbum, "Goldberg"},
                             {etTrackNumber, "3"},
                             {etCDNumber, "2"}});

    TCtlRun r = RunQuorvelctl(
        {"convert", "--mode", "0", "--composer-to-artist", "--number-consecutively", "--to", out, src});
    ASSERT_EQ(r.Code, 0) << r.Out.toStdString() << r.Err.toStdString();
    EXPECT_TRUE(r.Out.contains("1 " + out + "/Aria.mp3 converted and tagged to mp3")) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains("1 files, 0 failed, 0 not found"));
    const QMap<QString, QString> tags = probeTags(out + "/Aria.mp3");
    EXPECT_EQ(tags.value("artist"), "Bach");
    EXPECT_EQ(tags.value("title"), "Aria");
    EXPECT_EQ(tags.value("album"), "Goldberg");
    EXPECT_EQ(tags.value("track").section('/', 0, 0), "2003");

    // A list file of relative sources against --base; the existing MP3 gets a
    // new name; a missing source is counted and sets the exit code.
    const QString list = dir.path() + "/list.txt";
    ASSERT_TRUE(libtest::WriteFile(list, "Aria.flac\n\nGone.flac\n"));
    r = RunQuorvelctl({"convert", "--mode", "0", "--duplicate", "new", "--base", dir.path() + "/src",
                       "--list", list, "--to", out});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Out.contains(out + "/Aria_01.mp3 converted")) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains(dir.path() + "/src/Gone.flac Not found")) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains("2 files, 0 failed, 1 not found")) << r.Out.toStdString();

    // A move that cannot write its target keeps its source; with --keep-going
    // the failure goes to the error log, whose place is said.
    const QString blocked = dir.path() + "/blocked";
    ASSERT_TRUE(libtest::WriteFile(blocked, "a file, not a folder"));
    r = RunQuorvelctl({"move", "--mode", "0", "--keep-going", "--to", blocked, src});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Out.contains("1 Failure: " + src)) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains("1 files, 1 failed, 0 not found")) << r.Out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(src));
    EXPECT_TRUE(r.Err.contains("QuorvelErrLog.txt")) << r.Err.toStdString();

    // No encoder on the PATH: the stream error, nothing converted.
    QProcessEnvironment noLame = QProcessEnvironment::systemEnvironment();
    noLame.insert("PATH", dir.path() + "/no-bin");
    r = RunQuorvelctl({"convert", "--mode", "0", "--to", out + "/none", src}, noLame);
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.contains("Error creating stream")) << r.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out + "/none/Aria.mp3"));

    r = RunQuorvelctl({"copy", "--mode", "0", "--to", out + "/copies", src});
    EXPECT_EQ(r.Code, 0) << r.Out.toStdString();
    EXPECT_EQ(QFileInfo(out + "/copies/Aria.flac").size(), QFileInfo(src).size());
}

TEST(QuorvelctlFiles, WrongCommandLinesExit2AndDoNothing) {
    libtest::Home();
    QTemporaryDir dir;
    const QString src = dir.path() + "/a.flac", out = dir.path() + "/out";
    libtest::MakeTrack(src, {{etTitle, "Aria"}});
    const QList<QStringList> cases{
        {"convert", "--quality", "3", "--to", out, src},
        {"copy", "--duplicate", "maybe", "--to", out, src},
        {"move", "--mode", "4", "--to", out, src},
        {"move", src},
        {"copy", "--to", out},
        {"copy", "--to", out, "--list", dir.path() + "/no-list.txt"},
        {"copy", "--composition-to-album", "--to", out, src},
        {"convert", "--composer-to-artist", "--albumartists-to-artist", "--to", out, src},
        {"reindex", "--library", dir.path() + "/LIB.FDB", "nosuchtag"},
        {"empty", "--library", dir.path() + "/LIB.FDB", "extra"},
        {"compact", "--force"},
    };
    for (const QStringList& args : cases) {
        const TCtlRun r = RunQuorvelctl(args);
        EXPECT_EQ(r.Code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.Err.contains("usage: quorvelctl " + args.first())) << r.Err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_TRUE(QFileInfo::exists(src));
}
