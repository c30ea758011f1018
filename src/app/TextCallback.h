#pragma once
// Optional procedures taking one text (progress lines, captions, log and error
// lines). An empty callback means silence.
#include <QString>

#include <functional>

using TTextCallback = std::function<void(const QString&)>;

inline void CallText(const TTextCallback& fCb, const QString& fText) {
    if (fCb)
        fCb(fText);
}
