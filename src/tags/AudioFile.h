#pragma once
// Opening, reading and writing one audio file of any supported format. A
// format is decided by the file's extension; each format has its class
// (AudioFormats.h) behind TAudioFile.
//
// Read:  auto f = quorvel::CreateAudioFile(path); f->SetFileName(path); f->GetAll(rec, withCover);
// Write: f->SetFileName(path); f->SetAll(recWithFlags); f->SaveFile();
// Or in one call: quorvel::GetTags / quorvel::SetTags.
//
// Reading opens the file once, read-only. Edits are made on a copy of the file
// in the same folder, which SaveFile renames over the original: a failed write
// leaves the old file in place. Objects for different files may be used on
// different threads at the same time.
#include "AudioData.h"
#include "TagMapping.h"
#include "TagTypes.h"
#include "WorkingCopy.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

namespace TagLib {
class File;
}

class TAudioFile {
public:
    virtual ~TAudioFile();
    TAudioFile(const TAudioFile&) = delete;
    TAudioFile& operator=(const TAudioFile&) = delete;

    TEnumAudioFormats Format() const { return oFormat; }

    // Remembers the path and sets the file type code (0 for a missing file);
    // drops unsaved edits of the previous file.
    void SetFileName(const QString& fFilePath);
    QString FileName() const { return oFileName; }
    int FileTypeCode() const { return oFileType; }
    QString FileType() const; // caption of the file type code

    // Reads file properties, audio properties, every tag kind and, with
    // fGetCover, the cover into fValue. On failure fValue is in the Error state
    // (FilePath set) and LastError() says why. Drops unsaved edits.
    bool GetAll(TAudioDataRead& fValue, bool fGetCover);
    // Puts the flagged tag kinds of fValue into the file's tag, and embeds or
    // removes the cover as fValue asks; nothing reaches the disk before SaveFile.
    bool SetAll(const TAudioDataWrite& fValue);
    // Writes the pending edits; true when there were none. False when an edit
    // since the last save failed; a failure leaves the file as it was.
    bool SaveFile();
    // Writes the pending edits into the working copy and hands it over in
    // fCopy, neither flushed nor in the file's place (for writes of many
    // files flushed together: quorvel::tags::ReplaceWithWorkingCopies).
    // True with an invalid fCopy when there were no edits; false (nothing
    // handed over, the file as it was) when they could not be written.
    bool SaveToWorkingCopy(quorvel::tags::TWorkingCopy& fCopy);
    // Drops unsaved edits.
    void Discard();

    bool DeleteTag(const QString& fTag);
    TGraphicType ReadCoverGraphic(QByteArray& fStream);
    bool WriteCoverGraphic(const QString& fFile, const QString& fAlbum);
    bool WriteCoverGraphic(const QByteArray& fStream, const QString& fAlbum);
    // -1 no such picture file (or the format takes none), 0 not written, 1 written.
    int EmbedCoverGraphic(const QString& fCoverFile, bool fOverwrite, const QString& fAlbum);
    bool RemoveAllFrontCovers();
    bool DeleteAllPictures();
    bool GetEmbeddedCover(QImage& fPicture);
    void ListAllTags(QStringList& fTagLabels, QStringList& fTagValues, bool fClear);

    QString LastError() const { return oLastError; }

    // The mapping this object uses (a copy of quorvel::CurrentTagMapping() taken
    // when the object was made).
    const TTagMapping& Mapping() const { return oMapping; }
    void SetMapping(const TTagMapping& fMapping) { oMapping = fMapping; }

protected:
    TAudioFile(TEnumAudioFormats fFormat, int fTypeCode);

    // Format hooks; every one works on an open TagLib file of the format.
    virtual std::unique_ptr<TagLib::File> openFile(const QString& fPath, bool fReadOnly,
                                                   bool fWithProperties) const = 0;
    // The tag library found the tags and the audio stream of the file.
    bool isUsable(TagLib::File& fFile) const;
    // The tag library can read the file's tags (the MP4 class needs its tag).
    virtual bool hasReadableTags(TagLib::File&) const { return true; }
    virtual void readAudioProperties(TagLib::File& fFile, TAudioDataRead& fValue);
    virtual bool readTags(TagLib::File& fFile, TAudioDataRead& fValue) = 0;
    virtual bool writeTags(TagLib::File& fFile, const TAudioDataWrite& fValue) = 0;
    virtual bool saveTagLibFile(TagLib::File& fFile);
    virtual bool hasFrontCover(TagLib::File& fFile) = 0;
    virtual TGraphicType readFrontCover(TagLib::File& fFile, QByteArray& fBytes) = 0;
    virtual bool removeFrontCovers(TagLib::File& fFile) = 0;
    virtual bool removeAllPictures(TagLib::File& fFile) = 0;
    // Adds a front cover (picture type 3) without removing anything.
    virtual bool addFrontCover(TagLib::File& fFile, const QByteArray& fBytes, const QString& fMime,
                               const QString& fDescription, int fWidth, int fHeight) = 0;
    // MIME type of a cover read from a picture file.
    virtual QString mimeOfPictureFile(const QString& fPath, TGraphicType fKind) const;
    virtual bool deleteField(TagLib::File& fFile, const QString& fName) = 0;
    virtual void listTags(TagLib::File& fFile, QStringList& fLabels, QStringList& fValues) = 0;
    virtual bool takesCovers() const { return true; }
    virtual void showSaveError() const;
    // For reading: usable, or with readable tags and an audio stream FFmpeg
    // finds (a file whose codec box the tag library does not understand);
    // fFromFFmpeg tells the second case.
    bool readableFile(TagLib::File& fFile, bool& fFromFFmpeg, TAudioDataRead* fValue) const;

    // Shared by the formats' writeTags once the picture file name field is
    // set: embeds or removes the cover as the record asks. Returns true when
    // a picture was embedded (the caller then clears its picture field).
    bool applyCoverChoice(TagLib::File& fFile, const TAudioDataWrite& fValue);
    bool embedPictureFile(TagLib::File& fFile, const QString& fPath, const QString& fDescription,
                          bool fReplace);

    void setError(const QString& fText) { oLastError = fText; }

    TTagMapping oMapping;

private:
    TagLib::File* editSession();
    void dropSession();
    // The pending edit session if any, else a fresh read-only open (kept in fHold).
    TagLib::File* readSession(std::unique_ptr<TagLib::File>& fHold, bool fWithProperties);
    void readFileProperties(TAudioDataRead& fValue) const;

    TEnumAudioFormats oFormat;
    int oTypeCode;
    int oFileType = 0;
    QString oFileName;
    QString oLastError;
    bool oEditFailed = false;            // an edit since the last save could not be made
    quorvel::tags::TWorkingCopy oCopy;   // working copy of the edit session
    std::unique_ptr<TagLib::File> oEdit; // open on oCopy
};

namespace quorvel {

// "flac", "mp3", ".MP3 " ... (one leading dot, blanks and case ignored).
TEnumAudioFormats DefineAudioTypeFromExt(const QString& fExt);
TEnumAudioFormats DefineAudioType(const QString& fFilePath);
TEnumTaggingModel DefineTaggingModel(const QString& fFilePath);
// The object for a format; nullptr for eafUnknown.
std::unique_ptr<TAudioFile> CreateAudioFile(TEnumAudioFormats fFormat);
std::unique_ptr<TAudioFile> CreateAudioFileFor(const QString& fFilePath);
bool IsDefined(const QString& fFilePath, bool fWithWav = true);
// "flac~mp3~m4a~wma~ape~mp4~wav~aif~aiff"
QString SupportedTypes();
QStringList SupportedExtensions(); // the nine extensions
// Caption of a file type code ("MP3", "FLAC", "AIFF" ...).
QString FileTypeCaption(int fCode);

// Blanks fTags, then reads the file into it; true when read.
bool GetTags(const QString& fFileName, TAudioDataRead& fTags, bool fWithEmbeddedCover);
// Writes every tag kind of fTags into the file and, with fWithEmbeddedCover,
// its cover bytes as front cover ("FrontCover"); true when saved.
bool SetTags(const QString& fFileName, const TAudioDataRead& fTags, bool fWithEmbeddedCover);
bool GetEmbeddedCover(const QString& fFilePath, QByteArray& fStream);
bool GetEmbeddedCover(const QString& fFilePath, QImage& fPicture);

} // namespace quorvel
