/*
 * Converts the titles grid's header to a TGridLayout and back, and that layout to bytes and back.
 * Columns are named by field in the stored form and turned into logical indexes only when applied.
 * Both the byte reader and ApplyHeaderLayout check their input before they change the caller's
 * object, so a refused layout has no effect.
 */
#include "grid/GridLayout.h"

#include "grid/TitlesColumns.h"

#include <QDataStream>
#include <QHeaderView>
#include <QIODevice>
#include <QSet>

namespace quorvel::grid {

namespace {
constexpr quint32 kMagic = 0x51475244; // "QGRD"
constexpr quint16 kVersion = 1;
constexpr int kDefaultWidth = 120;
} // namespace

QByteArray EncodeGridLayout(const TGridLayout& fLayout) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Writer and reader fix the same stream version, so the encoding does not depend on the Qt
    // version in use.
    out.setVersion(QDataStream::Qt_6_0);
    // DecodeGridLayout reads the values in exactly this order and with these types; a change to
    // either needs the same change there and a new kVersion.
    out << kMagic << kVersion << qint32(fLayout.Columns.size());
    for (const TGridColumnState& c : fLayout.Columns)
        out << c.Field << qint32(c.Width) << c.Hidden;
    out << fLayout.SortField << fLayout.Descending;
    return bytes;
}

bool DecodeGridLayout(const QByteArray& fBytes, TGridLayout& fLayout) {
    QDataStream in(fBytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    qint32 count = 0;
    in >> magic >> version >> count;
    // The count is checked before the loop, so damaged bytes cannot ask for a huge number of
    // columns.
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion || count < 0 || count > 1000)
        return false;
    TGridLayout layout;
    for (qint32 i = 0; i < count; ++i) {
        TGridColumnState c;
        qint32 width = 0;
        in >> c.Field >> width >> c.Hidden;
        c.Width = width;
        layout.Columns << c;
    }
    in >> layout.SortField >> layout.Descending;
    // A stream that runs short keeps its error status, so one test after all reads is enough.
    // Bytes left over also mean this is not a layout.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return false;
    fLayout = layout;
    return true;
}

TGridLayout HeaderLayout(const QHeaderView& fHeader) {
    TGridLayout layout;
    const QList<TTitlesColumn>& all = TitlesColumns();
    // Walking by visual position is what puts the columns in shown order; hidden ones are
    // included, so they keep their place.
    for (int visual = 0; visual < fHeader.count(); ++visual) {
        const int logical = fHeader.logicalIndex(visual);
        if (logical < 0 || logical >= all.size())
            continue;
        TGridColumnState c;
        c.Field = QLatin1String(all[logical].Field);
        c.Hidden = fHeader.isSectionHidden(logical);
        // A hidden section has no size of its own; it is shown again at the default width.
        c.Width = c.Hidden ? kDefaultWidth : fHeader.sectionSize(logical);
        layout.Columns << c;
    }
    // Without a valid sorted section SortField stays empty, which is how an unsorted grid is
    // stored.
    const int sorted = fHeader.isSortIndicatorShown() ? fHeader.sortIndicatorSection() : -1;
    if (sorted >= 0 && sorted < fHeader.count() && sorted < all.size()) {
        layout.SortField = QLatin1String(all[sorted].Field);
        layout.Descending = fHeader.sortIndicatorOrder() == Qt::DescendingOrder;
    }
    return layout;
}

bool ApplyHeaderLayout(QHeaderView& fHeader, const TGridLayout& fLayout) {
    QList<int> order;
    QSet<int> seen;
    bool anyShown = false;
    for (const TGridColumnState& c : fLayout.Columns) {
        const int logical = TitlesColumnOf(c.Field);
        // Unknown fields are skipped, and a repeated one keeps its first position, so each section
        // enters the order once.
        if (logical < 0 || logical >= fHeader.count() || seen.contains(logical))
            continue;
        seen.insert(logical);
        order << logical;
        anyShown = anyShown || !c.Hidden;
    }
    if (order.isEmpty() || !anyShown)
        return false;
    // Columns the layout does not name keep their grid order, after the others, hidden.
    for (int logical = 0; logical < fHeader.count(); ++logical)
        if (!seen.contains(logical))
            order << logical;
    // Sections are placed from left to right, so each move leaves the positions already filled
    // alone. The visual index is asked anew each time because earlier moves shift the sections.
    for (int visual = 0; visual < order.size(); ++visual)
        fHeader.moveSection(fHeader.visualIndex(order[visual]), visual);
    for (int logical = 0; logical < fHeader.count(); ++logical)
        fHeader.setSectionHidden(logical, !seen.contains(logical));
    for (const TGridColumnState& c : fLayout.Columns) {
        const int logical = TitlesColumnOf(c.Field);
        if (logical < 0 || logical >= fHeader.count())
            continue;
        fHeader.setSectionHidden(logical, c.Hidden);
        // A width of 0 or less leaves the section's size as it is, and a stored width of 9000 is
        // cut to 4000.
        if (c.Width > 0)
            fHeader.resizeSection(logical, std::min(c.Width, 4000));
    }
    const int sorted = fLayout.SortField.isEmpty() ? -1 : TitlesColumnOf(fLayout.SortField);
    fHeader.setSortIndicatorShown(true);
    // Section -1 leaves the header without a sorted column.
    fHeader.setSortIndicator(sorted, fLayout.Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    return true;
}

void ApplyDefaultLayout(QHeaderView& fHeader) {
    const QList<TTitlesColumn>& all = TitlesColumns();
    for (int logical = 0; logical < fHeader.count() && logical < all.size(); ++logical) {
        // In ascending order, each move puts a section at its own logical index without disturbing
        // those before it.
        fHeader.moveSection(fHeader.visualIndex(logical), logical);
        fHeader.setSectionHidden(logical, !all[logical].Visible);
        fHeader.resizeSection(logical, all[logical].Number ? 60 : kDefaultWidth);
    }
    fHeader.setSortIndicator(-1, Qt::AscendingOrder);
}

} // namespace quorvel::grid
