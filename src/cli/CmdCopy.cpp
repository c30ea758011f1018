// quorvelctl copy | move | convert [options] --to DIR FILE... (or --list
// FILE): the audio files copied, moved or converted to MP3 into DIR by the
// audio files manager (the copy/convert wizard's), one result line a file.
// Exit code 1 when a file failed (its error log's place is said when one was
// written), 2 for a wrong command line. Ctrl+C or SIGTERM stops after the
// running file.
#include "CliCommand.h"
#include "CliSupport.h"

#include "AudioFilesManager.h"

#include <QDir>
#include <QFileInfo>

namespace {

using namespace quorvel::convert;

// The value of fName among fAllowed (its index), or -1.
int choice(const QString& fValue, const QStringList& fAllowed) {
    // The match is exact and case-sensitive. Callers cast the index to an enum or store it as a
    // number, so the order of fAllowed carries meaning.
    return int(fAllowed.indexOf(fValue));
}

// Shared body of the three commands. The whole command line is checked before the manager performs
// anything, so a usage error leaves the audio files alone.
int runFiles(const char* fName, TEnumFileAction fAction, const QStringList& fArgs) {
    TAudioFilesManager man;
    man.ActionToPerform = fAction;
    // Stopping at the first error is the default; --keep-going clears it.
    man.SafeMode = true;
    QString target, base, list;
    QStringList files;
    // Kept apart from the manager until the loop ends, because whether they are allowed depends on
    // each other and on the action, whatever order the options come in.
    bool composerToArtist = false, albumArtistsToArtist = false;
    for (int i = 0; i < fArgs.size(); ++i) {
        const QString& a = fArgs.at(i);
        // A value option given last has no value, so it fails its own test and falls through to
        // the unknown option error. A value that is present is taken as it stands, even when it
        // starts with a dash.
        const bool hasValue = i + 1 < fArgs.size();
        int n = -1;
        if (a == QLatin1String("--to") && hasValue) {
            target = fArgs.at(++i);
        } else if (a == QLatin1String("--base") && hasValue) {
            base = fArgs.at(++i);
        } else if (a == QLatin1String("--list") && hasValue) {
            list = fArgs.at(++i);
        } else if (a == QLatin1String("--mode") && hasValue) {
            if ((n = choice(fArgs.at(++i), {"0", "1", "2"})) < 0)
                return cli::BadUsage(fName, QStringLiteral("--mode is 0, 1 or 2"));
            man.DestinationMode = TEnumDestinationMode(n);
        } else if (a == QLatin1String("--duplicate") && hasValue) {
            // The words must stay in the order of TEnumDuplicateAction: "overwrite" is at index 1
            // and becomes the enumerator of value 1.
            if ((n = choice(fArgs.at(++i), {"new", "overwrite", "skip"})) < 0)
                return cli::BadUsage(fName, QStringLiteral("--duplicate is new, overwrite or skip"));
            man.IfDuplicateAction = TEnumDuplicateAction(n);
        } else if (a == QLatin1String("--quality") && hasValue) {
            if ((n = choice(fArgs.at(++i), {"0", "1", "2"})) < 0)
                return cli::BadUsage(fName, QStringLiteral("--quality is 0, 1 or 2"));
            man.MP3Quality = n;
        } else if (a == QLatin1String("--keep-going")) {
            man.SafeMode = false;
        } else if (a == QLatin1String("--composer-to-artist")) {
            composerToArtist = true;
        } else if (a == QLatin1String("--albumartists-to-artist")) {
            albumArtistsToArtist = true;
        } else if (a == QLatin1String("--composition-to-album")) {
            man.CopyCompositionToAlbum = true;
        } else if (a == QLatin1String("--number-consecutively")) {
            man.NumberTracksConsecutively = true;
        } else if (cli::IsOption(a)) {
            return cli::BadUsage(fName, QStringLiteral("unknown option %1").arg(a));
        } else {
            files << a;
        }
    }
    if (target.isEmpty())
        return cli::BadUsage(fName, QStringLiteral("no target folder (--to DIR)"));
    // The two are equal when neither or both were given, so this one test demands exactly one
    // source of files.
    if (files.isEmpty() == list.isEmpty())
        return cli::BadUsage(fName, QStringLiteral("give the files, or a list file (--list FILE)"));
    // One artist rule: the window offers them as a choice of one.
    if (composerToArtist && albumArtistsToArtist)
        return cli::BadUsage(fName,
                             QStringLiteral("--composer-to-artist and --albumartists-to-artist exclude "
                                            "each other"));
    if (fAction != efaconvert && (composerToArtist || albumArtistsToArtist || man.CopyCompositionToAlbum ||
                                  man.NumberTracksConsecutively))
        return cli::BadUsage(fName, QStringLiteral("the metadata options are for convert"));
    man.CopyComposerToArtist = composerToArtist;
    man.CopyAlbumArtistsToArtist = albumArtistsToArtist;
    if (!list.isEmpty() && !man.LoadFromFile(list))
        return cli::BadUsage(fName, QStringLiteral("cannot read the list %1").arg(list));
    if (list.isEmpty())
        man.LoadFromStrings(files);
    // The command-line files were already found non-empty above, hence a message that speaks of
    // the list.
    if (man.FilesCount() == 0)
        return cli::BadUsage(fName, QStringLiteral("the list %1 is empty").arg(list));
    // Relative sources: against --base, else the current folder.
    man.InputBaseDirectory =
        QDir::cleanPath(QDir::current().absoluteFilePath(base.isEmpty() ? QStringLiteral(".") : base));
    // The target is resolved against the current folder, not against --base. From /home/u, "--to
    // ../out" becomes /home/out; an absolute target keeps its place.
    man.oDestinationPath = QDir::cleanPath(QDir::current().absoluteFilePath(target));
    // Comes before the existence count below, which reads the absolute list.
    man.ConvertToAbsolute(); // a base folder is always set
    man.ComputeDestinations();
    // The manager passes over a missing source with its line; a script is told
    // by the exit code.
    int missing = 0;
    // Counted before the run because a move deletes its sources: counted afterwards, each moved
    // file would look missing.
    for (const QString& f : man.InputListConvertedToAbsolute)
        missing += QFileInfo::exists(f) ? 0 : 1;

    cli::MessagesToStandardError();
    bool ok = false;
    bool interrupted = false;
    {
        // The callback refers to man, which is declared outside this block and so outlives the
        // watcher thread. The block ends the watching before the summary is printed.
        const cli::TInterruptScope interrupt([&man] { man.StopAction(); });
        ok = man.Perform_Action([](int fPosition, const QString& fLine) {
            // Positions start at 0 and are printed from 1.
            cli::Out(QString::number(fPosition + 1) + QLatin1Char(' ') + fLine);
        });
        // Read here because the scope object is gone after the block.
        interrupted = interrupt.Interrupted();
    }
    cli::Out(QStringLiteral("%1 files, %2 failed, %3 not found%4")
                 .arg(man.FilesCount())
                 .arg(man.FailedCount())
                 .arg(missing)
                 .arg(interrupted ? QStringLiteral(" (interrupted)") : QString()));
    // All three conditions are needed for 0. With one missing source out of five and no failure,
    // ok may be true and the exit code is still 1.
    return ok && missing == 0 && !interrupted ? 0 : 1;
}

// The lambda binds the name and the action; the name is passed again so that usage errors quote
// the right command.
const TCliCommand
    kCopy("copy",
          "copy [--mode 0|1|2] [--base DIR] [--duplicate new|overwrite|skip] [--keep-going] "
          "--to DIR FILE...|--list FILE  copy audio files (mode 0: file name only, 1: path "
          "below the target, 2: common structure; stops at the first error unless --keep-going)",
          [](const QStringList& fArgs) { return runFiles("copy", efacopy, fArgs); });
// Takes the same options as copy; the metadata options are refused for both.
const TCliCommand kMove("move",
                        "move [--mode 0|1|2] [--base DIR] [--duplicate new|overwrite|skip] [--keep-going] "
                        "--to DIR FILE...|--list FILE  move audio files (a source is deleted once its copy "
                        "is whole)",
                        [](const QStringList& fArgs) { return runFiles("move", efamove, fArgs); });
// The one action for which runFiles lets the metadata options through.
const TCliCommand kConvert(
    "convert",
    "convert [--mode 0|1|2] [--base DIR] [--duplicate new|overwrite|skip] [--keep-going] [--quality 0|1|2] "
    "[--composer-to-artist|--albumartists-to-artist] [--composition-to-album] [--number-consecutively] --to "
    "DIR "
    "FILE...|--list FILE  convert audio files to MP3 with lame, tags carried (MP3 files are copied)",
    [](const QStringList& fArgs) { return runFiles("convert", efaconvert, fArgs); });

} // namespace
