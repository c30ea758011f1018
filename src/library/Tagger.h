#pragma once
// TTagger: every read or write of the tags of a list of audio files. Holds the
// file list, one working record and one format object per audio format, the
// undo log, and the listing-and-reading loops of the library scans.
#include "AudioData.h"
#include "WorkingCopy.h"
#include "StopFlag.h"
#include "FolderWalk.h"
#include "TextCallback.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class TAudioFile;

// Read options: bit 0 etrBackup (append the record to the undo log), bit 1
// etrReadCover (load the cover into the record).
enum TenumTaggerRead { etrBackup = 0, etrReadCover = 1 };
struct TenumTaggerReadSet {
    unsigned Bits = 0;
    constexpr TenumTaggerReadSet() = default;
    constexpr TenumTaggerReadSet(std::initializer_list<TenumTaggerRead> fItems) {
        for (TenumTaggerRead r : fItems)
            Bits |= 1u << r;
    }
    constexpr bool Contains(TenumTaggerRead fItem) const { return (Bits & (1u << fItem)) != 0; }
};

namespace quorvel::library {
struct TReadItem;
}

class TTagger {
public:
    using TDisplayTagData = std::function<void(const QString& fPath, const TAudioDataRead& fData)>;
    using TProcessFile = std::function<void(const QString& fPath)>;
    // One scan folder's accepted files, once its listing is complete.
    using TProcessFolder = std::function<void(const QStringList& fFiles)>;

    TTagger();
    ~TTagger();
    TTagger(const TTagger&) = delete;
    TTagger& operator=(const TTagger&) = delete;

    QStringList Files;
    TAudioDataWrite AudioData;
    QByteArray oUndoStrm;
    QString AppName;
    // The stop flag the list loops and the walk test between files (the
    // library manager's; absent: they run to the end).
    void SetStopFlag(const quorvel::TStopFlag* fStop) { oStop = fStop; }
    // Progress lines and captions, called on the thread that runs the loops.
    TTextCallback ShowProgressCallBack;
    TTextCallback ShowProgressCallBackTitle;
    TDisplayTagData DisplayTagDataCallBack;
    // Receives the text of the unreadable-folders window (absent: shown as a warning).
    TTextCallback ShowFolderErrors;
    // Number of threads that read files ahead of the list loops (1: none).
    int ReadThreads = 0; // 0: as many as the machine has cores, at most 8
    // Work done on the reading threads after each file is read (e.g. the
    // cover key, so that the thread that writes finds it computed).
    std::function<void(quorvel::library::TReadItem&)> ReadExtra;
    // Called instead of DisplayTagDataCallBack when set: the whole item read,
    // with what ReadExtra added.
    std::function<void(const quorvel::library::TReadItem&)> DisplayItemCallBack;
    // ReadAllFilesFromXML(options): called once the files are listed (Files),
    // before the first is read.
    std::function<void()> BeforeReading;

    bool ReadAFile(const QString& fFilePath, TAudioDataRead& fAudioData, TenumTaggerReadSet fOptions);
    bool ReadAFile(int fndx, TenumTaggerReadSet fOptions);
    bool ReadFirstFile(TenumTaggerReadSet fOptions) { return ReadAFile(0, fOptions); }
    bool ReadFirstFileEmbeddedCover(QImage& fPicture);

    bool FindCommonTags();

    bool SaveFile(const QString& fFilePath, const TAudioDataWrite& fAudioData);
    // Writes the tags into a working copy of the file and hands it over in
    // fCopy, for the caller to put in the file's place
    // (quorvel::tags::ReplaceWithWorkingCopies); true with an invalid fCopy
    // when there was nothing to write.
    bool SaveFileToCopy(const QString& fFilePath, const TAudioDataWrite& fAudioData,
                        quorvel::tags::TWorkingCopy& fCopy);
    void SaveFile(int fndx);
    bool SaveFirstFile();

    bool SetRating(const QString& fFileName, const QString& fRating);

    void BackUpStart();
    void BackUpEnd();

    void GetLinks(const QString& fAudioFilePath, QStringList& fLinks);
    // Links of one text, in order (the pattern of GetLinks).
    static QStringList LinksOfText(const QString& fText);

    // 0 all listed, 1 empty list or missing file, 2 unknown or mixed tagging model.
    quint16 ListAudioAllTags(QStringList& fListTags, QStringList& fListValue, TEnumTaggingModel& fTagModel);

    // The incremental scan's walk: each accepted file of the scan folders to fCB.
    bool ReadAllFilesFromXML(const TProcessFile& fCB);
    // The same, one scan folder at a time.
    bool ReadAllFilesFromXMLByFolder(const TProcessFolder& fCB);
    // Full import: list the scan folders into Files, then ReadAllFromFiles.
    bool ReadAllFilesFromXML(TenumTaggerReadSet fOptions);
    bool ReadAllFromFiles(TenumTaggerReadSet fOptions);

    // When not empty, used instead of the scan folders / formats of the
    // settings file (a scripted import of given folders).
    QStringList OverrideScanFolders;
    // Where the listing of the scan folders notes what it sees of the files
    // and their folders' pictures (FolderWalk.h), when given.
    quorvel::library::TWalkStats* WalkStats = nullptr;
    QStringList OverrideFormats;
    // The longest folder (without its last '/') and file name the library
    // stores, in characters; 0: no limit. A longer one is not listed (the
    // library would store it cut, pointing to no file).
    int MaxFolderChars = 0;
    int MaxNameChars = 0;
    // Files the last listing met but does not take: names that are not UTF-8,
    // paths too long for the library.
    QList<quorvel::library::TNotTaken> NotTaken;
    // Scan folders and masks of the settings file of AppName.
    QStringList ScanFolders() const;
    QStringList ScanMasks() const;

    static QString FolderErrorText(const QString& fLog);
    int EffectiveReadThreads() const;

private:
    bool stopped() const { return oStop && oStop->Requested(); }
    const quorvel::TStopFlag* oStop = nullptr;
    TAudioFile* fileObject(TEnumAudioFormats fFormat);
    // Puts the flagged tags of fAudioData into fFilePath's format object, then fSave
    // writes them out (the edits are dropped when either fails).
    bool writeFile(const QString& fFilePath, const TAudioDataWrite& fAudioData,
                   const std::function<bool(TAudioFile&)>& fSave);

    std::array<std::unique_ptr<TAudioFile>, 9> oAudioFiles; // indexed by TEnumAudioFormats
};
