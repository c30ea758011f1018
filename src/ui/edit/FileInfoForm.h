#pragma once
// TFileInfoForm: the read-only file information viewer. Steps through the
// given files with a previous and a next button and a counter ("3/12"),
// showing each file's tags, properties, raw fields and embedded cover;
// "&Ok" (or Enter) closes, "&Copy" copies the chosen tags as track XML.
#include <QDialog>
#include <QStringList>

#include <memory>

class QLabel;
class QPushButton;
class TTagger;

namespace quorvel::ui {

class TTagFieldsFrame;

class TFileInfoForm : public QDialog {
    Q_OBJECT
public:
    TFileInfoForm(const QStringList& fFiles, int fCurrent, QWidget* fParent = nullptr);
    ~TFileInfoForm() override;

    int Current() const { return oCurrent; }
    void ShowFile(int fIndex);
    TTagFieldsFrame* Fields() const { return oFields; }
    void Retranslate();

protected:
    void changeEvent(QEvent* fEvent) override;

private:
    QStringList oFiles;
    int oCurrent = -1;
    std::unique_ptr<TTagger> oTagger;
    TTagFieldsFrame* oFields;
    QPushButton* oOk;
    QPushButton* oCopy;
    QPushButton* oPrevious;
    QPushButton* oNext;
    QLabel* oCounter;
};

} // namespace quorvel::ui
