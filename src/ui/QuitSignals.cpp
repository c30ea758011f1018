/*
 * Carries a signal into the Qt event loop: the handler writes one byte to a socket pair, and a
 * notifier on the other end closes the window.
 */
#include "QuitSignals.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvel {
namespace {
int gPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write are allowed.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(gPipe[0], &c, 1);
}
} // namespace

void CloseOnQuitSignals(QWidget* fWindow) {
    // The pair is created once; on failure the signals keep their previous handling.
    if (gPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(gPipe[1], QSocketNotifier::Read, fWindow);
    QPointer<QWidget> window(fWindow);
    QObject::connect(notifier, &QSocketNotifier::activated, fWindow, [window] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(gPipe[1], &c, 1);
        if (window)
            window->close();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}
} // namespace quorvel
