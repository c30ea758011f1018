/*
 * Gives the commands shared plumbing for core messages, scan settings, progress lines and
 * interruption. An interrupt passes through three hands: the signal handler only sets a
 * process-wide flag, a watcher thread polls that flag, and the watcher runs the command's stop
 * callback. The flag and the signal handlers belong to the whole process, so scopes must not
 * overlap: a second one would clear the first one's flag, and its end would restore the default
 * handlers early.
 */
#include "CliSupport.h"

#include "CliCommand.h"
#include "LibManager.h"
#include "LibraryRequests.h"
#include "Tagger.h"
#include "UserMessages.h"
#include "XMLClassic.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace cli {

void MessagesToStandardError() {
    quorvel::SetMessageHandler([](quorvel::TMessageKind, const QString& fText) {
        Err(QString(fText).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        return false;
    });
}

void ScanOnly(TLibManager& fManager, const QStringList& fFolders) {
    QStringList formats;
    TXMLClassic xml(QStringLiteral("QuorvelLite"));
    if (xml.LoadFile())
        formats = xml.GetUserAudioFormats();
    // Reached with an empty list both when the settings cannot be loaded and when they name no
    // format.
    if (formats.isEmpty())
        formats = quorvel::context::TScanRequest::AllFormats();
    fManager.Tagger()->OverrideScanFolders = fFolders;
    fManager.Tagger()->OverrideFormats = formats;
}

TLibReporter PrintingReporter(bool fCaptions) {
    TLibReporter reporter;
    reporter.Progress = [](const QString& fText) {
        if (!fText.isEmpty())
            Out(fText);
    };
    if (fCaptions)
        reporter.ProgressTitle = [](const QString& fText) {
            if (!fText.isEmpty())
                Out(QStringLiteral("== ") + fText);
        };
    return reporter;
}

namespace {
// Set by the signal handler (a lock-free store is all a handler may do).
std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onInterrupt(int) {
    gInterrupted.store(true);
}
} // namespace

struct TInterruptScope::TState {
    std::atomic<bool> Done{false};
    std::thread Watcher;
};

TInterruptScope::TInterruptScope(std::function<void()> fStop) : oState(std::make_unique<TState>()) {
    // Cleared before the handlers go in, so a signal arriving from then on is kept.
    gInterrupted.store(false);
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    // The thread holds a raw pointer to the state, which the destructor's join keeps valid.
    oState->Watcher = std::thread([state = oState.get(), stop = std::move(fStop)] {
        while (!state->Done.load()) {
            if (gInterrupted.load()) {
                stop();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
}

TInterruptScope::~TInterruptScope() {
    // Must precede the join, or an uninterrupted watcher would never end; the join can wait out
    // one 50 ms sleep or a running stop callback.
    oState->Done.store(true);
    oState->Watcher.join();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

bool TInterruptScope::Interrupted() const {
    return gInterrupted.load();
}

} // namespace cli
