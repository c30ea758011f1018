/*
 * Edits two line records, one per tab page, and hands them back as new records. A page splits each
 * line of its record into list items that show a translated caption but carry the raw field name
 * under Qt::UserRole. Dragging moves the items between the three lists, and Record() reads the
 * names back in list order, so neither a drag nor a language change can alter what is stored. The
 * dialog does not apply anything itself: its caller reads Classical() and Other() after exec()
 * returns Accepted.
 */
#include "player/PayingQConfigForm.h"

#include "Language.h"
#include "Translate.h"
#include "player/PlayerTexts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using quorvel::TrText;

const QStringList& TQLinesFrame::FieldNames() {
    static const QStringList names = {QStringLiteral("etTitle"),       QStringLiteral("etComposer"),
                                      QStringLiteral("etComposition"), QStringLiteral("etArtist"),
                                      QStringLiteral("etAlbum"),       QStringLiteral("etAlbumArtists")};
    return names;
}

// A name without a caption is shown as it is, so a stored line with a field outside FieldNames()
// still displays it and Record() returns it unchanged.
QString TQLinesFrame::FieldCaption(const QString& fName) {
    static const QHash<QString, const char*> captions = {
        {QStringLiteral("etTitle"), "Name, title or movement"},
        {QStringLiteral("etComposer"), "Composer"},
        {QStringLiteral("etComposition"), "Composition"},
        {QStringLiteral("etArtist"), "Artist"},
        {QStringLiteral("etAlbum"), "Album"},
        {QStringLiteral("etAlbumArtists"), "Album artists"}};
    const auto it = captions.constFind(fName);
    return it == captions.cend() ? fName : TrText(*it);
}

TQLinesFrame::TQLinesFrame(const TLineRecord& fRecord, QWidget* fParent) : QWidget(fParent) {
    RegisterPlayerTexts();
    auto* grid = new QGridLayout(this);
    oTrackNumber = new QCheckBox(this);
    oRating = new QCheckBox(this);
    oThumbnails = new QCheckBox(this);
    oTrackNumber->setChecked(fRecord.ShowTrackNumber);
    oRating->setChecked(fRecord.ShowRating);
    oThumbnails->setChecked(fRecord.ShowThumbnails);
    grid->addWidget(oTrackNumber, 0, 0);
    grid->addWidget(oRating, 0, 1);
    grid->addWidget(oThumbnails, 0, 2);
    oAvailableLabel = new QLabel(this);
    oLine1Label = new QLabel(this);
    oLine2Label = new QLabel(this);
    grid->addWidget(oAvailableLabel, 1, 0);
    grid->addWidget(oLine1Label, 1, 1);
    grid->addWidget(oLine2Label, 1, 2);
    oAvailable = makeList();
    oLine1 = makeList();
    oLine2 = makeList();
    oAvailable->setObjectName(QStringLiteral("available"));
    oLine1->setObjectName(QStringLiteral("line1"));
    oLine2->setObjectName(QStringLiteral("line2"));
    grid->addWidget(oAvailable, 2, 0);
    grid->addWidget(oLine1, 2, 1);
    grid->addWidget(oLine2, 2, 2);

    // Skipping empty parts makes an empty specification an empty list; otherwise it would become
    // one item without a name.
    const auto split = [](const QString& fSpec) {
        QStringList out;
        for (const QString& n : fSpec.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            out << n.trimmed();
        return out;
    };
    // The available list gets the fields used in neither line. With the record of DefaultOther(),
    // etComposer and etComposition are left over.
    const QStringList line1 = split(fRecord.Line1), line2 = split(fRecord.Line2);
    QStringList available;
    for (const QString& n : FieldNames())
        if (!line1.contains(n) && !line2.contains(n))
            available << n;
    fill(oAvailable, available);
    fill(oLine1, line1);
    fill(oLine2, line2);
    // The check boxes and labels were created without text and get it here, so every widget must
    // exist by now.
    Retranslate();
}

QListWidget* TQLinesFrame::makeList() {
    auto* list = new QListWidget(this);
    // Fields move between the lists and inside a line by dragging.
    list->setDragDropMode(QAbstractItemView::DragDrop);
    // Without this a drag between two lists copies the item, and the same field would then stand
    // in both.
    list->setDefaultDropAction(Qt::MoveAction);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

void TQLinesFrame::fill(QListWidget* fList, const QStringList& fNames) {
    for (const QString& n : fNames) {
        // Passing the list to the constructor appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(FieldCaption(n), fList);
        // This role travels with the item in a drag; Record() and Retranslate() depend on it.
        item->setData(Qt::UserRole, n);
    }
}

void TQLinesFrame::Retranslate() {
    oTrackNumber->setText(TrText("Show CD track number"));
    oRating->setText(TrText("Show rating"));
    oThumbnails->setText(TrText("Show thumbnails"));
    oAvailableLabel->setText(TrText("Available fields"));
    oLine1Label->setText(TrText("First line"));
    oLine2Label->setText(TrText("Second line"));
    // Captions are looked up again from the field name, since the shown text is already in the
    // previous language.
    for (QListWidget* list : {oAvailable, oLine1, oLine2})
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setText(FieldCaption(list->item(i)->data(Qt::UserRole).toString()));
}

// Order in the lists is order in the record: etTitle above etAlbumArtists gives
// "etTitle;etAlbumArtists". An empty list gives an empty line. Fields left among the available
// ones are not stored.
TLineRecord TQLinesFrame::Record() const {
    const auto names = [](const QListWidget* fList) {
        QStringList out;
        for (int i = 0; i < fList->count(); ++i)
            out << fList->item(i)->data(Qt::UserRole).toString();
        return out.join(QLatin1Char(';'));
    };
    TLineRecord r;
    r.ShowTrackNumber = oTrackNumber->isChecked();
    r.ShowRating = oRating->isChecked();
    r.ShowThumbnails = oThumbnails->isChecked();
    r.Line1 = names(oLine1);
    r.Line2 = names(oLine2);
    return r;
}

TPayingQConfigForm::TPayingQConfigForm(const TLineRecord& fClassical, const TLineRecord& fOther,
                                       QWidget* fParent)
    : QDialog(fParent) {
    RegisterPlayerTexts();
    setObjectName(QStringLiteral("PayingQConfigForm"));
    auto* layout = new QVBoxLayout(this);
    oTabs = new QTabWidget(this);
    oClassical = new TQLinesFrame(fClassical, oTabs);
    oOther = new TQLinesFrame(fOther, oTabs);
    // The tab titles stay empty until Retranslate() sets them by index, so the order of these two
    // calls must match the indexes 0 and 1 there.
    oTabs->addTab(oClassical, QString());
    oTabs->addTab(oOther, QString());
    layout->addWidget(oTabs);
    oButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(oButtons);
    connect(oButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(oButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // This comes last because it reaches into the tabs, both pages and the button box.
    Retranslate();
}

void TPayingQConfigForm::Retranslate() {
    setWindowTitle(TrText("Playing queue configuration"));
    oTabs->setTabText(0, TrText("Classical"));
    oTabs->setTabText(1, TrText("Other styles"));
    oButtons->button(QDialogButtonBox::Ok)->setText(TrText("Proceed"));
    oButtons->button(QDialogButtonBox::Cancel)->setText(TrText("Cancel"));
    oClassical->Retranslate();
    oOther->Retranslate();
}

void TPayingQConfigForm::changeEvent(QEvent* fEvent) {
    if (quorvel::ui::IsLanguageChange(fEvent))
        Retranslate();
    QDialog::changeEvent(fEvent);
}

TLineRecord TPayingQConfigForm::Classical() const {
    return oClassical->Record();
}

TLineRecord TPayingQConfigForm::Other() const {
    return oOther->Record();
}
