/*
 * Runs the tag editing dialogs: a record goes into a shared fields frame, the user types, picks,
 * pastes or drops, and ReadBack turns the frame's contents into a record with write flags. The
 * one-file editor needs Open before ReadBack, since it finds changes by comparing the fields with
 * oBefore, while the many-files editor goes by the ticked boxes. Pick buttons lead to pick, which
 * asks a callback set by the owner and puts the answer into the frame. Saving passes through the
 * virtual accept, where the one-file editor can keep the window open over a code conflict.
 */
#include "edit/EditFilesInfoForm.h"

#include "edit/ChoiceLists.h"
#include "edit/CodeTreePicker.h"
#include "edit/TagFieldsFrame.h"

#include "Language.h"
#include "TrackClipboard.h"
#include "Translate.h"
#include "UserMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel::ui {

namespace {

// The tags "&Copy" offers, in its order.
const TEnumTags kCopyOrder[] = {etTrackCount, etCDNumber,   etCDCount,   etYear,     etTitle,    etAlbum,
                                etComposition, etArtist,    etComposer,  etInstruments, etAlbumArtists, etGenre,
                                etEpoque,     etRating,     etGrouping,  etPublisher, etComments, ettech,
                                etcust1,      etcust2,      etcust3,     etcust4,    etcust5,    etcust6,
                                etPictureFileName};

// One set shared by both editors, handed out by reference so that copyClicked can overwrite it; it
// lives until the program ends and is not stored.
TSetEnumTags& copyChoice() {
    static TSetEnumTags choice;
    return choice;
}

} // namespace

TSetEnumTags TEditFilesInfoForm::CopyChoice() {
    return copyChoice();
}

TEditFilesInfoForm::TEditFilesInfoForm(bool fMany, QWidget* fParent) : QDialog(fParent) {
    RegisterEditTexts();
    setObjectName(fMany ? QStringLiteral("EditManyFilesInfoForm") : QStringLiteral("EditOneFilesInfoForm"));
    setAcceptDrops(true);
    oFields = new TTagFieldsFrame(this);
    oFields->SetManyMode(fMany);
    oSave = new QPushButton(this);
    oCopy = new QPushButton(this);
    oPaste = new QPushButton(this);
    oCancel = new QPushButton(this);
    oSave->setObjectName(QStringLiteral("Save"));
    oPaste->setObjectName(QStringLiteral("Paste"));
    // Enter breaks lines; Shift+Enter saves (keyPressEvent).
    oSave->setAutoDefault(false);
    // Push buttons inside a QDialog are auto-default unless told otherwise, so each one has to be
    // switched off for Enter to stay free.
    for (QPushButton* b : {oCopy, oPaste, oCancel})
        b->setAutoDefault(false);
    // accept is virtual, so the click reaches the one-file editor's override and its code check.
    connect(oSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(oCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(oCopy, &QPushButton::clicked, this, &TEditFilesInfoForm::copyClicked);
    connect(oPaste, &QPushButton::clicked, this, [this] { PasteFromClipboard(); });
    connect(oFields, &TTagFieldsFrame::PickRequested, this, &TEditFilesInfoForm::pick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {oSave, oCopy, oPaste, oCancel})
        buttons->addWidget(b);
    auto* top = new QVBoxLayout(this);
    top->addWidget(oFields);
    top->addLayout(buttons);
    resize(780, 620);
    Retranslate();
}

void TEditFilesInfoForm::Retranslate() {
    oSave->setText(quorvel::TrText("&Save"));
    oCopy->setText(quorvel::TrText("&Copy"));
    oPaste->setText(quorvel::TrText("&Paste"));
    oCancel->setText(quorvel::TrText("C&ancel"));
}

// Captions follow a language switch while the window is open; the base class still gets the event.
void TEditFilesInfoForm::changeEvent(QEvent* fEvent) {
    if (IsLanguageChange(fEvent))
        Retranslate();
    QDialog::changeEvent(fEvent);
}

// Return and keypad Enter stop here, because QDialog's own handler would click a default button.
// Shift+Enter takes the same accept path as the Save button.
void TEditFilesInfoForm::keyPressEvent(QKeyEvent* fEvent) {
    if ((fEvent->key() == Qt::Key_Return || fEvent->key() == Qt::Key_Enter)) {
        if (fEvent->modifiers() & Qt::ShiftModifier)
            accept();
        return; // a plain Enter outside a multi-line field does nothing
    }
    QDialog::keyPressEvent(fEvent);
}

// Qt delivers the drop only if the drag was accepted here. Any URL passes at this point; dropEvent
// looks at the files themselves.
void TEditFilesInfoForm::dragEnterEvent(QDragEnterEvent* fEvent) {
    if (fEvent->mimeData()->hasUrls())
        fEvent->acceptProposedAction();
}

void TEditFilesInfoForm::dropEvent(QDropEvent* fEvent) {
    // The first dropped file that exists; a picture of the known kinds only.
    for (const QUrl& url : fEvent->mimeData()->urls()) {
        // toLocalFile gives an empty string for a URL that is not a local file, such as a web
        // link, and the loop then tries the next one.
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            oFields->TakePictureFile(path);
            break;
        }
    }
    fEvent->acceptProposedAction();
}

void TEditFilesInfoForm::Open(const TAudioDataRead& fRecord) {
    oBefore = fRecord;
    // Numbers of "0" read back empty: an unchanged "0" is no change.
    for (TEnumTags t : {etTrackNumber, etTrackCount, etCDNumber, etCDCount})
        if (oBefore.Tag(t).trimmed() == QLatin1String("0"))
            oBefore.Tag(t).clear();
    // The frame gets the record as passed in; only the baseline has its "0" numbers cleared.
    oFields->Fill(fRecord);
}

// Reads the live fields, so edits not yet saved are copied too.
void TEditFilesInfoForm::CopyToClipboard(TSetEnumTags fTags) const {
    TAudioDataWrite now;
    now.blank();
    oFields->ReadInto(now);
    QApplication::clipboard()->setText(quorvel::TrackClipboardText(now, fTags));
}

// The chooser works with positions in kCopyOrder, not with tag values: position 3 stands for
// etYear. The list chosen carries the remembered ticks in and the user's ticks out.
void TEditFilesInfoForm::copyClicked() {
    QList<TEnumTags> order(std::begin(kCopyOrder), std::end(kCopyOrder));
    QStringList captions;
    for (TEnumTags t : order)
        captions << quorvel::TagCaption(t, quorvel::Language());
    QList<int> chosen;
    for (int i = 0; i < order.size(); ++i)
        if (copyChoice().Contains(order[i]))
            chosen << i;
    if (!ChooseItems(this, quorvel::TrText("Meta-data fields to copy"), captions, chosen))
        return;
    TSetEnumTags s;
    for (int i : std::as_const(chosen))
        s.Include(order[i]);
    // Reached only when the chooser was confirmed, so backing out keeps the earlier choice and
    // leaves the clipboard alone.
    copyChoice() = s;
    CopyToClipboard(s);
}

// Text that does not parse leaves the fields untouched. Several tracks go into the same fields in
// clipboard order, so a later track's value is put in after an earlier one's.
bool TEditFilesInfoForm::PasteFromClipboard() {
    QList<TAudioDataRead> tracks;
    if (!quorvel::ParseTrackClipboard(QApplication::clipboard()->text(), tracks))
        return false;
    for (const TAudioDataRead& t : std::as_const(tracks))
        for (int i = 0; i < kTagKindCount; ++i) {
            const QString v = t.TagValues[i].trimmed();
            const auto tag = static_cast<TEnumTags>(i);
            // Blank values are skipped, so pasting cannot empty a field. With many files the track
            // number is left out, matching ReadBack, which never flags it there.
            if (!v.isEmpty() && !(oFields->ManyMode() && tag == etTrackNumber))
                oFields->PickInto(tag, v);
        }
    return true;
}

// The three tree tags use PickTree when it is set and otherwise fall through to PickValues. An
// unset PickValues counts as an empty list and ends in the same message.
void TEditFilesInfoForm::pick(TEnumTags fTag, const QString& fText) {
    if (PickTree && (fTag == etGenre || fTag == etEpoque || fTag == etInstruments)) {
        pickFromTree(fTag);
        return;
    }
    const QStringList values = PickValues ? PickValues(fTag, fText) : QStringList();
    if (values.isEmpty()) {
        quorvel::ShowInformation(quorvel::TrText("Not found"));
        return;
    }
    const QString title = PickTitle.isEmpty() ? quorvel::TagCaption(fTag, quorvel::Language()) : PickTitle;
    const QString chosen = PickOne(this, title, quorvel::TagCaption(fTag, quorvel::Language()), values);
    // Only a null string means nothing was chosen; an empty but non-null value would still be put
    // in.
    if (!chosen.isNull())
        oFields->PickInto(fTag, chosen, fTag == etInstruments);
}

void TEditFilesInfoForm::pickFromTree(TEnumTags fTag) {
    const quorvel::library::TPickTree tree = PickTree(fTag);
    if (tree.IsEmpty()) {
        quorvel::ShowInformation(quorvel::TrText("Not found"));
        return;
    }
    const QStringList chosen = PickFromTree(this, tree, quorvel::TagCaption(fTag, quorvel::Language()));
    if (chosen.isEmpty())
        return;
    // Genre and period take a single value, so only the first chosen one counts.
    if (fTag != etInstruments) {
        oFields->PickInto(fTag, chosen.first());
        return;
    }
    // Instruments: the chosen ones the field does not hold yet, one a line.
    QStringList held;
    for (const QString& line : oFields->FieldText(etInstruments).split(QLatin1Char('\n')))
        held << line.trimmed();
    QStringList added;
    // With "Violin" and "Piano" in the field and "piano" and "Cello" chosen, only "Cello" is
    // added, since held lines are compared without regard to case.
    for (const QString& v : chosen)
        if (!held.contains(v.trimmed(), Qt::CaseInsensitive) && !added.contains(v))
            added << v;
    if (!added.isEmpty())
        oFields->PickInto(etInstruments, added.join(QLatin1Char('\n')), true);
}

TEditOneFilesInfoForm::TEditOneFilesInfoForm(QWidget* fParent) : TEditFilesInfoForm(false, fParent) {}

bool TEditOneFilesInfoForm::ReadBack(TAudioDataWrite& fRecord) const {
    // Starting from the baseline means that whatever ReadInto does not set keeps its opening value
    // and so does not show up as a change.
    fRecord.Assign(oBefore);
    Fields()->ReadInto(fRecord);
    TSetEnumTags changed;
    TAudioDataRead unused;
    fRecord.HasChanged(oBefore, changed, unused);
    const bool pictureChanged = Fields()->PictureChanged();
    if (changed.IsEmpty() && !pictureChanged)
        return false;
    fRecord.SetModify(changed);
    const bool pathGiven = !fRecord.Tag(etPictureFileName).trimmed().isEmpty();
    // Set after SetModify so that this rule decides the picture flag. With an earlier cover, a
    // changed picture counts even when no path is named, as after a deletion; without one there is
    // nothing to remove, so only a named file sets the flag.
    fRecord.ToModify[etPictureFileName] = HadCover ? (pictureChanged || pathGiven) : pathGiven;
    return true;
}

// Stops at the first conflict, so a second one shows up only at the next save. Without the
// callback every value passes.
bool TEditOneFilesInfoForm::CheckCodes() {
    if (!OtherNameOfCode)
        return true;
    for (TEnumTags tag : {etGenre, etEpoque, etInstruments}) {
        QStringList lines = Fields()->FieldText(tag).split(QLatin1Char('\n'));
        for (QString& line : lines) {
            const QString other = OtherNameOfCode(tag, line.trimmed());
            if (other.isEmpty())
                continue;
            quorvel::ShowWarning(quorvel::TrText("Warning!") + QLatin1Char('\n') +
                                 quorvel::TrText("This code is already in use in this ") + QStringLiteral("\"Flavor\"") +
                                 quorvel::TrText(" pick list:") + QLatin1Char('\n') +
                                 quorvel::TrText("A single code should have one unique name assigned to it, else the "
                                                 "selection will include both.") +
                                 QStringLiteral("\n\n") +
                                 quorvel::TrText("We will revert back to the original pick list value.") +
                                 QStringLiteral("\n\n") + quorvel::TagCaption(tag, quorvel::Language()) +
                                 QLatin1Char('\n') + other + QLatin1Char('\n') + line.trimmed());
            // line refers into lines, so the join below rebuilds the whole field with just this
            // entry replaced: "A", "B" with other name "C" for the second becomes "A", "C". The
            // message must come first, as it still shows the rejected text.
            line = other;
            Fields()->PickInto(tag, lines.join(QLatin1Char('\n')));
            return false;
        }
    }
    return true;
}

void TEditOneFilesInfoForm::accept() {
    if (CheckCodes())
        TEditFilesInfoForm::accept();
}

TEditManyFilesInfoForm::TEditManyFilesInfoForm(QWidget* fParent) : TEditFilesInfoForm(true, fParent) {}

void TEditManyFilesInfoForm::SetFileCount(int fCount) {
    Fields()->SetFileCount(fCount);
}

// Ticks decide, not values: a ticked box over an empty field is still flagged, and oBefore plays
// no part.
bool TEditManyFilesInfoForm::ReadBack(TAudioDataWrite& fRecord) const {
    fRecord.blank();
    Fields()->ReadInto(fRecord);
    TSetEnumTags flags = Fields()->Checked();
    // Removed before the emptiness test, so a tick on the track number alone counts as nothing to
    // write.
    flags.Exclude(etTrackNumber);
    if (flags.IsEmpty())
        return false;
    // Writes the flag of every kind, clearing those not ticked as well as setting the ticked ones.
    for (int i = 0; i < kTagKindCount; ++i)
        fRecord.ToModify[i] = flags.Contains(static_cast<TEnumTags>(i));
    // A picture deleted in the many-files editor asks to remove the covers.
    fRecord.RemoveCover = Fields()->PictureChanged();
    return true;
}

} // namespace quorvel::ui
