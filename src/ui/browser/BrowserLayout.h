#pragma once
// The browser's arrangement as data: the floating panels from left to right,
// the fixed panel and the slot widths; the three layout texts read and
// written, the presets, panel dragging and the limits on the panel count.
#include "TagTypes.h"

#include <QList>
#include <QString>

namespace quorvel::browser {

enum class TPreset { Classical, Jazz, Other };

class TBrowserLayout {
public:
    static constexpr int kMaxPanels = 7;
    static constexpr int kFirstSlotWidth = 157;
    static constexpr int kSlotWidth = 100;
    static constexpr int kTooLongWidth = 40; // a width too long to be a number

    TBrowserLayout(); // the Other preset, albums fixed, design widths

    QList<TEnumTags> Order;
    TEnumTags Fixed = etAlbum;
    QList<int> Widths; // kMaxPanels slots

    // The column dialog's Classical preset orders its panels differently.
    static QList<TEnumTags> PresetPanels(TPreset fPreset, bool fDialogOrder = false);
    static TEnumTags PresetFixed(TPreset fPreset);
    void ApplyPreset(TPreset fPreset);

    // Each does nothing for an empty text. Order: of the first seven items,
    // the floating tag identifiers; fixed: etComposition or the albums, an
    // unknown text changes nothing; widths: the first run of digits of each
    // item, for the shown slots (an item without digits leaves its slot).
    void ReadOrder(const QString& fText);
    void ReadFixed(const QString& fText);
    void ReadWidths(const QString& fText);

    QString OrderText() const;
    QString FixedText() const;
    // The widths of the shown slots.
    QString WidthText() const;

    // Moves fDragged to the position fTarget holds (both shown).
    static QList<TEnumTags> MovePanel(QList<TEnumTags> fOrder, TEnumTags fDragged, TEnumTags fTarget);

    // Errors of a panel count (empty when fine): the column menu's and the
    // column dialog's wording.
    static QString MenuCountError(int fCount);
    static QString DialogCountError(int fCount);
};

} // namespace quorvel::browser
