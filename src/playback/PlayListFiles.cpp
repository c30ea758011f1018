// Reading and writing the queue as playlist files.
#include "PlayListFiles.h"

#include "AppFolders.h"
#include "FFmpegInput.h"
#include "LogDebug.h"
#include "TextFileLimits.h"
#include "PlayLists.h"
#include "PlaybackTexts.h"
#include "Player.h"
#include "UserMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

QString DefaultPlayListFolder() {
    const QString music = quorvel::MusicFolder();
    const QString lists = music + QStringLiteral("QuorvelLists/");
    // mkpath also succeeds when the folder exists already; when it cannot be made, lists go
    // straight into the music folder.
    return QDir().mkpath(lists) ? lists : music;
}

QString LastPlayFileName() {
    return quorvel::DataFolder(QString::fromLatin1(quorvel::kAppName)) + QStringLiteral("LastPlay.xml");
}

// Chooses the reader by extension, in any letter case, and returns the number of tracks taken.
// Every failure found here is shown to the user and returns 0 with the queue untouched.
int TPlayer::LoadPlayList(const QString& fFileName, bool fClear) {
    if (fFileName.isEmpty() || !QFileInfo::exists(fFileName)) {
        quorvel::ShowError(fFileName + QLatin1Char('\r') + PlaybackText("Does not exists"));
        return 0;
    }
    const QString ext = QFileInfo(fFileName).suffix().toLower();
    if (ext == QLatin1String("xml")) {
        QString error;
        const int n = LoadPlayListXML(fFileName, fClear, true, &error);
        if (!error.isEmpty())
            quorvel::ShowError(fFileName + QLatin1Char('\r') + error);
        return n;
    }
    if (ext == QLatin1String("m3u") || ext == QLatin1String("m3u8"))
        return loadM3U(fFileName, fClear);
    const QString shownExt = ext.isEmpty() ? QString() : QLatin1Char('.') + QFileInfo(fFileName).suffix();
    quorvel::ShowError(fFileName + QLatin1Char('\r') + shownExt + QLatin1Char(' ') +
                       PlaybackText("Audio format is not supported"));
    return 0;
}

// Collects the usable files first and changes the queue only afterwards. Entries that are not
// regular local files are dropped without a message.
int TPlayer::loadM3U(const QString& fFileName, bool fClear) {
    QByteArray bytes;
    QString error;
    if (!quorvel::ReadTextFile(fFileName, bytes, &error)) {
        quorvel::ShowError(fFileName + QLatin1Char('\r') + error);
        return 0;
    }
    const bool utf8 = QFileInfo(fFileName).suffix().compare(QLatin1String("m3u8"), Qt::CaseInsensitive) == 0;
    const QDir listDir = QFileInfo(fFileName).absoluteDir();
    QStringList taken;
    for (const QString& line : DecodeM3ULines(bytes, utf8)) {
        // Skips #EXTM3U, #EXTINF and the like. Another line starting with # is tried as a file
        // name, since a file may be called that.
        if (line.left(4).compare(QLatin1String("#EXT"), Qt::CaseInsensitive) == 0 || line.trimmed().isEmpty())
            continue;
        const bool hasFolder = line.contains(QLatin1Char('/')) || line.contains(QLatin1Char('\\'));
        // A bare name is looked up in the playlist's own folder.
        QString candidate = hasFolder ? line : listDir.filePath(line);
        // The line is tried unchanged first, because a backslash is a legal character in a Linux
        // file name. Only when no such file exists does Music\a.mp3 become Music/a.mp3.
        if (!QFileInfo(candidate).isFile() && line.contains(QLatin1Char('\\'))) {
            // A playlist made on Windows: try the path with forward slashes.
            const QString slashed = QString(line).replace(QLatin1Char('\\'), QLatin1Char('/'));
            candidate = slashed.contains(QLatin1Char('/')) ? slashed : listDir.filePath(slashed);
        }
        if (quorvel::IsRegularLocalFile(candidate))
            taken << candidate;
    }
    // Returning before Empty keeps the present queue when the list has nothing playable.
    if (taken.isEmpty())
        return 0;
    if (fClear)
        Empty();
    AddFilesByPath(taken);
    // While a track plays, the cursor is left where it is.
    if (oPlayer->State() != bspPlaying)
        oTable.First();
    // Counts the files handed over, with a file listed twice counted twice.
    return int(taken.size());
}

// Appends the file's rows to the queue, after emptying it or stopping playback when asked. A read
// error goes to fError, if given, and is not shown here; callers decide what to do with it.
int TPlayer::LoadPlayListXML(const QString& fFileName, bool fEmpty, bool fStop, QString* fError) {
    if (fEmpty)
        Empty();
    if (fStop)
        Stop();
    // Cursor and row count are taken before the import: the first restores the position when the
    // file names no valid current track, the second tells where the new rows begin.
    const int remembered = oTable.Cursor();
    const int before = oTable.Count();
    TSmilPlayLists lists;
    int current = -1;
    const int count = lists.SetPlayList(fFileName, oTable, current);
    if (fError)
        *fError = lists.LastError;
    // Goes over the whole table, including rows that were there before the import.
    if (!LazyThumbnails)
        for (TPlayerRow& r : oTable.Rows())
            r.Thumbnail = ThumbnailFor(r);
    // The file's current track is an ordinal among its own rows.
    const std::vector<TPlayerRow>& rows = oTable.Rows();
    // Covers the initial -1 as well as an ordinal beyond the rows read. If the remembered row
    // cannot be selected either, ensureCursor settles the position.
    if (current < 1 || current > count) {
        if (!oTable.SetCursor(remembered))
            ensureCursor();
    } else if (fEmpty && current <= 1) {
        oTable.First();
    } else {
        // With 5 rows before the import and current 2, this is rows[6], the second of the new
        // rows. It relies on the import appending its rows in file order.
        oTable.SetCursor(rows[size_t(before + current - 1)].RecNo);
    }
    notifyChanged();
    return count;
}

// Writes the rows in the table's Order(), always as UTF-8; fUtf8Bom only decides whether the mark
// comes first. Without it, DecodeM3ULines still recognises the text because it is valid UTF-8.
bool TPlayer::saveM3U(const QString& fFileName, bool fClassical, bool fUtf8Bom) const {
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("#EXTM3U") + crlf;
    for (int recNo : oTable.Order()) {
        const TPlayerRow& r = *oTable.Find(recNo);
        // Duration is a fraction of a day: 0.0025 * 86400 gives 216 seconds.
        const long long secs = std::llround(r.Duration * 86400.0);
        QString name = fClassical ? r.Composer : r.Artist;
        // The hyphen separates name and title in the #EXTINF line, so one inside the name becomes
        // a slash: Jean-Luc is written as Jean/Luc. The title is left as it is.
        name.replace(QLatin1Char('-'), QLatin1Char('/'));
        text += QStringLiteral("#EXTINF:%1,").arg(secs) + name + QStringLiteral(" - ") + r.Title + crlf;
        text += r.FilePath + crlf;
    }
    if (!QDir().mkpath(QFileInfo(fFileName).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and replaces the target in commit, so any earlier
    // return leaves an existing playlist intact.
    QSaveFile f(fFileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes = fUtf8Bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    bytes += text.toUtf8();
    if (f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}

// Any extension other than m3u and m3u8, or none, gets the XML format, where fClassical plays no
// part.
bool TPlayer::SavePlayList(const QString& fFileName, bool fClassical) {
    const QString ext = QFileInfo(fFileName).suffix().toLower();
    if (ext == QLatin1String("m3u"))
        return saveM3U(fFileName, fClassical, false);
    if (ext == QLatin1String("m3u8"))
        return saveM3U(fFileName, fClassical, true);
    TSmilPlayLists lists;
    lists.GetPlayList(oTable, true);
    return lists.WritePLayList(fFileName);
}

bool SavePlayListAs(TPlayer& fPlayer, const QString& fFileName, bool fClassical) {
    // Declining returns false without a message, the same value as a failed save.
    if (QFileInfo::exists(fFileName) &&
        !quorvel::AskQuestion(PlaybackText("File") + QLatin1Char(' ') + fFileName + QLatin1Char(' ') +
                              PlaybackText("Exists") + QLatin1Char('\r') +
                              PlaybackText("Do you want to replace it?")))
        return false;
    // The old file is replaced only once the new one is complete.
    if (fPlayer.SavePlayList(fFileName, fClassical)) {
        quorvel::ShowInformation(fFileName + QLatin1Char('\r') + PlaybackText("Saved"));
        return true;
    }
    quorvel::ShowError(fFileName + QLatin1Char('\r') + PlaybackText("Could not be saved"));
    return false;
}

int LoadPlayListFrom(TPlayer& fPlayer, const QString& fFileName, bool fReplace) {
    if (!QFileInfo::exists(fFileName)) {
        quorvel::ShowError(fFileName + QStringLiteral("\rNot found"));
        return 0;
    }
    return fPlayer.LoadPlayList(fFileName, fReplace);
}

// A missing file is no error: the queue is just emptied. Read errors go to the debug trace instead
// of a message box.
int RestoreLastPlay(TPlayer& fPlayer) {
    const QString file = LastPlayFileName();
    if (!QFileInfo::exists(file)) {
        fPlayer.Empty();
        return 0;
    }
    QString error;
    const int n = fPlayer.LoadPlayListXML(file, true, true, &error);
    if (!error.isEmpty()) {
        // The next save would write over it: it is kept aside for the user.
        const QString aside = file + QStringLiteral(".unreadable");
        // QFile::rename does not overwrite, so an earlier set-aside file has to go first.
        QFile::remove(aside);
        const bool kept = QFile::rename(file, aside);
        quorvel::DebugTrace(QStringLiteral("Cannot read %1: %2; %3")
                                .arg(file, error,
                                     kept ? QStringLiteral("kept as ") + aside
                                          : QStringLiteral("it could not be kept aside")));
    }
    return n;
}

// Writes the file that RestoreLastPlay reads; its xml extension selects the XML branch of
// SavePlayList.
bool SaveLastPlay(TPlayer& fPlayer) {
    return fPlayer.SavePlayList(LastPlayFileName(), fPlayer.Flavor == ecdclassical);
}
