/*
 * Steps a read-only TTagFieldsFrame through a list of files. The constructor, the two arrow
 * buttons and outside callers go through ShowFile(), which sets oCurrent, reads the file with
 * oTagger and hands the result to the frame. The copy button works the other way: it takes a
 * record from the fields on screen, lets the user choose tag kinds and puts their text on the
 * clipboard.
 */
#include "edit/FileInfoForm.h"

#include "edit/ChoiceLists.h"
#include "edit/TagFieldsFrame.h"

#include "AudioFile.h"
#include "Language.h"
#include "Tagger.h"
#include "TrackClipboard.h"
#include "Translate.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel::ui {

TFileInfoForm::TFileInfoForm(const QStringList& fFiles, int fCurrent, QWidget* fParent)
    : QDialog(fParent), oFiles(fFiles), oTagger(std::make_unique<TTagger>()) {
    RegisterEditTexts();
    setObjectName(QStringLiteral("FileInfoForm"));
    oFields = new TTagFieldsFrame(this);
    oFields->SetReadOnly(true);
    oOk = new QPushButton(this);
    oOk->setDefault(true); // Enter closes
    oCopy = new QPushButton(this);
    oCopy->setAutoDefault(false);
    oPrevious = new QPushButton(QStringLiteral("<"), this);
    oNext = new QPushButton(QStringLiteral(">"), this);
    oPrevious->setObjectName(QStringLiteral("Previous"));
    oNext->setObjectName(QStringLiteral("Next"));
    oPrevious->setAutoDefault(false);
    oNext->setAutoDefault(false);
    oCounter = new QLabel(this);
    oCounter->setObjectName(QStringLiteral("Counter"));
    connect(oOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(oPrevious, &QPushButton::clicked, this, [this] { ShowFile(oCurrent - 1); });
    connect(oNext, &QPushButton::clicked, this, [this] { ShowFile(oCurrent + 1); });
    // The captions are listed in TEnumTags order, so a chosen index is cast straight back to a tag
    // kind: index 3 is the kind with value 3. Sorting or filtering the captions would break that.
    connect(oCopy, &QPushButton::clicked, this, [this] {
        TAudioDataWrite now;
        // ReadInto() sets the tag values, the path and RemoveCover only, so the rest of the record
        // is blanked first.
        now.blank();
        oFields->ReadInto(now);
        QStringList captions;
        for (int i = 0; i < kTagKindCount; ++i)
            captions << quorvel::TagCaption(static_cast<TEnumTags>(i), quorvel::Language());
        QList<int> chosen;
        if (!ChooseItems(this, quorvel::TrText("Meta-data fields to copy"), captions, chosen))
            return;
        TSetEnumTags s;
        for (int i : std::as_const(chosen))
            s.Include(static_cast<TEnumTags>(i));
        QApplication::clipboard()->setText(quorvel::TrackClipboardText(now, s));
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(oPrevious);
    buttons->addWidget(oCounter);
    buttons->addWidget(oNext);
    buttons->addStretch();
    buttons->addWidget(oCopy);
    buttons->addWidget(oOk);
    auto* top = new QVBoxLayout(this);
    top->addWidget(oFields);
    top->addLayout(buttons);
    const bool several = oFiles.size() > 1;
    oPrevious->setVisible(several);
    oNext->setVisible(several);
    oCounter->setVisible(several);
    resize(780, 620);
    Retranslate();
    // ShowFileInformation() turns an empty list away, so the upper bound is at least 0. With 3
    // files, a start of 7 becomes 2.
    ShowFile(qBound(0, fCurrent, int(oFiles.size()) - 1));
}

// Defined here because the header only declares TTagger, and the unique_ptr needs the full type to
// delete it.
TFileInfoForm::~TFileInfoForm() = default;

// An index outside the list changes nothing, so the arrow buttons can pass oCurrent - 1 or + 1
// unchecked. The index counts from 0 and the counter from 1: index 2 of 12 shows "3/12".
void TFileInfoForm::ShowFile(int fIndex) {
    if (fIndex < 0 || fIndex >= oFiles.size())
        return;
    oCurrent = fIndex;
    oPrevious->setEnabled(fIndex > 0);
    oNext->setEnabled(fIndex + 1 < oFiles.size());
    oCounter->setText(QStringLiteral("%1/%2").arg(fIndex + 1).arg(oFiles.size()));
    const QString path = oFiles.at(fIndex);
    setWindowTitle(path);
    oTagger->Files = QStringList{path};
    // A file that cannot be read leaves the fields as they were.
    if (!oTagger->ReadFirstFile({}))
        return;
    oFields->Fill(oTagger->AudioData);
    QStringList labels, values;
    TEnumTaggingModel model = etgUnknown;
    oTagger->ListAudioAllTags(labels, values, model);
    oFields->ShowRawTags(labels, values, model);
    QImage cover;
    oTagger->ReadFirstFileEmbeddedCover(cover);
    oFields->SetPicture(cover);
}

void TFileInfoForm::Retranslate() {
    oOk->setText(quorvel::TrText("&Ok"));
    oCopy->setText(quorvel::TrText("&Copy"));
    oPrevious->setToolTip(quorvel::TrText("Previous"));
    oNext->setToolTip(quorvel::TrText("Next"));
}

void TFileInfoForm::changeEvent(QEvent* fEvent) {
    if (IsLanguageChange(fEvent))
        Retranslate();
    QDialog::changeEvent(fEvent);
}

} // namespace quorvel::ui
