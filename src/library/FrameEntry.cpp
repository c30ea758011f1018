/*
 * Converts between the one-string form of a frame entry and its check box and field, cutting at
 * the first plus sign only.
 */
#include "FrameEntry.h"

namespace quorvel {

TFrameEntry SplitFrameEntry(const QString& fEntry, const QString& fPrefix) {
    const qsizetype plus = fEntry.indexOf(QLatin1Char('+'));
    const QString first = (plus < 0 ? fEntry : fEntry.left(plus)).trimmed();
    const QString second = plus < 0 ? QString() : fEntry.mid(plus + 1).trimmed();
    // "TXXX" alone counts as checked, with an empty field.
    if (first.compare(fPrefix, Qt::CaseInsensitive) == 0)
        return {true, second};
    return {false, first};
}

QString JoinFrameEntry(const TFrameEntry& fEntry, const QString& fPrefix) {
    return fEntry.Checked ? fPrefix + QLatin1Char('+') + fEntry.Field : fEntry.Field;
}

} // namespace quorvel
