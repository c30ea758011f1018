#pragma once
// "Playing queue configuration": what the queue rows show, one page per
// flavour ("Classical", "Other styles"), each with its three check boxes and
// the lists "Available fields", "First line" and "Second line" between which
// fields are dragged.
#include "player/LineRecord.h"

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QTabWidget;

// One page: a line record.
class TQLinesFrame : public QWidget {
    Q_OBJECT
public:
    explicit TQLinesFrame(const TLineRecord& fRecord, QWidget* fParent = nullptr);
    TLineRecord Record() const;
    void Retranslate();

    QListWidget* Available() const { return oAvailable; }
    QListWidget* FirstLine() const { return oLine1; }
    QListWidget* SecondLine() const { return oLine2; }
    // The fields a line may show, in order.
    static const QStringList& FieldNames();
    static QString FieldCaption(const QString& fName);

private:
    QListWidget* makeList();
    void fill(QListWidget* fList, const QStringList& fNames);

    QCheckBox *oTrackNumber, *oRating, *oThumbnails;
    QLabel *oAvailableLabel, *oLine1Label, *oLine2Label;
    QListWidget *oAvailable, *oLine1, *oLine2;
};

class TPayingQConfigForm : public QDialog {
    Q_OBJECT
public:
    TPayingQConfigForm(const TLineRecord& fClassical, const TLineRecord& fOther, QWidget* fParent = nullptr);
    TLineRecord Classical() const;
    TLineRecord Other() const;
    TQLinesFrame* ClassicalPage() const { return oClassical; }
    TQLinesFrame* OtherPage() const { return oOther; }

protected:
    void changeEvent(QEvent* fEvent) override;

private:
    void Retranslate();
    QTabWidget* oTabs;
    TQLinesFrame* oClassical;
    TQLinesFrame* oOther;
    QDialogButtonBox* oButtons;
};
