/*
 * Groups the titles of a result snapshot into gallery cards, lists their rows for playing, and
 * converts sort texts between captions and field names. The conversions all search the table that
 * GallerySortFields builds anew on each call, so captions are matched in the language current at
 * that moment. A sort text goes through KnownSortCaptions and SortFieldsOf to become the field
 * names that MakeCards sorts by. PlayRows then follows the card order it is given. Cards hold row
 * numbers and not copies of the rows, so they have a meaning only together with the snapshot they
 * were made from.
 */
#include "gallery/GalleryCards.h"

#include "grid/GridTexts.h"
#include "TagTypes.h"
#include "Translate.h"

#include <QHash>

#include <algorithm>

namespace quorvel::gallery {

using quorvel::db::TResultSnapshot;

QList<TSortField> GallerySortFields() {
    quorvel::grid::RegisterGridTexts();
    const int language = quorvel::Language();
    QList<TSortField> fields;
    const std::pair<TEnumTags, const char*> tags[] = {
        {etYear, "FYEAR"},        {etArtist, "ARTIST"},       {etAlbum, "ALBUM"},     {etAlbumArtists, "ALBUMARTIST"},
        {etGenre, "GENRE"},       {etComposer, "COMPOSER"},   {etComposition, "COMPOSITION"},
        {etInstruments, "INSTRUMENTS"}, {etEpoque, "PERIOD"}, {etRating, "RATING"},   {etGrouping, "GROUPING"},
        {etPublisher, "PUBLISHER"}, {ettech, "TECH"},         {etcust1, "CUST1"},     {etcust2, "CUST2"},
        {etcust3, "CUST3"},       {etcust4, "CUST4"},         {etcust5, "CUST5"},     {etcust6, "CUST6"}};
    for (const auto& [tag, field] : tags) {
        const QString caption = quorvel::TagCaption(tag, language);
        // A tag whose caption is blank in the current language is left out, so its field can be
        // neither offered nor found by the lookups below.
        if (!caption.trimmed().isEmpty())
            fields << TSortField{caption, QLatin1String(field)};
    }
    const std::pair<const char*, const char*> files[] = {{"Audio format", "FILETYPE"},
                                                         {"Sample rate", "SAMPLERATE"},
                                                         {"Created", "DATECREATED"},
                                                         {"Modified", "DATEMODIFIED"},
                                                         {"Bit rate", "BITRATE"}};
    for (const auto& [caption, field] : files)
        fields << TSortField{quorvel::TrText(caption), QLatin1String(field)};
    // The sort is stable: captions that compare equal keep the table order, tags before file
    // properties. The lookups stop at the first match, so that order also decides which field a
    // shared caption stands for.
    std::stable_sort(fields.begin(), fields.end(), [](const TSortField& a, const TSortField& b) {
        return a.Caption.localeAwareCompare(b.Caption) < 0;
    });
    return fields;
}

QStringList PredefinedSorts() {
    const int l = quorvel::Language();
    auto t = [l](TEnumTags fTag) { return quorvel::TagCaption(fTag, l); };
    quorvel::grid::RegisterGridTexts();
    const QString created = quorvel::TrText("Created");
    // The captions come from the same calls as in GallerySortFields, because KnownSortCaptions
    // later compares them exactly. A blank caption leaves an empty part in the joined text, which
    // is dropped when the text is split again.
    const QList<QStringList> sorts = {
        {created, t(ettech)},
        {t(etGenre), t(etInstruments)},
        {t(etGenre), t(etArtist)},
        {t(etGenre), t(etAlbumArtists)},
        {t(etEpoque), t(etComposer), t(etGenre), t(etInstruments)},
        {t(etEpoque), t(etGenre), t(etComposer), t(etInstruments)},
        {t(etComposer), t(etGenre), t(etInstruments)},
        {t(etArtist), t(etGenre)},
        {t(etComposer), t(etComposition), t(etAlbumArtists)}};
    QStringList out;
    for (const QStringList& s : sorts)
        out << s.join(QLatin1Char('+'));
    return out;
}

// Splits at "+", trims each part and keeps it if it equals a caption exactly, case included. A
// repeated caption is kept at its first place only: with Genre and Artist known, "Genre +
// Foo+Artist+Genre" gives Genre, Artist.
QStringList KnownSortCaptions(const QString& fSortText) {
    const QList<TSortField> fields = GallerySortFields();
    QStringList known;
    for (const QString& part : fSortText.trimmed().split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        const QString caption = part.trimmed();
        for (const TSortField& f : fields)
            if (f.Caption == caption && !known.contains(caption)) {
                known << caption;
                break;
            }
    }
    return known;
}

// Unknown captions are skipped without a placeholder, so the result can be shorter than the input
// and positions in the two lists need not correspond.
QStringList SortFieldsOf(const QStringList& fCaptions) {
    const QList<TSortField> fields = GallerySortFields();
    QStringList out;
    for (const QString& c : fCaptions)
        for (const TSortField& f : fields)
            if (f.Caption == c) {
                out << f.Field;
                break;
            }
    return out;
}

// The reverse lookup, with the same skipping. A field that GallerySortFields left out for its
// blank caption is not found here either.
QStringList SortCaptionsOf(const QStringList& fFields) {
    const QList<TSortField> fields = GallerySortFields();
    QStringList out;
    for (const QString& f : fFields)
        for (const TSortField& s : fields)
            if (s.Field == f) {
                out << s.Caption;
                break;
            }
    return out;
}

namespace {
// Three-way comparison of two rows in one column: negative, zero or positive. Nulls come before
// all values and equal each other, which keeps the ordering consistent for the sort.
int compareCells(const TResultSnapshot& fRows, int fColumn, int fA, int fB) {
    const bool nullA = fRows.IsNull(fA, fColumn), nullB = fRows.IsNull(fB, fColumn);
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    if (fRows.ColumnType(fColumn) == TDBFieldType::Text)
        return fRows.Text(fA, fColumn).compare(fRows.Text(fB, fColumn), Qt::CaseInsensitive);
    const QVariant a = fRows.Value(fA, fColumn), b = fRows.Value(fB, fColumn);
    const QPartialOrdering o = QVariant::compare(a, b);
    // Values that cannot be ordered against each other count as equal, so the next sort field
    // decides.
    return o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
}
} // namespace

QList<TGalleryCard> MakeCards(const TResultSnapshot& fTitles, bool fCompositions, const QStringList& fSortFields) {
    QList<TGalleryCard> cards;
    const int md5 = fTitles.ColumnIndex(QStringLiteral("MD5"));
    const int name = fTitles.ColumnIndex(fCompositions ? QStringLiteral("COMPOSITION") : QStringLiteral("ALBUM"));
    // Without both columns no card can be identified, so the result is empty.
    if (md5 < 0 || name < 0)
        return cards;
    QHash<QByteArray, int> index; // digest + name bytes -> card
    const int n = fTitles.RowCount();
    for (int row = 0; row < n; ++row) {
        const QByteArrayView d = fTitles.TextBytes(row, md5);
        const QByteArrayView c = fTitles.TextBytes(row, name);
        QByteArray key;
        key.reserve(d.size() + c.size() + 1);
        // The separator keeps the two parts apart: "ab" with "c" would otherwise give the same key
        // as "a" with "bc". Keys are compared byte for byte, so names that differ only in case
        // make separate cards.
        key.append(d).append('\x1f').append(c);
        auto it = index.find(key);
        if (it == index.end()) {
            // The stored number is a position in cards, which holds only until the cards are
            // sorted below; the index is not used after that.
            it = index.insert(key, int(cards.size()));
            cards.append(TGalleryCard{fTitles.Text(row, md5), fTitles.Text(row, name), {}});
        }
        // Each card gets at least the row that created it, which is what lets the sort call
        // Rows.first(). Rows are added in ascending snapshot order.
        cards[*it].Rows << row;
    }
    QList<int> columns;
    // Fields the snapshot does not contain are ignored, and the remaining ones keep their
    // priority.
    for (const QString& f : fSortFields)
        if (const int c = fTitles.ColumnIndex(f); c >= 0)
            columns << c;
    // The first differing column decides, then the caption. Cards equal in all of these stay in
    // the order in which their first titles appear in the snapshot.
    std::stable_sort(cards.begin(), cards.end(), [&](const TGalleryCard& a, const TGalleryCard& b) {
        for (int c : columns)
            if (const int r = compareCells(fTitles, c, a.Rows.first(), b.Rows.first()); r != 0)
                return r < 0;
        return a.Caption.compare(b.Caption, Qt::CaseInsensitive) < 0;
    });
    return cards;
}

QList<int> PlayRows(const TResultSnapshot& fTitles, const QList<TGalleryCard>& fCards) {
    const int cd = fTitles.ColumnIndex(QStringLiteral("CDNUMBER"));
    const int track = fTitles.ColumnIndex(QStringLiteral("TRACKNUMBER"));
    QList<int> rows;
    for (const TGalleryCard& card : fCards) {
        // A copy is sorted, so the card keeps its own row order, on which the card sort relies for
        // its first title.
        QList<int> own = card.Rows;
        std::stable_sort(own.begin(), own.end(), [&](int a, int b) {
            // A missing column counts as 0 for every row and so decides nothing; with both
            // missing, the snapshot order remains. Titles with CD/track 2/1, 1/9 and 1/2 come out
            // as 1/2, 1/9, 2/1.
            const qint64 ca = cd < 0 ? 0 : fTitles.Integer(a, cd), cb = cd < 0 ? 0 : fTitles.Integer(b, cd);
            if (ca != cb)
                return ca < cb;
            return (track < 0 ? 0 : fTitles.Integer(a, track)) < (track < 0 ? 0 : fTitles.Integer(b, track));
        });
        rows << own;
    }
    return rows;
}

} // namespace quorvel::gallery
