#pragma once
// TFileManagerCopyWizForm: the wizard that copies, moves or converts a set
// of audio files: base folder (relative sources only), input list, target
// folder and folder rule, action and options, then "Execute". The files are
// processed on a thread of their own; the window shows a line per file and
// "Stop" ends the run after the current file.
#include "AudioFilesManager.h"

#include <QDialog>

#include <memory>
#include <thread>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QStringListModel;
class QGroupBox;

namespace quorvel::context {
class TAppContext;
}

namespace quorvel::ui {

class TFileManagerCopyWizForm : public QDialog {
    Q_OBJECT
public:
    enum TPage { pgBase = 0, pgInput = 1, pgTarget = 2, pgAction = 3 };

    explicit TFileManagerCopyWizForm(const QStringList& fFiles, QWidget* fParent = nullptr);
    ~TFileManagerCopyWizForm() override;

    quorvel::convert::TAudioFilesManager& Manager() { return oManager; }
    int CurrentPage() const;
    void SetTargetFolder(const QString& fFolder);
    QString TargetFolder() const;
    void SetBaseFolder(const QString& fFolder);
    // The target list shown on the target page.
    QStringList TargetList() const;
    // The progress list, newest line first.
    QStringList ProgressLines() const;
    bool Running() const { return oRunning; }
    void Retranslate();

    // "Previous", "Next", "Execute" and "Stop" as the buttons do.
    void Previous();
    void Next();
    void Execute();
    void Stop();

signals:
    // The run is over (fOk: every file done).
    void Finished(bool fOk);

protected:
    void changeEvent(QEvent* fEvent) override;
    void reject() override; // not while a run goes on: it stops it
    void dragEnterEvent(QDragEnterEvent* fEvent) override;
    void dropEvent(QDropEvent* fEvent) override;

private:
    QWidget* makeBasePage();
    QWidget* makeInputPage();
    QWidget* makeTargetPage();
    QWidget* makeActionPage();
    void showPage(int fPage);
    void updateButtons();
    void recomputeTargets();
    void updateConvertOptions();
    void applyOptions();
    void addLine(int fPosition, const QString& fLine);
    void runEnded(bool fOk);

    quorvel::convert::TAudioFilesManager oManager;
    QStackedWidget* oPages = nullptr;
    QPushButton *oPrevious = nullptr, *oNext = nullptr, *oExecute = nullptr, *oCancel = nullptr,
                *oStop = nullptr;
    // Base page.
    QLabel* oBaseLabel = nullptr;
    QLineEdit* oBase = nullptr;
    QPushButton* oPickBase = nullptr;
    // Input page.
    QLabel* oInputLabel = nullptr;
    QStringListModel* oInputModel = nullptr;
    // Target page.
    QLabel* oTargetLabel = nullptr;
    QLineEdit* oTarget = nullptr;
    QPushButton* oPickTarget = nullptr;
    QGroupBox* oRulesBox = nullptr;
    QButtonGroup* oRules = nullptr;
    QStringListModel* oTargetModel = nullptr;
    // Action page.
    QGroupBox* oActionBox = nullptr;
    QButtonGroup* oAction = nullptr;
    QGroupBox* oDuplicateBox = nullptr;
    QButtonGroup* oDuplicate = nullptr;
    QCheckBox* oSafeMode = nullptr;
    QLabel* oQualityLabel = nullptr;
    QComboBox* oQuality = nullptr;
    QGroupBox* oMetaBox = nullptr;
    QButtonGroup* oMeta = nullptr;
    QCheckBox* oCompositionToAlbum = nullptr;
    QCheckBox* oNumbering = nullptr;
    QLabel* oWarning = nullptr;
    QListView* oProgressView = nullptr;
    QStringListModel* oProgressModel = nullptr;
    QProgressBar* oProgressBar = nullptr;

    bool oRelative = false;
    bool oRunning = false;
    std::thread oRun;
};

// Opens the wizard on fFiles (the selected titles' or the queue's files).
// fFromGrid: the target folder starts with the last one used from the titles
// grid since the program started.
void RunCopyConvert(quorvel::context::TAppContext& fContext, const QStringList& fFiles, QWidget* fParent,
                    bool fFromGrid = false);

// The French texts of the wizard.
void RegisterCopyWizardTexts();

} // namespace quorvel::ui
