#pragma once
// TCheckListForm: a list of check items with "All", "None", "Invert" and the
// buttons "Proceed" and "Cancel" (Enter proceeds, Escape cancels).
#include <QDialog>

class QListWidget;
class QPushButton;
class QToolButton;

namespace quorvel::browser {

class TCheckListForm : public QDialog {
    Q_OBJECT
public:
    explicit TCheckListForm(QWidget* fParent = nullptr);

    void AddFromList(const QStringList& fTexts, bool fChecked);
    void AddLine(const QString& fText, bool fChecked);
    // Appends the checked texts, in order.
    void ListChecked(QStringList& fList) const;
    void CheckAllItems(bool fOn);
    void InvertChecks();
    QListWidget* List() const { return oList; }
    void Retranslate();

protected:
    void changeEvent(QEvent* fEvent) override;

private:
    QListWidget* oList = nullptr;
    QToolButton* oAll = nullptr;
    QToolButton* oNone = nullptr;
    QToolButton* oInvert = nullptr;
    QPushButton* oProceed = nullptr;
    QPushButton* oCancel = nullptr;
};

} // namespace quorvel::browser
