#pragma once
// The formatted question window of the tag edit's playback questions: a
// window without a caption showing "Warning!", a rule, the body and the
// closing line, with "Proceed", "No" and "Don't show this message again".
#include <QString>

class QWidget;

namespace quorvel::ui {

// True for "Proceed". *fDontShowAgain (when given) gets the check box.
bool AskHtmlQuestion(QWidget* fParent, const QString& fBody, const QString& fClosing, bool* fDontShowAgain);

} // namespace quorvel::ui
