/*
 * Routes each message to the current thread's own handler if it has one, else to the shared
 * handler, and writes it to the debug trace in both cases. With no callable handler the text goes
 * to standard error and the caller's default is the answer.
 */
#include "UserMessages.h"

#include "LogDebug.h"

#include <QMutex>

#include <cstdio>

namespace quorvel {
namespace {
QMutex gLock;
TMessageHandler gHandler;
thread_local const TMessageHandler* tHandler = nullptr;

bool dispatch(TMessageKind kind, const QString& text, bool fallback) {
    // The handler is copied and called after the lock is released, so it may itself raise messages
    // or call SetMessageHandler without deadlocking.
    TMessageHandler h;
    if (tHandler) {
        h = *tHandler;
    } else {
        QMutexLocker l(&gLock);
        h = gHandler;
    }
    // Indexed by the enum value: the order must follow TMessageKind.
    static const char* names[] = {"Error", "Warning", "Information", "Question"};
    DebugTrace(QString::fromLatin1(names[int(kind)]) + QStringLiteral(": ") + text);
    if (h)
        return h(kind, text);
    std::fprintf(stderr, "%s: %s\n", names[int(kind)], qUtf8Printable(text));
    return fallback;
}
} // namespace

void SetMessageHandler(TMessageHandler fHandler) {
    QMutexLocker l(&gLock);
    gHandler = std::move(fHandler);
}
// tHandler points into this object, so scopes must end on the thread that made them, in reverse
// order of creation. An empty fHandler still hides the shared one: messages then go to standard
// error.
TMessageScope::TMessageScope(TMessageHandler fHandler) : oHandler(std::move(fHandler)), oPrevious(tHandler) {
    tHandler = &oHandler;
}

TMessageScope::~TMessageScope() {
    tHandler = oPrevious;
}

bool ShowMessage(TMessageKind fKind, const QString& fText, bool fDefault) {
    return dispatch(fKind, fText, fDefault);
}

void ShowError(const QString& fText) { dispatch(TMessageKind::Error, fText, false); }
void ShowWarning(const QString& fText) { dispatch(TMessageKind::Warning, fText, false); }
void ShowInformation(const QString& fText) { dispatch(TMessageKind::Information, fText, false); }
bool AskQuestion(const QString& fText, bool fDefault) { return dispatch(TMessageKind::Question, fText, fDefault); }

} // namespace quorvel
