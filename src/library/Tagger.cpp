/*
 * Reads and writes tags through one reusable format object per audio format, picked from the
 * file's type, and runs the loops that list scan folders and read what they hold. Single reads
 * pass through ReadAFile and writes through writeFile, both turning exceptions into false. The
 * full import lists into Files, then takes records in order from a TTagReadAhead, whose threads
 * use format objects of their own. AudioData is the shared working record, overwritten by indexed
 * reads, FindCommonTags and the import. oUndoStrm gathers the records read with etrBackup, between
 * BackUpStart and BackUpEnd.
 */
#include "Tagger.h"

#include "AudioFile.h"
#include "FileScannerIOUtils.h"
#include "TagReadAhead.h"
#include "TrackXml.h"
#include "UserMessages.h"
#include "XMLClassic.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <thread>

using quorvel::library::TReadItem;
using quorvel::library::TTagReadAhead;

TTagger::TTagger() {
    for (int f = eafflac; f <= eafaiff; ++f)
        if (f != eafmp4)
            oAudioFiles[size_t(f)] = quorvel::CreateAudioFile(static_cast<TEnumAudioFormats>(f));
}

TTagger::~TTagger() = default;

// The pointer stays owned by oAudioFiles, and callers must test it for null.
TAudioFile* TTagger::fileObject(TEnumAudioFormats fFormat) {
    if (fFormat <= eafUnknown || int(fFormat) >= int(oAudioFiles.size()))
        return nullptr;
    return oAudioFiles[size_t(fFormat)].get();
}

// An explicit ReadThreads is used uncapped. Otherwise the core count is held between 1 and 8: 16
// cores give 8, and an unknown count, reported as 0, gives 1.
int TTagger::EffectiveReadThreads() const {
    if (ReadThreads > 0)
        return ReadThreads;
    const int hw = int(std::thread::hardware_concurrency());
    return hw < 1 ? 1 : (hw > 8 ? 8 : hw);
}

bool TTagger::ReadAFile(const QString& fFilePath, TAudioDataRead& fAudioData, TenumTaggerReadSet fOptions) {
    TAudioFile* obj = fileObject(quorvel::DefineAudioType(fFilePath));
    if (!obj || !QFileInfo::exists(fFilePath))
        return false;
    try {
        obj->SetFileName(fFilePath);
        if (!obj->GetAll(fAudioData, fOptions.Contains(etrReadCover)))
            return false;
        // Placed after GetAll, so a record whose read failed does not enter the undo log.
        if (fOptions.Contains(etrBackup))
            fAudioData.WriteXMLToStream(oUndoStrm, -1);
    } catch (...) {
        return false;
    }
    return true;
}

bool TTagger::ReadAFile(int fndx, TenumTaggerReadSet fOptions) {
    if (fndx < 0 || fndx >= Files.size())
        return false;
    return ReadAFile(Files.at(fndx), AudioData, fOptions);
}

bool TTagger::ReadFirstFileEmbeddedCover(QImage& fPicture) {
    if (Files.isEmpty())
        return false;
    return quorvel::GetEmbeddedCover(Files.first(), fPicture);
}

// One unreadable file makes the result false and leaves AudioData blank, though the other files
// are still read, logged for undo and reported as progress. All records are held in memory until
// the end.
bool TTagger::FindCommonTags() {
    std::vector<TAudioDataRead> records(size_t(Files.size()));
    bool allRead = true;
    for (int i = 0; i < Files.size(); ++i) {
        if (!ReadAFile(Files.at(i), records[size_t(i)], {etrBackup}))
            allRead = false;
        CallText(ShowProgressCallBack, QStringLiteral("(%1) %2").arg(i + 1).arg(Files.at(i)));
    }
    AudioData.blank();
    if (!allRead || records.empty())
        return false;
    if (records.size() == 1) {
        AudioData.AssignTags(records[0]);
        return true;
    }
    AudioData.Intersection(records[0], records[1]);
    for (size_t i = 2; i < records.size(); ++i) {
        // The running result is copied first because AudioData would otherwise be both input and
        // destination. For files A, B and C it holds what A and B share, then what that shares
        // with C.
        TAudioDataRead acc;
        acc.AssignTags(AudioData);
        AudioData.Intersection(acc, records[i]);
    }
    return true;
}

bool TTagger::writeFile(const QString& fFilePath, const TAudioDataWrite& fAudioData,
                        const std::function<bool(TAudioFile&)>& fSave) {
    TAudioFile* obj = fileObject(quorvel::DefineAudioType(fFilePath));
    if (!obj)
        return false;
    try {
        obj->SetFileName(fFilePath);
        if (!obj->SetAll(fAudioData)) {
            // The format object is kept for later files, so edits that will not be saved are
            // dropped here.
            obj->Discard();
            return false;
        }
        return fSave(*obj);
    } catch (...) {
        obj->Discard();
        return false;
    }
}

bool TTagger::SaveFile(const QString& fFilePath, const TAudioDataWrite& fAudioData) {
    return writeFile(fFilePath, fAudioData, [](TAudioFile& fFile) { return fFile.SaveFile(); });
}

bool TTagger::SaveFileToCopy(const QString& fFilePath, const TAudioDataWrite& fAudioData,
                             quorvel::tags::TWorkingCopy& fCopy) {
    // Cleared first, so a failure before the save step does not leave the caller holding an
    // earlier copy.
    fCopy = {};
    return writeFile(fFilePath, fAudioData, [&fCopy](TAudioFile& fFile) { return fFile.SaveToWorkingCopy(fCopy); });
}

void TTagger::SaveFile(int fndx) {
    if (fndx >= 0 && fndx < Files.size())
        SaveFile(Files.at(fndx), AudioData);
}

bool TTagger::SaveFirstFile() {
    if (Files.isEmpty())
        return false;
    AudioData.SetAll(true);
    const bool ok = SaveFile(Files.first(), AudioData);
    // Reloads AudioData from the file whether or not the save worked; the result returned is the
    // save's alone.
    ReadAFile(Files.first(), AudioData, {etrReadCover});
    return ok;
}

// The record is read from the file first and the rating set in it; a file that cannot be read is
// not written.
bool TTagger::SetRating(const QString& fFileName, const QString& fRating) {
    TAudioDataWrite rec;
    if (!ReadAFile(fFileName, rec, {}))
        return false;
    rec.UpDateRatingOnly(fRating);
    return SaveFile(fFileName, rec);
}

// Empties the log, so an earlier round must be used before this call. Reads with etrBackup then
// append to it until BackUpEnd closes the block.
void TTagger::BackUpStart() {
    oUndoStrm.clear();
    TXMLAudio::BeginBlockDeclaration(oUndoStrm);
}

void TTagger::BackUpEnd() {
    TXMLAudio::EndBlockDeclaration(oUndoStrm);
}

QStringList TTagger::LinksOfText(const QString& fText) {
    // Unencrypted web addresses only, lower-case scheme, case-sensitive.
    static const QRegularExpression re(QStringLiteral("http://[A-Za-z0-9.\\-]+\\.[A-Za-z]{2,3}(/\\S*)?"));
    QStringList out;
    // The pair \r\n stands first in the pattern so that it splits once instead of giving an extra
    // empty line.
    const QStringList lines = fText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& line : lines) {
        // Finds the first occurrence only, so a line yields at most one link.
        const QRegularExpressionMatch m = re.match(line);
        if (!m.hasMatch())
            continue;
        const QString link = m.captured(0).trimmed();
        if (!link.isEmpty())
            out << link;
    }
    return out;
}

void TTagger::GetLinks(const QString& fAudioFilePath, QStringList& fLinks) {
    // The indexed read works on Files and AudioData, so the caller's file list and working record
    // are both replaced.
    Files = QStringList{fAudioFilePath};
    if (!ReadAFile(0, {}))
        return;
    for (const QString& l : LinksOfText(AudioData.Tag(etComments)))
        if (!fLinks.contains(l))
            fLinks << l;
}

// Stops at the first file that breaks a rule and keeps what was appended before it: when the third
// file has a different model, the result is 2 with the tags of the first two in the lists.
quint16 TTagger::ListAudioAllTags(QStringList& fListTags, QStringList& fListValue,
                                  TEnumTaggingModel& fTagModel) {
    fTagModel = etgUnknown;
    if (Files.isEmpty())
        return 1;
    const TEnumTaggingModel first = quorvel::DefineTaggingModel(Files.first());
    for (const QString& f : std::as_const(Files)) {
        if (first == etgUnknown)
            return 2;
        if (!QFileInfo::exists(f))
            return 1;
        if (quorvel::DefineTaggingModel(f) != first)
            return 2;
        TAudioFile* obj = fileObject(quorvel::DefineAudioType(f));
        if (!obj)
            return 2;
        QStringList labels, values;
        obj->SetFileName(f);
        obj->ListAllTags(labels, values, true);
        fListTags << labels;
        fListValue << values;
        fTagModel = first;
    }
    return 0;
}

QStringList TTagger::ScanFolders() const {
    if (!OverrideScanFolders.isEmpty())
        return OverrideScanFolders;
    // The settings are loaded again at each call; when they cannot be loaded the list is empty and
    // no folder is walked.
    TXMLClassic xml(AppName);
    if (!xml.LoadFile())
        return {};
    return xml.GetUserScanPaths();
}

QStringList TTagger::ScanMasks() const {
    if (!OverrideFormats.isEmpty())
        return TFileScannerIOUtils::NormaliseMasks(OverrideFormats);
    TXMLClassic xml(AppName);
    if (!xml.LoadFile())
        return {};
    return TFileScannerIOUtils::NormaliseMasks(xml.GetUserAudioFormats());
}

QString TTagger::FolderErrorText(const QString& fLog) {
    return QStringLiteral("These directories:\n\n") + fLog +
           QStringLiteral("\n\nCannot be read!\nEither they are empty, corrupted or do not exist\n"
                          "Try to change their names and try again");
}

// fCB gets a root's files before the next root is walked, so a false result can follow folders
// already handed over.
bool TTagger::ReadAllFilesFromXMLByFolder(const TProcessFolder& fCB) {
    if (stopped())
        return false;
    CallText(ShowProgressCallBackTitle, QStringLiteral("Listing Audio files"));
    const QStringList masks = ScanMasks();
    QString log;
    bool ok = true;
    NotTaken.clear();
    for (const QString& root : ScanFolders()) {
        if (stopped()) {
            ok = false;
            break;
        }
        // A new scanner per root keeps its list, log and refused files to that root alone.
        TFileScannerIOUtils s(false);
        s.oRootFolders = QStringList{root};
        // With no masks, a pattern is given that matches only names ending in .none.
        s.oFilesExtentions = masks.isEmpty() ? QStringList{QStringLiteral("*.none")} : masks;
        s.PToStop = oStop;
        s.WalkStats = WalkStats;
        s.SetActions({escaddlist});
        if (!s.SearchfilesRecursively()) {
            ok = false;
            break;
        }
        log += s.GetLog();
        NotTaken += s.NotTaken();
        QStringList taken;
        taken.reserve(s.List().size());
        for (const QString& f : s.List()) {
            // The slash position equals the folder's length without it: in "/music/a.mp3" it is 6,
            // and the name has 12 - 6 - 1 = 5 characters. A length equal to the limit is accepted.
            const qsizetype slash = f.lastIndexOf(QLatin1Char('/'));
            if ((MaxFolderChars > 0 && slash > MaxFolderChars) ||
                (MaxNameChars > 0 && f.size() - slash - 1 > MaxNameChars))
                NotTaken.append({f, quorvel::library::PathTooLongReason()});
            else
                taken << f;
        }
        fCB(taken);
    }
    if (!log.isEmpty()) {
        if (ShowFolderErrors)
            ShowFolderErrors(FolderErrorText(log));
        else
            quorvel::ShowWarning(FolderErrorText(log));
    }
    return ok && !stopped();
}

bool TTagger::ReadAllFilesFromXML(const TProcessFile& fCB) {
    return ReadAllFilesFromXMLByFolder([&](const QStringList& fFiles) {
        for (const QString& f : fFiles) {
            // This leaves only the current folder's loop; the walk's own test of the flag ends the
            // rest and makes the result false.
            if (stopped())
                return;
            fCB(f);
        }
    });
}

bool TTagger::ReadAllFilesFromXML(TenumTaggerReadSet fOptions) {
    if (stopped())
        return false;
    Files.clear();
    const bool listed = ReadAllFilesFromXMLByFolder([this](const QStringList& fFiles) {
        for (const QString& f : fFiles) {
            Files << f;
            if (Files.size() % 50 == 0)
                CallText(ShowProgressCallBack, QStringLiteral("(%1) %2").arg(Files.size()).arg(f));
        }
    });
    if (!listed || stopped())
        return false;
    if (BeforeReading)
        BeforeReading();
    CallText(ShowProgressCallBackTitle, QStringLiteral("Reading Audio files metadata"));
    return ReadAllFromFiles(fOptions);
}

bool TTagger::ReadAllFromFiles(TenumTaggerReadSet fOptions) {
    if (Files.isEmpty())
        return true;
    const bool withCover = fOptions.Contains(etrReadCover);
    // The thread that takes the records (writing the library, filling a
    // list) goes first: the readers give way to it. They may run a few
    // hundred files ahead, so that they go on while a commit of the library
    // writes its pages.
    TTagReadAhead reader(Files, withCover, EffectiveReadThreads(), 256, ReadExtra, true);
    TReadItem item;
    for (int i = 0; i < Files.size(); ++i) {
        // Breaking out is enough: the destructor of reader stops and joins the workers and drops
        // the records not taken.
        if (stopped())
            break;
        CallText(ShowProgressCallBack, QStringLiteral("(%1) %2").arg(i + 1).arg(Files.at(i)));
        if (!reader.Next(item))
            break;
        // A failed file still uses up its position, which keeps i in step with the reader.
        if (!item.Ok)
            continue;
        if (fOptions.Contains(etrBackup))
            item.Data.WriteXMLToStream(oUndoStrm, -1);
        // Set before the callbacks, so that they find the current record in AudioData as well.
        AudioData.Assign(item.Data);
        if (DisplayItemCallBack)
            DisplayItemCallBack(item);
        else if (DisplayTagDataCallBack)
            DisplayTagDataCallBack(item.Path, item.Data);
    }
    // Also reached after a stop, so true does not mean that the whole list was read.
    return true;
}
