#pragma once
// TTagMappingForm: the five frame tables (FLAC, MP3, WAV, AIF, WMA) and their
// line separators, one tab each. "&Save" with a change writes the tables to
// CustomLabels.ini and puts them in force for the next file read or written.
#include "FrameDocs.h"
#include "TagMapping.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace quorvel::ui {

class TTagMappingForm : public QDialog {
    Q_OBJECT
public:
    TTagMappingForm(const TTagMapping& fMapping, QWidget* fParent = nullptr);

    // Set by any edit of a field, a check box or a line separator.
    bool MappingChanged() const { return oChanged; }
    // The tables as the window shows them.
    TTagMapping Result() const;

    // The field and box of a tag on a tab (0 FLAC, 1 MP3, 2 WAV, 3 AIF, 4 WMA).
    QComboBox* Field(int fTab, TEnumTags fTag) const;
    QCheckBox* Box(int fTab, TEnumTags fTag) const;
    QComboBox* Separator(int fTab) const;
    QPushButton* SaveButton() const { return oSave; }
    void Retranslate();

protected:
    void changeEvent(QEvent* fEvent) override;

public:
    // How an entry is shown: its field only, a TXXX box, a MULTI box, a box
    // always ticked (one field per value).
    enum class TKind { Plain, Txxx, Multi, AlwaysMulti };

private:
    struct TEntry {
        TKind Kind = TKind::Plain;
        QCheckBox* Box = nullptr;
        QLabel* Label = nullptr;
        QComboBox* Field = nullptr;
    };
    struct TTab {
        std::array<TEntry, kCommonTagCount> Entries;
        QComboBox* Separator = nullptr;
        QList<QPair<QLabel*, const char*>> Texts; // group captions and notes
    };
    void buildTab(int fTab, const TFrameTable& fTable);
    void fill(int fTab, const TFrameTable& fTable);
    void readBack(int fTab, TFrameTable& fTable) const;
    void tie(int fTab, TEnumTags fFrom, TEnumTags fTo);

    TTagMapping oMapping;
    std::array<TTab, 5> oTabs;
    QTabWidget* oTabWidget;
    QPushButton* oSave;
    QPushButton* oCancel;
    bool oChanged = false;
    bool oFilling = false;
};

// Opens the window on the mapping in force; on "&Save" with a change writes
// fIniFile and sets the mapping in force. True when it did.
bool EditTagMapping(QWidget* fParent, const QString& fIniFile);

// The question after a changed mapping: reconstitute the library now? (Yes/No)
bool AskReconstitute();

// The ID3v2 frames the MP3, WAV and AIF drop-downs offer: Mp3FramesDoc.bin
// beside the program, else the built-in list.
QList<quorvel::TFrameDoc> Id3v2FrameList();

} // namespace quorvel::ui
