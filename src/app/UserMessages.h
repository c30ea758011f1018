#pragma once
// Modal messages of the program (error, warning, information, question). Core
// code reports through these functions; the window layer installs a handler
// that shows message boxes. Without a handler messages go to standard error and
// the debug trace, and questions answer with their default.
#include <QString>

#include <functional>

namespace quorvel {

enum class TMessageKind { Error, Warning, Information, Question };

// Returns true for "Yes" (questions); ignored for the other kinds.
using TMessageHandler = std::function<bool(TMessageKind, const QString& fText)>;

// The handler of every thread that has no handler of its own.
void SetMessageHandler(TMessageHandler fHandler);

// While it lives, messages raised on the thread that made it go to fHandler
// (then back to what that thread had before). The library worker's thread
// relays its messages to the window thread this way; each application
// context answers for its own threads.
class TMessageScope {
public:
    explicit TMessageScope(TMessageHandler fHandler);
    ~TMessageScope();
    TMessageScope(const TMessageScope&) = delete;
    TMessageScope& operator=(const TMessageScope&) = delete;

private:
    TMessageHandler oHandler;
    const TMessageHandler* oPrevious;
};

// Shows a message of any kind (the functions below in one).
bool ShowMessage(TMessageKind fKind, const QString& fText, bool fDefault = false);
void ShowError(const QString& fText);
void ShowWarning(const QString& fText);
void ShowInformation(const QString& fText);
bool AskQuestion(const QString& fText, bool fDefault = false);

} // namespace quorvel
