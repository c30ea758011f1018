/*
 * RunModal() ties a modal window to one worker command: it connects the worker's signals, starts
 * the command and stays in exec() until that command is reported finished. Cancelling does not
 * close the window but sets oStop and asks the worker to stop; the finish report then sets oDone
 * and closes it. Progress lines pass through FormatStatus(), which turns plain text into the
 * label's HTML.
 */
#include "LoopInteruptionForm.h"

#include "LibraryWorker.h"
#include "Translate.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using quorvel::context::TLibraryWorker;

TLoopInteruptionForm::TLoopInteruptionForm(QWidget* fOwner) : QDialog(fOwner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("LoopInteruptionForm"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    oStatus = new QLabel(this);
    oStatus->setObjectName(QStringLiteral("statusLine"));
    // The label reads its text as HTML, so whatever is put in it has to be escaped first.
    oStatus->setTextFormat(Qt::RichText);
    oStatus->setMinimumWidth(420);
    oStatus->setWordWrap(true);
    oStatus->setText(QStringLiteral("<b>") + quorvel::TrText("Patience").toHtmlEscaped() + QStringLiteral("...</b>") +
                     quorvel::TrText("scanning the directories").toHtmlEscaped());
    layout->addWidget(oStatus);
    oCancel = new QPushButton(quorvel::TrText("Cancel"), this);
    oCancel->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(oCancel, 0, Qt::AlignHCenter);
    connect(oCancel, &QPushButton::clicked, this, &TLoopInteruptionForm::reject);
}

QString TLoopInteruptionForm::FormatStatus(const QString& fText) {
    // The first blank ends the bold part: "(3) a<b" becomes "<b>(3)</b> a&lt;b". A text without a
    // blank is bold throughout.
    const qsizetype blank = fText.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return QStringLiteral("<b>") + fText.toHtmlEscaped() + QStringLiteral("</b>");
    return QStringLiteral("<b>") + fText.left(blank).toHtmlEscaped() + QStringLiteral("</b> ") +
           fText.mid(blank + 1).toHtmlEscaped();
}

void TLoopInteruptionForm::Display(const QString& fText) {
    oStatus->setText(FormatStatus(fText));
}

// The number is followed by a blank, so it becomes the bold first word in place of the first word
// of fText.
void TLoopInteruptionForm::Display_2(const QString& fText, int fNumber) {
    Display(QStringLiteral("(%1) ").arg(fNumber) + fText);
}

QString TLoopInteruptionForm::StatusText() const {
    return oStatus->text();
}

void TLoopInteruptionForm::reject() {
    // Until the command is done, a reject is a request to stop and the window stays open.
    if (oDone) {
        QDialog::reject();
        return;
    }
    // The command stops at its next step; the window waits for it.
    if (!oStop) {
        // Set once and never cleared, so the signal goes out a single time. A command that still
        // completes after the click gives a true result together with a true fStopped.
        oStop = true;
        oCancel->setEnabled(false);
        emit CancelRequested();
    }
}

bool TLoopInteruptionForm::RunModal(QWidget* fOwner, const QString& fCaption, TLibraryWorker& fWorker,
                                    const std::function<quint64()>& fStart, bool* fStopped) {
    TLoopInteruptionForm form(fOwner);
    form.ChangeCaption(fCaption);
    quint64 command = 0;
    bool result = false;
    // The connections have the local form as context and end with it, which matters because the
    // lambdas refer to locals of this call.
    connect(&form, &TLoopInteruptionForm::CancelRequested, &form, [&fWorker] { fWorker.RequestStop(); });
    // Empty progress lines are skipped so that the last one stays readable.
    connect(&fWorker, &TLibraryWorker::ProgressCaption, &form, [&form](const QString& fText) {
        if (!fText.isEmpty())
            form.Display(fText);
    });
    connect(&fWorker, &TLibraryWorker::Progress, &form, [&form](const QString& fText) {
        if (!fText.isEmpty())
            form.Display(fText);
    });
    connect(&fWorker, &TLibraryWorker::CommandFinished, &form, [&](quint64 fId, bool fOk) {
        // The worker reports other commands through the same signal; theirs must not close this
        // window.
        if (fId != command)
            return;
        result = fOk;
        form.oDone = true;
        form.accept();
    });
    // Answers are queued to this thread: none arrives before the window runs.
    command = fStart();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Runs a nested event loop in which the queued worker signals are delivered, so command
    // already holds its number when the finish report is compared with it.
    form.exec();
    QApplication::restoreOverrideCursor();
    if (fStopped)
        *fStopped = form.oStop;
    return result;
}
