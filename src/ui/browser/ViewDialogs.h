#pragma once
// The saved-view windows: saving the current view under a name, and the list
// of saved views (browse, delete, or pick one to recover). They reach the
// library through the operations they are given.
#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace quorvel::browser {

struct TViewStoreOps {
    std::function<QStringList()> Names;
    std::function<QString(const QString& fName)> Summary;
    std::function<bool(const QString& fName)> Delete;
    std::function<bool(const QString& fName)> Save;    // the save window
    std::function<bool(const QString& fName)> Recover; // the pick window
};

// "Saved views" (browse) or the pick window, whose confirm button reads "Select".
class TViewListDialog : public QDialog {
    Q_OBJECT
public:
    TViewListDialog(TViewStoreOps fOps, bool fPick, QWidget* fParent = nullptr);

    QListWidget* List() const { return oList; }
    QString SummaryText() const;
    // Deletes the checked views without asking (the button asks first).
    void DeleteChecked();
    void Refresh();
    void Retranslate();

public slots:
    void accept() override;

protected:
    void changeEvent(QEvent* fEvent) override;

private:
    void showSummary();

    TViewStoreOps oOps;
    bool oPick;
    QListWidget* oList = nullptr;
    QPlainTextEdit* oSummary = nullptr;
    QLabel* oHint1 = nullptr;
    QLabel* oHint2 = nullptr;
    QPushButton* oDelete = nullptr;
    QPushButton* oConfirm = nullptr;
    QPushButton* oCancel = nullptr;
};

// "Save current view".
class TSaveViewDialog : public QDialog {
    Q_OBJECT
public:
    TSaveViewDialog(TViewStoreOps fOps, QWidget* fParent = nullptr);

    QComboBox* NameBox() const { return oName; }
    void Retranslate();

public slots:
    void accept() override;
    void ShowSavedViews();

protected:
    void changeEvent(QEvent* fEvent) override;

private:
    TViewStoreOps oOps;
    QLabel* oLabel = nullptr;
    QComboBox* oName = nullptr;
    QPushButton* oSave = nullptr;
    QPushButton* oViews = nullptr;
    QPushButton* oCancel = nullptr;
};

} // namespace quorvel::browser
