#pragma once
// TColumnDialog ("Select your columns"): which floating panels the browser
// shows, in which order, and which fixed panel. Two lists ("Available", "To
// display") with buttons, double-click and dragging between and inside them,
// the three presets and the fixed-panel choice.
#include "browser/BrowserLayout.h"

#include <QDialog>

class QListWidget;
class QRadioButton;
class QToolButton;
class QPushButton;
class QLabel;
class QGroupBox;

namespace quorvel::browser {

class TColumnList;

class TColumnDialog : public QDialog {
    Q_OBJECT
public:
    TColumnDialog(const QList<TEnumTags>& fOrder, TEnumTags fFixed, QWidget* fParent = nullptr);

    // What "Proceed" takes: "To display" turned back into tags.
    QList<TEnumTags> Order() const;
    TEnumTags Fixed() const;
    QStringList Shown() const;     // captions of "To display"
    QStringList Available() const; // captions of "Available"

    // The list operations the buttons, double-clicks and drops run.
    void ShowItem(int fRow);      // "Available" row to the end of "To display"
    void HideItem(int fRow);      // "To display" row to the end of "Available"
    void ShowAll();
    void HideAll();
    // Inside "To display": the item at fFrom takes the place of fTo.
    void MoveShown(int fFrom, int fTo);
    void ApplyPreset(TPreset fPreset);
    void SetFixed(TEnumTags fFixed);

    // The error "Proceed" would show (empty: it closes).
    QString CheckError() const;
    void Retranslate();

public slots:
    void accept() override;

protected:
    void changeEvent(QEvent* fEvent) override;

private:
    void fill(const QList<TEnumTags>& fShown);

    TColumnList* oAvailable = nullptr;
    TColumnList* oShown = nullptr;
    QLabel* oAvailableLabel = nullptr;
    QLabel* oShownLabel = nullptr;
    QToolButton* oPresetClassical = nullptr;
    QToolButton* oPresetJazz = nullptr;
    QToolButton* oPresetOther = nullptr;
    QGroupBox* oFixedBox = nullptr;
    QRadioButton* oAlbum = nullptr;
    QRadioButton* oComposition = nullptr;
    QPushButton* oProceed = nullptr;
    QPushButton* oCancel = nullptr;
};

} // namespace quorvel::browser
