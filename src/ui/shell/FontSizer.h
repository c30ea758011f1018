#pragma once
// Font sizes the "Bigger font"/"Smaller font" commands step through.
#include <QList>

class TFontSizer {
public:
    explicit TFontSizer(QList<int> fSizes);
    int Size() const { return oSizes.at(oPos); }
    // A size not in the list selects the first entry.
    void SetSize(int fSize);
    // Steps to the next/previous size; false at the end of the list.
    bool Bigger();
    bool Smaller();
    const QList<int>& Sizes() const { return oSizes; }

private:
    QList<int> oSizes;
    int oPos = 0;
};

class TFontSizerTahoma : public TFontSizer {
public:
    TFontSizerTahoma();
};
