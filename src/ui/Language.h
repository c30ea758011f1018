#pragma once
// Switching the user-interface language at run time. Every widget with texts
// takes them through quorvel::TrText in a Retranslate() of its own, called
// from its constructor and from changeEvent(QEvent::LanguageChange); the switch
// sends that event to every widget of the program.
class QEvent;

namespace quorvel::ui {
// Makes fLanguage (1 English, 2 French) current and re-translates every
// widget at once (the events are delivered before this returns).
void SwitchLanguage(int fLanguage);
// True for the event a language switch sends.
bool IsLanguageChange(const QEvent* fEvent);
} // namespace quorvel::ui
