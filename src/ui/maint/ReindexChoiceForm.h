#pragma once
// TReindexChoiceForm: the check list of the tag kinds whose lookup tables a
// re-index rebuilds, with "All", "None", "Invert", "Proceed" and "Cancel".
#include "TagTypes.h"

#include <QDialog>

#include <optional>

class QListWidget;
class QPushButton;

namespace quorvel::ui {

class TReindexChoiceForm : public QDialog {
    Q_OBJECT
public:
    explicit TReindexChoiceForm(QWidget* fParent = nullptr);

    // The tag kinds listed, in their order.
    static QList<TEnumTags> ListedTags();
    // The checked tag kinds.
    TSetEnumTags Checked() const;
    void SetChecked(TEnumTags fTag, bool fOn);
    void CheckAll(bool fOn);
    void Invert();
    void Retranslate();

    // Shows the window; the checked set on "Proceed", nothing on "Cancel".
    static std::optional<TSetEnumTags> Choose(QWidget* fParent);

protected:
    void changeEvent(QEvent* fEvent) override;
    void accept() override; // "Proceed": refused with nothing checked

private:
    QListWidget* oList = nullptr;
    QPushButton* oAll = nullptr;
    QPushButton* oNone = nullptr;
    QPushButton* oInvert = nullptr;
    QPushButton* oProceed = nullptr;
    QPushButton* oCancel = nullptr;
};

} // namespace quorvel::ui
