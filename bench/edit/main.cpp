// bench_edit [--titles 10000] [--edit 1000] [--dir DIR]: a library of generated
// audio files; then the composer of --edit of them rewritten by TagLib alone,
// and by the tag edit (files, title rows, full-text entries, lookups). Prints
// both times and their ratio (the edit should stay within 3x).
#include "AudioLibraryGenerator.h"
#include "LibrarySession.h"
#include "LocalTime.h"
#include "TagEdit.h"
#include "TagWriteBatch.h"
#include "Tagger.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>

#include <algorithm>
#include <cstdio>

namespace {

QStringList audioFiles(const QString& fFolder) {
    QStringList out;
    QDirIterator it(fFolder, {"*.flac", "*.mp3", "*.m4a", "*.wav", "*.aif", "*.aiff"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    quorvel::PinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.contains("--help")) {
        std::printf("bench_edit [--titles 10000] [--edit 1000] [--dir DIR]\n");
        return 0;
    }
    auto opt = [&](const QString& fName, const QString& fDefault) {
        const qsizetype i = args.indexOf(fName);
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fDefault;
    };
    const int titles = opt("--titles", "10000").toInt();
    const int edited = opt("--edit", "1000").toInt();
    QTemporaryDir tmp;
    const QString dir = opt("--dir", tmp.path());
    QTemporaryDir home;
    for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"})
        qputenv(var, (home.path() + QLatin1Char('/') + QLatin1String(var)).toUtf8());

    quorvel::bench::TGeneratedLibrary gen;
    if (!quorvel::bench::GenerateAudioLibrary(dir + QStringLiteral("/lib%1").arg(titles), titles, gen))
        return 1;
    TLibrarySession session;
    QString error;
    if (!session.Open(dir + QStringLiteral("/edit%1.fdb").arg(titles), &error)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return 1;
    }
    TLibManagerPlayer* man = session.Manager();
    man->Tagger()->OverrideScanFolders = {gen.Folder};
    man->Tagger()->OverrideFormats = {"flac", "mp3", "m4a", "wav", "aif"};
    QElapsedTimer t;
    t.start();
    man->ScanFiles(true, true, false);
    std::printf("bench_edit: %d titles imported in %.1f s\n", man->LastSummary().Inserted, t.elapsed() / 1000.0);

    QStringList all = audioFiles(gen.Folder);
    const qsizetype step = std::max<qsizetype>(1, all.size() / std::max(1, edited));
    QStringList files;
    for (qsizetype i = 0; i < all.size() && files.size() < edited; i += step)
        files << all.at(i);

    // TagLib alone, the same tag in the same files (twice: the first warms the cache).
    double taglibMs = 0;
    for (int round = 0; round < 2; ++round) {
        t.restart();
        for (const QString& f : std::as_const(files)) {
            TagLib::FileRef ref(QFile::encodeName(f).constData(), false);
            if (ref.isNull() || !ref.file())
                continue;
            TagLib::PropertyMap props = ref.file()->properties();
            props.replace("COMPOSER", TagLib::String(QStringLiteral("TagLib %1").arg(round).toStdString(),
                                                     TagLib::String::UTF8));
            ref.file()->setProperties(props);
            ref.save();
        }
        taglibMs = t.nsecsElapsed() / 1e6;
    }

    TTagger tagger;
    quorvel::library::TTagEdit edit(tagger, man);
    quorvel::library::TEditUndoLog log;
    TAudioDataWrite record;
    record.blank();
    // A new value each run: every file and row really changes.
    record.Tag(etComposer) = QStringLiteral("Bench, Composer %1").arg(QDateTime::currentMSecsSinceEpoch());
    record.ToModify[etComposer] = true;
    // Where the time goes: the files with their rows (rewritten as each file
    // is done), then the commit, the full-text entries and the lookups.
    QElapsedTimer phase;
    double filesMs = 0;
    edit.Progress = [&](const QString&) { filesMs = phase.nsecsElapsed() / 1e6; };
    phase.start();
    t.restart();
    const auto r = edit.Write(files, record, log);
    const double editMs = t.nsecsElapsed() / 1e6;
    std::printf("  %lld files: TagLib alone %.0f ms, tag edit (files + library) %.0f ms, x%.2f  (%lld written, "
                "%lld rows)\n",
                qint64(files.size()), taglibMs, editMs, taglibMs > 0 ? editMs / taglibMs : 0.0,
                qint64(r.Written.size()), qint64(r.Keys.size()));
    std::printf("  of which the files and their rows %.0f ms, then commit, full-text and lookups %.0f ms "
                "(%d files written at a time)\n",
                filesMs, editMs - filesMs, quorvel::library::TagWriteThreads());
    if (qEnvironmentVariableIsSet("BENCH_EDIT_REREAD")) {
        t.restart();
        for (const QString& f : std::as_const(files)) {
            TAudioDataRead now;
            tagger.ReadAFile(f, now, {etrReadCover});
        }
        std::printf("  re-reading the files with covers %.0f ms\n", t.nsecsElapsed() / 1e6);
        t.restart();
        for (const QString& f : std::as_const(files)) {
            TAudioDataRead now;
            tagger.ReadAFile(f, now, {});
        }
        std::printf("  re-reading the files without covers %.0f ms\n", t.nsecsElapsed() / 1e6);
    }
    return r.Failed.isEmpty() ? 0 : 1;
}
