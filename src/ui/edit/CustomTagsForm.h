#pragma once
// TCustomTagsForm: the captions and identifiers of the six custom tags of one
// library (plural captions of the first three, the Vorbis, ID3v2 and ASF
// identifiers, the FLAC multi flag, the composition map). TCompositionMapForm:
// the chooser of a composition map.
#include "TagMapping.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace quorvel::ui {

class TCompositionMapForm : public QDialog {
    Q_OBJECT
public:
    // fTitle: the row's button caption, ": ", its caption, " [", its Vorbis identifier, "]".
    TCompositionMapForm(const QString& fMap, const QString& fTitle, QWidget* fParent = nullptr);

    // Sets the choices from a map (step 1 of opening).
    void SetMap(const QString& fMap);
    void ClearChoices();
    // The map the choices make (without the checks of "Save").
    QString Map() const;
    QString Preview() const;
    // "Save": false with a message when the choices make no map.
    bool Validate();
    // Moves item fFrom to fTo, checks and selects it (what a drop does).
    void MoveItem(int fFrom, int fTo);

    QListWidget* Items() const { return oItems; }
    QRadioButton* AllChoice() const { return oAll; }
    QComboBox* Delimiter() const { return oDelimiter; }
    void Retranslate();

protected:
    void changeEvent(QEvent* fEvent) override;
    void accept() override;

private:
    void refresh();
    QListWidget* oItems;
    QRadioButton* oOne;
    QRadioButton* oAll;
    QComboBox* oDelimiter;
    QComboBox* oExample;
    QLabel* oPreview;
    QList<QPair<QWidget*, const char*>> oTexts;
    QPushButton* oClear;
    QPushButton* oSave;
    QPushButton* oCancel;
    bool oSetting = false;
};

class TCustomTagsForm : public QDialog {
    Q_OBJECT
public:
    TCustomTagsForm(const QString& fLibrary, const TCustomLabels& fLabels, QWidget* fParent = nullptr);

    // Set by an edit of an identifier field only.
    bool MappingChanged() const { return oChanged; }
    TCustomLabels Result() const;

    struct TRow {
        QPushButton* Button = nullptr;
        QLineEdit* Caption = nullptr;
        QLabel* PluralLabel = nullptr;
        QLineEdit* Plural = nullptr;
        QCheckBox* Multi = nullptr;
        QLineEdit* Vorbis = nullptr;
        QLineEdit* Id3v2 = nullptr;
        QLineEdit* Wma = nullptr;
        QLineEdit* MapText = nullptr;
        QPushButton* MapChoose = nullptr;
        QPushButton* MapClear = nullptr;
        QString Map;
    };
    const TRow& Row(int fIndex) const { return oRows[size_t(fIndex)]; }
    // Puts fIdentifier into the row's three identifier fields (the row
    // button's answer).
    void SetIdentifiers(int fIndex, const QString& fIdentifier);
    void SetMap(int fIndex, const QString& fMap);
    void Retranslate();

protected:
    void changeEvent(QEvent* fEvent) override;

private:
    std::array<TRow, kCustomTagCount> oRows;
    QList<QPair<QLabel*, const char*>> oTexts;
    QLineEdit* oLibrary;
    QPushButton* oSave;
    QPushButton* oCancel;
    bool oChanged = false;
};

// Opens the custom tags window for fLibrary (the database file path);
// on "&Save" writes its section of fIniFile and puts the labels in force.
// True when saved; fIdentifiersChanged tells whether an identifier changed.
bool EditCustomLabels(QWidget* fParent, const QString& fIniFile, const QString& fLibrary,
                      bool* fIdentifiersChanged = nullptr);

} // namespace quorvel::ui
