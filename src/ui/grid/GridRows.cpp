/*
 * Turns rows of a result snapshot into what the grid hands on: tracks, file paths, field texts, a
 * playing time and row orders. Columns are found by name, and an index below 0 means that the
 * result lacks the column. The functions that take a list of rows skip numbers outside the
 * snapshot, so their result can be shorter than the list and positions need not match. SortedRows
 * moves no data: it returns row numbers to be laid over the unchanged snapshot.
 */
#include "grid/GridRows.h"
#include "DurationWords.h"

#include "grid/GridTexts.h"
#include "TrackReader.h"
#include "Translate.h"

#include <QSet>

#include <QDateTime>

#include <algorithm>
#include <numeric>
#include <vector>

namespace quorvel::grid {

using quorvel::db::TResultSnapshot;

namespace {
// A missing column reads as empty text, so a result with fewer columns can still fill a track.
QString text(const TResultSnapshot& fRows, int fRow, int fColumn) {
    return fColumn < 0 ? QString() : fRows.Text(fRow, fColumn);
}

// An empty folder stays empty, since a delimiter alone would turn a bare file name into a path
// from the root. "/music" becomes "/music/", and "/music/" is left as it is.
QString withDelimiter(const QString& fFolder) {
    if (fFolder.isEmpty() || fFolder.endsWith(QLatin1Char('/')))
        return fFolder;
    return fFolder + QLatin1Char('/');
}

// The columns a track is filled from, looked up once per walk.
struct TTrackColumns {
    // The indexes belong to this one snapshot; another result may order its columns differently
    // and needs its own lookup.
    explicit TTrackColumns(const TResultSnapshot& f)
        : Dir(f.ColumnIndex(QStringLiteral("FILEDIR"))), Name(f.ColumnIndex(QStringLiteral("FILENAME"))),
          Picture(f.ColumnIndex(QStringLiteral("PICTUREFILENAME"))), Artist(f.ColumnIndex(QStringLiteral("ARTIST"))),
          Album(f.ColumnIndex(QStringLiteral("ALBUM"))), Title(f.ColumnIndex(QStringLiteral("TITLE"))),
          Composer(f.ColumnIndex(QStringLiteral("COMPOSER"))),
          Composition(f.ColumnIndex(QStringLiteral("COMPOSITION"))),
          AlbumArtist(f.ColumnIndex(QStringLiteral("ALBUMARTIST"))), Rating(f.ColumnIndex(QStringLiteral("RATING"))),
          TrackNumber(f.ColumnIndex(QStringLiteral("TRACKNUMBER"))), Duration(f.ColumnIndex(QStringLiteral("DURATION"))),
          SampleRate(f.ColumnIndex(QStringLiteral("SAMPLERATE"))), MD5(f.ColumnIndex(QStringLiteral("MD5"))) {}
    int Dir, Name, Picture, Artist, Album, Title, Composer, Composition, AlbumArtist, Rating, TrackNumber, Duration,
        SampleRate, MD5;
};

void fill(const TResultSnapshot& fRows, const TTrackColumns& c, int fRow, TTrack& t) {
    // MD5 below is assigned only when its column exists, so a reused track relies on this reset
    // not to keep the value of an earlier row.
    t.Reset();
    t.FilePath = withDelimiter(text(fRows, fRow, c.Dir)) + text(fRows, fRow, c.Name);
    t.ImageFilePath = text(fRows, fRow, c.Picture);
    t.Artist = text(fRows, fRow, c.Artist);
    t.Album = text(fRows, fRow, c.Album);
    t.Title = text(fRows, fRow, c.Title);
    t.Composer = text(fRows, fRow, c.Composer);
    t.Composition = text(fRows, fRow, c.Composition);
    t.Interpreters = text(fRows, fRow, c.AlbumArtist);
    t.Rating = c.Rating < 0 ? QString() : fRows.Value(fRow, c.Rating).toString();
    t.TrackNumber = c.TrackNumber < 0 ? 0 : int(fRows.Integer(fRow, c.TrackNumber));
    t.Duration = DurationFromMinutesText(text(fRows, fRow, c.Duration));
    t.Samplerate = c.SampleRate < 0 ? 0 : int(fRows.Integer(fRow, c.SampleRate));
    if (c.MD5 >= 0)
        t.MD5 = text(fRows, fRow, c.MD5);
}

// "m:ss" read from UTF-8 bytes, without making a text of every row.
qint64 minutesText(QByteArrayView fText) {
    // Gives -1 for a text that is not a time, which keeps it apart from a real "0:00". " 4:05 " is
    // trimmed and read as 4 * 60 + 5 = 245.
    qsizetype i = 0, n = fText.size();
    while (i < n && fText[i] == ' ')
        ++i;
    while (n > i && fText[n - 1] == ' ')
        --n;
    qint64 minutes = 0;
    const qsizetype start = i;
    // At most twelve digits are taken, which keeps the product with 60 well inside 64 bits. A
    // thirteenth digit then stands where the colon is expected, and the text is refused.
    while (i < n && fText[i] >= '0' && fText[i] <= '9' && i - start < 12)
        minutes = minutes * 10 + (fText[i++] - '0');
    if (i == start || i >= n || fText[i] != ':')
        return -1;
    ++i;
    const qsizetype secStart = i;
    int seconds = 0;
    while (i < n && fText[i] >= '0' && fText[i] <= '9')
        seconds = seconds * 10 + (fText[i++] - '0');
    // The seconds must be one or two digits and end the text: "4:5" reads as 245, while "4:",
    // "4:075" and "1:02:03" are refused.
    if (i != n || i == secStart || i - secStart > 2)
        return -1;
    return minutes * 60 + seconds;
}
} // namespace

// Looks up all the columns on each call; for a list of rows TracksOfRows does this once. The row
// is not checked here, so the caller must pass one that exists.
void FillTrack(const TResultSnapshot& fRows, int fRow, TTrack& fTrack) {
    fill(fRows, TTrackColumns(fRows), fRow, fTrack);
}

TTrackArray TracksOfRows(const TResultSnapshot& fRows, const QList<int>& fRowList) {
    const TTrackColumns columns(fRows);
    TTrackArray tracks;
    for (int row : fRowList) {
        if (row < 0 || row >= fRows.RowCount())
            continue;
        // Each track is allocated on its own and owned by the array that is returned.
        auto t = std::make_unique<TTrack>();
        fill(fRows, columns, row, *t);
        tracks.push_back(std::move(t));
    }
    return tracks;
}

QString FileNameOfRow(const TResultSnapshot& fRows, int fRow) {
    if (fRow < 0 || fRow >= fRows.RowCount())
        return {};
    const QString dir = fRows.Text(fRow, fRows.ColumnIndex(QStringLiteral("FILEDIR"))).trimmed();
    const QString name = fRows.Text(fRow, fRows.ColumnIndex(QStringLiteral("FILENAME"))).trimmed();
    return (withDelimiter(dir) + name).trimmed();
}

QStringList FileNamesOfRows(const TResultSnapshot& fRows, const QList<int>& fRowList) {
    QStringList out;
    for (int row : fRowList)
        if (row >= 0 && row < fRows.RowCount())
            out << FileNameOfRow(fRows, row);
    return out;
}

QStringList ValuesOfRows(const TResultSnapshot& fRows, const QList<int>& fRowList, const QString& fField) {
    QStringList out;
    const int c = fRows.ColumnIndex(fField);
    // An unknown field gives an empty list, not one empty text per row.
    if (c < 0)
        return out;
    for (int row : fRowList)
        if (row >= 0 && row < fRows.RowCount())
            out << fRows.Value(row, c).toString();
    return out;
}

QStringList SortedWithoutDuplicates(const QStringList& fValues) {
    QStringList out;
    QSet<QString> seen;
    // Case folding decides what counts as the same value: "bach", "Bach", "Arne" comes out as
    // "Arne", "bach".
    for (const QString& v : fValues)
        if (!seen.contains(v.toCaseFolded())) {
            seen.insert(v.toCaseFolded());
            out << v;
        }
    std::sort(out.begin(), out.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return out;
}

QString CompositionHead(const QString& fComposition) {
    const qsizetype cut = fComposition.indexOf(QLatin1Char(';'));
    return cut < 0 ? fComposition : fComposition.left(cut);
}

qint64 PlayingSeconds(const TResultSnapshot& fRows) {
    const int c = fRows.ColumnIndex(QStringLiteral("DURATION"));
    if (c < 0)
        return 0;
    qint64 total = 0;
    const int n = fRows.RowCount();
    for (int row = 0; row < n; ++row) {
        // Unreadable texts come back as -1 and must stay out of the sum, or each would take a
        // second off it.
        const qint64 s = minutesText(fRows.TextBytes(row, c));
        if (s > 0)
            total += s;
    }
    return total;
}

QString PlayingTimeText(qint64 fSeconds) {
    return quorvel::ui::DurationInWords(fSeconds);
}

QList<int> SortedRows(const TResultSnapshot& fRows, int fColumn, Qt::SortOrder fOrder) {
    const int n = fRows.RowCount();
    QList<int> order(n);
    // Starts from the stored order, 0 to n - 1, which is also the answer when the column is out of
    // range.
    std::iota(order.begin(), order.end(), 0);
    if (fColumn < 0 || fColumn >= fRows.ColumnCount())
        return order;
    const bool descending = fOrder == Qt::DescendingOrder;
    // Nulls are noted once per row, because the comparison runs many times for each row and would
    // otherwise ask the snapshot again each time.
    std::vector<char> isNull(static_cast<size_t>(n), 0);
    for (int r = 0; r < n; ++r)
        isNull[size_t(r)] = fRows.IsNull(r, fColumn) ? 1 : 0;
    // Strict in both directions: two equal cells give false either way, as the sort requires.
    // Descending swaps the tests instead of reversing the finished list, which would also reverse
    // the order of equal rows.
    auto nullsFirst = [&](int a, int b, int fCompare) {
        // Empty cells before the others when ascending, after them when descending.
        if (isNull[size_t(a)] != isNull[size_t(b)])
            return descending ? isNull[size_t(b)] > isNull[size_t(a)] : isNull[size_t(a)] > isNull[size_t(b)];
        return descending ? fCompare > 0 : fCompare < 0;
    };
    if (fRows.ColumnType(fColumn) == TDBFieldType::Text) {
        // Folded once per row, so that the comparison itself can be a plain one. Null rows keep an
        // empty key, and the null test sets them apart from stored empty texts.
        std::vector<QString> keys(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r)
            if (!isNull[size_t(r)])
                keys[size_t(r)] = fRows.Text(r, fColumn).toCaseFolded();
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return nullsFirst(a, b, QString::compare(keys[size_t(a)], keys[size_t(b)]));
        });
    } else {
        std::vector<double> keys(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r) {
            const QVariant v = fRows.Value(r, fColumn);
            // Dates become milliseconds since the epoch, so that they compare as numbers like the
            // other values.
            keys[size_t(r)] = v.typeId() == QMetaType::QDateTime ? double(v.toDateTime().toMSecsSinceEpoch())
                                                                   : v.toDouble();
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const double x = keys[size_t(a)], y = keys[size_t(b)];
            return nullsFirst(a, b, x < y ? -1 : (x > y ? 1 : 0));
        });
    }
    return order;
}

QList<int> RandomRows(int fCount, int fRows, QRandomGenerator& fRandom) {
    QList<int> rows;
    // With no rows, or a count of 0 or less, the loop does not run, so the generator is not asked
    // for a number below 0 or from an empty range.
    const int n = std::min(fCount, fRows);
    for (int i = 0; i < n; ++i)
        rows << int(fRandom.bounded(fRows));
    return rows;
}

} // namespace quorvel::grid
