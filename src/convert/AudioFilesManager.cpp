/*
 * Turns a list of source paths into a list of targets and works through the pairs by index,
 * copying, moving or encoding each. The lists build on one another: InputList gives the absolute
 * paths, and these give OutputList, so they have to be filled in that order. Perform_Action fills
 * in what is not prepared and hands each pair to PerformCopy, which passes non-MP3 sources on to
 * convert when converting. A stop from another thread reaches the run through an atomic flag and
 * through the converter, whose pointer is guarded by a lock.
 */
#include "AudioFilesManager.h"

#include "AppFolders.h"

#include "AudioData.h"
#include "AudioFile.h"
#include "BassConverter.h"
#include "ConvertTexts.h"
#include "FileCopy.h"
#include "Translate.h"
#include "UserMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <mutex>

namespace quorvel::convert {

namespace {

using quorvel::TrText;

bool isMp3(const QString& fPath) {
    return QFileInfo(fPath).suffix().compare(QStringLiteral("mp3"), Qt::CaseInsensitive) == 0;
}

QString failure(const QString& fText) {
    return TrText("Failure") + QStringLiteral(": ") + fText;
}

// Empty or non-numeric text counts as 1, so a missing track or CD number still gives a usable
// result.
int numberOr1(const QString& fText) {
    bool ok = false;
    // "3/12": the number before the slash.
    const int n = fText.section(QLatin1Char('/'), 0, 0).trimmed().toInt(&ok);
    return ok ? n : 1;
}

} // namespace

TAudioFilesManager::TAudioFilesManager() {
    RegisterConvertTexts();
}

TAudioFilesManager::~TAudioFilesManager() = default;

void TAudioFilesManager::Clear() {
    InputList.clear();
    InputListConvertedToAbsolute.clear();
    OutputList.clear();
    ErrorFileList.clear();
    InputRelative = false;
}

void TAudioFilesManager::LoadFromStrings(const QStringList& fList) {
    Clear();
    for (const QString& s : fList)
        if (!s.trimmed().isEmpty())
            InputList << s.trimmed();
}

bool TAudioFilesManager::LoadFromFile(const QString& fFile) {
    QFile f(fFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    LoadFromStrings(QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')));
    return true;
}

// Only the first entry decides; the answer is also kept in InputRelative.
bool TAudioFilesManager::IsInputRelative() {
    InputRelative = !InputList.isEmpty() && IsRelativePath(InputList.first());
    return InputRelative;
}

// Each path is still tested on its own, so absolute entries in a mixed list are merely cleaned and
// do not get the base folder put before them.
bool TAudioFilesManager::ConvertToAbsolute() {
    InputListConvertedToAbsolute.clear();
    if (IsInputRelative() && InputBaseDirectory.isEmpty())
        return false;
    for (const QString& s : InputList)
        InputListConvertedToAbsolute << (IsRelativePath(s) ? ResolveAgainst(InputBaseDirectory, s)
                                                           : QDir::cleanPath(s));
    return true;
}

void TAudioFilesManager::ComputeDestinations() {
    OutputList.clear();
    for (const QString& s : InputListConvertedToAbsolute)
        OutputList << TargetPath(DestinationMode, s, oDestinationPath, MountOf);
}

// The flag keeps the loop from starting another file, and Cancel ends the one being encoded. The
// lock keeps Perform_Action from destroying the converter during the call.
void TAudioFilesManager::StopAction() {
    oToproceed.store(false);
    const std::lock_guard lock(oConverterLock);
    if (oConverter)
        oConverter->Cancel();
}

QString TAudioFilesManager::CacheFolder() { return quorvel::CacheFolder(); }

QString TAudioFilesManager::ErrorLogFile() {
    return CacheFolder() + QStringLiteral("QuorvelErrLog.txt");
}

// QSaveFile leaves the earlier log in place until commit succeeds, and each log replaces the one
// before it.
bool TAudioFilesManager::writeErrorLog() {
    QSaveFile f(ErrorLogFile());
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(ErrorFileList.join(QLatin1Char('\n')).toUtf8() + '\n');
    return f.commit();
}

// The order matters when several options are on: album artists are copied after the composer and
// so win the artist tag.
void TAudioFilesManager::ChangeMetaData(TAudioDataRead& fValues) const {
    if (CopyComposerToArtist)
        fValues.Tag(etArtist) = fValues.Tag(etComposer);
    // The replacement works on a copy, so the album artists tag keeps its line breaks while the
    // artist becomes, for instance, "A;B".
    if (CopyAlbumArtistsToArtist)
        fValues.Tag(etArtist) =
            QString(fValues.Tag(etAlbumArtists)).replace(QStringLiteral("\r\n"), QStringLiteral(";"));
    if (CopyCompositionToAlbum)
        fValues.Tag(etAlbum) = fValues.Tag(etComposition);
    // Track "3/12" on CD "2" becomes 3 + 1000 * 2 = 2003, which sorts the tracks of several CDs in
    // one sequence. With both tags empty the result is 1001.
    if (NumberTracksConsecutively)
        fValues.Tag(etTrackNumber) = QString::number(numberOr1(fValues.Tag(etTrackNumber)) +
                                                     1000 * numberOr1(fValues.Tag(etCDNumber)));
}

bool TAudioFilesManager::Perform_Action(const TProgress& fProgress) {
    oToproceed.store(true);
    ErrorFileList.clear();
    oFailed = 0;
    // Lists of matching length are taken as prepared already. After a change of destination
    // settings, ComputeDestinations has to be called again, or the old targets are used.
    if (InputListConvertedToAbsolute.size() != InputList.size() && !ConvertToAbsolute())
        return false;
    if (OutputList.size() != InputListConvertedToAbsolute.size())
        ComputeDestinations();
    // One converter serves the whole run and exists before the first file, so StopAction has
    // something to cancel from the start.
    if (ActionToPerform == efaconvert) {
        const std::lock_guard lock(oConverterLock);
        oConverter = std::make_unique<TBassConverter>(Encoder);
        oConverter->OnProgress = OnConvertProgress;
    }
    bool missingEncoder = false;
    for (qsizetype i = 0; i < InputListConvertedToAbsolute.size() && oToproceed.load(); ++i) {
        bool ok = true;
        const QString line = PerformCopy(InputListConvertedToAbsolute[i], OutputList[i], &ok);
        if (!ok) {
            ++oFailed;
            // Without an encoder further conversions would fail the same way, so the run ends
            // here. The file's line is still reported, but the file does not enter the error list.
            if (oConverter && oConverter->EncoderMissing()) {
                missingEncoder = true;
                if (fProgress)
                    fProgress(int(i), line);
                break;
            }
            // A file cut short by "Stop" is no error of its own.
            if (!SafeMode && oToproceed.load())
                ErrorFileList << InputListConvertedToAbsolute[i] + QStringLiteral("->") + OutputList[i];
        }
        if (fProgress)
            fProgress(int(i), line);
        // Safe mode ends the run at the first failure, after its line has been reported.
        if (!ok && SafeMode)
            break;
    }
    QString encoderError;
    {
        // The error text is copied out before the converter goes, as the message below needs it.
        // The lock is released before any message is shown, so an open message cannot hold up
        // StopAction.
        const std::lock_guard lock(oConverterLock);
        if (oConverter)
            encoderError = oConverter->LastError();
        oConverter.reset();
    }
    oToproceed.store(false);
    if (missingEncoder)
        quorvel::ShowError(TrText("Error creating stream") + QLatin1Char('\r') + encoderError);
    if (!ErrorFileList.isEmpty()) {
        writeErrorLog();
        quorvel::ShowWarning(TrText("Please look at the Error log") + QLatin1Char('\r') + ErrorLogFile());
    }
    return oFailed == 0;
}

QString TAudioFilesManager::copyLine(const QString& fWhat, const QString& fSource,
                                     const QString& fTarget) const {
    return TrText("Success") + QStringLiteral(": ") + fWhat + QLatin1Char(' ') + fTarget + QLatin1Char(' ') +
           TrText("from") + QLatin1Char(' ') + fSource;
}

// Handles one pair without needing Perform_Action around it. A skipped duplicate counts as a
// success.
QString TAudioFilesManager::PerformCopy(const QString& fSource, const QString& fTarget, bool* fOk) {
    bool ok = true;
    QString line;
    // Reads ok by reference at the moment of the call, so a failing branch must set ok to false
    // before it calls done.
    const auto done = [&](const QString& fLine) {
        if (fOk)
            *fOk = ok;
        return fLine;
    };
    if (!QFileInfo::exists(fSource))
        return done(fSource + QLatin1Char(' ') + TrText("Not found"));
    // Checked before any duplicate handling, since overwriting or moving a file onto itself could
    // destroy its only copy.
    if (SameFile(fSource, fTarget)) {
        ok = false;
        return done(failure(fSource + QLatin1Char(' ') + TrText("is the same file as its target")));
    }
    // MP3 sources are not encoded again in a conversion run: they fall through to the plain copy
    // below, without the metadata options.
    if (ActionToPerform == efaconvert && !isMp3(fSource)) {
        line = convert(fSource, fTarget, ok);
        return done(line);
    }
    QString target = fTarget;
    QString what = TrText("Copy target");
    if (QFileInfo::exists(target)) {
        switch (IfDuplicateAction) {
        case edupskip:
            return done(TrText("Skipped") + QStringLiteral(" : ") + TrText("Copy target") + QLatin1Char(' ') +
                        target + QLatin1Char(' ') + TrText("Exists"));
        case edupcreatenew:
            target = FreeFileName(target);
            what = TrText("Copy (new file) target");
            break;
        case edupoverride:
            what = TrText("Copy (overwrite) target");
            break;
        }
    }
    QString why;
    if (!CopyFileChecked(fSource, target, &why, ActionToPerform == efamove)) {
        ok = false;
        return done(failure(fSource + QStringLiteral(" -> ") + target + QStringLiteral(" (") + why +
                            QLatin1Char(')')));
    }
    line = copyLine(what, fSource, target);
    if (ActionToPerform == efamove) {
        // The source goes only once its copy is whole (CopyFileChecked).
        if (QFile::remove(fSource)) {
            line += QStringLiteral("; ") + TrText("Success") + QStringLiteral(": ") +
                    TrText("Deleted source") + QLatin1Char(' ') + fSource;
        } else {
            // The copy stays in place when the source cannot be deleted; the line then reports
            // both the successful copy and the failure.
            ok = false;
            line += QStringLiteral("; ") +
                    failure(TrText("Could not delete source") + QLatin1Char(' ') + fSource);
        }
    }
    return done(line);
}

// Encodes into a partial file, tags that, and only then moves it to its final name. For "Song.mp3"
// the partial file is ".Song.part.mp3" in the same folder. The caller must pass fOk as true,
// because the skip branch returns without touching it.
QString TAudioFilesManager::convert(const QString& fSource, const QString& fTarget, bool& fOk) {
    const QFileInfo t(fTarget);
    // Only the last suffix is replaced: "a.b.flac" becomes "a.b.mp3". The duplicate check has to
    // look at this name, not at fTarget.
    QString mp3 = t.path() + QLatin1Char('/') + t.completeBaseName() + QStringLiteral(".mp3");
    if (QFileInfo::exists(mp3)) {
        switch (IfDuplicateAction) {
        case edupskip:
            return TrText("Skipped") + QStringLiteral(" : ") + TrText("Copy target") + QLatin1Char(' ') +
                   mp3 + QLatin1Char(' ') + TrText("Exists");
        case edupcreatenew:
            mp3 = FreeFileName(mp3);
            break;
        case edupoverride:
            break;
        }
    }
    const QString notConverted =
        failure(fSource + QLatin1Char(' ') + TrText("could not be converted to mp3"));
    // Assume failure from here on, so that each early return reports one; only the last step sets
    // it back.
    fOk = false;
    if (!QDir().mkpath(t.path()))
        return notConverted;
    // Encoded beside its place under a hidden name, put in place when whole.
    const QString partial =
        t.path() + QStringLiteral("/.") + QFileInfo(mp3).completeBaseName() + QStringLiteral(".part.mp3");
    // Unreadable tags do not prevent the conversion; the file is then encoded without them and the
    // result line says only "converted".
    TAudioDataRead tags;
    const bool tagsRead = quorvel::GetTags(fSource, tags, true);
    if (tagsRead)
        ChangeMetaData(tags);
    // The pointer is fetched under the lock but used outside it; holding the lock while encoding
    // would block StopAction until the file was finished. The converter is created here when
    // PerformCopy is called outside a conversion run.
    TBassConverter* conv = nullptr;
    {
        const std::lock_guard lock(oConverterLock);
        if (!oConverter) {
            oConverter = std::make_unique<TBassConverter>(Encoder);
            oConverter->OnProgress = OnConvertProgress;
        }
        conv = oConverter.get();
    }
    if (!conv->SetFileName(fSource) || !conv->ConvertToMp3(partial, MP3Quality)) {
        QFile::remove(partial);
        return notConverted + QStringLiteral(" (") + conv->LastError() + QLatin1Char(')');
    }
    bool tagged = false;
    if (tagsRead) {
        // The record came from the source, so its path is pointed at the partial file before the
        // tags are written.
        tags.FilePath = partial;
        tagged = quorvel::SetTags(partial, tags, !tags.CoverInMem.isEmpty());
    }
    QString why;
    if (!ReplaceFile(partial, mp3, &why)) {
        QFile::remove(partial);
        return notConverted + QStringLiteral(" (") + why + QLatin1Char(')');
    }
    // By now the MP3 is in its final place and stays there, although the missing tags make the
    // result a failure.
    if (tagsRead && !tagged)
        return failure(mp3 + QLatin1Char(' ') + TrText("could not be tagged"));
    fOk = true;
    return mp3 + QLatin1Char(' ') +
           (tagsRead ? TrText("converted and tagged to mp3") : TrText("converted to mp3"));
}

} // namespace quorvel::convert
