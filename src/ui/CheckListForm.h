#pragma once
// TCheckListForm: a list of check items with "All", "None", "Invert" and
// "Proceed"/"Cancel". The grid's column chooser and filter-field picker use
// it; "Proceed" closes it only when the caller's check accepts the items
// checked.
#include <QDialog>

#include <functional>

class QListWidget;
class QToolBar;

namespace quorvel::ui {

class TCheckListForm : public QDialog {
    Q_OBJECT
public:
    explicit TCheckListForm(QWidget* fParent = nullptr);

    void AddFromList(const QStringList& fTexts, bool fChecked);
    void AddLine(const QString& fText, bool fChecked);
    void CheckAllItems(bool fOn);
    void InvertChecks();
    void SetChecked(int fRow, bool fOn);
    // The checked texts in list order.
    QStringList ListChecked() const;
    // Their rows.
    QList<int> CheckedRows() const;
    int Count() const;
    // A button of the caller's on the toolbar.
    void AddToolButton(const QString& fText, const QString& fHint, std::function<void()> fAction);
    // Checked on "Proceed": false keeps the window open.
    void SetAcceptCheck(std::function<bool(const QStringList& fChecked)> fCheck) { oCheck = std::move(fCheck); }
    QListWidget* List() const { return oList; }

public slots:
    void accept() override;

protected:
    void changeEvent(QEvent* fEvent) override;

private:
    void retranslate();
    QListWidget* oList = nullptr;
    QToolBar* oBar = nullptr;
    QAction* oAll = nullptr;
    QAction* oNone = nullptr;
    QAction* oInvert = nullptr;
    class QPushButton* oProceed = nullptr;
    class QPushButton* oCancel = nullptr;
    std::function<bool(const QStringList&)> oCheck;
};

} // namespace quorvel::ui
