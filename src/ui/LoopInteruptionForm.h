#pragma once
// TLoopInteruptionForm: the progress window of long library commands. It is
// shown modally over its owner while the library worker runs the command, so
// that no second command can start meanwhile; its status line shows the
// command's progress lines and "Cancel" asks the worker to stop (the window
// closes when the command has stopped).
#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace quorvel::context {
class TLibraryWorker;
}

class TLoopInteruptionForm : public QDialog {
    Q_OBJECT
public:
    // Starts the command (fStart gives its request number) and shows the
    // window until the worker reports it finished. Returns the command's
    // result; fStopped tells whether "Cancel" was pressed.
    static bool RunModal(QWidget* fOwner, const QString& fCaption, quorvel::context::TLibraryWorker& fWorker,
                         const std::function<quint64()>& fStart, bool* fStopped = nullptr);

    explicit TLoopInteruptionForm(QWidget* fOwner);

    // The status line: the first word in bold, then the rest.
    void Display(const QString& fText);
    // The same with "(" + number + ") " first.
    void Display_2(const QString& fText, int fNumber);
    void ChangeCaption(const QString& fCaption) { setWindowTitle(fCaption); }
    bool GetStop() const { return oStop; }
    QString StatusText() const;

    // The status line as the window writes it (simple HTML).
    static QString FormatStatus(const QString& fText);

signals:
    void CancelRequested();

protected:
    void reject() override; // Escape and the window's close button cancel too

private:
    QLabel* oStatus = nullptr;
    QPushButton* oCancel = nullptr;
    bool oStop = false;
    bool oDone = false;
};
