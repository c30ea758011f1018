// Putting tracks into the playing queue.
#include "Player.h"
#include "TrackReader.h"

#include "FileNames.h"
#include "UserMessages.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

// Copies the track's data but leaves RecNo and IPosition to the caller: RecNo comes from the
// table's Append, and IPosition differs with each way of adding. The thumbnail comes last because
// ThumbnailFor is handed the row already filled.
void TPlayer::fillRow(TPlayerRow& fRow, const TTrack& fTrack) {
    fRow.FilePath = fTrack.FilePath;
    fRow.ImageFilePath = fTrack.ImageFilePath;
    fRow.Album = fTrack.Album;
    fRow.Artist = fTrack.Artist;
    fRow.TrackNumber = fTrack.TrackNumber;
    fRow.Title = fTrack.Title;
    fRow.Composer = fTrack.Composer;
    fRow.Rating = fTrack.Rating;
    fRow.Interpreters = fTrack.Interpreters;
    fRow.Composition = fTrack.Composition;
    fRow.Duration = fTrack.Duration;
    fRow.Samplerate = fTrack.Samplerate;
    fRow.MD5 = fTrack.MD5;
    if (!LazyThumbnails)
        fRow.Thumbnail = ThumbnailFor(fRow);
}

void TPlayer::AddTracksEnd(const TTrackArray& fTracks) {
    const bool wasEmpty = oTable.IsEmpty();
    const int cursor = oTable.Cursor();
    for (const auto& t : fTracks) {
        TPlayerRow& r = oTable.Append();
        fillRow(r, *t);
        // RecNo grows with each append, so the new rows keep the array's order by manual position
        // too.
        r.IPosition = r.RecNo;
    }
    // A queue that was empty has no row to return to, so the cursor goes to the first row of the
    // active order. Otherwise it stays on its row, and First() steps in only when no row has that
    // RecNo, such as 0.
    if (wasEmpty)
        oTable.First();
    else if (!oTable.SetCursor(cursor))
        oTable.First();
    notifyChanged();
}

void TPlayer::AddTracksBegin(const TTrackArray& fTracks) {
    if (oTable.IsEmpty())
        return AddTracksEnd(fTracks);
    const int n = int(fTracks.size());
    // The old rows move up before the new ones are appended, so the shift can't touch the new
    // rows. With three old rows and two new tracks, positions 1, 2, 3 become 3, 4, 5 and the new
    // rows take 1 and 2.
    for (TPlayerRow& r : oTable.Rows())
        r.IPosition += n;
    for (int i = 0; i < n; ++i) {
        TPlayerRow& r = oTable.Append();
        fillRow(r, *fTracks[size_t(i)]);
        r.IPosition = i + 1;
    }
    oTable.First();
    notifyChanged();
}

void TPlayer::AddTracksNext(const TTrackArray& fTracks) {
    if (oTable.IsEmpty())
        return AddTracksEnd(fTracks);
    const int cursor = oTable.Cursor();
    const int n = int(fTracks.size());
    // The row at position 1 stays and those behind it make room. With three rows and two new
    // tracks, 1, 2, 3 become 1, 4, 5 and the new rows take 2 and 3.
    for (TPlayerRow& r : oTable.Rows())
        if (r.IPosition > 1)
            r.IPosition += n;
    // The position comes from i, so manual order follows the array although the rows are appended
    // from the last track to the first; only their RecNos run backwards.
    for (int i = n - 1; i >= 0; --i) {
        TPlayerRow& r = oTable.Append();
        fillRow(r, *fTracks[size_t(i)]);
        r.IPosition = i + 2;
    }
    if (!oTable.SetCursor(cursor))
        oTable.First();
    notifyChanged();
}

void TPlayer::AddTracksNow(const TTrackArray& fTracks) {
    Empty();
    AddTracksEnd(fTracks);
    oTable.First();
}

int TPlayer::AddFilesByPath(const QStringList& fPaths) {
    // New rows go after the largest manual position, whatever was removed before.
    const int base = oTable.MaxIPosition();
    const bool wasEmpty = oTable.IsEmpty();
    int added = 0;
    for (int i = 0; i < fPaths.size(); ++i) {
        TTrack t;
        if (!ReadTrackFromFile(fPaths[i], t))
            continue;
        // The row keeps the path as the caller gave it and no MD5, whatever the reader put into
        // the track.
        t.FilePath = fPaths[i];
        t.MD5.clear();
        TPlayerRow& r = oTable.Append();
        fillRow(r, t);
        // An unreadable file leaves a gap: with base 5 and the second of three paths failing, the
        // rows get 6 and 8.
        r.IPosition = base + i + 1;
        ++added;
    }
    if (wasEmpty && added)
        oTable.First();
    notifyChanged();
    return added;
}

int TPlayer::LoadDraggedPathsIntoPlayingQueue(const QStringList& fPaths) {
    // A playlist is opened as one only when dropped alone; among several paths it is treated like
    // any other file.
    if (fPaths.size() == 1) {
        const QString ext = QFileInfo(fPaths.first()).suffix().toLower();
        if (ext == QLatin1String("m3u") || ext == QLatin1String("m3u8"))
            return LoadPlayList(fPaths.first(), false);
    }
    QStringList files;
    QStringList badNames;
    for (const QString& p : fPaths) {
        if (p.trimmed().isEmpty() || p.startsWith(QLatin1Char('#')))
            continue;
        const QFileInfo fi(p);
        if (fi.isDir()) {
            // Qt's listings skip names that are not UTF-8: each folder is
            // looked at once more for them.
            auto reportBadNames = [&badNames](const QString& fFolder) {
                for (const quorvel::TUndecodableName& n : quorvel::UndecodableNames(fFolder))
                    if (n.IsFolder || TBassPlayer::IsSupportedFile(n.ShownPath))
                        badNames << n.ShownPath + (n.IsFolder ? QStringLiteral(": folder name is not valid UTF-8: rename it")
                                                              : QStringLiteral(": file name is not valid UTF-8: rename it"));
            };
            reportBadNames(p);
            // Folders are listed along with files so that each subfolder gets its own check for
            // bad names.
            QDirIterator it(p, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString f = it.next();
                if (it.fileInfo().isDir())
                    reportBadNames(f);
                else if (TBassPlayer::IsSupportedFile(f))
                    files << f;
            }
        } else if (fi.exists()) {
            files << fi.absoluteFilePath();
        }
    }
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // Files found in folders were tested above; this drops unsupported ones that were given
    // directly.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const QString& f) { return !TBassPlayer::IsSupportedFile(f); }),
                files.end());
    // Shown before the early return, so the user learns of bad names even when nothing can be
    // loaded.
    if (!badNames.isEmpty())
        quorvel::ShowWarning(badNames.join(QLatin1Char('\r')));
    if (files.isEmpty())
        return 0;
    AddFilesByPath(files);
    if (oPlayer->State() != bspPlaying)
        oTable.First();
    return int(files.size());
}
