#include "LibRefresh.h"

#include "CoverKey.h"
#include "DBCovers.h"
#include "DBObjectRoot.h"
#include "DBTitles.h"
#include "FTSLite.h"
#include "LibCoreManager.h"
#include "LibLookups.h"
#include "TagReadAhead.h"
#include "TitlesChanges.h"
#include "UnchangedFiles.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

using quorvel::library::TReadItem;

namespace {

// The cover digest the titles object stores for a record (same sources).
QString coverDigest(quorvel::covers::TCoverKeyCache& fCache, const TAudioDataRead& fData) {
    QString kind;
    return quorvel::covers::ComputeResize_ComputeMD5(fCache, fData, kind);
}

QString pictureFileOf(const TAudioDataRead& fData) {
    return fData.Tag(etPictureFileName).trimmed();
}

// The cover digest of a record just read, with the state of the picture file
// it names taken first: a picture changed meanwhile is seen at the next scan.
void coverOfRead(quorvel::covers::TCoverKeyCache& fCache, TReadItem& fItem) {
    fItem.PictureStamp = quorvel::library::PictureFileStamp(pictureFileOf(fItem.Data));
    fItem.CoverDigest = coverDigest(fCache, fItem.Data);
}

// Files not read are reported every this many (each file read is reported).
constexpr int kSkippedPerProgress = 50;

} // namespace

TLibRefresh::TLibRefresh(TLibCoreManager* fManager, const QString& fLibraryFile,
                         const quorvel::TStopFlag* fStop, TLibReporter fReporter)
    : oManager(fManager), oLibraryFile(fLibraryFile), oExternalStop(fStop), oReporter(std::move(fReporter)) {}

TLibRefresh::~TLibRefresh() {
    waitFTS();
    endScanInserts();
}

void TLibRefresh::endScanInserts() {
    if (!oScanInserts)
        return;
    oScanInserts = false;
    if (TDBObjectRoot* db = oManager ? oManager->DBObj() : nullptr; db && db->GetConnected())
        quorvel::titleschanges::SetStatesKept(*db, false);
}

bool TLibRefresh::IsConnected() const {
    return oManager && oManager->Connected();
}

bool TLibRefresh::EnsureConnected() {
    TDBObjectRoot* db = oManager ? oManager->DBObj() : nullptr;
    if (!db)
        return false;
    if (db->DBFileName != oLibraryFile || !db->GetConnected())
        oManager->ConnectToLib(oLibraryFile);
    return IsConnected();
}

void TLibRefresh::ProcessInitiate() {
    oFirstFile = true;
    oManager->LoadCoverKeys();
    oTagChangedOverall = TSetEnumTags();
    oCounter = 0;
    TFTSLite* fts = oManager->FTS();
    oKnown = std::make_unique<quorvel::library::TUnchangedFiles>(
        oManager->Titles(), fts && IsConnected() ? fts->LibraryLite() : nullptr);
    oKnown->Begin();
    if (TDBCovers* covers = oManager->Titles()->DBCovers)
        covers->SetBatchMode(true);
    // Each file's writes are small: they are committed together, a few
    // hundred files at a time, instead of file by file.
    if (TDBObjectRoot* db = oManager->DBObj()) {
        db->SetWriteBatch(true);
        // The scan adds rows only for files that have none: what is kept of
        // the other files stays true.
        quorvel::titleschanges::SetStatesKept(*db, true);
        oScanInserts = true;
    }
    oSinceCommit = 0;
    // Values left without titles are removed once, at the end.
    oManager->Lookups()->SetDeferStray(true);
    // Files come folder by folder: their rows are looked up a folder at a time.
    oManager->Titles()->SetFolderLookup(true);
}

void TLibRefresh::ProcessFile(const QString& fFullPath) {
    if (stopped() || fFullPath.isEmpty())
        return;
    waitFTS(); // the side database's connection is the full-text index's
    if (oKnown)
        oKnown->Load({fFullPath});
    TReadItem item;
    item.Path = fFullPath;
    item.Ok = quorvel::library::ReadOneFile(fFullPath, item.Data, true);
    if (item.Ok)
        coverOfRead(oManager->CoverKeys(), item);
    ProcessRecord(item);
}

void TLibRefresh::skipFile(const QString& fPath) {
    ++oUnchanged;
    ++oNotRead;
    if (oCounter++ % kSkippedPerProgress == 0) {
        CallText(oReporter.Progress, QStringLiteral("[%1] %2").arg(oCounter - 1).arg(fPath));
    }
}

void TLibRefresh::rememberRead(const TReadItem& fItem, qint64 fNdx) {
    if (!oKnown)
        return;
    if (fNdx < 0)
        oKnown->Forget(fItem.Path);
    else
        oKnown->Remember(fItem.Path, fNdx, pictureFileOf(fItem.Data), fItem.PictureStamp);
}

void TLibRefresh::ProcessFiles(const QStringList& fFiles, int fThreads,
                               const quorvel::library::TWalkStats* fWalk) {
    if (fFiles.isEmpty() || stopped())
        return;
    // The files' states are taken before any of them is read.
    waitFTS(); // the side database's connection is the full-text index's
    if (oKnown)
        oKnown->Load(fFiles, fWalk);
    QStringList toRead;
    toRead.reserve(fFiles.size());
    for (const QString& f : fFiles) {
        if (stopped())
            return;
        if (!ReadEveryFile && oKnown && oKnown->Unchanged(f))
            skipFile(f);
        else
            toRead << f;
    }
    if (toRead.isEmpty())
        return;
    // The thread that writes is the slower side of a scan: the readers give
    // way to it. The picture is not kept: a row written reads it again.
    quorvel::library::TTagReadAhead reader(
        toRead, true, fThreads, 64,
        [&cache = oManager->CoverKeys()](TReadItem& fItem) { coverOfRead(cache, fItem); }, true);
    TReadItem item;
    while (!stopped() && reader.Next(item))
        ProcessRecord(item);
}

void TLibRefresh::ProcessRecord(const TReadItem& fItem) {
    if (stopped() || fItem.Path.isEmpty())
        return;
    CallText(oReporter.Progress, QStringLiteral("[%1] %2").arg(oCounter).arg(fItem.Path));
    CallText(oReporter.ProgressTitle, fItem.Path);
    ++oCounter;
    if (!fItem.Ok) {
        rememberRead(fItem, -1);
        return;
    }
    oFirstFile = false;
    TDBTitles* titles = oManager->Titles();
    const QFileInfo fi(fItem.Path);
    qint64 key = -1;
    QString storedMD5;
    const int rows = titles->GetFromFileName(fi.path(), fi.fileName(), oStored, key, storedMD5);
    TSetEnumTags changed;
    if (rows > 1) {
        rememberRead(fItem, -1);
        oDuplicates << fItem.Path;
        CallText(oReporter.Progress, fItem.Path + QStringLiteral(" has duplicate entries"));
        return;
    }
    if (rows == 1) {
        const bool tagChanged = fItem.Data.HasChanged(oStored, changed, oNewValues);
        changed = quorvel::library::CutToSelectable(changed);
        if (!tagChanged && storedMD5 == fItem.CoverDigest) {
            ++oUnchanged;
            rememberRead(fItem, key);
            return;
        }
        ++oUpdated;
    } else {
        changed = quorvel::library::SelectableTags();
        oNewValues = fItem.Data;
        ++oInserted;
    }
    // The keys of the single-valued tags are written with the record; the
    // album artists and instruments are linked after it.
    const TDBTitles::TKeyColumns keyColumns = oManager->FlatKeyColumns(changed, oNewValues);
    // The cover's digest, worked out by the reader: the row gets it when the
    // library has that cover already (otherwise it is stored first).
    const TDBTitles::TCoverHint cover{fItem.CoverDigest, {}};
    const TDBTitles::TCoverHint* hint = fItem.CoverDigest.isEmpty() ? nullptr : &cover;
    // A new title's key is the next of the titles' generator, drawn by its
    // insert.
    if (rows == 1 ? !titles->EditARecord(key, fItem.Path, fItem.Data, keyColumns, hint)
                  : !titles->InsertNewRecord(fItem.Path, fItem.Data, keyColumns, hint, key)) {
        rememberRead(fItem, -1);
        return;
    }
    rememberRead(fItem, key);
    if (titles->EmptyAtScanStart()) {
        auto blank = [&](TEnumTags fTag) {
            return titles->StoredText(fTag, fItem.Data.Tag(fTag)).trimmed().isEmpty();
        };
        oWithoutValues.insert(key, (blank(etAlbumArtists) ? 1 : 0) | (blank(etInstruments) ? 2 : 0));
    }
    oFTSPending << qMakePair(key, titles->FTSText(fItem.Data));
    // The full-text rows go with each commit of the titles (a commit of the
    // index costs a synchronous write of its own).
    if (++oSinceCommit >= kFilesPerCommit) {
        flushFTS();
        oManager->Lookups()->FlushLinks();
        titles->ReleaseScanStatements();
        oManager->DBObj()->FlushWriteBatch();
        oSinceCommit = 0;
    }
    oManager->RefreshSelectablesPartial({key}, quorvel::library::MultiValuedOf(changed), oNewValues,
                                        rows == 0);
    oTagChangedOverall = TSetEnumTags::FromBits(oTagChangedOverall.Bits() | changed.Bits());
}

void TLibRefresh::flushFTS() {
    waitFTS();
    if (oFTSPending.isEmpty())
        return;
    // The full-text index is used by nothing else while a scan writes titles
    // (as in the full import): its rows are written by a thread of their own
    // while the next titles are written.
    oFTSWriting = std::async(std::launch::async, [manager = oManager, rows = std::move(oFTSPending)] {
        return manager->UpDateFTSRecords(rows);
    });
    oFTSPending.clear();
}

void TLibRefresh::waitFTS() {
    if (oFTSWriting.valid())
        oFTSWriting.get();
}

void TLibRefresh::ProcessStop() {
    // A scan that wrote every title knows those without album artists or
    // instruments.
    std::optional<TLibCoreManager::TTitleValues> known;
    if (oManager->Titles()->WroteEveryTitle()) {
        known.emplace();
        for (auto it = oWithoutValues.cbegin(); it != oWithoutValues.cend(); ++it) {
            if (it.value() & 1)
                known->Empty[int(etAlbumArtists)] << it.key();
            if (it.value() & 2)
                known->Empty[int(etInstruments)] << it.key();
        }
        for (QList<qint64>& keys : known->Empty)
            std::sort(keys.begin(), keys.end());
    }
    oWithoutValues.clear();
    oManager->Lookups()->FlushLinks();
    oManager->Titles()->SetFolderLookup(false);
    oManager->Titles()->ReleaseScanStatements();
    if (TDBObjectRoot* db = oManager->DBObj())
        db->SetWriteBatch(false);
    endScanInserts();
    if (TDBCovers* covers = oManager->Titles()->DBCovers)
        covers->SetBatchMode(false);
    flushFTS();
    waitFTS();
    oManager->DeleteStray(oTagChangedOverall);
    oManager->Lookups()->SetDeferStray(false);
    oManager->UnassignedLabel(oTagChangedOverall, known ? &*known : nullptr);
    oManager->SaveCoverKeys();
    // The rows are committed: what was seen of their files can be kept.
    if (oKnown)
        oKnown->Save();
}
