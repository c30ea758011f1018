#include "LibManager.h"

#include "AudioFile.h"
#include "CoverKey.h"
#include "DBCovers.h"
#include "DBDataset.h"
#include "DBObjectRoot.h"
#include "DBTitles.h"
#include "FTSLite.h"
#include "ImportKeys.h"
#include "LibLookups.h"
#include "LibRefresh.h"
#include "ScanLockHold.h"
#include "TagReadAhead.h"
#include "Tagger.h"
#include "TitlesChanges.h"
#include "UnchangedFiles.h"
#include "UserMessages.h"
#include "XMLClassic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <dirent.h>

#include <algorithm>
#include <functional>
#include <future>
#include <optional>

namespace {
// A scan answers a stop request by stopping: when it returns, whichever way,
// the flag is clear again for the next operation.
class TStopConsumed {
public:
    explicit TStopConsumed(quorvel::TStopFlag& fFlag) : oFlag(fFlag) {}
    ~TStopConsumed() { oFlag.Reset(); }
    TStopConsumed(const TStopConsumed&) = delete;
    TStopConsumed& operator=(const TStopConsumed&) = delete;

private:
    quorvel::TStopFlag& oFlag;
};

// The indexes of TITLES take about 14 pages of 16 KB per 1,000 titles, all 29
// together (measured on the benchmarks' synthetic library). An import keeps
// them up to date while they fit in fPages (-1: half of the connection's page
// cache); beyond that, each insert would write index pages at random, and the
// text indexes are built once at the end instead.
bool indexesFit(TDBObjectRoot* fDB, qsizetype fFiles, qint64 fPages) {
    if (fPages < 0) {
        auto ds = fDB->CreateDataset();
        ds->SetSQL(QStringLiteral("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE"));
        if (!ds->Open() || ds->RecordCount() != 1)
            return false;
        fPages = ds->Value(0, 0).toLongLong() / 2;
    }
    return qint64(fFiles) * 14 <= fPages * 1000;
}

// A folder whose entries can be listed (a folder that is missing, or is an
// unreadable mount point, cannot).
bool readableFolder(const QString& fFolder) {
    DIR* dir = ::opendir(QFile::encodeName(fFolder).constData());
    if (!dir)
        return false;
    ::closedir(dir);
    return true;
}

// The scan root holding fFolder that cannot be read, or an empty text.
QString unreadableRootOf(const QString& fFolder, const QStringList& fRoots) {
    for (const QString& root : fRoots) {
        const QString r = QDir::cleanPath(root);
        if ((fFolder == r || fFolder.startsWith(r + QLatin1Char('/'))) && !readableFolder(r))
            return r;
    }
    return QString();
}

// What an import into emptied tables keeps of each title it writes, so that
// TITLES is not read back afterwards: its full-text entry, written a thousand
// at a time by a thread of their own while the next titles are written (the
// full-text index is used by nothing else meanwhile), and its album artists
// and instruments as stored, for their tables. A title whose key is not known
// ends both: the index and those tables are then made from TITLES.
class TWrittenTitles {
public:
    using TRows = QList<QPair<qint64, QString>>;
    // fWriteFTS writes rows of the full-text index (false on failure); with
    // fFTS false the index is left to be filled from TITLES.
    TWrittenTitles(TDBTitles* fTitles, bool fFTS, std::function<bool(const TRows&)> fWriteFTS)
        : oTitles(fTitles), oFTS(fFTS), oWriteFTS(std::move(fWriteFTS)) {}
    ~TWrittenTitles() { Finish(); }

    void Add(qint64 fKey, const TAudioDataRead& fData) {
        if (fKey < 0) {
            oFTS = false;
            oMultiKnown = false;
            return;
        }
        if (oMultiKnown) {
            for (TEnumTags t : {etAlbumArtists, etInstruments}) {
                const QString stored = oTitles->StoredText(t, fData.Tag(t));
                if (!stored.trimmed().isEmpty())
                    oMulti.Values[t] << qMakePair(fKey, stored);
                else // what TITLES holds as NULL
                    oMulti.Empty[t] << fKey;
            }
        }
        if (!oFTS)
            return;
        oRows << qMakePair(fKey, oTitles->FTSText(fData));
        if (oRows.size() >= 1000)
            flush();
    }
    // Writes the last entries and waits for them.
    void Finish() {
        flush();
        written();
    }
    // Every title written has its full-text entry.
    bool FTSDone() const { return oFTS; }
    // The album artists and instruments of every title written, or nullptr.
    const TLibCoreManager::TTitleValues* MultiValues() const { return oMultiKnown ? &oMulti : nullptr; }

private:
    void written() {
        if (oWriting.valid())
            oFTS = oWriting.get() && oFTS;
    }
    void flush() {
        written();
        if (oFTS && !oRows.isEmpty())
            oWriting =
                std::async(std::launch::async, [this, rows = std::move(oRows)] { return oWriteFTS(rows); });
        oRows.clear();
    }
    TDBTitles* oTitles;
    bool oFTS;
    std::function<bool(const TRows&)> oWriteFTS;
    TRows oRows;
    std::future<bool> oWriting;
    bool oMultiKnown = true;
    TLibCoreManager::TTitleValues oMulti;
};
} // namespace

TLibManager::TLibManager(TDBObjectRoot* fDBObj, TDevartLiteDataModule* fFTSModule)
    : TLibCoreManager(fDBObj, fFTSModule), oTagger(std::make_unique<TTagger>()) {
    oTagger->AppName = fDBObj && !fDBObj->AppName.isEmpty() ? fDBObj->AppName : QStringLiteral("QuorvelLite");
    // The tagger tests the manager's stop flag and reports through its reporter.
    oTagger->SetStopFlag(&StopFlag());
    oTagger->ShowProgressCallBack = [this](const QString& fText) { progress(fText); };
    oTagger->ShowProgressCallBackTitle = [this](const QString& fText) { caption(fText); };
}

TLibManager::~TLibManager() = default;

void TLibManager::limitPaths() {
    oTagger->MaxFolderChars = oTitles->ColumnSize(QStringLiteral("FILEDIR"));
    oTagger->MaxNameChars = oTitles->ColumnSize(QStringLiteral("FILENAME"));
}

void TLibManager::reportNotTaken() {
    oSummary.NotTaken = oTagger->NotTaken;
    for (const quorvel::library::TNotTaken& n : std::as_const(oSummary.NotTaken))
        if (Reporter().ErrLog)
            Reporter().ErrLog({n.Path, QStringLiteral("Not imported"), n.Why});
}

bool TLibManager::ScanFiles(bool fComplete, bool fEmptyTitles, bool fWithMessage) {
    const TStopConsumed consumed(StopFlag());
    oSummary = TScanSummary();
    const quorvel::library::TScanLockHold lock(this);
    if (!lock.Taken())
        return false;
    // The titles are emptied before any file is read: not when no folder to
    // scan can be read (an unmounted drive would leave an empty library).
    if (fComplete && fEmptyTitles) {
        const QStringList roots = oTagger->ScanFolders();
        if (std::none_of(roots.begin(), roots.end(), readableFolder)) {
            quorvel::ShowError(QStringLiteral("No folder to scan can be read: the library is left as it is\r") +
                               roots.join(QLatin1Char('\r')));
            return false;
        }
    }
    SendEventClose();
    if (StopRequested() || !Connected())
        return false;
    limitPaths();
    DbObjectsCloseAll();
    oTitles->ReleaseScanStatements(); // the index switches need TITLES free
    oTagger->ReadThreads = ReadThreads;
    bool readStarted = !fComplete;
    TSetEnumTags linked;
    std::unique_ptr<TWrittenTitles> kept; // what an import into emptied tables wrote
    bool interrupted = false;
    if (fComplete) {
        caption(QStringLiteral("Importing Titles"));
        progress(QStringLiteral("Patience Reading files"));
        LoadCoverKeys();
        oTitles->ActivateStringIndexes(false);
        for (TEnumTags t : quorvel::library::TagsOf(quorvel::library::SelectableTags()))
            if (!quorvel::library::IsMultiValued(t))
                oTitles->ActivateIndex(t, false);
        bool emptied = false;
        if (fEmptyTitles && !StopRequested()) {
            oTitles->ClearWithIOFeedBack();
            oCovers->DeleteAll();
            oNDXList.clear();
            emptied = true;
        }
        int inserted = 0;
        int written = 0;
        bool ftsDone = false;
        std::unique_ptr<quorvel::library::TImportKeys> importKeys;
        if (!StopRequested()) {
            // Into emptied tables, the titles are written with their lookup keys.
            if (emptied) {
                importKeys = std::make_unique<quorvel::library::TImportKeys>(oDBObj, *oLookups, *oTitles,
                                                                             UseNoDataLabel());
                if (!importKeys->Start())
                    importKeys.reset();
                // Their key indexes, small, are kept up to date by the inserts
                // instead of being built again from every title at the end
                // (switched on while TITLES is empty: nothing to build).
                if (importKeys)
                    for (TEnumTags t : quorvel::library::TagsOf(importKeys->Tags()))
                        oTitles->ActivateIndex(t, true);
            }
            // What is seen of the files read is kept for the incremental scans
            // that follow (their states are taken before any is read).
            quorvel::library::TUnchangedFiles seen(
                oTitles.get(), oFTS->IsFTSConnected() || OpenFullTextIndex() ? oFTS->LibraryLite() : nullptr);
            // Once the files are listed: into an empty TITLES, the text indexes
            // too are kept up to date when they fit in the page cache.
            oTagger->BeforeReading = [this, emptied, &importKeys, &seen] {
                seen.Load(oTagger->Files);
                if (emptied && indexesFit(oDBObj, oTagger->Files.size(), ImportIndexPages))
                    oTitles->ActivateStringIndexes(true);
                oTitles->ImportDataStart(false, importKeys ? importKeys->Columns() : QStringList());
            };
            // The cover keys are worked out on the reading threads; writing a title
            // then finds its scaled cover ready.
            oTagger->ReadExtra = [&cache = CoverKeys()](quorvel::library::TReadItem& fItem) {
                fItem.PictureStamp =
                    quorvel::library::PictureFileStamp(fItem.Data.Tag(etPictureFileName).trimmed());
                fItem.CoverDigest = quorvel::covers::ComputeCoverKey(
                    cache, quorvel::covers::CoverSourcesOf(fItem.Data),
                    [&fItem](const QString&, const quorvel::covers::TPictureGetter& fPicture) {
                        fItem.CoverPicture = fPicture().Bytes;
                        return true;
                    },
                    &fItem.CoverKind);
            };
            if (emptied)
                kept = std::make_unique<TWrittenTitles>(
                    oTitles.get(),
                    (oFTS->IsFTSConnected() || OpenFullTextIndex()) && oFTS->EmptyLibTable(false),
                    [this](const TWrittenTitles::TRows& fRows) { return UpDateFTSRecords(fRows); });
            oTagger->DisplayItemCallBack = [this, &inserted, &written, &importKeys, &kept,
                                            &seen](const quorvel::library::TReadItem& fItem) {
                const TDBTitles::TCoverHint cover{fItem.CoverDigest, {fItem.CoverPicture, fItem.CoverKind}};
                ++written;
                TDBTitles::TKeyColumns keys;
                if (importKeys)
                    keys = importKeys->KeysOf(fItem.Data);
                if (!oTitles->CB_InsertaRecord(fItem.Path, fItem.Data, &cover,
                                               importKeys ? &keys : nullptr)) {
                    seen.Forget(fItem.Path);
                    return;
                }
                ++inserted;
                // (A key not known is not kept.)
                seen.Remember(fItem.Path, oTitles->LastInsertedKey(),
                              fItem.Data.Tag(etPictureFileName).trimmed(), fItem.PictureStamp);
                if (kept)
                    kept->Add(oTitles->LastInsertedKey(), fItem.Data);
            };
            // False when stopped (or nothing listed) before the files were read.
            readStarted = oTagger->ReadAllFilesFromXML(TenumTaggerReadSet{etrReadCover});
            reportNotTaken();
            oTagger->DisplayItemCallBack = nullptr;
            if (kept) {
                kept->Finish();
                ftsDone = kept->FTSDone(); // a title not written has no entry
            }
            oTagger->ReadExtra = nullptr;
            oTagger->BeforeReading = nullptr;
            // What was read is kept even when the reading was cancelled.
            oTitles->ImportDataFinish();
            seen.Save(); // the rows are committed
            if (importKeys) {
                importKeys->Finish();
                // Every title written with its keys: the rebuild only finishes
                // those tables. Otherwise it extracts them again.
                if (inserted == written && !importKeys->Failed())
                    linked = importKeys->Tags();
                importKeys.reset();
            }
        }
        interrupted = StopRequested();
        oTitles->ActivateStringIndexes(true);
        oSummary.FilesSeen = int(oTagger->Files.size());
        oSummary.Inserted = inserted;
        // The full-text index follows TITLES.
        if (!ftsDone && (oFTS->IsFTSConnected() || OpenFullTextIndex()))
            oFTS->InsertReplaceFTSTable(TDBTitles::SqlDumpToFTS(), true, false);
        SaveCoverKeys();
    }
    // The lookup tables are rebuilt for whatever TITLES now holds, even after
    // a cancel, so that they never point to titles that are gone. A second
    // cancel stops the rebuild before the next table.
    StopFlag().Reset();
    caption(QStringLiteral("Importing other tables"));
    ReCrossIndexLibrary(quorvel::library::SelectableTags(), linked, kept ? kept->MultiValues() : nullptr);
    const bool rebuildStopped = StopRequested();
    progress(QString());
    SendEventOpen();
    oSummary.Completed = readStarted && !interrupted && !rebuildStopped;
    if (oSummary.Completed) {
        if (fWithMessage)
            quorvel::ShowInformation(QStringLiteral("Done!"));
    } else if (!readStarted) {
        quorvel::ShowError(QStringLiteral("Scanning interrupted\rThe library is useless"));
    } else if (fWithMessage || interrupted || rebuildStopped) {
        quorvel::ShowWarning(
            QStringLiteral("Scanning interrupted\rThe library holds the files read before the "
                           "interruption"));
    }
    return oSummary.Completed;
}

bool TLibManager::ScanFiles2(bool) {
    const TStopConsumed consumed(StopFlag());
    oSummary = TScanSummary();
    TLibRefresh refresh(this, LastConnectedDB(), &StopFlag(), Reporter());
    refresh.ReadEveryFile = RereadAll;
    if (!refresh.EnsureConnected()) {
        quorvel::ShowError(QStringLiteral("Cannot connect to library\r") + refresh.LibraryFile());
        return false;
    }
    const quorvel::library::TScanLockHold lock(this);
    if (!lock.Taken())
        return false;
    if (!oFTS->IsFTSConnected())
        OpenFullTextIndex();
    refresh.ProcessInitiate();
    const int threads = ReadThreads > 0 ? ReadThreads : oTagger->EffectiveReadThreads();
    int seen = 0;
    limitPaths();
    // The listing notes the files' states and their folders' pictures as it
    // reads the folders.
    quorvel::library::TWalkStats walk;
    walk.StartedNs = quorvel::library::WallClockNs();
    oTagger->WalkStats = &walk;
    oTagger->ReadAllFilesFromXMLByFolder([&](const QStringList& fFiles) {
        seen += int(fFiles.size());
        refresh.ProcessFiles(fFiles, threads, &walk);
        // A scan folder's notes are not needed after its files.
        walk.Files.clear();
        walk.Folders.clear();
    });
    oTagger->WalkStats = nullptr;
    reportNotTaken();
    // Runs after a cancel too: what was written stays consistent.
    refresh.ProcessStop();
    oSummary.Completed = !StopRequested();
    oSummary.FilesSeen = seen;
    oSummary.Inserted = refresh.Inserted();
    oSummary.Updated = refresh.Updated();
    oSummary.Unchanged = refresh.Unchanged();
    oSummary.NotRead = refresh.NotRead();
    oSummary.Duplicates = refresh.Duplicates();
    return oSummary.Completed;
}

QStringList TLibManager::NormaliseFolderList(const QStringList& fEntries) {
    static const QRegularExpression count(QStringLiteral("\\(X \\d{1,3}\\)\\s*$"));
    static const QStringList audio = quorvel::SupportedExtensions();
    QStringList out;
    for (QString e : fEntries) {
        e.remove(count);
        e = e.trimmed();
        if (e.isEmpty())
            continue;
        const QFileInfo fi(e);
        // A file stands for its folder; a folder stays itself even when its
        // name looks like it has an extension ("Vol.1"). A file that is gone
        // is recognised by its audio extension.
        if (fi.isFile() || (!fi.exists() && audio.contains(fi.suffix(), Qt::CaseInsensitive)))
            e = fi.path();
        out << e;
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

QStringList TLibManager::FoldersOfFiles(const QStringList& fPaths) {
    QStringList out;
    for (const QString& p : fPaths)
        out << QFileInfo(p).path();
    std::sort(out.begin(), out.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    out.erase(std::unique(
                  out.begin(), out.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }),
              out.end());
    return out;
}

QStringList TLibManager::Duplicates() {
    QStringList list;
    if (Connected())
        oTitles->CheckDuplicates(list);
    return list;
}

void TLibManager::deleteChangedTitles(TDBSQLite& fLite, const QString& fFolder, QList<qint64>& fKeys) {
    progress(QStringLiteral("(Remove) ") + fFolder);
    fKeys.clear();
    auto ds = oDBObj->CreateDataset();
    ds->SetSQL(QStringLiteral("SELECT NDX, FILENAME FROM TITLES WHERE FILEDIR = :DIR"));
    ds->SetParam(QStringLiteral("DIR"), fFolder);
    if (!ds->Open())
        return;
    QStringList paths;
    QList<qint64> rows;
    for (int r = 0; r < ds->RecordCount(); ++r) {
        rows << ds->Value(r, 0).toLongLong();
        paths << fFolder + QLatin1Char('/') + ds->Value(r, 1).toString();
    }
    ds->Close();
    if (rows.isEmpty())
        return;
    quorvel::library::TUnchangedFiles known(oTitles.get(), &fLite);
    known.Load(paths);
    QStringList gone;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!known.Unchanged(paths.at(i))) {
            fKeys << rows.at(i);
            gone << paths.at(i);
        }
    if (fKeys.isEmpty())
        return;
    // The states of those files are dropped first: the deletes then leave
    // the others valid, and the library's change counter need not move (the
    // rescan that follows does not read every row again). When the states
    // cannot be written, the deletes move it.
    std::optional<quorvel::titleschanges::TStatesKept> kept;
    if (known.ForgetNow(gone))
        kept.emplace(*oDBObj);
    for (qsizetype i = 0; i < fKeys.size(); i += 500) {
        QStringList in;
        for (qint64 k : fKeys.mid(i, 500))
            in << QString::number(k);
        oDBObj->EXECQuery(QStringLiteral("DELETE FROM TITLES WHERE NDX IN (") + in.join(QLatin1Char(',')) +
                              QLatin1Char(')'),
                          true, true);
    }
}

bool TLibManager::RefreshFolders(const QStringList& fFolders) {
    if (!Connected())
        return false;
    const quorvel::library::TScanLockHold lock(this);
    if (!lock.Taken())
        return false;
    const QStringList folders = NormaliseFolderList(fFolders);
    DbObjectsCloseAll();
    if (!oFTS->IsFTSConnected())
        OpenFullTextIndex();
    // The titles to keep: those whose files are unchanged since they were
    // read (their folders' portable form aside).
    const bool keepUnchanged = !RereadAll && (oTitles->IsDesktop || oTitles->PortableDriveLetter.isEmpty());
    TDBSQLite* lite = keepUnchanged ? oFTS->LibraryLite() : nullptr;
    const QStringList roots = oTagger->ScanFolders();
    for (const QString& folder : folders) {
        // The titles of a root that cannot be read (an unmounted drive) stay.
        if (const QString root = unreadableRootOf(folder, roots); !root.isEmpty()) {
            quorvel::ShowWarning(QStringLiteral("This folder cannot be read: its titles are kept\r") + root);
            continue;
        }
        QList<qint64> keys;
        if (lite)
            deleteChangedTitles(*lite, folder, keys);
        else
            oTitles->DeleteRecord(folder, &keys);
        if (keys.isEmpty())
            continue;
        QList<int> ftsKeys;
        QStringList text;
        for (qint64 k : keys) {
            ftsKeys << int(k);
            text << QString::number(k);
        }
        oFTS->Delete(ftsKeys);
        // Links of the deleted titles go with them.
        for (qsizetype i = 0; i < text.size(); i += 500) {
            const QString in = text.mid(i, 500).join(QLatin1Char(','));
            oDBObj->EXECQuery(QStringLiteral("DELETE FROM ALBUMARTIST_TITLES WHERE TITLENDX IN (") + in +
                                  QLatin1Char(')'),
                              true, true);
            oDBObj->EXECQuery(QStringLiteral("DELETE FROM INSTRUMENT_TITLES WHERE TITLENDX IN (") + in +
                                  QLatin1Char(')'),
                              true, true);
        }
    }
    DeleteStray(quorvel::library::SelectableTags());
    for (TEnumTags t : {etAlbumArtists, etInstruments})
        if (TCustomAudioDBObjects* o = LookupObject(t))
            o->DeleteStray();
    TXMLClassic::WriteScanPathsToXML(oTagger->AppName, folders, false);
    return ScanFiles2(false);
}
