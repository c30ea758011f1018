/*
 * Prepares tests that need real audio files, a settings file and a connected library. One
 * process-wide home, set up on first use, holds a cache of blank audio files, and MakeTrack copies
 * from that cache before writing tags. Each TLibEnv then builds its own library in its own
 * temporary folder, so tests share blanks but not database rows. Helpers report problems as gtest
 * failures, and most of these do not stop the calling test.
 */
#include "LibTestEnv.h"

#include "../app/TestEnv.h"

#include "AppFolders.h"
#include "AudioFile.h"
#include "LogDebug.h"
#include "TemplateLibrary.h"
#include "UserMessages.h"
#include "XMLClassic.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace libtest {

namespace {

// Function-local statics make the set-up run once, at the first call. The home is constructed
// before the trace, so at exit it is destroyed after it.
TTestHome& processHome() {
    static TTestHome home;
    static bool once = [] {
        // Messages go nowhere (questions take their default) in tests.
        quorvel::SetMessageHandler([](quorvel::TMessageKind, const QString&) { return false; });
        // Static because its address is handed to InstallDebugTrace and is used long after this
        // lambda has returned.
        static TMyLogDebug trace(QDir::tempPath() + QStringLiteral("/quorvel-libtest-trace.txt"));
        quorvel::InstallDebugTrace(&trace);
        return true;
    }();
    (void)once;
    return home;
}

// True only for a normal exit with code 0. A program that cannot start, or that runs past 60
// seconds, gives false.
bool run(const QString& fProgram, const QStringList& fArgs) {
    QProcess p;
    p.start(fProgram, fArgs);
    if (!p.waitForFinished(60000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

QString Home() {
    return processHome().Path();
}

// Every format is encoded from one blank.wav, made on demand, and later calls for the same
// extension return the file already there. For "wav" the path is that source itself, so no encoder
// branch runs.
QString BlankAudio(const QString& fExt) {
    const QString dir = Home() + QStringLiteral("/blank");
    const QString path = dir + QStringLiteral("/blank.") + fExt;
    if (QFileInfo::exists(path))
        return path;
    QDir().mkpath(dir);
    const QString wav = dir + QStringLiteral("/blank.wav");
    // A 0.2 s tone at 8000 Hz mono is 1600 samples, which keeps encoding and copying fast.
    // Dropping the metadata keeps the blank untagged.
    if (!QFileInfo::exists(wav) &&
        !run(QStringLiteral("ffmpeg"),
             {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.2",
              "-ar", "8000", "-ac", "1", "-c:a", "pcm_s16le", "-map_metadata", "-1", wav}))
        ADD_FAILURE() << "ffmpeg cannot make " << wav.toStdString();
    if (fExt == QLatin1String("flac"))
        run(QStringLiteral("flac"), {"-s", "-f", "-o", path, wav});
    else if (fExt == QLatin1String("mp3"))
        run(QStringLiteral("lame"), {"--quiet", "--noreplaygain", "-b", "32", wav, path});
    else if (fExt == QLatin1String("m4a"))
        run(QStringLiteral("ffmpeg"),
            {"-nostdin", "-loglevel", "error", "-y", "-i", wav, "-c:a", "aac", "-b:a", "32k", path});
    // This check reports a failed encoder, as well as an extension that no branch above handles.
    if (!QFileInfo::exists(path))
        ADD_FAILURE() << "cannot make " << path.toStdString();
    return path;
}

QByteArray Jpeg(int fSide, Qt::GlobalColor fColor) {
    QImage img(fSide, fSide, QImage::Format_RGB32);
    img.fill(fColor);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG");
    return bytes;
}

// Creates missing parent folders and replaces existing content. False means the open failed or
// fewer bytes were accepted than given.
bool WriteFile(const QString& fPath, const QByteArray& fData) {
    QDir().mkpath(QFileInfo(fPath).path());
    QFile f(fPath);
    return f.open(QIODevice::WriteOnly) && f.write(fData) == fData.size();
}

void MakeTrack(const QString& fPath, const TTags& fTags, const QByteArray& fCover) {
    const QString blank = BlankAudio(QFileInfo(fPath).suffix());
    QDir().mkpath(QFileInfo(fPath).path());
    // QFile::copy refuses to overwrite, so a track left from an earlier call must go first.
    QFile::remove(fPath);
    // A failed ASSERT leaves only this function; the calling test carries on unless it checks for
    // fatal failures.
    ASSERT_TRUE(QFile::copy(blank, fPath)) << fPath.toStdString();
    // The copy takes over the blank's permissions, and the tag writer needs to be able to write to
    // it.
    QFile(fPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    TAudioDataRead rec;
    for (auto it = fTags.begin(); it != fTags.end(); ++it)
        rec.Tag(it.key()) = it.value();
    if (!fCover.isEmpty()) {
        rec.CoverInMem = fCover;
        rec.GraphicType = TGraphicType::JPEG;
    }
    ASSERT_TRUE(quorvel::SetTags(fPath, rec, !fCover.isEmpty())) << fPath.toStdString();
}

// Starts from the program's default settings, then changes just the scan paths and formats. For
// example, "flac;mp3" is stored as the two formats flac and mp3.
void WriteSettings(const QStringList& fFolders, const QString& fExt) {
    const QString file = quorvel::SettingsFileName(QString::fromLatin1(quorvel::kAppName));
    QDir().mkpath(QFileInfo(file).path());
    QFile::remove(file);
    ASSERT_TRUE(TXMLClassic::WriteTaggerInitializationXMLFile(file));
    TXMLClassic xml(QString::fromLatin1(quorvel::kAppName));
    ASSERT_TRUE(xml.LoadFile());
    xml.SetUserScanPaths(fFolders);
    xml.SetUserAudioFormats(fExt.split(QLatin1Char(';')));
    ASSERT_TRUE(xml.SaveFile());
}

// The process-wide set-up comes first so that message handling and tracing are in place before any
// library code runs. A constructor cannot use ASSERT, so failures here are recorded and
// construction continues.
TLibEnv::TLibEnv() {
    processHome();
    LibFile = oDir.path() + QStringLiteral("/LIB.FDB");
    QString err;
    if (!quorvel::CreateLibraryFromTemplate(LibFile, &err))
        ADD_FAILURE() << "CreateLibraryFromTemplate: " << err.toStdString();
    DB = std::make_unique<TDBFirebirdIBDAC>();
    DB->UserName = QStringLiteral("SYSDBA");
    DB->UseUnicode = true;
    DB->AppName = QString::fromLatin1(quorvel::kAppName);
    Lite = std::make_unique<TDevartLiteDataModule>();
    Lite->VacuumOnExit = false;
    Man = std::make_unique<TLibManagerPlayer>(DB.get(), Lite.get());
    Man->ReadThreads = 2;
    if (qEnvironmentVariableIsSet("QUORVEL_TEST_TRACE")) {
        TLibReporter trace;
        trace.Progress = [](const QString& fText) { fprintf(stderr, "progress: %s\n", qPrintable(fText)); };
        trace.ProgressTitle = [](const QString& fText) {
            fprintf(stderr, "caption: %s\n", qPrintable(fText));
        };
        Man->SetReporter(trace);
    }
    if (!Man->ConnectToLib(LibFile))
        ADD_FAILURE() << "ConnectToLib: " << DB->LastError().toStdString();
    Man->Panels = {etComposer, etComposition, etAlbum, etArtist, etAlbumArtists, etGenre, etInstruments};
}

TLibEnv::~TLibEnv() {
    // QUORVEL_TEST_TRACE=1 prints the debug trace of the test.
    if (qEnvironmentVariableIsSet("QUORVEL_TEST_TRACE") && quorvel::CurrentDebugTrace())
        for (const QString& l : quorvel::CurrentDebugTrace()->Lines())
            fprintf(stderr, "trace: %s\n", qPrintable(l));
    // The manager was given raw pointers to DB and Lite, so it is destroyed before the connection
    // closes.
    Man.reset();
    if (DB)
        DB->DisConnect();
}

// Returns the first column of each row, in query order; other columns are ignored. A failed open
// is recorded as a test failure with the SQL and the database's error.
QStringList TLibEnv::Strings(const QString& fSQL) {
    QStringList out;
    auto ds = DB->CreateDataset();
    ds->SetSQL(fSQL);
    QString error;
    EXPECT_TRUE(ds->Open(&error)) << fSQL.toStdString() << ": " << error.toStdString();
    for (ds->First(); !ds->Eof(); ds->Next())
        out << ds->Fields(0).AsString();
    return out;
}

QList<qint64> TLibEnv::Ints(const QString& fSQL) {
    QList<qint64> out;
    auto ds = DB->CreateDataset();
    ds->SetSQL(fSQL);
    QString error;
    EXPECT_TRUE(ds->Open(&error)) << fSQL.toStdString() << ": " << error.toStdString();
    for (ds->First(); !ds->Eof(); ds->Next())
        out << ds->Fields(0).AsLargeInt();
    return out;
}

void TLibEnv::Exec(const QString& fSQL) {
    auto q = DB->CreateQuery(nullptr, true);
    q->SetSQL(fSQL);
    QString error;
    EXPECT_TRUE(q->Execute(&error)) << fSQL.toStdString() << ": " << error.toStdString();
}

} // namespace libtest
