/*
 * Asks a yes-or-no question in a frameless dialog that lives on the stack, so its labels and
 * buttons, all children of it, go when the function returns.
 */
#include "edit/HtmlQuestion.h"

#include "Translate.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <mutex>

namespace quorvel::ui {

// fBody and fClosing enter the rich text as they are, so the caller must escape plain text such as
// a path. Closing the window with Esc rejects it and counts as "No".
bool AskHtmlQuestion(QWidget* fParent, const QString& fBody, const QString& fClosing, bool* fDontShowAgain) {
    static std::once_flag once;
    std::call_once(once, [] {
        quorvel::AddFrenchTexts({{"Warning", "Attention"},
                                 {"Proceed", "Continuer"},
                                 {"No", "Non"},
                                 {"Don't show this message again", "Ne plus afficher ce message"}});
    });
    QDialog d(fParent, Qt::Dialog | Qt::FramelessWindowHint);
    d.setObjectName(QStringLiteral("HtmlQuestion"));
    d.setFixedWidth(550);
    auto* text = new QLabel(&d);
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setText(QStringLiteral("<br><b><span style=\"font-size:22pt\">") + quorvel::TrText("Warning").toHtmlEscaped() +
                  QStringLiteral("!</span></b><br><hr><br>") + fBody + fClosing);
    auto* dontShow = new QCheckBox(quorvel::TrText("Don't show this message again"), &d);
    auto* proceed = new QPushButton(quorvel::TrText("Proceed"), &d);
    auto* no = new QPushButton(quorvel::TrText("No"), &d);
    QObject::connect(proceed, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(no, &QPushButton::clicked, &d, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(dontShow);
    buttons->addStretch();
    buttons->addWidget(proceed);
    buttons->addWidget(no);
    auto* l = new QVBoxLayout(&d);
    l->addWidget(text);
    l->addLayout(buttons);
    const bool yes = d.exec() == QDialog::Accepted;
    // Set for "No" as well as for "Proceed", so the caller can store the choice whatever the
    // answer was. The check box can still be read here because d outlives exec().
    if (fDontShowAgain)
        *fDontShowAgain = dontShow->isChecked();
    return yes;
}

} // namespace quorvel::ui
