#include "TagEdit.h"

#include "DBObjectRoot.h"
#include "DBTitles.h"
#include "FtsRowFeed.h"
#include "LibCoreManager.h"
#include "LibLookups.h"
#include "LogDebug.h"
#include "Tagger.h"
#include "TagWriteBatch.h"
#include "TrackXml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSaveFile>

namespace quorvel::library {

namespace {

QDateTime modifiedAt(const QString& fPath) {
    return QFileInfo(fPath).lastModified();
}

QString stampsFile(const QString& fFile) {
    return fFile + QStringLiteral(".stamps");
}

bool saveBytes(const QString& fFile, const QByteArray& fBytes) {
    QDir().mkpath(QFileInfo(fFile).path());
    QSaveFile f(fFile);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(fBytes);
    return f.commit();
}

// The records of the files as the log holds them, in its order.
QList<TAudioDataWrite> loggedRecords(const TEditUndoLog& fLog) {
    QList<TAudioDataWrite> records;
    if (fLog.IsEmpty())
        return records;
    TXMLAudio xml;
    if (xml.LoadFromStream(fLog.Xml)) {
        xml.STOP_SCAN = false;
        xml.CB_ActOnAudioData = [&records](quint32, TAudioDataWrite& fData) {
            records << fData;
            return true;
        };
        xml.ReadTracks();
    }
    return records;
}

} // namespace

bool TEditUndoLog::IsEmpty() const {
    // BackUpStart/BackUpEnd leave the document's frame even when no file was logged.
    return !Xml.contains("<track>");
}

void TEditUndoLog::Clear() {
    Xml.clear();
    WrittenAt.clear();
}

bool TEditUndoLog::Save(const QString& fFile) const {
    QByteArray stamps;
    for (auto it = WrittenAt.cbegin(); it != WrittenAt.cend(); ++it)
        stamps += QByteArray::number(it.value().toMSecsSinceEpoch()) + '\t' + it.key().toUtf8() + '\n';
    return saveBytes(fFile, Xml) && saveBytes(stampsFile(fFile), stamps);
}

bool TEditUndoLog::Load(const QString& fFile) {
    Clear();
    QFile f(fFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A log holds one record per edited file: a few kilobytes each.
    constexpr qint64 kMaxLog = 256 * 1024 * 1024;
    if (f.size() > kMaxLog)
        return true;
    Xml = f.readAll();
    QFile s(stampsFile(fFile));
    if (s.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : s.readAll().split('\n')) {
            const qsizetype tab = line.indexOf('\t');
            if (tab <= 0)
                continue;
            bool ok = false;
            const qint64 ms = line.left(tab).toLongLong(&ok);
            if (ok)
                WrittenAt.insert(QString::fromUtf8(line.mid(tab + 1)), QDateTime::fromMSecsSinceEpoch(ms));
        }
    }
    return true;
}

TTagEdit::TTagEdit(TTagger& fTagger, TLibCoreManager* fManager) : oTagger(fTagger), oManager(fManager) {}

bool TTagEdit::libraryOpen() const {
    return oManager && oManager->Connected();
}

bool TTagEdit::Read(const QStringList& fFiles, TAudioDataWrite& fRecord, TEditUndoLog& fLog) {
    fLog.Clear();
    oTagger.Files = fFiles;
    oTagger.BackUpStart();
    oTagger.ShowProgressCallBack = Progress;
    bool ok = false;
    if (fFiles.size() == 1) {
        // The one file is logged too, so that "Undo edit" can put it back.
        ok = oTagger.ReadAFile(fFiles.first(), oTagger.AudioData, {etrBackup, etrReadCover});
    } else if (!fFiles.isEmpty()) {
        ok = oTagger.FindCommonTags();
    }
    oTagger.BackUpEnd();
    oTagger.ShowProgressCallBack = {};
    fLog.Xml = oTagger.oUndoStrm;
    fRecord.blank();
    fRecord.Assign(oTagger.AudioData);
    return ok;
}

qint64 TTagEdit::updateRow(const QString& fPath, const TAudioDataRead& fData, TSetEnumTags fChanged,
                           bool fCoverKept) {
    TDBTitles* titles = oManager->Titles();
    // The keys of the single-valued tags go with the row (as a scan writes
    // them); the album artists and instruments are linked after it.
    const TDBTitles::TKeyColumns keys = oManager->FlatKeyColumns(CutToSelectable(fChanged), fData);
    // The row is found and rewritten by one statement (prepared once for all
    // the files); an edit that leaves the cover alone keeps the row's cover
    // key, unless it had none.
    qint64 key = -1;
    QString storedCover;
    if (titles->EditRecordOfFile(fPath, fData, keys, fCoverKept, key, storedCover) != 1 || key < 0)
        return -1;
    if (fCoverKept && storedCover.isEmpty() && !titles->EditARecord(key, fPath, fData, keys))
        return -1;
    const TSetEnumTags multi = MultiValuedOf(CutToSelectable(fChanged));
    if (!multi.IsEmpty())
        oManager->RefreshSelectablesPartial({key}, multi, fData);
    return key;
}

void TTagEdit::endBatch(TFtsRowFeed& fFts, TSetEnumTags fChanged, bool fLookups) {
    oManager->Titles()->ReleaseScanStatements();
    oManager->Lookups()->FlushLinks();
    const TSetEnumTags selectable = fLookups ? CutToSelectable(fChanged) : TSetEnumTags();
    // The stray lookup rows go and the "( Unassigned )" rows come in the
    // rows' transaction: one commit (each waits for the disk) for all.
    if (!selectable.IsEmpty()) {
        oManager->DeleteStray(selectable);
        oManager->UnassignedLabel(selectable);
    }
    // The full-text entries (written on their own connection as the rows
    // were) are committed while the rows' commit waits for the disk.
    fFts.EndInput();
    oManager->DBObj()->SetWriteBatch(false);
    fFts.Finish();
    if (!selectable.IsEmpty())
        oManager->RefreshSelectablePanels(selectable);
}

TTagEditResult TTagEdit::Write(const QStringList& fFiles, const TAudioDataWrite& fRecord, TEditUndoLog& fLog,
                               const quorvel::TStopFlag* fStop) {
    TTagEditResult r;
    r.Changed = fRecord.Modify();
    fRecord.ModifiedValues(r.Changed, r.NewValues);
    if (r.Changed.IsEmpty() && !fRecord.RemoveCover)
        return r;
    // A file whose logged values are already those of the record is not
    // written again (a cover change always is).
    const bool coverChange = fRecord.ToModify[etPictureFileName] || fRecord.RemoveCover || fRecord.EmbedCover;
    QHash<QString, TAudioDataWrite> before;
    if (!coverChange)
        for (const TAudioDataWrite& logged : loggedRecords(fLog))
            before.insert(logged.FilePath, logged);
    auto unchanged = [&](const QString& fPath) {
        const auto it = before.constFind(fPath);
        if (it == before.cend() || !QFileInfo::exists(fPath))
            return false;
        for (int t = 0; t < kTagKindCount; ++t)
            if (fRecord.ToModify[t] && it->TagValues[t] != fRecord.TagValues[t])
                return false;
        return true;
    };
    QStringList toWrite;
    QList<int> positionOf;
    QList<bool> done(fFiles.size(), false);
    for (int i = 0; i < fFiles.size(); ++i)
        if (unchanged(fFiles.at(i))) {
            done[i] = true;
            r.Unchanged << fFiles.at(i);
        } else {
            positionOf << i;
            toWrite << fFiles.at(i);
        }
    // The rows follow what the files now hold: each file written is read
    // back (with its cover) by the thread that wrote it, and its row is
    // rewritten here while the other files are still being written.
    const bool withLibrary = libraryOpen();
    TDBObjectRoot* db = withLibrary ? oManager->DBObj() : nullptr;
    if (db)
        db->SetWriteBatch(true);
    QMap<int, qint64> rows; // by position in fFiles
    TFtsRowFeed fts(db ? oManager->FTS() : nullptr);
    auto rewriteRow = [&](int fPosition, const TAudioDataRead& fNow) {
        const qint64 key = updateRow(fFiles.at(fPosition), fNow, r.Changed, !coverChange);
        if (key < 0)
            return;
        rows.insert(fPosition, key);
        fts.Add(key, oManager->Titles()->FTSText(fNow));
    };
    int reported = 0;
    const QList<int> outcome = WriteTagsToFiles(
        toWrite, fRecord, TagWriteThreads(),
        [&](int fIndex, bool fWritten, TAudioDataRead* fNow) {
            const QString& path = toWrite.at(fIndex);
            CallText(Progress, QStringLiteral("(%1) %2").arg(++reported).arg(path));
            if (!fWritten)
                quorvel::DebugTrace(QStringLiteral("Tag edit: could not write ") + path);
            else if (db && fNow)
                rewriteRow(positionOf[fIndex], *fNow);
        },
        fStop,
        !withLibrary ? TTagReadBack::None : coverChange ? TTagReadBack::TagsAndCover : TTagReadBack::Tags);
    for (int j = 0; j < toWrite.size(); ++j) {
        if (outcome[j] < 0)
            r.Stopped = true;
        else if (outcome[j] == 0)
            r.Failed << toWrite.at(j);
        else
            done[positionOf[j]] = true;
    }
    // In list order; the stamps tell an undo whether a file changed since.
    for (int i = 0; i < fFiles.size(); ++i)
        if (done[i]) {
            r.Written << fFiles.at(i);
            fLog.WrittenAt.insert(fFiles.at(i), modifiedAt(fFiles.at(i)));
        }
    if (!db)
        return r;
    // The files left as they were: their rows follow them too.
    for (const QString& path : std::as_const(r.Unchanged)) {
        TAudioDataRead now;
        if (oTagger.ReadAFile(path, now, coverChange ? TenumTaggerReadSet{etrReadCover} : TenumTaggerReadSet{}))
            rewriteRow(int(fFiles.indexOf(path)), now);
    }
    for (const qint64 key : std::as_const(rows))
        r.Keys << key;
    endBatch(fts, r.Changed, !r.Keys.isEmpty());
    return r;
}

TUndoResult TTagEdit::Undo(TEditUndoLog& fLog, const std::function<bool(const QString&)>& fConfirm) {
    TUndoResult r;
    if (fLog.IsEmpty()) {
        fLog.Clear();
        return r;
    }
    QList<TAudioDataWrite> records = loggedRecords(fLog);
    const bool withLibrary = libraryOpen();
    if (withLibrary)
        oManager->DBObj()->SetWriteBatch(true);
    TFtsRowFeed fts(withLibrary ? oManager->FTS() : nullptr);
    int position = 0;
    for (TAudioDataWrite& logged : records) {
        const QString path = logged.FilePath;
        CallText(Progress, QStringLiteral("(%1) %2").arg(++position).arg(path));
        if (!QFileInfo::exists(path)) {
            r.Skipped << path;
            continue;
        }
        const auto stamp = fLog.WrittenAt.constFind(path);
        if (stamp != fLog.WrittenAt.cend() && modifiedAt(path) != stamp.value() && !(fConfirm && fConfirm(path))) {
            r.Skipped << path;
            continue;
        }
        TAudioDataRead current;
        if (!oTagger.ReadAFile(path, current, {etrReadCover})) {
            r.Failed << path;
            continue;
        }
        TSetEnumTags changed;
        TAudioDataRead unused;
        logged.HasChanged(current, changed, unused);
        // Only the tags that differ are written back (the others, empty
        // numbers included, stay as the file has them); the cover stays as
        // it is: the log holds tag values, not pictures.
        logged.IsCoverEmbedded = current.IsCoverEmbedded;
        logged.SetModify(changed);
        logged.EmbedCover = false;
        logged.RemoveCover = false;
        if (!changed.IsEmpty() && !oTagger.SaveFile(path, logged)) {
            r.Failed << path;
            continue;
        }
        r.Restored << path;
        r.Changed = TSetEnumTags::FromBits(r.Changed.Bits() | changed.Bits());
        if (!withLibrary || changed.IsEmpty())
            continue;
        // Each file gets its own values back: its row and links follow it
        // (unless its picture file name came back, the row keeps its cover key).
        const bool coverKept = !changed.Contains(etPictureFileName);
        TAudioDataRead now;
        if (!oTagger.ReadAFile(path, now, coverKept ? TenumTaggerReadSet{} : TenumTaggerReadSet{etrReadCover}))
            continue;
        const qint64 key = updateRow(path, now, changed, coverKept);
        if (key >= 0)
            fts.Add(key, oManager->Titles()->FTSText(now));
    }
    if (withLibrary)
        endBatch(fts, r.Changed, true);
    fLog.Clear();
    return r;
}

std::optional<TEnumTags> TagFromName(const QString& fName) {
    std::optional<TEnumTags> tag = quorvel::TagFromIdentifier(fName);
    if (!tag && !fName.startsWith(QLatin1String("et"), Qt::CaseInsensitive))
        tag = quorvel::TagFromIdentifier(QStringLiteral("et") + fName);
    return tag;
}

bool ParseTagAssignment(const QString& fText, TAudioDataWrite& fRecord, QString* fError) {
    const qsizetype eq = fText.indexOf(QLatin1Char('='));
    const QString name = eq < 0 ? fText : fText.left(eq).trimmed();
    const std::optional<TEnumTags> tag = TagFromName(name);
    if (eq < 0 || !tag) {
        if (fError)
            *fError = eq < 0 ? QStringLiteral("not TAG=VALUE: ") + fText : QStringLiteral("unknown tag: ") + name;
        return false;
    }
    fRecord.Tag(*tag) = fText.mid(eq + 1);
    fRecord.ToModify[*tag] = true;
    return true;
}

} // namespace quorvel::library
