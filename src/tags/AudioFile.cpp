/*
 * Reads and edits the tags, cover and audio properties of one file, leaving the format-specific
 * steps to virtual hooks, and holds the free functions that pick a format class from the file
 * extension. Reads open the file read-only unless an edit session is pending, in which case they
 * see the unsaved edits; GetAll instead drops the session first. The first edit opens a working
 * copy, later edits share it, and SaveFile writes it and puts it in the file's place. SetFileName
 * has to come before any other operation, because every open uses the remembered path.
 */
#include "AudioFile.h"

#include "AudioFormats.h"
#include "CoverImages.h"
#include "FFmpegInput.h"
#include "LogDebug.h"
#include "UserMessages.h"
#include "WorkingCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <taglib/audioproperties.h>
#include <taglib/tfile.h>

#include <cmath>

namespace {

QString channelModeText(int fChannels) {
    switch (fChannels) {
    case 0:
        return QStringLiteral("Unknown");
    case 1:
        return QStringLiteral("Mono");
    case 2:
        return QStringLiteral("Stereo");
    default:
        return QStringLiteral("Multi Ch.");
    }
}

QString lastAccessText(const QDateTime& fTime) {
    // The C locale keeps month names in English whatever the user's settings, for example "05 Mar
    // 2024 14:03:09".
    return QLocale::c().toString(fTime, QStringLiteral("dd MMM yyyy hh:mm:ss"));
}

// The kind of cover bytes: their signature when it is a known one (pictures
// are often labelled with the wrong MIME type), else what the label says.
TGraphicType refinedKind(TGraphicType fFromMime, const QByteArray& fBytes) {
    const TGraphicType k = quorvel::GraphicTypeFromBytes(fBytes);
    // A label of PNG on bytes with a JPEG signature gives JPEG; bytes without a known signature
    // keep the label's kind.
    return k == TGraphicType::None || k == TGraphicType::Other ? fFromMime : k;
}

const QDateTime& year1900() {
    static const QDateTime t(QDate(1900, 1, 1), QTime(0, 0));
    return t;
}

} // namespace

TAudioFile::TAudioFile(TEnumAudioFormats fFormat, int fTypeCode)
    : oMapping(quorvel::CurrentTagMapping()), oFormat(fFormat), oTypeCode(fTypeCode) {}

// Unsaved edits are discarded with the object. The destructor is defined here because the header
// only forward-declares TagLib::File, and destroying oEdit needs the complete type.
TAudioFile::~TAudioFile() {
    dropSession();
}

void TAudioFile::SetFileName(const QString& fFilePath) {
    dropSession();
    oFileName = fFilePath;
    oLastError.clear();
    // A missing file, or a path that is a folder, gets code 0, whose caption is "Unknown". The
    // check is made once here and not repeated when the file appears later.
    oFileType = QFileInfo(fFilePath).isFile() ? oTypeCode : 0;
}

QString TAudioFile::FileType() const {
    return quorvel::FileTypeCaption(oFileType);
}

// Fills only the file system fields. It expects a record that has just been blanked: for a missing
// path it sets two dates and leaves the rest as they are, so FileDate stays invalid.
void TAudioFile::readFileProperties(TAudioDataRead& fValue) const {
    const QFileInfo fi(oFileName);
    if (!fi.exists()) {
        fValue.DateCreated = year1900();
        fValue.DateLastAccessed = lastAccessText(year1900());
        return;
    }
    fValue.FileDate = fi.lastModified();
    fValue.DateModified = fi.lastModified();
    // Not every file system records a creation time; the metadata change time stands in when there
    // is none.
    fValue.DateCreated = fi.birthTime().isValid() ? fi.birthTime() : fi.metadataChangeTime();
    fValue.DateLastAccessed = lastAccessText(fi.lastRead());
    // Rounded to whole kilobytes: 1536 bytes give 2, and 500 bytes give 0.
    fValue.FileSizeInKB = std::round(static_cast<double>(fi.size()) / 1024.0);
}

// A file is taken as audio of its format when the tag library finds its audio
// stream; a zero-byte, cut or foreign file is not read and never written.
bool TAudioFile::isUsable(TagLib::File& fFile) const {
    const TagLib::AudioProperties* p = fFile.audioProperties();
    // A sample rate of 0 means that the container was parsed but no audio stream was understood.
    return hasReadableTags(fFile) && p && p->sampleRate() > 0;
}

// Tries the tag library first and FFmpeg only when the tags are readable but the audio is not.
// fValue is written only in the FFmpeg case; after a plain success the caller has to take the
// properties from the tag library itself.
bool TAudioFile::readableFile(TagLib::File& fFile, bool& fFromFFmpeg, TAudioDataRead* fValue) const {
    fFromFFmpeg = false;
    if (!fFile.isValid())
        return false;
    if (isUsable(fFile))
        return true;
    // The tag library read the container but not its audio (TagLib 1.13 gives
    // no codec and a rate of 0 for some ALAC files FFmpeg writes): FFmpeg
    // decides whether there is audio, and gives its properties.
    quorvel::TFFmpegAudio a;
    if (!hasReadableTags(fFile) || !quorvel::ReadFFmpegAudio(oFileName, a))
        return false;
    fFromFFmpeg = true;
    // Callers that only need a yes or no pass null.
    if (!fValue)
        return true;
    fValue->DurationSec = a.DurationSec;
    // Rounded to the nearest second before formatting: 186.6 s becomes 187, shown as "03:07".
    fValue->StrDuration = quorvel::FormatDuration(int(std::lround(a.DurationSec)));
    fValue->BitRate = a.BitRateKbps;
    fValue->SampleRate = a.SampleRate;
    fValue->ChannelMode = channelModeText(a.Channels);
    const bool lossless = a.Codec == QLatin1String("alac") || a.Codec == QLatin1String("flac") ||
                          a.Codec.startsWith(QLatin1String("pcm_"));
    // Bit depth has a meaning only for lossless codecs, so the others report 0, the record's value
    // for unknown.
    fValue->BitDepth = lossless ? a.BitsPerSample : 0;
    if (oFormat == eafm4a)
        fValue->Version = a.Codec == QLatin1String("alac")  ? QStringLiteral("ALAC")
                          : a.Codec == QLatin1String("aac") ? QStringLiteral("AAC")
                                                            : QStringLiteral("MP4");
    return true;
}

void TAudioFile::readAudioProperties(TagLib::File& fFile, TAudioDataRead& fValue) {
    const TagLib::AudioProperties* p = fFile.audioProperties();
    if (!p)
        return;
    fValue.DurationSec = p->lengthInMilliseconds() / 1000.0;
    fValue.StrDuration = quorvel::FormatDuration(p->lengthInSeconds());
    fValue.BitRate = p->bitrate();
    fValue.SampleRate = p->sampleRate();
    fValue.ChannelMode = channelModeText(p->channels());
}

bool TAudioFile::saveTagLibFile(TagLib::File& fFile) {
    return fFile.save();
}

QString TAudioFile::mimeOfPictureFile(const QString&, TGraphicType fKind) const {
    return quorvel::FromGraphicTypeToMime(fKind);
}

void TAudioFile::showSaveError() const {
    quorvel::DebugTrace(QStringLiteral("Error saving tag: ") + oFileName + QStringLiteral(" ") + oLastError);
}

bool TAudioFile::GetAll(TAudioDataRead& fValue, bool fGetCover) {
    // Pending edits go first, so the record shows what is on disk and not what was about to be
    // saved.
    dropSession();
    oLastError.clear();
    fValue.blank();
    fValue.FilePath = oFileName;
    auto fail = [&](const QString& fWhy) {
        setError(fWhy);
        quorvel::DebugTrace(QStringLiteral("Cannot read ") + oFileName + QStringLiteral(": ") + fWhy);
        // Error blanks the record, so the path has to be set again after it.
        fValue.Error();
        fValue.FilePath = oFileName;
        return false;
    };
    const QFileInfo fi(oFileName);
    if (!fi.isFile()) {
        fail(QStringLiteral("file not found"));
        // Has to follow fail, whose blanking would wipe the dates set here.
        readFileProperties(fValue);
        return false;
    }
    std::unique_ptr<TagLib::File> file = openFile(oFileName, true, true);
    bool fromFFmpeg = false;
    // FFmpeg's values go into a record of their own, since which source applies is known only once
    // readableFile returns; the needed fields are then copied one by one.
    TAudioDataRead ffmpeg;
    if (!file || !readableFile(*file, fromFFmpeg, &ffmpeg))
        return fail(QStringLiteral("not a readable %1 file").arg(quorvel::FileTypeCaption(oTypeCode)));
    readFileProperties(fValue);
    fValue.AudioType = FileType();
    if (fromFFmpeg) {
        fValue.DurationSec = ffmpeg.DurationSec;
        fValue.StrDuration = ffmpeg.StrDuration;
        fValue.BitRate = ffmpeg.BitRate;
        fValue.SampleRate = ffmpeg.SampleRate;
        fValue.ChannelMode = ffmpeg.ChannelMode;
        fValue.BitDepth = ffmpeg.BitDepth;
        fValue.Version = ffmpeg.Version;
    } else {
        readAudioProperties(*file, fValue);
    }
    if (!readTags(*file, fValue))
        return fail(QStringLiteral("the tag cannot be read"));
    fValue.IsCoverEmbedded = hasFrontCover(*file);
    if (fGetCover) {
        if (fValue.IsCoverEmbedded) {
            QByteArray bytes;
            // refinedKind takes bytes by reference, and readFrontCover fills them before its body
            // runs, so the signature check sees the loaded picture.
            const TGraphicType kind = refinedKind(readFrontCover(*file, bytes), bytes);
            fValue.CoverInMem = bytes;
            fValue.GraphicType = kind;
            int w = 0, h = 0;
            quorvel::MeasureImage(kind, bytes, w, h);
            fValue.CoverWidth = w;
            fValue.CoverHeight = h;
        } else {
            // Without an embedded cover, the picture file named in the record's own tag is loaded.
            // This is why readTags has to run before the cover step; IsCoverEmbedded stays false
            // and tells the two sources apart.
            int w = 0, h = 0;
            fValue.GraphicType =
                quorvel::LoadPictureFile(fValue.Tag(etPictureFileName).trimmed(), fValue.CoverInMem, w, h);
            fValue.CoverWidth = w;
            fValue.CoverHeight = h;
        }
    }
    return true;
}

// The returned pointer is owned either by oEdit or by fHold, so the caller must keep fHold alive
// while using it and must not delete it. With a pending session fHold stays empty. Null means a
// missing or unreadable file.
TagLib::File* TAudioFile::readSession(std::unique_ptr<TagLib::File>& fHold, bool) {
    if (oEdit)
        return oEdit.get();
    if (!QFileInfo(oFileName).isFile())
        return nullptr;
    fHold = openFile(oFileName, true, true);
    bool fromFFmpeg = false;
    if (!fHold || !readableFile(*fHold, fromFFmpeg, nullptr)) {
        fHold.reset();
        return nullptr;
    }
    return fHold.get();
}

// Opens the working copy on the first edit and returns the same open file for each later one, so
// several edits end up in one save. On failure it returns null with the reason in LastError.
TagLib::File* TAudioFile::editSession() {
    if (oEdit)
        return oEdit.get();
    // Set ahead of the steps that can fail, so that each early return leaves it set and the next
    // save reports false instead of "nothing to save".
    oEditFailed = true; // until the working copy is open
    QString error;
    quorvel::tags::TWorkingCopy copy = quorvel::tags::MakeWorkingCopy(oFileName, &error);
    if (!copy.IsValid()) {
        setError(error);
        return nullptr;
    }
    std::unique_ptr<TagLib::File> file = openFile(copy.Path, false, true);
    // Stricter than the test for reading: a file whose audio only FFmpeg understands can be read
    // but is refused here, so it is never rewritten.
    if (!file || !file->isValid() || file->readOnly() || !isUsable(*file)) {
        quorvel::tags::DiscardWorkingCopy(copy);
        setError(QStringLiteral("not a writable %1 file").arg(quorvel::FileTypeCaption(oTypeCode)));
        return nullptr;
    }
    oCopy = std::move(copy);
    oEdit = std::move(file);
    oEditFailed = false;
    return oEdit.get();
}

void TAudioFile::dropSession() {
    oEditFailed = false;
    // The file object is closed before its working copy is discarded, since some platforms,
    // Windows among them, do not delete a file that is still open.
    oEdit.reset();
    quorvel::tags::DiscardWorkingCopy(oCopy);
    oCopy = {};
}

void TAudioFile::Discard() {
    dropSession();
}

bool TAudioFile::SetAll(const TAudioDataWrite& fValue) {
    TagLib::File* f = editSession();
    return f && writeTags(*f, fValue);
}

bool TAudioFile::SaveToWorkingCopy(quorvel::tags::TWorkingCopy& fCopy) {
    fCopy = {};
    // No session means either that nothing was edited or that the session could not be opened; the
    // flag tells which. It is cleared as it is read, so a failure is reported once and a second
    // call returns true.
    if (!oEdit) {
        const bool failed = oEditFailed;
        oEditFailed = false;
        return !failed;
    }
    const bool ok = saveTagLibFile(*oEdit);
    oEdit.reset(); // closes the working copy
    if (!ok) {
        setError(QStringLiteral("the tag library could not write the tag"));
        // Discards the half-written copy. It leaves oLastError alone, so the message set above is
        // still there for showSaveError.
        dropSession();
        showSaveError();
        return false;
    }
    fCopy = std::move(oCopy);
    // The caller owns the working copy from here on. Emptying the member keeps a later
    // dropSession, including the destructor's, from discarding a file that is no longer this
    // object's.
    oCopy = {};
    return true;
}

bool TAudioFile::SaveFile() {
    quorvel::tags::TWorkingCopy copy;
    if (!SaveToWorkingCopy(copy))
        return false;
    if (!copy.IsValid())
        return true; // nothing was edited
    QString error;
    if (quorvel::tags::ReplaceWithWorkingCopy(copy, &error))
        return true;
    setError(error);
    showSaveError();
    return false;
}

bool TAudioFile::DeleteTag(const QString& fTag) {
    TagLib::File* f = editSession();
    return f && deleteField(*f, fTag);
}

TGraphicType TAudioFile::ReadCoverGraphic(QByteArray& fStream) {
    fStream.clear();
    std::unique_ptr<TagLib::File> hold;
    TagLib::File* f = readSession(hold, false);
    if (!f || !takesCovers())
        return TGraphicType::None;
    return refinedKind(readFrontCover(*f, fStream), fStream);
}

bool TAudioFile::embedPictureFile(TagLib::File& fFile, const QString& fPath, const QString& fDescription,
                                  bool fReplace) {
    // The picture is read before any cover is removed, so an unreadable picture file leaves the
    // existing covers in the tag.
    const QByteArray bytes = quorvel::ReadPictureFile(fPath);
    if (bytes.isEmpty()) {
        setError(QStringLiteral("cannot read the picture ") + fPath);
        return false;
    }
    TGraphicType kind = quorvel::GraphicTypeFromBytes(bytes);
    int w = 0, h = 0;
    quorvel::MeasureImage(kind, bytes, w, h);
    if (fReplace)
        removeFrontCovers(fFile);
    return addFrontCover(fFile, bytes, mimeOfPictureFile(fPath, kind), fDescription, w, h);
}

bool TAudioFile::WriteCoverGraphic(const QString& fFile, const QString& fAlbum) {
    if (!takesCovers())
        return false;
    TagLib::File* f = editSession();
    return f && embedPictureFile(*f, fFile, fAlbum, true);
}

bool TAudioFile::WriteCoverGraphic(const QByteArray& fStream, const QString& fAlbum) {
    // Checked before editSession, so a refused call does not create a working copy.
    if (!takesCovers() || fStream.isEmpty())
        return false;
    TagLib::File* f = editSession();
    if (!f)
        return false;
    const TGraphicType kind = quorvel::GraphicTypeFromBytes(fStream);
    int w = 0, h = 0;
    quorvel::MeasureImage(kind, fStream, w, h);
    removeFrontCovers(*f);
    return addFrontCover(*f, fStream, quorvel::FromGraphicTypeToMime(kind), fAlbum, w, h);
}

// The change stays in the edit session until SaveFile, so 1 means placed in the open tag, not yet
// on disk. Without fOverwrite a file that already has a front cover is left alone and gives 0.
int TAudioFile::EmbedCoverGraphic(const QString& fCoverFile, bool fOverwrite, const QString& fAlbum) {
    if (!takesCovers() || !quorvel::IsReadablePictureFile(fCoverFile))
        return -1;
    if (fOverwrite)
        return WriteCoverGraphic(fCoverFile, fAlbum) ? 1 : 0;
    {
        // The block ends the life of hold, which closes the read-only open before editSession
        // copies and opens the file for writing.
        std::unique_ptr<TagLib::File> hold;
        TagLib::File* f = readSession(hold, false);
        if (!f || hasFrontCover(*f))
            return 0;
    }
    TagLib::File* f = editSession();
    return f && embedPictureFile(*f, fCoverFile, fAlbum, false) ? 1 : 0;
}

bool TAudioFile::RemoveAllFrontCovers() {
    TagLib::File* f = editSession();
    return f && removeFrontCovers(*f);
}

bool TAudioFile::DeleteAllPictures() {
    TagLib::File* f = editSession();
    return f && removeAllPictures(*f);
}

bool TAudioFile::GetEmbeddedCover(QImage& fPicture) {
    QByteArray bytes;
    // Bytes of no recognised kind still go to Qt's decoder; only an empty result stops here.
    // fPicture is changed only after a successful decode.
    if (ReadCoverGraphic(bytes) == TGraphicType::None && bytes.isEmpty())
        return false;
    QImage img;
    if (!img.loadFromData(bytes))
        return false;
    fPicture = img;
    return true;
}

void TAudioFile::ListAllTags(QStringList& fTagLabels, QStringList& fTagValues, bool fClear) {
    if (fClear) {
        fTagLabels.clear();
        fTagValues.clear();
    }
    std::unique_ptr<TagLib::File> hold;
    if (TagLib::File* f = readSession(hold, false))
        listTags(*f, fTagLabels, fTagValues);
}

bool TAudioFile::applyCoverChoice(TagLib::File& fFile, const TAudioDataWrite& fValue) {
    if (!takesCovers())
        return false;
    // Embedding is tested first, so it wins when both choices are set, and it replaces the old
    // front covers by itself.
    if (fValue.Embeddable() && fValue.EmbedCover)
        return embedPictureFile(fFile, fValue.Tag(etPictureFileName).trimmed(), QStringLiteral("FrontCover"),
                                true);
    if (fValue.RemovableEmbedded() && fValue.RemoveCover)
        removeFrontCovers(fFile);
    // Also reached after a removal: true is kept for an embedded picture, because the caller
    // clears its picture field on true.
    return false;
}

namespace quorvel {

TEnumAudioFormats DefineAudioTypeFromExt(const QString& fExt) {
    // The outer blanks go before the dot is tested: " .MP3 " becomes ".MP3", then "MP3", then
    // "mp3". Only one dot is removed, so "..mp3" is unknown.
    QString e = fExt.trimmed();
    if (e.startsWith(QLatin1Char('.')))
        e.remove(0, 1);
    e = e.toLower();
    if (e == QLatin1String("flac"))
        return eafflac;
    if (e == QLatin1String("m4a") || e == QLatin1String("mp4"))
        return eafm4a;
    if (e == QLatin1String("wma"))
        return efawma;
    if (e == QLatin1String("wav"))
        return eafwav;
    if (e == QLatin1String("aif") || e == QLatin1String("aiff"))
        return eafaiff;
    if (e == QLatin1String("ape"))
        return eafApe;
    if (e == QLatin1String("mp3"))
        return eafmp3;
    return eafUnknown;
}

TEnumAudioFormats DefineAudioType(const QString& fFilePath) {
    // Only the last path component is searched, so a dot in a folder name does not count:
    // "/my.music/track" is unknown, while "song.live.FLAC" gives "FLAC".
    const QString name = QFileInfo(fFilePath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return eafUnknown;
    return DefineAudioTypeFromExt(name.mid(dot + 1, 8).trimmed());
}

TEnumTaggingModel DefineTaggingModel(const QString& fFilePath) {
    switch (DefineAudioType(fFilePath)) {
    case eafflac:
    case eafApe:
        return etgVorbis;
    case efawma:
        return etgWma;
    case eafmp3:
    case eafwav:
    case eafaiff:
        return etgID3V2;
    case eafm4a:
    case eafmp4:
        return etgApple;
    default:
        return etgUnknown;
    }
}

// A new format needs a case here as well as in DefineAudioTypeFromExt, DefineTaggingModel and
// SupportedExtensions; these lists are kept by hand.
std::unique_ptr<TAudioFile> CreateAudioFile(TEnumAudioFormats fFormat) {
    switch (fFormat) {
    case eafflac:
        return std::make_unique<TFlacFile3d>();
    case eafmp3:
        return std::make_unique<Tmp3File>();
    case eafm4a:
    case eafmp4:
        return std::make_unique<TM4aFile>();
    case efawma:
        return std::make_unique<TWmaFile>();
    case eafApe:
        return std::make_unique<TAPEFile>();
    case eafwav:
        return std::make_unique<TWavFile>();
    case eafaiff:
        return std::make_unique<TAIFFFile>();
    default:
        return nullptr;
    }
}

std::unique_ptr<TAudioFile> CreateAudioFileFor(const QString& fFilePath) {
    return CreateAudioFile(DefineAudioType(fFilePath));
}

bool IsDefined(const QString& fFilePath, bool) {
    return DefineAudioType(fFilePath) != eafUnknown;
}

QStringList SupportedExtensions() {
    return {QStringLiteral("flac"), QStringLiteral("mp3"), QStringLiteral("m4a"),
            QStringLiteral("wma"),  QStringLiteral("ape"), QStringLiteral("mp4"),
            QStringLiteral("wav"),  QStringLiteral("aif"), QStringLiteral("aiff")};
}

QString SupportedTypes() {
    return SupportedExtensions().join(QLatin1Char('~'));
}

QString FileTypeCaption(int fCode) {
    static const char* const kCaptions[] = {"Unknown", "MP3",        "WMA", "APE", "FLAC",
                                            "WAV",     "OGG VORBIS", "MPP", "AAC", "MP4/M4A",
                                            "TTA",     "Wavpack",    "AIFF"};
    // The bound has to follow the table, whose last index is 12 ("AIFF"). Codes such as -1 or 13
    // fall back to "Unknown".
    if (fCode < 0 || fCode > 12)
        return QString::fromLatin1(kCaptions[0]);
    return QString::fromLatin1(kCaptions[fCode]);
}

// An unsupported or missing file leaves the record blank, whereas a file that GetAll cannot read
// leaves it in the Error state.
bool GetTags(const QString& fFileName, TAudioDataRead& fTags, bool fWithEmbeddedCover) {
    fTags.blank();
    std::unique_ptr<TAudioFile> f = CreateAudioFileFor(fFileName);
    if (!f || !QFileInfo(fFileName).isFile())
        return false;
    f->SetFileName(fFileName);
    return f->GetAll(fTags, fWithEmbeddedCover);
}

bool SetTags(const QString& fFileName, const TAudioDataRead& fTags, bool fWithEmbeddedCover) {
    std::unique_ptr<TAudioFile> f = CreateAudioFileFor(fFileName);
    if (!f || !QFileInfo(fFileName).isFile())
        return false;
    f->SetFileName(fFileName);
    TAudioDataWrite w;
    w.Assign(fTags);
    // Assign copies values but no modify flags, so every kind is flagged here. Kinds that are
    // empty in fTags are therefore flagged as well.
    w.SetAll(true);
    if (!f->SetAll(w))
        return false;
    // A cover that cannot be written stops the save, and the pending edits are dropped with f. For
    // eafApe the failure is accepted and the tags are still saved.
    if (fWithEmbeddedCover && !fTags.CoverInMem.isEmpty() &&
        !f->WriteCoverGraphic(fTags.CoverInMem, QStringLiteral("FrontCover")) && f->Format() != eafApe)
        return false;
    return f->SaveFile();
}

bool GetEmbeddedCover(const QString& fFilePath, QByteArray& fStream) {
    fStream.clear();
    std::unique_ptr<TAudioFile> f = CreateAudioFileFor(fFilePath);
    if (!f || !QFileInfo(fFilePath).isFile())
        return false;
    f->SetFileName(fFilePath);
    f->ReadCoverGraphic(fStream);
    // Success is judged by the bytes and not by the kind, so a cover of unknown kind still counts.
    return !fStream.isEmpty();
}

bool GetEmbeddedCover(const QString& fFilePath, QImage& fPicture) {
    QByteArray bytes;
    if (!GetEmbeddedCover(fFilePath, bytes))
        return false;
    QImage img;
    if (!img.loadFromData(bytes))
        return false;
    fPicture = img;
    return true;
}

} // namespace quorvel
