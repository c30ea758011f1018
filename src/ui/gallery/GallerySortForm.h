#pragma once
// The gallery's sort chooser: the sort fields "Available" and the chosen
// "Sort order", and the predefined sorts (choosing one applies it at once).
#include <QDialog>

class QComboBox;
class QListWidget;

namespace quorvel::gallery {

class TGallerySortForm : public QDialog {
    Q_OBJECT
public:
    // fChosen: the captions of the current sort.
    TGallerySortForm(const QStringList& fChosen, QWidget* fParent = nullptr);
    QStringList SortOrder() const;
    // Moves a caption between the lists.
    void Choose(const QString& fCaption);
    void Unchoose(const QString& fCaption);
    // Applies predefined sort fIndex and confirms the dialog.
    void ChoosePredefined(int fIndex);
    QComboBox* Predefined() const { return oPredefined; }

private:
    void reset();
    QListWidget* oAvailable = nullptr;
    QListWidget* oOrder = nullptr;
    QComboBox* oPredefined = nullptr;
};

} // namespace quorvel::gallery
