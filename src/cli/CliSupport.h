#pragma once
// What several quorvelctl commands share: the core's messages on standard
// error, the library manager's progress lines on standard output, and Ctrl+C
// (or SIGTERM) turned into a stop request.
#include "LibReporter.h"

#include <QStringList>

#include <functional>
#include <memory>

class TLibManager;

namespace cli {

// The next scans of fManager read fFolders (not the settings file's scan
// folders), in the audio formats the user chose, else every format read.
void ScanOnly(TLibManager& fManager, const QStringList& fFolders);

// Messages raised by the core (quorvel::ShowMessage) are written on standard
// error, their line breaks as new lines; questions are answered no.
void MessagesToStandardError();

// Progress lines on standard output; captions too, as "== caption", when
// fCaptions.
TLibReporter PrintingReporter(bool fCaptions);

// While it lives, Ctrl+C or SIGTERM calls fStop once, on a thread of its own
// (so fStop may take locks); the default handlers are back afterwards.
class TInterruptScope {
public:
    explicit TInterruptScope(std::function<void()> fStop);
    ~TInterruptScope();
    TInterruptScope(const TInterruptScope&) = delete;
    TInterruptScope& operator=(const TInterruptScope&) = delete;
    // An interruption was received.
    bool Interrupted() const;

private:
    struct TState;
    std::unique_ptr<TState> oState;
};

} // namespace cli
