/*
 * Steps through a list of font sizes one entry at a time, stopping at both ends; an empty list is
 * replaced by the single size 8, so Size() has an entry to return.
 */
#include "FontSizer.h"

#include <utility>

TFontSizer::TFontSizer(QList<int> fSizes) : oSizes(std::move(fSizes)) {
    if (oSizes.isEmpty())
        oSizes = {8};
}

void TFontSizer::SetSize(int fSize) {
    const int i = int(oSizes.indexOf(fSize));
    oPos = i < 0 ? 0 : i;
}

bool TFontSizer::Bigger() {
    if (oPos + 1 >= oSizes.size())
        return false;
    ++oPos;
    return true;
}

bool TFontSizer::Smaller() {
    if (oPos == 0)
        return false;
    --oPos;
    return true;
}

TFontSizerTahoma::TFontSizerTahoma() : TFontSizer({8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) {}
