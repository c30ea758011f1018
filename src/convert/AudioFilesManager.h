#pragma once
// TAudioFilesManager: copies, moves or converts to MP3 a list of audio files
// into a target folder, one file after the other, with a result line per
// file. The target of each source follows the folder rule of
// DestinationMode; an existing target is handled by IfDuplicateAction.
// Perform_Action runs on whatever thread calls it (the wizard runs it on a
// thread of its own); StopAction may be called from any thread.
#include "TargetRules.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TAudioDataRead;

namespace quorvel::convert {

class TBassConverter;

enum TEnumFileAction { efacopy = 0, efamove = 1, efaconvert = 2 };
enum TEnumDuplicateAction { edupcreatenew = 0, edupoverride = 1, edupskip = 2 };

class TAudioFilesManager {
public:
    TAudioFilesManager();
    ~TAudioFilesManager();
    TAudioFilesManager(const TAudioFilesManager&) = delete;
    TAudioFilesManager& operator=(const TAudioFilesManager&) = delete;

    QStringList InputList;
    bool InputRelative = false;
    QString InputBaseDirectory;
    QStringList InputListConvertedToAbsolute;
    QStringList OutputList;
    QStringList ErrorFileList;
    QString oDestinationPath;
    TEnumDestinationMode DestinationMode = edcrelative;
    TEnumFileAction ActionToPerform = efacopy;
    TEnumDuplicateAction IfDuplicateAction = edupskip;
    bool SafeMode = true;
    int MP3Quality = 0;
    bool CopyComposerToArtist = false;
    bool CopyAlbumArtistsToArtist = false;
    bool CopyCompositionToAlbum = false;
    bool NumberTracksConsecutively = false;
    // The encoder program ("lame" on the PATH when empty).
    QString Encoder;
    // Where the mount point of a path is found (tests give their own).
    TMountPointOf MountOf = MountPointOf;

    void AddInput(const QString& fPath) { InputList << fPath; }
    void Clear();
    int FilesCount() const { return int(InputList.size()); }
    void LoadFromStrings(const QStringList& fList);
    // One path a line, UTF-8, trimmed, empty lines skipped; false when the
    // file cannot be read.
    bool LoadFromFile(const QString& fFile);
    bool IsInputRelative();
    // False when the sources are relative and no base folder is set.
    bool ConvertToAbsolute();
    void ComputeDestinations();

    // Position of the file done (from 0) and its result line.
    using TProgress = std::function<void(int fPosition, const QString& fLine)>;
    // Runs the action for every source and target pair; false when a file
    // failed (or the encoder is missing). Writes the error log when some file
    // failed outside safe mode.
    bool Perform_Action(const TProgress& fProgress = {});
    // One file: its result line; fOk false for a failure.
    QString PerformCopy(const QString& fSource, const QString& fTarget, bool* fOk = nullptr);
    void StopAction();
    bool Toproceed() const { return oToproceed.load(); }
    // Files whose results were failures in the last run.
    int FailedCount() const { return oFailed; }
    // Percentage of the running conversion.
    std::function<void(int fPercent)> OnConvertProgress;

    // The error log: QuorvelErrLog.txt in the user's cache folder.
    static QString ErrorLogFile();
    // The user's cache folder of the program ($XDG_CACHE_HOME/QuorvelLite/).
    static QString CacheFolder();
    // The record changes of the metadata options applied to fValues' tags.
    void ChangeMetaData(TAudioDataRead& fValues) const;

private:
    QString copyLine(const QString& fWhat, const QString& fSource, const QString& fTarget) const;
    QString convert(const QString& fSource, const QString& fTarget, bool& fOk);
    bool writeErrorLog();

    std::atomic<bool> oToproceed{false};
    int oFailed = 0;
    std::mutex oConverterLock;                  // oConverter, reached by StopAction from any thread
    std::unique_ptr<TBassConverter> oConverter; // during a conversion run
};

} // namespace quorvel::convert
