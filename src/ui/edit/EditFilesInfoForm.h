#pragma once
// The tag editors: TEditOneFilesInfoForm for one file, TEditManyFilesInfoForm
// for several (check box per field). Both show the shared fields with "&Save",
// "&Copy", "&Paste" and "C&ancel"; Shift+Enter saves (Enter breaks lines in the
// multi-line fields). Files dropped on the window give the cover.
#include "AudioData.h"
#include "EditPickTrees.h"

#include <QDialog>

#include <functional>

class QPushButton;

namespace quorvel::ui {

class TTagFieldsFrame;

class TEditFilesInfoForm : public QDialog {
    Q_OBJECT
public:
    TTagFieldsFrame* Fields() const { return oFields; }
    // The values shown when the editor opened (the one file's record, or the
    // values all files share).
    void Open(const TAudioDataRead& fRecord);
    // After "&Save": fRecord from the window with its write flags; false
    // when there is nothing to write.
    virtual bool ReadBack(TAudioDataWrite& fRecord) const = 0;

    // Answers the pick buttons (tag, field text -> values); the window shows
    // the list and puts the chosen value in. Empty list: "Not found".
    std::function<QStringList(TEnumTags, const QString&)> PickValues;
    // The title of the pick list (the library's file).
    QString PickTitle;
    // Answers the genre, period and instrument buttons with their picker
    // (the flavor's lists and the library's values); the window shows it and
    // puts the chosen value in (instruments: each chosen one the field lacks,
    // as a new line). Unset: those buttons list values as the others do.
    std::function<quorvel::library::TPickTree(TEnumTags)> PickTree;

    // The choices "&Copy" offers, remembered while the program runs.
    static TSetEnumTags CopyChoice();
    void CopyToClipboard(TSetEnumTags fTags) const;
    // The tracks on the clipboard into the fields: each non-empty value, its
    // tag marked touched (and ticked in the many-files editor).
    bool PasteFromClipboard();

    void Retranslate();

protected:
    TEditFilesInfoForm(bool fMany, QWidget* fParent);
    void changeEvent(QEvent* fEvent) override;
    void keyPressEvent(QKeyEvent* fEvent) override;
    void dragEnterEvent(QDragEnterEvent* fEvent) override;
    void dropEvent(QDropEvent* fEvent) override;

    TAudioDataRead oBefore;

private:
    void copyClicked();
    void pick(TEnumTags fTag, const QString& fText);
    void pickFromTree(TEnumTags fTag);

    TTagFieldsFrame* oFields;
    QPushButton* oSave;
    QPushButton* oCopy;
    QPushButton* oPaste;
    QPushButton* oCancel;
};

class TEditOneFilesInfoForm : public TEditFilesInfoForm {
    Q_OBJECT
public:
    explicit TEditOneFilesInfoForm(QWidget* fParent = nullptr);
    // The changed tag kinds flagged, the picture flag by the cover rule;
    // false when no value changed and the picture did not.
    bool ReadBack(TAudioDataWrite& fRecord) const override;
    // The file had a cover (embedded, or a picture file named).
    bool HadCover = false;
    // Answers the code check of "&Save": for a genre, period or instrument
    // value, the other name its code has in the library (empty: none).
    std::function<QString(TEnumTags, const QString&)> OtherNameOfCode;
    // The code check: the first field whose code the library knows under
    // another name is told, reverted to that name, and false is returned.
    bool CheckCodes();

protected:
    void accept() override;
};

class TEditManyFilesInfoForm : public TEditFilesInfoForm {
    Q_OBJECT
public:
    explicit TEditManyFilesInfoForm(QWidget* fParent = nullptr);
    void SetFileCount(int fCount);
    // The ticked tag kinds flagged (never the track number); false when no box is ticked.
    bool ReadBack(TAudioDataWrite& fRecord) const override;
};

} // namespace quorvel::ui
