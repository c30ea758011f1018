#pragma once
// Where the library manager's long operations (scans, rebuilds, maintenance)
// report: progress lines, progress captions, and the log and error entries of
// the table objects. Every member is optional; an empty one means silence.
//
// The callbacks are called on the thread that runs the work, which is not the
// window's thread when the work runs on a worker: a window hands what it
// receives over to its own thread (a queued signal) and never touches its
// widgets from a callback.
#include "TextCallback.h"

#include <QVariantList>

#include <functional>

struct TLibReporter {
    TTextCallback Progress;      // a progress line
    TTextCallback ProgressTitle; // a progress caption
    std::function<void(const QVariantList&)> Log;
    std::function<void(const QVariantList&)> ErrLog;
};
