/*
 * A wizard of four pages (base folder, input list, target, action) that copies, moves or converts
 * a list of files. The widgets hold the user's choices, and applyOptions copies them into oManager
 * just before a run. Execute then starts oManager.Perform_Action on the thread oRun, which reaches
 * the widgets by posting calls to the window's thread; the last of these, runEnded, joins the
 * thread and unlocks the buttons. oRunning is changed on the window's thread alone and blocks
 * paging, a second start and closing while a run is on. Relative input starts at the base page,
 * absolute input at the input page.
 */
#include "CopyConvertWizard.h"

#include "ConvertTexts.h"
#include "Language.h"
#include "Translate.h"
#include "UserMessages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStringListModel>
#include <QVBoxLayout>

#include <mutex>

using quorvel::TrText;
using namespace quorvel::convert;

namespace quorvel::ui {

void RegisterCopyWizardTexts() {
    // The table is added once per program run, however many wizards are opened.
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterConvertTexts();
        // The keys are the English texts given to TrText further down, so a wording changed there
        // must be changed here as well.
        quorvel::AddFrenchTexts({
            {"Copy, move or convert files around", "Copier, déplacer ou convertir des fichiers"},
            {"Previous", "Précédent"},
            {"Next", "Suivant"},
            {"Execute", "Exécuter"},
            {"Cancel", "Annuler"},
            {"Stop", "Arrêter"},
            {"Base directory", "Dossier de base"},
            {"Pick a Directory", "Choisir un dossier"},
            {"Input List", "Liste des fichiers"},
            {"File", "Fichier"},
            {"files", "fichiers"},
            {"Target directory", "Dossier cible"},
            {"is empty", "est vide"},
            {"Rules to compute folder names", "Règles de calcul des noms de dossiers"},
            {"Add only the file name to the target directory",
             "Ajouter seulement le nom du fichier au dossier cible"},
            {"Relative", "Relatif"},
            {"Append to the target directory preserving the directory structure",
             "Ajouter au dossier cible en conservant la structure des dossiers"},
            {"Action", "Action"},
            {"Copy", "Copier"},
            {"Move", "Déplacer"},
            {"Convert to mp3", "Convertir en mp3"},
            {"Action to take if a duplicate file exists", "Action si un fichier du même nom existe"},
            {"Create a new file (safest but more disk space usage)",
             "Créer un nouveau fichier (plus sûr mais utilise plus d'espace disque)"},
            {"Overwrite existing file (not as safe)", "Écraser le fichier existant (moins sûr)"},
            {"Skip action", "Ne rien faire"},
            {"In case of an error stop the process", "En cas d'erreur arrêter le traitement"},
            {"Quality", "Qualité"},
            {"Highest quality (fixed rate 320 kbits/s)", "Qualité maximale (débit fixe 320 kbits/s)"},
            {"Highest variable rate (VBR 0)", "Débit variable maximal (VBR 0)"},
            {"Medium quality (256 kbits/s)", "Qualité moyenne (256 kbits/s)"},
            {"Change meta data after converting", "Modifier les métadonnées après la conversion"},
            {"None", "Aucun"},
            {"Copy \"Album Artists\" to \"Artist\"", "Copier \"Artistes de l'album\" dans \"Artiste\""},
            {"Copy \"Composer\" to \"Artist\"", "Copier \"Compositeur\" dans \"Artiste\""},
            {"Copy \"Composition\" to \"Album\"", "Copier \"Composition\" dans \"Album\""},
            {"Number the tracks consecutively", "Numéroter les pistes à la suite"},
            {"Due to a high demand on system resources converting",
             "La conversion demandant beaucoup de ressources système,"},
            {"during playback might cause the audio to stutter.",
             "elle peut faire hoqueter la lecture en cours."},
            {"If you are listening better stop and come back.",
             "Si vous écoutez, mieux vaut arrêter et revenir."},
            {"Done", "Terminé"},
        });
    });
}

namespace {

// The button is made without a parent; adding it to the layout of a box gives it that box as
// parent and owner. The id is set by hand because callers cast checkedId to an enum or compare it
// with fixed numbers. The text comes later from Retranslate.
QRadioButton* addRadio(QButtonGroup* fGroup, QLayout* fLayout, int fId) {
    auto* r = new QRadioButton;
    fGroup->addButton(r, fId);
    fLayout->addWidget(r);
    return r;
}

QString warningText() {
    return TrText("Due to a high demand on system resources converting") + QLatin1Char('\n') +
           TrText("during playback might cause the audio to stutter.") + QLatin1Char('\n') +
           TrText("If you are listening better stop and come back.");
}

} // namespace

// The order matters here: the files are loaded first, since Retranslate shows their count, and the
// pages are built before Retranslate, which writes to their widgets.
TFileManagerCopyWizForm::TFileManagerCopyWizForm(const QStringList& fFiles, QWidget* fParent)
    : QDialog(fParent) {
    RegisterCopyWizardTexts();
    setObjectName(QStringLiteral("FileManagerCopyWizForm"));
    setAcceptDrops(true);
    oManager.LoadFromStrings(fFiles);
    // Asked before any conversion and kept for the life of the window, as it decides which page is
    // the first.
    oRelative = oManager.IsInputRelative();
    auto* layout = new QVBoxLayout(this);
    oPages = new QStackedWidget(this);
    // The pages are added in the order of pgBase, pgInput, pgTarget and pgAction, because those
    // values serve as indexes into the stack.
    oPages->addWidget(makeBasePage());
    oPages->addWidget(makeInputPage());
    oPages->addWidget(makeTargetPage());
    oPages->addWidget(makeActionPage());
    layout->addWidget(oPages);
    auto* buttons = new QHBoxLayout;
    oStop = new QPushButton(this);
    oStop->setObjectName(QStringLiteral("stopButton"));
    buttons->addWidget(oStop);
    buttons->addStretch();
    oPrevious = new QPushButton(this);
    oNext = new QPushButton(this);
    oExecute = new QPushButton(this);
    oExecute->setObjectName(QStringLiteral("executeButton"));
    oCancel = new QPushButton(this);
    for (QPushButton* b : {oPrevious, oNext, oExecute, oCancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(oPrevious, &QPushButton::clicked, this, &TFileManagerCopyWizForm::Previous);
    connect(oNext, &QPushButton::clicked, this, &TFileManagerCopyWizForm::Next);
    connect(oExecute, &QPushButton::clicked, this, &TFileManagerCopyWizForm::Execute);
    connect(oCancel, &QPushButton::clicked, this, &TFileManagerCopyWizForm::reject);
    connect(oStop, &QPushButton::clicked, this, &TFileManagerCopyWizForm::Stop);
    resize(720, 520);
    Retranslate();
    // Absolute input skips the base page, where Next would do this conversion, so it is done here.
    // Without it recomputeTargets would find no matching absolute list.
    if (!oRelative)
        oManager.ConvertToAbsolute();
    // For relative input this list is replaced by the absolute paths when Next leaves the base
    // page.
    oInputModel->setStringList(oManager.InputList);
    showPage(oRelative ? pgBase : pgInput);
}

TFileManagerCopyWizForm::~TFileManagerCopyWizForm() {
    // Destroying a thread that is still joinable ends the program, so a run is asked to stop and
    // is joined first.
    if (oRun.joinable()) {
        oManager.StopAction();
        oRun.join();
    }
}

QWidget* TFileManagerCopyWizForm::makeBasePage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    oBaseLabel = new QLabel(page);
    l->addWidget(oBaseLabel);
    auto* row = new QHBoxLayout;
    oBase = new QLineEdit(page);
    oBase->setObjectName(QStringLiteral("baseFolder"));
    oPickBase = new QPushButton(page);
    row->addWidget(oBase);
    row->addWidget(oPickBase);
    l->addLayout(row);
    l->addStretch();
    connect(oPickBase, &QPushButton::clicked, this, [this] {
        const QString d = QFileDialog::getExistingDirectory(this, TrText("Pick a Directory"), oBase->text());
        // Cancelling the folder dialog returns an empty text, which must not wipe the folder
        // already entered.
        if (!d.isEmpty())
            SetBaseFolder(d);
    });
    return page;
}

QWidget* TFileManagerCopyWizForm::makeInputPage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    oInputLabel = new QLabel(page);
    l->addWidget(oInputLabel);
    auto* view = new QListView(page);
    view->setObjectName(QStringLiteral("inputList"));
    // The view may measure one line and use that size for all, which keeps long file lists quick.
    view->setUniformItemSizes(true);
    // setModel does not take ownership; the page as parent deletes the model.
    oInputModel = new QStringListModel(page);
    view->setModel(oInputModel);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(view);
    return page;
}

QWidget* TFileManagerCopyWizForm::makeTargetPage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    oTargetLabel = new QLabel(page);
    l->addWidget(oTargetLabel);
    auto* row = new QHBoxLayout;
    oTarget = new QLineEdit(page);
    oTarget->setObjectName(QStringLiteral("targetFolder"));
    oPickTarget = new QPushButton(page);
    row->addWidget(oTarget);
    row->addWidget(oPickTarget);
    l->addLayout(row);
    oRulesBox = new QGroupBox(page);
    auto* rl = new QVBoxLayout(oRulesBox);
    oRules = new QButtonGroup(page);
    // The ids 0 to 2 are cast to TEnumDestinationMode, and Retranslate sets the texts by the same
    // numbers, so the enum and both places must agree.
    for (int i = 0; i < 3; ++i)
        addRadio(oRules, rl, i);
    oRules->button(edcrelative)->setChecked(true);
    l->addWidget(oRulesBox);
    auto* view = new QListView(page);
    view->setObjectName(QStringLiteral("targetList"));
    view->setUniformItemSizes(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    oTargetModel = new QStringListModel(page);
    view->setModel(oTargetModel);
    l->addWidget(view);
    // The preview follows each change of the text, typed or set by code.
    connect(oTarget, &QLineEdit::textChanged, this, &TFileManagerCopyWizForm::recomputeTargets);
    // idClicked comes from user clicks and not from setChecked, so code that changes the rule must
    // call recomputeTargets itself.
    connect(oRules, &QButtonGroup::idClicked, this, &TFileManagerCopyWizForm::recomputeTargets);
    connect(oPickTarget, &QPushButton::clicked, this, [this] {
        const QString d =
            QFileDialog::getExistingDirectory(this, TrText("Pick a Directory"), oTarget->text());
        if (!d.isEmpty())
            SetTargetFolder(d);
    });
    return page;
}

QWidget* TFileManagerCopyWizForm::makeActionPage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    oActionBox = new QGroupBox(page);
    auto* al = new QVBoxLayout(oActionBox);
    oAction = new QButtonGroup(page);
    // As with the folder rules, these ids are cast straight to TEnumFileAction, and those of the
    // next group to TEnumDuplicateAction.
    for (int i = 0; i < 3; ++i)
        addRadio(oAction, al, i);
    oAction->button(efacopy)->setChecked(true);
    top->addWidget(oActionBox);
    oDuplicateBox = new QGroupBox(page);
    auto* dl = new QVBoxLayout(oDuplicateBox);
    oDuplicate = new QButtonGroup(page);
    for (int i = 0; i < 3; ++i)
        addRadio(oDuplicate, dl, i);
    oDuplicate->button(edupcreatenew)->setChecked(true);
    oSafeMode = new QCheckBox(oDuplicateBox);
    oSafeMode->setChecked(true);
    dl->addWidget(oSafeMode);
    top->addWidget(oDuplicateBox);
    l->addLayout(top);
    auto* q = new QHBoxLayout;
    oQualityLabel = new QLabel(page);
    oQuality = new QComboBox(page);
    oQuality->setObjectName(QStringLiteral("quality"));
    // Three blank entries hold the places that Retranslate fills by index. The index itself is
    // passed on as MP3Quality, so the order of the entries carries meaning.
    oQuality->addItems({QString(), QString(), QString()});
    q->addWidget(oQualityLabel);
    q->addWidget(oQuality, 1);
    l->addLayout(q);
    oMetaBox = new QGroupBox(page);
    auto* ml = new QVBoxLayout(oMetaBox);
    oMeta = new QButtonGroup(page);
    // 0 changes nothing, 1 and 2 are the two sources for the artist. They are radio buttons
    // because both would write the same field.
    for (int i = 0; i < 3; ++i)
        addRadio(oMeta, ml, i);
    oMeta->button(0)->setChecked(true);
    // These two are check boxes because they can be combined with any choice above and with each
    // other.
    oCompositionToAlbum = new QCheckBox(oMetaBox);
    oNumbering = new QCheckBox(oMetaBox);
    ml->addWidget(oCompositionToAlbum);
    ml->addWidget(oNumbering);
    l->addWidget(oMetaBox);
    oWarning = new QLabel(page);
    oWarning->setObjectName(QStringLiteral("convertWarning"));
    l->addWidget(oWarning);
    oProgressView = new QListView(page);
    oProgressView->setObjectName(QStringLiteral("progressList"));
    oProgressView->setUniformItemSizes(true);
    oProgressView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    oProgressModel = new QStringListModel(page);
    oProgressView->setModel(oProgressModel);
    l->addWidget(oProgressView, 1);
    oProgressBar = new QProgressBar(page);
    l->addWidget(oProgressBar);
    connect(oAction, &QButtonGroup::idClicked, this, &TFileManagerCopyWizForm::updateConvertOptions);
    // Checking the copy button by code sent no idClicked, so the convert options are hidden here
    // for the start.
    updateConvertOptions();
    return page;
}

// Sets the texts of the window's fixed widgets, both at the start and after a language change.
// Choices, folders and progress lines are left as they are.
void TFileManagerCopyWizForm::Retranslate() {
    setWindowTitle(TrText("Copy, move or convert files around"));
    oPrevious->setText(TrText("Previous"));
    oNext->setText(TrText("Next"));
    oExecute->setText(TrText("Execute"));
    oCancel->setText(TrText("Cancel"));
    oStop->setText(TrText("Stop"));
    oBaseLabel->setText(TrText("Base directory"));
    oPickBase->setText(TrText("Pick a Directory"));
    const int n = oManager.FilesCount();
    // In English, one file reads "Input List (1 file)" and twelve read "Input List (12 files)".
    // The singular reuses the word "File" in lower case.
    oInputLabel->setText(TrText("Input List") +
                         (n == 1 ? QStringLiteral(" (1 ") + TrText("File").toLower() + QLatin1Char(')')
                                 : QStringLiteral(" (%1 ").arg(n) + TrText("files") + QLatin1Char(')')));
    oTargetLabel->setText(TrText("Target directory"));
    oPickTarget->setText(TrText("Pick a Directory"));
    oRulesBox->setTitle(TrText("Rules to compute folder names"));
    oRules->button(0)->setText(TrText("Add only the file name to the target directory"));
    oRules->button(1)->setText(TrText("Relative"));
    oRules->button(2)->setText(TrText("Append to the target directory preserving the directory structure"));
    oActionBox->setTitle(TrText("Action"));
    oAction->button(0)->setText(TrText("Copy"));
    oAction->button(1)->setText(TrText("Move"));
    oAction->button(2)->setText(TrText("Convert to mp3"));
    oDuplicateBox->setTitle(TrText("Action to take if a duplicate file exists"));
    oDuplicate->button(0)->setText(TrText("Create a new file (safest but more disk space usage)"));
    oDuplicate->button(1)->setText(TrText("Overwrite existing file (not as safe)"));
    oDuplicate->button(2)->setText(TrText("Skip action"));
    oSafeMode->setText(TrText("In case of an error stop the process"));
    oQualityLabel->setText(TrText("Quality"));
    // Replacing the text of an entry keeps the chosen index, which clearing and refilling the box
    // would not.
    oQuality->setItemText(0, TrText("Highest quality (fixed rate 320 kbits/s)"));
    oQuality->setItemText(1, TrText("Highest variable rate (VBR 0)"));
    oQuality->setItemText(2, TrText("Medium quality (256 kbits/s)"));
    oMetaBox->setTitle(TrText("Change meta data after converting"));
    oMeta->button(0)->setText(TrText("None"));
    oMeta->button(1)->setText(TrText("Copy \"Album Artists\" to \"Artist\""));
    oMeta->button(2)->setText(TrText("Copy \"Composer\" to \"Artist\""));
    oCompositionToAlbum->setText(TrText("Copy \"Composition\" to \"Album\""));
    oNumbering->setText(TrText("Number the tracks consecutively"));
    oWarning->setText(warningText());
}

void TFileManagerCopyWizForm::changeEvent(QEvent* fEvent) {
    if (IsLanguageChange(fEvent))
        Retranslate();
    QDialog::changeEvent(fEvent);
}

int TFileManagerCopyWizForm::CurrentPage() const {
    return oPages->currentIndex();
}

// The page is changed through this method alone, so that the buttons always match the page shown.
void TFileManagerCopyWizForm::showPage(int fPage) {
    oPages->setCurrentIndex(fPage);
    updateButtons();
}

// During a run Stop is the one button enabled, and Cancel comes back with runEnded. Previous ends
// at the first page, which is the input page for absolute input. Execute and Next exclude each
// other.
void TFileManagerCopyWizForm::updateButtons() {
    const int page = CurrentPage();
    const int first = oRelative ? pgBase : pgInput;
    oPrevious->setEnabled(!oRunning && page > first);
    oNext->setEnabled(!oRunning && page < pgAction);
    oExecute->setEnabled(!oRunning && page == pgAction);
    oStop->setEnabled(oRunning && page == pgAction);
    oCancel->setEnabled(!oRunning);
}

void TFileManagerCopyWizForm::SetBaseFolder(const QString& fFolder) {
    oBase->setText(fFolder);
}

void TFileManagerCopyWizForm::SetTargetFolder(const QString& fFolder) {
    oTarget->setText(fFolder);
    // textChanged is not sent when the text stays the same, so the targets are computed here in
    // any case.
    recomputeTargets();
}

QString TFileManagerCopyWizForm::TargetFolder() const {
    // Trimmed, so a field holding just spaces counts as no folder in all the checks.
    return oTarget->text().trimmed();
}

QStringList TFileManagerCopyWizForm::TargetList() const {
    return oTargetModel->stringList();
}

QStringList TFileManagerCopyWizForm::ProgressLines() const {
    return oProgressModel->stringList();
}

// Brings the preview of target paths up to date from the folder and the chosen rule. It is called
// on edits, on rule clicks, from SetTargetFolder and when Next reaches the target page.
void TFileManagerCopyWizForm::recomputeTargets() {
    oManager.oDestinationPath = TargetFolder();
    // checkedId is -1 when no button is checked; qMax turns that into 0, the first value.
    oManager.DestinationMode = TEnumDestinationMode(qMax(0, oRules->checkedId()));
    // Targets need a folder and one absolute path per input file. With relative input the second
    // is not met before the base page is done, for instance when RunCopyConvert sets the
    // remembered folder at the start; the preview then stays empty.
    if (TargetFolder().isEmpty() ||
        oManager.InputListConvertedToAbsolute.size() != oManager.InputList.size()) {
        oTargetModel->setStringList({});
        return;
    }
    oManager.ComputeDestinations();
    oTargetModel->setStringList(oManager.OutputList);
}

// Quality, tag changes and the warning concern converting alone and are hidden otherwise. Hidden
// widgets keep their values, and applyOptions reads them whatever the action is.
void TFileManagerCopyWizForm::updateConvertOptions() {
    const bool convert = oAction->checkedId() == efaconvert;
    oQualityLabel->setVisible(convert);
    oQuality->setVisible(convert);
    oMetaBox->setVisible(convert);
    oWarning->setVisible(convert);
    if (convert && oQuality->currentIndex() < 0)
        oQuality->setCurrentIndex(0);
}

void TFileManagerCopyWizForm::Previous() {
    const int first = oRelative ? pgBase : pgInput;
    if (!oRunning && CurrentPage() > first)
        showPage(CurrentPage() - 1);
}

void TFileManagerCopyWizForm::Next() {
    if (oRunning)
        return;
    switch (CurrentPage()) {
    case pgBase:
        // The base folder goes to oManager first, because ConvertToAbsolute works from it. If that
        // fails the page stays, since the later pages need the absolute list.
        oManager.InputBaseDirectory = oBase->text().trimmed();
        if (!oManager.ConvertToAbsolute()) {
            quorvel::ShowInformation(TrText("Base directory") + QLatin1Char(' ') + TrText("is empty"));
            return;
        }
        oInputModel->setStringList(oManager.InputListConvertedToAbsolute);
        break;
    case pgTarget:
        if (TargetFolder().isEmpty()) {
            quorvel::ShowInformation(TrText("Target directory") + QLatin1Char(' ') + TrText("is empty"));
            return;
        }
        break;
    default:
        break;
    }
    if (CurrentPage() < pgAction)
        showPage(CurrentPage() + 1);
    // CurrentPage is already the new page here, so this runs on arrival at the target page. The
    // base folder may have changed since the last visit.
    if (CurrentPage() == pgTarget)
        recomputeTargets();
}

// Copies every choice into oManager and computes the destinations a last time. It runs on the
// window's thread before the run's thread is started, so the run finds settled values and has no
// need to read widgets.
void TFileManagerCopyWizForm::applyOptions() {
    oManager.oDestinationPath = TargetFolder();
    oManager.DestinationMode = TEnumDestinationMode(qMax(0, oRules->checkedId()));
    oManager.ActionToPerform = TEnumFileAction(qMax(0, oAction->checkedId()));
    oManager.IfDuplicateAction = TEnumDuplicateAction(qMax(0, oDuplicate->checkedId()));
    oManager.SafeMode = oSafeMode->isChecked();
    oManager.MP3Quality = qMax(0, oQuality->currentIndex());
    // The ids of the tag group: 1 takes the album artists, 2 the composer; with 0 both flags are
    // false.
    oManager.CopyAlbumArtistsToArtist = oMeta->checkedId() == 1;
    oManager.CopyComposerToArtist = oMeta->checkedId() == 2;
    oManager.CopyCompositionToAlbum = oCompositionToAlbum->isChecked();
    oManager.NumberTracksConsecutively = oNumbering->isChecked();
    oManager.ComputeDestinations();
}

// Puts the newest line on top. fPosition counts from 0: position 4 of 10 files shows as "5 " and
// the line, and moves the bar to 5 of 10.
void TFileManagerCopyWizForm::addLine(int fPosition, const QString& fLine) {
    oProgressModel->insertRows(0, 1);
    oProgressModel->setData(oProgressModel->index(0),
                            QString::number(fPosition + 1) + QLatin1Char(' ') + fLine);
    oProgressBar->setValue(fPosition + 1);
}

void TFileManagerCopyWizForm::Execute() {
    if (oRunning || CurrentPage() != pgAction)
        return;
    // Next has checked this already, but SetTargetFolder can still change the folder while the
    // action page is open.
    if (TargetFolder().isEmpty()) {
        quorvel::ShowInformation(TrText("Target directory") + QLatin1Char(' ') + TrText("is empty"));
        return;
    }
    applyOptions();
    oProgressModel->setStringList({});
    oProgressBar->setRange(0, oManager.FilesCount());
    oProgressBar->setValue(0);
    // Set before the thread starts, so that a second Execute is turned away and the buttons are
    // locked from the first moment.
    oRunning = true;
    updateButtons();
    // Assigning to a std::thread that is still joinable ends the program, so an earlier one is
    // joined first.
    if (oRun.joinable())
        oRun.join();
    oRun = std::thread([this] {
        // Messages of the run are shown by the window's thread; the run waits for them.
        const quorvel::TMessageScope relay([this](quorvel::TMessageKind fKind, const QString& fText) {
            bool answer = false;
            // The call has to block: the run needs the reply, and the inner lambda writes to
            // locals of this one by reference, which must still exist when it runs.
            QMetaObject::invokeMethod(
                this, [&] { answer = quorvel::ShowMessage(fKind, fText); }, Qt::BlockingQueuedConnection);
            return answer;
        });
        const bool ok = oManager.Perform_Action([this](int fPosition, const QString& fLine) {
            // Progress is queued without waiting, so drawing does not hold up the run. Position
            // and text are captured by value, because the lambda runs after this callback has
            // returned.
            QMetaObject::invokeMethod(
                this, [this, fPosition, fLine] { addLine(fPosition, fLine); }, Qt::QueuedConnection);
        });
        // Posted last from the same thread to the same object, so Qt delivers it after all the
        // progress lines.
        QMetaObject::invokeMethod(
            this, [this, ok] { runEnded(ok); }, Qt::QueuedConnection);
    });
}

void TFileManagerCopyWizForm::runEnded(bool fOk) {
    // The thread has nothing left to do after posting this call, so the join takes hardly any
    // time. It leaves oRun ready for the next Execute.
    if (oRun.joinable())
        oRun.join();
    // Stop leaves this mark on the button so that the closing message can tell a stopped run from
    // a finished one. It is cleared at once, or the next run would be reported as stopped.
    const bool stopped = oStop->property("stopped").toBool();
    oStop->setProperty("stopped", false);
    oRunning = false;
    // The buttons are unlocked before the message appears. The window stays open, so another run
    // can follow with other options.
    updateButtons();
    if (stopped)
        quorvel::ShowInformation(TrText("The procedure was stopped"));
    else
        quorvel::ShowInformation(TrText("Done") + QStringLiteral(" !"));
    emit Finished(fOk);
}

// Just asks the run to end. oRunning stays true, and the buttons stay locked, until runEnded
// arrives.
void TFileManagerCopyWizForm::Stop() {
    if (!oRunning)
        return;
    oStop->setProperty("stopped", true);
    oManager.StopAction();
}

void TFileManagerCopyWizForm::reject() {
    // Cancel, Escape and the window's close button all end up here. During a run they stop it and
    // keep the window, which the running thread still uses; closing takes another try after
    // runEnded.
    if (oRunning) {
        Stop();
        return;
    }
    QDialog::reject();
}

void TFileManagerCopyWizForm::dragEnterEvent(QDragEnterEvent* fEvent) {
    // One local folder among the dragged items is enough; plain files alone are refused, and so is
    // everything during a run.
    if (!oRunning && fEvent->mimeData()->hasUrls())
        for (const QUrl& u : fEvent->mimeData()->urls())
            if (u.isLocalFile() && QFileInfo(u.toLocalFile()).isDir()) {
                fEvent->acceptProposedAction();
                return;
            }
}

void TFileManagerCopyWizForm::dropEvent(QDropEvent* fEvent) {
    for (const QUrl& u : fEvent->mimeData()->urls())
        if (u.isLocalFile() && QFileInfo(u.toLocalFile()).isDir()) {
            // The first local folder becomes the target and further ones are ignored.
            SetTargetFolder(u.toLocalFile());
            // From an earlier page the window moves on to the target page, so that the dropped
            // folder is seen; from the action page it does not move back.
            if (CurrentPage() < pgTarget)
                showPage(pgTarget);
            fEvent->acceptProposedAction();
            return;
        }
}

void RunCopyConvert(quorvel::context::TAppContext& fContext, const QStringList& fFiles, QWidget* fParent,
                    bool fFromGrid) {
    Q_UNUSED(fContext);
    // Lives as long as the program and is shared by all calls with fFromGrid set; other calls
    // neither read nor change it.
    static QString lastGridTarget;
    TFileManagerCopyWizForm wizard(fFiles, fParent);
    if (fFromGrid && !lastGridTarget.isEmpty())
        wizard.SetTargetFolder(lastGridTarget);
    wizard.exec();
    // Remembered even when the wizard was cancelled, as the way it was closed is not looked at. An
    // emptied field does not erase the earlier folder.
    if (fFromGrid && !wizard.TargetFolder().isEmpty())
        lastGridTarget = wizard.TargetFolder();
}

} // namespace quorvel::ui
