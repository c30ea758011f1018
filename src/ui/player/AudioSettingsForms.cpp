/*
 * Handles two audio settings: the output letter, which is stored with a notice to the user, and
 * the buffer length, which is asked for in a small dialog. AskBufferLength takes the limits and
 * current value from the player, runs TBufferLengthForm and writes an accepted value to both
 * player and settings. The output choice touches only the settings object. Functions that show
 * text call RegisterPlayerTexts before their first TrText.
 */
#include "player/AudioSettingsForms.h"

#include "Language.h"
#include "PlayerController.h"
#include "Settings.h"
#include "Translate.h"
#include "UserMessages.h"
#include "player/PlayerTexts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

using quorvel::TrText;

QString OutputWarningHtml() {
    RegisterPlayerTexts();
    return QStringLiteral("<font size=\"24\"><B>") + TrText("Warning") +
           QStringLiteral("!</B></font><BR><HR><BR>") + QStringLiteral("<font size=\"18\">") +
           TrText("If you do <B>NOT</B> have any volume adjustment mechanism in your audio equipement chain "
                  "(preamplifier, DAC or active speakers with volume control, mixing table "
                  "etc...).<BR>Depending on "
                  "the hardware device driver, the software volume adjustment in ASIO or WASAPI may or may "
                  "<B>NOT</B> work, so <B>test with headphones</B> prior to play with the speakers, if it is "
                  "the "
                  "case.") +
           QStringLiteral("<BR><BR><B>") + TrText("Please close and restart the player to take effect") +
           QStringLiteral("</B>.</font>");
}

void ChooseOutput(TQuorvelSettingsPlayer& fSettings, const QString& fLetter, QWidget* fParent) {
    RegisterPlayerTexts();
    // Stored before any message appears, so closing the warning does not undo the choice.
    fSettings.Output = fLetter;
    if (fLetter == QLatin1String("D")) {
        quorvel::ShowInformation(TrText("Please close and restart the player to take effect"));
    } else if (fLetter == QLatin1String("W")) {
        QMessageBox box(fParent);
        box.setObjectName(QStringLiteral("outputWarning"));
        box.setWindowTitle(QStringLiteral(" "));
        box.setTextFormat(Qt::RichText);
        box.setText(OutputWarningHtml());
        box.setMinimumHeight(350);
        // The only button offered, and the result of exec is not read: the box informs and cannot
        // cancel.
        box.addButton(TrText("Proceed"), QMessageBox::AcceptRole);
        box.exec();
    }
}

TBufferLengthForm::TBufferLengthForm(int fMinimum, int fValue, QWidget* fParent) : QDialog(fParent) {
    RegisterPlayerTexts();
    setObjectName(QStringLiteral("BufferLengthForm"));
    auto* layout = new QVBoxLayout(this);
    oCaption = new QLabel(this);
    oValue = new QSpinBox(this);
    // The range must precede setValue, since a new spin box stops at 99 and would cut a larger
    // value. With a minimum of 120, a current value of 50 is raised to 120. The floor of 1 keeps 0
    // free as AskBufferLength's sign for cancelled.
    oValue->setRange(std::max(1, fMinimum), 10000);
    oValue->setSingleStep(50);
    oValue->setValue(fValue);
    oButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(oCaption);
    layout->addWidget(oValue);
    layout->addWidget(oButtons);
    connect(oButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(oButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Fills in all the texts, so it has to run after the label, spin box and buttons exist.
    Retranslate();
}

// Sets every visible text again and leaves the entered number alone, so the language can change
// while the dialog is open.
void TBufferLengthForm::Retranslate() {
    const QString caption = TrText("Buffer Length in milliseconds (Does NOT apply to ASIO driver)");
    setWindowTitle(caption);
    oCaption->setText(caption);
    oValue->setSuffix(QLatin1Char(' ') + TrText("ms"));
    oButtons->button(QDialogButtonBox::Ok)->setText(TrText("Proceed"));
    oButtons->button(QDialogButtonBox::Cancel)->setText(TrText("Cancel"));
}

void TBufferLengthForm::changeEvent(QEvent* fEvent) {
    if (quorvel::ui::IsLanguageChange(fEvent))
        Retranslate();
    // The base class still gets the event, whether or not it was a language change.
    QDialog::changeEvent(fEvent);
}

int TBufferLengthForm::Value() const {
    return oValue->value();
}

int AskBufferLength(TPlayerController& fController, TQuorvelSettingsPlayer& fSettings, QWidget* fParent) {
    TPlayer& player = fController.Player();
    TBufferLengthForm form(player.GetBestBufferMilliSeconds(), player.BufferMilliSeconds(), fParent);
    // Cancelling leaves both the player and the settings untouched.
    if (form.exec() != QDialog::Accepted)
        return 0;
    // The player gets the value at once; the settings object holds the same number for later.
    player.SetBufferMilliSeconds(form.Value());
    fSettings.AudioBufferSizems = form.Value();
    return form.Value();
}

QString BufferStatusText(int fMs) {
    RegisterPlayerTexts();
    return QString::number(fMs) + QLatin1Char(' ') + TrText("ms");
}
