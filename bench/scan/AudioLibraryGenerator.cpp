/*
 * Builds a folder tree of tagged audio files by copying one blank file per format and writing each
 * synthetic title's tags into its copy. The blanks are made first, since each copy starts from
 * one. A single loop over the titles then numbers the albums, and that number decides format and
 * kind of cover. A marker file created after the loop lets a later call with the same count skip
 * the writing.
 */
#include "AudioLibraryGenerator.h"

#include "AudioFile.h"
#include "SyntheticLibrary.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

namespace quorvel::bench {

namespace {

// False as well when the program cannot start or needs more than 120 s.
bool run(const QString& fProgram, const QStringList& fArgs) {
    QProcess p;
    p.start(fProgram, fArgs);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// One blank file per format, 1 s of 44.1 kHz stereo (FLAC and WAV) or the
// encoder's usual rate.
bool makeBlanks(const QString& fDir) {
    QDir().mkpath(fDir);
    const QString wav = fDir + "/blank.wav";
    // The AIFF file is the last link of the && chain below, so finding it means the earlier steps
    // succeeded.
    if (QFileInfo::exists(fDir + "/blank.aif"))
        return true;
    const QStringList ff = {"-nostdin", "-loglevel", "error", "-y"};
    return run("ffmpeg",
               ff + QStringList{"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-ar", "44100", "-ac",
                                "2", "-c:a", "pcm_s16le", "-map_metadata", "-1", wav}) &&
           run("flac", {"-s", "-f", "-o", fDir + "/blank.flac", wav}) &&
           run("lame", {"--quiet", "--noreplaygain", "-b", "128", wav, fDir + "/blank.mp3"}) &&
           run("ffmpeg", ff + QStringList{"-i", wav, "-c:a", "aac", "-b:a", "64k", fDir + "/blank.m4a"}) &&
           run("ffmpeg", ff + QStringList{"-i", wav, "-c:a", "pcm_s16be", "-f", "aiff", fDir + "/blank.aif"});
}

QByteArray coverFor(int fAlbum, int fSide) {
    QImage img(fSide, fSide, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((fAlbum * 37) % 360, 160, 200));
    QPainter p(&img);
    p.setPen(Qt::black);
    p.drawText(img.rect(), Qt::AlignCenter, QString::number(fAlbum));
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 85);
    return bytes;
}

// Proportions of a real collection: 55% FLAC, 35% MP3, 5% M4A, 3% WAV, 2% AIFF,
// decided per album.
QString extFor(int fAlbum) {
    // 7919 leaves 19 modulo 100, which shares no factor with 100, so 100 consecutive albums take
    // each remainder once and meet the proportions exactly. Album 3 gives 57, an MP3; album 5
    // gives 95, a WAV.
    const int r = (fAlbum * 7919) % 100;
    if (r < 55)
        return "flac";
    if (r < 90)
        return "mp3";
    if (r < 95)
        return "m4a";
    if (r < 98)
        return "wav";
    return "aif";
}

} // namespace

bool GenerateAudioLibrary(const QString& fFolder, int fCount, TGeneratedLibrary& fResult) {
    fResult = TGeneratedLibrary();
    fResult.Folder = fFolder + "/music";
    const QString blanks = fFolder + "/blanks";
    if (!makeBlanks(blanks)) {
        std::fprintf(stderr, "cannot make the blank audio files (ffmpeg, flac, lame)\n");
        return false;
    }
    const QString marker = fFolder + QStringLiteral("/generated-%1").arg(fCount);
    TSyntheticLibrary synthetic;
    QString lastFolder;
    int album = -1;
    for (int i = 0; i < fCount; ++i) {
        TAudioDataRead rec = synthetic.Title(i);
        const QFileInfo src(rec.FilePath);
        const QString folder = src.path();
        // The titles of an album must come one after another: a folder that returned later would
        // get a new number, and perhaps another format.
        if (folder != lastFolder) {
            lastFolder = folder;
            ++album;
        }
        const QString ext = extFor(album);
        QString rel = folder;
        rel.remove(QRegularExpression(QStringLiteral("^[A-Za-z]:")));
        // Keeps the last three folders: D:/a/b/c/d becomes b/c/d under the music folder.
        const QString dir = fResult.Folder + QLatin1Char('/') + rel.section(QLatin1Char('/'), -3);
        const QString path = dir + QLatin1Char('/') + src.completeBaseName() + QLatin1Char('.') + ext;
        // Album 15 is an MP3 and gets an embedded cover; album 105 is a WAV, so it falls through
        // to folder.jpg.
        const bool embedded = album % 5 == 0 && ext != "wav" && ext != "aif";
        const bool folderPicture = !embedded && album % 3 == 0;
        // Counted before the marker check, so a call that writes nothing still reports these two.
        fResult.Files++;
        fResult.WithEmbeddedCover += embedded ? 1 : 0;
        if (QFileInfo::exists(marker))
            continue;
        QDir().mkpath(dir);
        // QFile::copy does not overwrite, and an interrupted run leaves files behind.
        QFile::remove(path);
        if (!QFile::copy(blanks + "/blank." + ext, path)) {
            std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(path));
            return false;
        }
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                   QFile::ReadOther);
        rec.FilePath = path;
        rec.Tag(etRating).clear();
        if (embedded) {
            rec.CoverInMem = coverFor(album, 500);
            rec.GraphicType = TGraphicType::JPEG;
        }
        if (!quorvel::SetTags(path, rec, embedded)) {
            std::fprintf(stderr, "cannot tag %s\n", qUtf8Printable(path));
            return false;
        }
        if (folderPicture && !QFileInfo::exists(dir + "/folder.jpg")) {
            QFile f(dir + "/folder.jpg");
            if (f.open(QIODevice::WriteOnly))
                f.write(coverFor(album, 600));
            fResult.FolderPictures++;
        }
        if (i % 1000 == 999)
            std::fprintf(stderr, "  generated %d files\n", i + 1);
    }
    // Reached only when the loop met no failure; otherwise the next call starts over.
    QFile m(marker);
    m.open(QIODevice::WriteOnly);
    return true;
}

} // namespace quorvel::bench
