// quorvelctl tags: track XML of each readable file, one error line per other.
#include "AudioFile.h"
#include "TagTestSupport.h"
#include "TrackXml.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace tagtest;

// Tags a FLAC file in this process, runs the real quorvelctl program on it together with three
// inputs it has to reject, and parses the output with TXMLAudio. The rejected files produce one
// line each on the error stream, in argument order, and exit code 1, while the good track is still
// printed.
TEST(CmdTags, PrintsTrackXmlAndOneErrorLinePerBadFile) {
    UseTemporaryHome();
    ASSERT_FALSE(FixtureDir().isEmpty());
    QTemporaryDir dir;
    const QString flac = CopyFixture("sine.flac", dir);
    TAudioDataWrite w;
    // The ampersand and angle brackets have to be escaped in the XML, and all characters must come
    // back unchanged below.
    w.UpdateaTag(etTitle, QString::fromUtf8("Dvořák & <Co>"));
    {
        auto f = quorvel::CreateAudioFileFor(flac);
        f->SetFileName(flac);
        ASSERT_TRUE(f->SetAll(w) && f->SaveFile());
    }
    const QString broken = dir.path() + "/broken.mp3";
    ASSERT_TRUE(WriteFile(broken, "nothing here"));
    ASSERT_TRUE(WriteFile(dir.path() + "/a.txt", "text"));
    const QString ctl = QStringLiteral(QUORVELCTL_PATH);
    // Starts at a value that cannot pass for the expected 1.
    int rc = -1;
    QByteArray err;
    const QByteArray out =
        tagtest::Run(ctl, {"tags", flac, broken, dir.path() + "/none.wav", dir.path() + "/a.txt"}, &rc, &err);
    EXPECT_EQ(rc, 1) << err.toStdString();
    const QStringList errors = QString::fromUtf8(err).trimmed().split('\n');
    ASSERT_EQ(errors.size(), 3) << err.toStdString();
    EXPECT_TRUE(errors[0].contains("broken.mp3"));
    EXPECT_TRUE(errors[1].contains("none.wav") && errors[1].contains("no such file"));
    EXPECT_TRUE(errors[2].contains("not a supported audio file"));

    TXMLAudio reader;
    ASSERT_TRUE(reader.LoadFromStream(out)) << out.toStdString();
    reader.STOP_SCAN = false;
    QStringList titles, paths;
    // ReadTracks passes each track to this callback, so the lists show what was actually parsed.
    reader.CB_ActOnAudioData = [&](quint32, TAudioDataWrite& fData) {
        titles.append(fData.Tag(etTitle));
        paths.append(fData.FilePath);
        return true;
    };
    EXPECT_EQ(reader.ReadTracks(), 1);
    EXPECT_EQ(titles, QStringList({QString::fromUtf8("Dvořák & <Co>")}));
    EXPECT_EQ(paths, QStringList({flac}));
}
