/*
 * Turns the browser's column arrangement into three semicolon-separated or single-word texts and
 * back, and holds the rules for changing it. Order and Widths are tied by position only: slot 0 is
 * the leftmost panel, whichever tag it shows. Widths keeps all kMaxPanels slots, while just the
 * first Order.size() of them are read or written. ReadOrder must therefore run before ReadWidths.
 */
#include "browser/BrowserLayout.h"

#include "browser/BrowserTexts.h"
#include "browser/PanelKinds.h"

#include "Translate.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace quorvel::browser {

namespace {

// With kMaxPanels at 7 this gives "You must choose a maximum of 7 columns", or its translation.
QString maximumLine() {
    RegisterBrowserTexts();
    QString line = quorvel::TrText("You must choose a maximum of %d %s");
    line.replace(QStringLiteral("%d"), QString::number(TBrowserLayout::kMaxPanels));
    line.replace(QStringLiteral("%s"), quorvel::TrText("columns"));
    return line;
}

} // namespace

// Fills all seven slots, 157 and then six times 100, so ReadWidths can assign by index without
// checking the size of Widths.
TBrowserLayout::TBrowserLayout() {
    ApplyPreset(TPreset::Other);
    Widths.append(kFirstSlotWidth);
    for (int i = 1; i < kMaxPanels; ++i)
        Widths.append(kSlotWidth);
}

QList<TEnumTags> TBrowserLayout::PresetPanels(TPreset fPreset, bool fDialogOrder) {
    switch (fPreset) {
    case TPreset::Classical:
        if (fDialogOrder)
            return {etEpoque, etComposer, etGenre, etInstruments, etAlbumArtists};
        return {etAlbumArtists, etGenre, etComposer, etInstruments, etEpoque};
    case TPreset::Jazz:
        return {etArtist, etAlbumArtists, etGenre, etInstruments, etEpoque};
    case TPreset::Other:
        break;
    }
    return {etArtist, etAlbumArtists, etGenre, etComposer, etEpoque};
}

TEnumTags TBrowserLayout::PresetFixed(TPreset fPreset) {
    return fPreset == TPreset::Classical ? etComposition : etAlbum;
}

void TBrowserLayout::ApplyPreset(TPreset fPreset) {
    Order = PresetPanels(fPreset);
    Fixed = PresetFixed(fPreset);
}

void TBrowserLayout::ReadOrder(const QString& fText) {
    if (fText.isEmpty())
        return;
    const QStringList items = fText.split(QLatin1Char(';'));
    QList<TEnumTags> order;
    // The limit counts items read, not tags kept: after an unknown or repeated tag among the first
    // seven, an eighth item is still ignored.
    for (int i = 0; i < items.size() && i < kMaxPanels; ++i) {
        const std::optional<TEnumTags> tag = quorvel::TagFromIdentifier(items.at(i).trimmed());
        if (tag && IsFloatingTag(*tag) && !order.contains(*tag))
            order << *tag;
    }
    Order = order;
}

void TBrowserLayout::ReadFixed(const QString& fText) {
    if (fText.isEmpty())
        return;
    const std::optional<TEnumTags> tag = quorvel::TagFromIdentifier(fText.trimmed());
    if (tag)
        Fixed = *tag == etComposition ? etComposition : etAlbum;
}

void TBrowserLayout::ReadWidths(const QString& fText) {
    if (fText.isEmpty())
        return;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QStringList items = fText.split(QLatin1Char(';'));
    // The shorter of the two lists decides: three widths for five panels set slots 0 to 2 and
    // leave the rest as they were.
    const int n = std::min<int>(int(Order.size()), int(items.size()));
    for (int i = 0; i < n && i < kMaxPanels; ++i) {
        const QRegularExpressionMatch m = digits.match(items.at(i));
        if (!m.hasMatch())
            continue;
        bool ok = false;
        // "120px" gives 120. A run of digits too large for an int makes toInt fail, and the slot
        // gets kTooLongWidth.
        const int w = m.captured().toInt(&ok);
        Widths[i] = ok ? w : kTooLongWidth;
    }
}

QString TBrowserLayout::OrderText() const {
    QStringList ids;
    for (TEnumTags t : Order)
        ids << quorvel::TagIdentifier(t);
    return ids.join(QLatin1Char(';'));
}

QString TBrowserLayout::FixedText() const {
    return quorvel::TagIdentifier(Fixed);
}

QString TBrowserLayout::WidthText() const {
    QStringList w;
    for (int i = 0; i < Order.size() && i < Widths.size(); ++i)
        w << QString::number(Widths.at(i));
    return w.join(QLatin1Char(';'));
}

QList<TEnumTags> TBrowserLayout::MovePanel(QList<TEnumTags> fOrder, TEnumTags fDragged, TEnumTags fTarget) {
    const qsizetype i = fOrder.indexOf(fDragged);
    const qsizetype j = fOrder.indexOf(fTarget);
    if (i < 0 || j < 0 || i == j)
        return fOrder;
    // The target's index is taken before the removal, so the dragged panel ends at exactly that
    // index. In A B C D, A dragged to C gives B C A D, and D dragged to B gives A D B C.
    fOrder.removeAt(i);
    fOrder.insert(std::min(j, fOrder.size()), fDragged);
    return fOrder;
}

QString TBrowserLayout::MenuCountError(int fCount) {
    RegisterBrowserTexts();
    if (fCount <= 0)
        return quorvel::TrText("You must choose at least one column");
    if (fCount > kMaxPanels)
        return maximumLine() + QLatin1Char('\n') + quorvel::TrText("Sorry! I cannot add one more");
    return QString();
}

QString TBrowserLayout::DialogCountError(int fCount) {
    RegisterBrowserTexts();
    if (fCount <= 0)
        return quorvel::TrText("You must choose at least one column");
    if (fCount <= kMaxPanels)
        return QString();
    // Nine panels give an excess of 2 and "Sorry! Please remove 2 columns"; eight give "remove 1
    // column". The text holds %s twice, so each step replaces just the first one left.
    const int excess = fCount - kMaxPanels;
    QString second = quorvel::TrText("Sorry! Please %s %d %s");
    // Filled in order: the verb, the excess, the word.
    second.replace(second.indexOf(QStringLiteral("%s")), 2, quorvel::TrText("remove"));
    second.replace(second.indexOf(QStringLiteral("%d")), 2, QString::number(excess));
    second.replace(second.indexOf(QStringLiteral("%s")), 2, quorvel::TrText(excess == 1 ? "column" : "columns"));
    return maximumLine() + QLatin1Char('\n') + second;
}

} // namespace quorvel::browser
