/*
 * Builds the caption lists for picking grid columns and converts between checked rows, a stored
 * bit state, field names and tags. Rows and bits count positions in an item list, which differ
 * from grid columns because some columns are left out and the chooser is sorted; TPickItem::Column
 * leads back to the grid.
 */
#include "grid/ColumnPicking.h"

#include "Translate.h"
#include "grid/TitlesColumns.h"

#include <algorithm>

namespace quorvel::grid {

QList<TPickItem> ChooserItems() {
    QList<TPickItem> items;
    for (int c = 0; c < TitlesColumnCount(); ++c) {
        const QString caption = TitlesColumnCaption(c);
        // The fixed text is searched for the caption, not the reverse, so "ID" or an empty caption
        // is left out as well as "RecID".
        if (!QStringLiteral("RecID").contains(caption))
            items << TPickItem{caption, c};
    }
    std::stable_sort(items.begin(), items.end(), [](const TPickItem& a, const TPickItem& b) {
        return a.Caption.localeAwareCompare(b.Caption) < 0;
    });
    return items;
}

QList<TPickItem> FilterFieldItems() {
    const int language = quorvel::Language();
    const QString excluded = QStringLiteral("RecID~NDX~") + quorvel::TagCaption(etTrackNumber, language) +
                             QLatin1Char('~') + quorvel::TagCaption(etRating, language);
    QList<TPickItem> items;
    for (int c = 0; c < TitlesColumnCount(); ++c) {
        const QString caption = TitlesColumnCaption(c);
        if (!excluded.contains(caption))
            items << TPickItem{caption, c};
    }
    return items;
}

QList<bool> ChecksFromState(int fCount, quint64 fState) {
    QList<bool> checks;
    // State 5 with four items checks items 0 and 2. Items from 64 on have no bit and are checked
    // only by state 0; the range test comes first because shifting by 64 or more is undefined.
    for (int i = 0; i < fCount; ++i)
        checks << (fState == 0 || (i < 64 && (fState >> i) & 1u));
    return checks;
}

// Rows 0 and 2 give 1 + 4 = 5. No checked rows give 0, which ChecksFromState reads as everything
// checked.
quint64 StateFromRows(const QList<int>& fCheckedRows) {
    quint64 state = 0;
    for (int row : fCheckedRows)
        if (row >= 0 && row < 64)
            state |= quint64(1) << row;
    return state;
}

QStringList FieldsOfRows(const QList<TPickItem>& fItems, const QList<int>& fCheckedRows) {
    QStringList fields;
    for (int row : fCheckedRows)
        if (row >= 0 && row < fItems.size())
            fields << QLatin1String(TitlesColumns().at(fItems[row].Column).Field);
    return fields;
}

QList<int> RowsOfTags(const QList<TPickItem>& fItems, const QList<TEnumTags>& fTags) {
    QList<int> rows;
    for (int i = 0; i < fItems.size(); ++i) {
        const int tag = TitlesColumns().at(fItems[i].Column).Tag;
        // A negative tag marks a column without a tag, which no preset can match.
        if (tag >= 0 && fTags.contains(TEnumTags(tag)))
            rows << i;
    }
    return rows;
}

QList<TEnumTags> ClassicalFilterTags() {
    return {etTitle, etAlbum, etAlbumArtists, etComposer, etComposition};
}

QList<TEnumTags> JazzFilterTags() {
    return {etTitle, etArtist, etAlbum, etAlbumArtists};
}

} // namespace quorvel::grid
