/*
 * Turns rows of a titles query into tracks for the playing queue. PlayOrder works out a list of
 * row indexes, and TracksOfRows walks such a list and builds one track per index, so the caller
 * may pass the first result to the second or leave the order out. Both find columns by name at run
 * time and accept rows that lack some of them.
 */
#include "browser/TrackTransfer.h"

#include <QDir>

#include <algorithm>
#include <numeric>

namespace quorvel::browser {

using quorvel::db::TResultSnapshot;

// "75:30" gives 1 hour, 15 minutes and 30 seconds, so 4530 / 86400, about 0.0524. The split is at
// the first colon, so "1:02:03" leaves "02:03" as seconds, which is no number, and gives 0.
double DurationOfText(const QString& fText) {
    const qsizetype colon = fText.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return 0;
    bool okM = false, okS = false;
    const int minutes = fText.left(colon).trimmed().toInt(&okM);
    const int seconds = fText.mid(colon + 1).trimmed().toInt(&okS);
    if (!okM || !okS || minutes < 0 || seconds < 0 || seconds > 59)
        return 0;
    const int hours = minutes / 60;
    // 1439 minutes is the most that fits in a day; 1440 would be hour 24.
    if (hours > 23)
        return 0;
    return (hours * 3600.0 + (minutes % 60) * 60.0 + seconds) / 86400.0;
}

std::vector<int> PlayOrder(const TResultSnapshot& fRows, TEnumTags fFixed) {
    std::vector<int> order(size_t(std::max(0, fRows.RowCount())));
    std::iota(order.begin(), order.end(), 0);
    const int group = fRows.ColumnIndex(fFixed == etComposition ? QStringLiteral("COMPOSITION") : QStringLiteral("ALBUM"));
    const int cd = fRows.ColumnIndex(QStringLiteral("CDNUMBER"));
    const int track = fRows.ColumnIndex(QStringLiteral("TRACKNUMBER"));
    if (group < 0 && cd < 0 && track < 0)
        return order;
    // A missing column or a text that is not a whole number counts as 0, so such rows tie with one
    // another here.
    auto number = [&](int fRow, int fColumn) {
        return fColumn < 0 ? 0 : fRows.Value(fRow, fColumn).toString().trimmed().toInt();
    };
    // The sort must be stable: rows equal in group, CD and track keep the order the query gave
    // them.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (group >= 0) {
            const int c = fRows.Text(a, group).compare(fRows.Text(b, group));
            if (c != 0)
                return c < 0;
        }
        if (const int ca = number(a, cd), cb = number(b, cd); ca != cb)
            return ca < cb;
        return number(a, track) < number(b, track);
    });
    return order;
}

TTrackArray TracksOfRows(const TResultSnapshot& fRows, const std::vector<int>& fOrder) {
    std::vector<int> order = fOrder;
    // An empty order means all rows. PlayOrder returns an empty one just for a result without
    // rows, so the two cases do not clash.
    if (order.empty()) {
        order.resize(size_t(std::max(0, fRows.RowCount())));
        std::iota(order.begin(), order.end(), 0);
    }
    auto col = [&](const char* fName) { return fRows.ColumnIndex(QString::fromLatin1(fName)); };
    const int dir = col("FILEDIR"), name = col("FILENAME"), pic = col("PICTUREFILENAME"), artist = col("ARTIST"),
              album = col("ALBUM"), title = col("TITLE"), composer = col("COMPOSER"),
              composition = col("COMPOSITION"), performers = col("ALBUMARTIST"), rating = col("RATING"),
              number = col("TRACKNUMBER"), duration = col("DURATION"), rate = col("SAMPLERATE"), md5 = col("MD5");
    auto text = [&](int fRow, int fColumn) { return fColumn < 0 ? QString() : fRows.Text(fRow, fColumn); };
    auto value = [&](int fRow, int fColumn) {
        return fColumn < 0 ? QString() : fRows.Value(fRow, fColumn).toString();
    };
    TTrackArray tracks;
    tracks.reserve(order.size());
    for (int r : order) {
        auto t = std::make_unique<TTrack>();
        QString folder = text(r, dir);
        // An empty folder gets no slash, or a bare file name would turn into a path at the root.
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        t->FilePath = folder + text(r, name);
        t->ImageFilePath = text(r, pic);
        t->Artist = text(r, artist);
        t->Album = text(r, album);
        t->Title = text(r, title);
        t->Composer = text(r, composer);
        t->Composition = text(r, composition);
        t->Interpreters = text(r, performers);
        t->Rating = value(r, rating);
        t->TrackNumber = value(r, number).trimmed().toInt();
        t->Duration = DurationOfText(text(r, duration));
        t->Samplerate = value(r, rate).trimmed().toInt();
        if (const QString m = text(r, md5); !m.isEmpty())
            t->MD5 = m;
        tracks.push_back(std::move(t));
    }
    return tracks;
}

} // namespace quorvel::browser
