#pragma once
// The Settings menu's audio commands: the output choice ("Direct Sound" "D",
// "WASAPI" "W"; it takes effect at the next start) and the buffer-length window.
#include <QDialog>

class QSpinBox;
class QLabel;
class QDialogButtonBox;
class TPlayerController;
class TQuorvelSettingsPlayer;

// Stores the output letter in the settings object and tells the user: the
// restart message for "D", the volume warning window for "W". Other letters
// are stored as they are without a message.
void ChooseOutput(TQuorvelSettingsPlayer& fSettings, const QString& fLetter, QWidget* fParent);
// The body of the "W" warning window.
QString OutputWarningHtml();

// "Buffer Length in milliseconds": from the engine's smallest usable length.
class TBufferLengthForm : public QDialog {
    Q_OBJECT
public:
    TBufferLengthForm(int fMinimum, int fValue, QWidget* fParent = nullptr);
    int Value() const;
    QSpinBox* SpinBox() const { return oValue; }

protected:
    void changeEvent(QEvent* fEvent) override;

private:
    void Retranslate();
    QLabel* oCaption;
    QSpinBox* oValue;
    QDialogButtonBox* oButtons;
};

// Opens the window; on confirmation the player takes the new length and the
// settings object keeps it ("audio//bufferms"). The new length, or 0 when cancelled.
int AskBufferLength(TPlayerController& fController, TQuorvelSettingsPlayer& fSettings, QWidget* fParent);
// Status-bar text of a buffer length: "1000 ms".
QString BufferStatusText(int fMs);
