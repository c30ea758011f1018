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

void SetMessageHandler(TMessageHandler fHandler);
void ShowError(const QString& fText);
void ShowWarning(const QString& fText);
void ShowInformation(const QString& fText);
bool AskQuestion(const QString& fText, bool fDefault = false);

} // namespace quorvel
