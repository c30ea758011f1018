/*
 * Decides which files of a scan can skip tag reading by comparing fresh stamps of each file and
 * its pictures with the states kept in the side database. Begin settles whether those states still
 * fit TITLES, Load stats the files, and Unchanged answers from the maps filled by both. Remember
 * and Forget only collect changes, which Save writes; ForgetNow writes at once. Load has to come
 * before Unchanged and Remember, as both look the path up in oStats, and a path missing there is
 * never reported as unchanged.
 */
#include "UnchangedFiles.h"

#include "DBDataset.h"
#include "DBObjectRoot.h"
#include "DBSQLite.h"
#include "DBTitles.h"
#include "TitlesChanges.h"

#include <QCryptographicHash>

#include <algorithm>

namespace quorvel::library {

namespace {

QString folderOf(const QString& fPath) {
    const qsizetype slash = fPath.lastIndexOf(QLatin1Char('/'));
    // A slash at position 0 must give "/" and not an empty string: the folder of "/a.flac" is "/".
    return slash > 0 ? fPath.left(slash) : QStringLiteral("/");
}

// The folder every path of fPaths is in or below.
QString commonFolder(const QStringList& fPaths) {
    // Needs a non-empty list, which Load ensures. The slash test below keeps sibling names apart:
    // for "/m/a/1.flac" and "/m/ab/2.flac" the second path starts with "/m/a" but continues with
    // "b", so the result is "/m".
    QString common = folderOf(fPaths.first());
    for (const QString& p : fPaths) {
        while (!common.isEmpty() && common != QLatin1String("/") &&
               !(p.startsWith(common) && p.size() > common.size() && p.at(common.size()) == QLatin1Char('/')))
            common = folderOf(common);
    }
    return common;
}

} // namespace

TUnchangedFiles::TUnchangedFiles(TDBTitles* fTitles, TDBSQLite* fLite) : oTitles(fTitles), oLite(fLite) {}

void TUnchangedFiles::Begin() {
    if (oBegun)
        return;
    oBegun = true;
    if (!oLite || !oTitles || !oTitles->DBObj())
        return;
    namespace changes = quorvel::titleschanges;
    TDBObjectRoot& db = *oTitles->DBObj();
    if (changes::EnsureCounter(db))
        oCounterAtBegin = changes::Counter(db);
    oSyncedBefore = quorvel::filestates::LoadSyncedCounter(*oLite);
    // Both counters must be known and equal. TITLES is then not read, and Load fetches the kept
    // states folder by folder.
    if (oCounterAtBegin && oSyncedBefore && *oCounterAtBegin == *oSyncedBefore) {
        oMaySync = true;
        return;
    }
    // Not known to match: every row's key and path is read (after the
    // counter, so that a change made meanwhile moves it past the value read),
    // and the states that do not name the one row of their file are dropped.
    // A change another program has made but not committed yet would show
    // only later: the states are then not marked as matching.
    oMaySync = oCounterAtBegin.has_value() && !changes::OtherWritersActive(db);
    oTitlesRead = true;
    auto ds = db.CreateDataset();
    ds->SetSQL(QStringLiteral("SELECT NDX, FILEDIR, FILENAME FROM TITLES"));
    if (!ds->Open()) {
        // oTitlesRead is already set while oKnown is still empty, so Load fetches no states and
        // each file of the scan is read.
        oMaySync = false;
        return;
    }
    for (int r = 0; r < ds->RecordCount(); ++r) {
        const QString path = ds->Value(r, 1).toString() + QLatin1Char('/') + ds->Value(r, 2).toString();
        const qint64 key = ds->Value(r, 0).toLongLong();
        auto it = oKeys.find(path);
        if (it == oKeys.end())
            oKeys.insert(path, key);
        else if (*it != key)
            *it = -1; // several rows
    }
    ds->Close();
    oKnown = quorvel::filestates::LoadFileStates(*oLite, QString());
    for (auto it = oKnown.begin(); it != oKnown.end();) {
        // A path without a row and a path with several rows both give -1 here, so neither can
        // match a valid Ndx.
        if (it->Ndx < 0 || oKeys.value(it.key(), -1) != it->Ndx) {
            oForget << it.key();
            it = oKnown.erase(it);
        } else {
            ++it;
        }
    }
}

void TUnchangedFiles::Load(const QStringList& fFiles, const TWalkStats* fWalk) {
    if (!oLite || !oTitles || !oTitles->DBObj() || fFiles.isEmpty())
        return;
    Begin();
    // States the walk took are as old as the walk.
    oStatedAtNs = fWalk ? std::min(WallClockNs(), fWalk->StartedNs) : WallClockNs();
    const QString folder = commonFolder(fFiles);
    oLoadedFolders << folder;
    if (!oTitlesRead) {
        const QHash<QString, quorvel::filestates::TFileState> known =
            quorvel::filestates::LoadFileStates(*oLite, folder);
        for (auto it = known.cbegin(); it != known.cend(); ++it)
            oKnown.insert(it.key(), it.value());
    }
    for (const QString& f : fFiles) {
        // The default-built iterator is never dereferenced, since fWalk is tested first. A file
        // the walk did not record is stated now.
        const auto seen = fWalk ? fWalk->Files.constFind(f) : QHash<QString, TFileStat>::const_iterator();
        oStats.insert(f, fWalk && seen != fWalk->Files.constEnd() ? *seen : StatFile(f));
        const QString dir = folderOf(f);
        if (!oFolders.contains(dir)) {
            const auto pictures =
                fWalk ? fWalk->Folders.constFind(dir) : QHash<QString, TPictureStamp>::const_iterator();
            oFolders.insert(dir, fWalk && pictures != fWalk->Folders.constEnd() ? *pictures
                                                                                : FolderPicturesStamp(dir));
        }
    }
}

bool TUnchangedFiles::underLoaded(const QString& fPath) const {
    for (const QString& folder : oLoadedFolders)
        if (folder == QLatin1String("/") || (fPath.startsWith(folder) && fPath.size() > folder.size() &&
                                             fPath.at(folder.size()) == QLatin1Char('/')))
            return true;
    return false;
}

// The reference points into oFolders and holds only until the next insertion there.
const TPictureStamp& TUnchangedFiles::folderStamp(const QString& fFolder) {
    auto it = oFolders.find(fFolder);
    if (it == oFolders.end())
        it = oFolders.insert(fFolder, FolderPicturesStamp(fFolder));
    return *it;
}

QString TUnchangedFiles::coversStamp(const QString& fFolder, const TPictureStamp& fPicture) {
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(folderStamp(fFolder).Text.toUtf8());
    // The separator keeps different pairs apart: "ab" with "c" and "a" with "bc" would otherwise
    // hash alike.
    md5.addData(QByteArrayView("\x1f", 1));
    md5.addData(fPicture.Text.toUtf8());
    return QString::fromLatin1(md5.result().toHex());
}

bool TUnchangedFiles::Unchanged(const QString& fPath) {
    if (!oLite)
        return false;
    const auto stat = oStats.constFind(fPath);
    const auto known = oKnown.constFind(fPath);
    if (stat == oStats.constEnd() || !stat->Ok || known == oKnown.constEnd())
        return false;
    if (known->Ndx < 0 || (oTitlesRead && oKeys.value(fPath, -1) != known->Ndx))
        return false;
    // Tested for difference, not for being newer, so a file replaced by one with an older time
    // also counts as changed.
    if (stat->Size != known->Size || stat->MTimeNs != known->MTimeNs || stat->Inode != known->Inode)
        return false;
    // Each picture file is stamped once and the stamp shared by the tracks that name it.
    auto picture = oPictures.find(known->PictureFile);
    if (picture == oPictures.end())
        picture = oPictures.insert(known->PictureFile, PictureFileStamp(known->PictureFile));
    return coversStamp(folderOf(fPath), *picture) == known->Covers;
}

void TUnchangedFiles::Remember(const QString& fPath, qint64 fNdx, const QString& fPictureFile,
                               const TPictureStamp& fPicture) {
    if (!oLite)
        return;
    const TFileStat stat = oStats.value(fPath);
    const TPictureStamp& folder = folderStamp(folderOf(fPath));
    // The newest of the three times decides. With files stated at second 100, a change after
    // second 97 means the state is not kept, while one at exactly 97 still passes. Any earlier
    // state of the file is then dropped too.
    const qint64 newest = std::max({stat.MTimeNs, folder.NewestNs, fPicture.NewestNs});
    if (!stat.Ok || fNdx < 0 || newest > oStatedAtNs - kSettleSeconds * 1000000000) {
        Forget(fPath);
        return;
    }
    quorvel::filestates::TFileState s;
    s.Ndx = fNdx;
    s.Size = stat.Size;
    s.MTimeNs = stat.MTimeNs;
    s.Inode = stat.Inode;
    s.PictureFile = fPictureFile;
    s.Covers = coversStamp(folderOf(fPath), fPicture);
    oLearnt.insert(fPath, s);
}

void TUnchangedFiles::Forget(const QString& fPath) {
    oLearnt.remove(fPath);
    if (oKnown.contains(fPath))
        oForget << fPath;
}

bool TUnchangedFiles::ForgetNow(const QStringList& fPaths) {
    if (!oLite || fPaths.isEmpty())
        return true;
    // Removed from memory as well, so Unchanged answers false for these paths afterwards.
    for (const QString& p : fPaths)
        oKnown.remove(p);
    // Dropping states never makes the others wrong: the mark stays.
    return quorvel::filestates::SaveFileStates(*oLite, {}, fPaths, oSyncedBefore);
}

bool TUnchangedFiles::Save() {
    if (!oLite)
        return false;
    // Files no longer listed under the folders scanned (vanished, moved, or
    // of a format not scanned now).
    for (auto it = oKnown.cbegin(); it != oKnown.cend(); ++it)
        if (!oStats.contains(it.key()) && underLoaded(it.key()))
            oForget << it.key();
    std::optional<qint64> synced;
    // If the counter moved during the scan, synced stays empty and the states are saved without
    // the mark.
    if (oMaySync && oTitles && oTitles->DBObj() &&
        quorvel::titleschanges::Counter(*oTitles->DBObj()) == oCounterAtBegin)
        synced = oCounterAtBegin;
    bool ok = true;
    if (!oLearnt.isEmpty() || !oForget.isEmpty() || synced != oSyncedBefore)
        ok = quorvel::filestates::SaveFileStates(*oLite, oLearnt, oForget, synced);
    // Cleared whether or not the write succeeded. With oKnown empty, Unchanged answers false until
    // states are loaded again.
    oLearnt.clear();
    oForget.clear();
    oKnown.clear();
    return ok;
}

} // namespace quorvel::library
