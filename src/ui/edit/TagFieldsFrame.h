#pragma once
// TTagFieldsFrame: the layout the file information viewer and the two tag
// editors share. Three tabs ("Audio Tags", custom tags with the file's
// properties and picture, "Metadata"), one field per tag kind named "ED" +
// the tag's identifier without "et" (EDTrackNumber ... EDcust6), and in the
// many-files mode a check box per field ("chk" + the same), which editing,
// picking into or pasting into a field ticks.
#include "AudioData.h"

#include <QImage>
#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace quorvel::ui {

class TTagFieldsFrame : public QWidget {
    Q_OBJECT
public:
    explicit TTagFieldsFrame(QWidget* fParent = nullptr);

    // Read-only: every field read-only, pick and cover buttons hidden.
    void SetReadOnly(bool fOn);
    // Many files: a check box per field; the track number is never written.
    void SetManyMode(bool fOn);
    bool ManyMode() const { return oMany; }

    void Fill(const TAudioDataRead& fData);
    // Tag values (trimmed) and file properties back into fData; counts and
    // numbers of "0" become empty. RemoveCover is the picture-changed flag.
    void ReadInto(TAudioDataWrite& fData) const;
    // Many files: the write flags from the check boxes.
    TSetEnumTags Checked() const;
    void SetChecked(TSetEnumTags fTags);

    void ShowRawTags(const QStringList& fLabels, const QStringList& fValues, TEnumTaggingModel fModel);
    void SetPicture(const QImage& fPicture);
    QImage Picture() const { return oPicture; }
    bool PictureChanged() const { return oPictureChanged; }
    // Folder the picture dialogs start in.
    void SetPictureFolder(const QString& fFolder) { oPictureFolder = fFolder; }
    // Takes a picture file (".png", ".jpg", ".jpeg") as if imported; false otherwise.
    bool TakePictureFile(const QString& fPath);

    // The text of a tag's field (as shown) and setting it as a pick does
    // (the many-files box ticked, the tag marked touched).
    QString FieldText(TEnumTags fTag) const;
    void PickInto(TEnumTags fTag, const QString& fValue, bool fAppendLine = false);
    TSetEnumTags Touched() const { return oTouched; }
    // Number of selected files, for the track count shortcut (many files).
    void SetFileCount(int fCount) { oFileCount = fCount; }
    QWidget* Field(TEnumTags fTag) const { return oFields[fTag]; }
    QCheckBox* CheckBox(TEnumTags fTag) const { return oChecks[fTag]; }
    QTabWidget* Tabs() const { return oTabs; }

    void Retranslate();

signals:
    // A pick button of a tag field (its current text given).
    void PickRequested(TEnumTags fTag, const QString& fText);

protected:
    void changeEvent(QEvent* fEvent) override;
    bool eventFilter(QObject* fWatched, QEvent* fEvent) override;

private:
    void build();
    QWidget* makeField(TEnumTags fTag);
    void setFieldText(TEnumTags fTag, const QString& fText);
    void userEdited(TEnumTags fTag);
    void importCover();
    void deleteCover();
    void exportCover();
    void showPicture();

    bool oMany = false;
    bool oReadOnly = false;
    bool oFilling = false;
    bool oPictureChanged = false;
    int oFileCount = 0;
    TSetEnumTags oTouched;
    QString oPictureFolder;
    QImage oPicture;
    TEnumTaggingModel oModel = etgUnknown;
    std::array<QWidget*, kTagKindCount> oFields{};
    std::array<QCheckBox*, kTagKindCount> oChecks{};
    std::array<QLabel*, kTagKindCount> oLabels{};
    QList<QPushButton*> oPickButtons;
    QList<QPushButton*> oCoverButtons;
    QTabWidget* oTabs = nullptr;
    QLabel* oPictureView = nullptr;
    QTableWidget* oRaw = nullptr;
    struct TProperty {
        const char* Caption;
        QLabel* Label;
        QLineEdit* Value;
    };
    QList<TProperty> oProps;
    QLabel* oOf1 = nullptr;
    QLabel* oOf2 = nullptr;
};

// The French texts of the tag editing windows (added once).
void RegisterEditTexts();

} // namespace quorvel::ui
