/*
 * Edits the labels of a library's custom tags: captions, identifiers per tag format and a
 * composition map, which is kept as a short text. EditCustomLabels reads the labels from the ini
 * file, shows TCustomTagsForm on them, writes its Result() back and puts the labels in force. The
 * form opens TCompositionMapForm to build a map from ticked, ordered parts, and takes back only
 * the map's text. In that chooser the widgets are the state: Map() is computed from them, and
 * oSetting holds back the preview while code changes several of them at once.
 */
#include "edit/CustomTagsForm.h"

#include "edit/TagFieldsFrame.h"

#include "CompositionMap.h"
#include "Language.h"
#include "Translate.h"
#include "UserMessages.h"

#include <QAbstractItemModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <mutex>

namespace quorvel::ui {

namespace {

// Both windows call this from their constructors; whichever opens first adds the texts, and later
// calls do nothing.
void registerCustomTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        quorvel::AddFrenchTexts({
            {"Edit custom tags (captions and identifiers)",
             "Modifier les étiquettes personnalisées (légendes et identifiants)"},
            {"Library", "Bibliothèque"},
            {"Field mapping", "Mappage des champs"},
            {"Caption", "Légende"},
            {"Composition map", "Map de composition"},
            {"Change all 3 values at once", "Changer toutes les 3 valeurs à la fois"},
            {"Plural", "Au pluriel"},
            {"Define new tag for", "Définir une nouvelle étiquette pour"},
            {"Assign identifier", "Attribuer un identifiant"},
            {"Elements of a Composition", "Elements d'une composition"},
            {"Drag and drop to change order", "Glisser-déposer pour modifier l'ordre"},
            {"Drag within the list", "Glisser dans la liste"},
            {"to change the order", "pour modifier l'ordre"},
            {"Check to show a field", "Cocher pour afficher un champ"},
            {"in the tag", "dans l'étiquette"},
            {"Topics formed", "Sujets formés"},
            {"One of the choice in decreasing importance", "Un des choix en importance décroissante"},
            {"All of the choices with delimiter (provided data exist) ",
             "Tous les choix avec séparateur (si il existe des données)"},
            {"Delimiter", "Séparateur"},
            {"Clear choices", "Effacer les choix"},
            {"Example", "Exemple"},
            {"Result ", "Résultat"},
            {"Save", "Sauvegarder"},
            {"Cancel", "Annuler"},
            {"The delimiter must be not null", "Le séparateur ne doit pas être null"},
            {"You must check at least one element", "Vous devez cocher au moins un élément"},
            {"Catalog number or Opus", "Numéro de catalogue ou Opus"},
            {"Catalog number / Opus (both)", "Numéro de catalogue / Opus (les deux)"},
            {"Tonality", "Tonalité"},
        });
    });
}

// Caption is the English key for TrText, Map the text for SetMap. The order matters: the example
// box has a blank entry in front, so its entry n stands for kExamples[n - 1].
struct TExample {
    const char* Caption;
    const char* Map;
};
const TExample kExamples[] = {{"Catalog number or Opus", "CO"},
                              {"Catalog number / Opus (both)", "[ / ]CO"},
                              {"Year", "Y"},
                              {"Tonality", "T"}};

// The letter in UserRole identifies a part. The item's text is only its caption and changes with
// the language, so it can't tell parts apart.
QChar letterOf(const QListWidgetItem* fItem) {
    return fItem->data(Qt::UserRole).toChar();
}

} // namespace

// --- Composition map chooser ---

TCompositionMapForm::TCompositionMapForm(const QString& fMap, const QString& fTitle, QWidget* fParent)
    : QDialog(fParent) {
    registerCustomTexts();
    setObjectName(QStringLiteral("CompositionMapForm"));
    setWindowTitle(fTitle);
    oItems = new QListWidget(this);
    oItems->setObjectName(QStringLiteral("Elements"));
    oItems->setDragDropMode(QAbstractItemView::InternalMove);
    oItems->setDefaultDropAction(Qt::MoveAction);
    // One item per character of kCompositionParts, up to its terminating zero. They are filled in
    // before itemChanged is connected, as refresh() needs widgets that don't exist yet.
    for (const char* p = kCompositionParts; *p; ++p) {
        auto* item = new QListWidgetItem(oItems);
        item->setData(Qt::UserRole, QChar(QLatin1Char(*p)));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // A drop checks and selects the item moved.
    connect(oItems->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int fStart, int, const QModelIndex&, int fRow) {
                // fRow is the row the item is put in front of, counted before the move. Going
                // down, the item's own removal shifts it by one: from row 0 to before row 3 it
                // ends at row 2. Going up there is no shift: from row 4 to before row 1 it ends at
                // row 1.
                const int to = fRow > fStart ? fRow - 1 : fRow;
                if (QListWidgetItem* it = oItems->item(to)) {
                    it->setCheckState(Qt::Checked);
                    oItems->setCurrentItem(it);
                }
                // Needed on its own: an item that was already ticked sends no itemChanged, yet its
                // new place changes the map.
                refresh();
            });
    connect(oItems, &QListWidget::itemChanged, this, [this] { refresh(); });
    oOne = new QRadioButton(this);
    oAll = new QRadioButton(this);
    oOne->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(oOne);
    group->addButton(oAll);
    oDelimiter = new QComboBox(this);
    oDelimiter->setEditable(true);
    oDelimiter->addItems({QString(), " - ", " / ", " + ", " & ", " : ", " . ", " ; ", "-", "/", "+", "&", ":", ".", ";"});
    auto* delimiterLabel = new QLabel(this);
    connect(oAll, &QRadioButton::toggled, this, [this, delimiterLabel](bool fOn) {
        oDelimiter->setVisible(fOn);
        delimiterLabel->setVisible(fOn);
        // Switching to "all" by hand starts with " - " when no delimiter is set, as Validate()
        // refuses an empty one. During SetMap() oSetting is on and the map's own delimiter stays
        // as it is.
        if (fOn && oDelimiter->currentText().isEmpty() && !oSetting)
            oDelimiter->setEditText(QStringLiteral(" - "));
        refresh();
    });
    connect(oDelimiter, &QComboBox::editTextChanged, this, [this] { refresh(); });
    oClear = new QPushButton(this);
    connect(oClear, &QPushButton::clicked, this, [this] { ClearChoices(); });
    oExample = new QComboBox(this);
    // activated comes only from a choice by the user, so Retranslate() can refill the box and set
    // its index without loading an example over the current map. Entry 2 loads kExamples[1], "[ /
    // ]CO".
    connect(oExample, &QComboBox::activated, this, [this](int fIndex) {
        if (fIndex > 0)
            SetMap(QString::fromLatin1(kExamples[fIndex - 1].Map));
    });
    oPreview = new QLabel(this);
    oPreview->setObjectName(QStringLiteral("Preview"));
    oSave = new QPushButton(this);
    oCancel = new QPushButton(this);
    // accept is virtual, so this reaches the override below, which validates first.
    connect(oSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(oCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* listLabel = new QLabel(this);
    auto* notes1 = new QLabel(this);
    auto* notes2 = new QLabel(this);
    auto* topicsLabel = new QLabel(this);
    auto* exampleLabel = new QLabel(this);
    auto* resultLabel = new QLabel(this);
    oTexts = {{listLabel, "Elements of a Composition"}, {topicsLabel, "Topics formed"},
              {delimiterLabel, "Delimiter"},           {exampleLabel, "Example"},
              {resultLabel, "Result "},                {oClear, "Clear choices"},
              {oSave, "Save"},                         {oCancel, "Cancel"},
              {oOne, "One of the choice in decreasing importance"},
              {oAll, "All of the choices with delimiter (provided data exist) "}};
    // These two labels have two lines each, translated one by one. Their entries in oTexts carry
    // an empty key, and Retranslate() takes the "lines" property instead.
    notes1->setProperty("lines", QStringList{"Drag within the list", "to change the order"});
    notes2->setProperty("lines", QStringList{"Check to show a field", "in the tag"});
    oTexts << qMakePair(static_cast<QWidget*>(notes1), "") << qMakePair(static_cast<QWidget*>(notes2), "");

    auto* grid = new QGridLayout(this);
    grid->addWidget(listLabel, 0, 0);
    grid->addWidget(oItems, 1, 0, 6, 1);
    grid->addWidget(notes1, 1, 1);
    grid->addWidget(notes2, 2, 1);
    grid->addWidget(topicsLabel, 3, 1);
    grid->addWidget(oOne, 4, 1);
    grid->addWidget(oAll, 5, 1);
    auto* delimiterRow = new QHBoxLayout;
    delimiterRow->addWidget(delimiterLabel);
    delimiterRow->addWidget(oDelimiter);
    grid->addLayout(delimiterRow, 6, 1);
    auto* exampleRow = new QHBoxLayout;
    exampleRow->addWidget(oClear);
    exampleRow->addWidget(exampleLabel);
    exampleRow->addWidget(oExample, 1);
    grid->addLayout(exampleRow, 7, 0, 1, 2);
    grid->addWidget(resultLabel, 8, 0);
    grid->addWidget(oPreview, 8, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(oSave);
    buttons->addWidget(oCancel);
    grid->addLayout(buttons, 9, 0, 1, 2);
    // oAll has not been switched on yet, so its toggled handler hasn't run and the delimiter must
    // be hidden here. SetMap() below shows it again if the map needs it.
    oDelimiter->setVisible(false);
    delimiterLabel->setVisible(false);
    Retranslate();
    SetMap(fMap);
}

// Goes back to "one of", no delimiter and no ticks; the order of the rows stays. oSetting is off
// on return, even if it was on before the call.
void TCompositionMapForm::ClearChoices() {
    oSetting = true;
    oDelimiter->setEditText(QString());
    oOne->setChecked(true);
    for (int i = 0; i < oItems->count(); ++i)
        oItems->item(i)->setCheckState(Qt::Unchecked);
    oSetting = false;
    refresh();
}

// Brings the map's parts to the top of the list in the map's order, ticked; the others follow
// unticked. With rows A B C D and the letters C, A: C moves to row 0 (C A B D), then A is found at
// row 1 and stays there. A letter without an item is skipped.
void TCompositionMapForm::SetMap(const QString& fMap) {
    ClearChoices();
    const TCompositionMap m = TCompositionMap::Parse(fMap);
    // Set only now, as ClearChoices() has just switched it off.
    oSetting = true;
    if (m.All) {
        oDelimiter->setEditText(m.Delimiter);
        oAll->setChecked(true);
    }
    for (int i = 0; i < m.Letters.size(); ++i) {
        for (int j = 0; j < oItems->count(); ++j) {
            if (letterOf(oItems->item(j)) != m.Letters.at(i))
                continue;
            // takeItem takes the item out of the list's ownership and insertItem gives it back.
            // The rows have shifted by then, so the inner loop must end here.
            QListWidgetItem* it = oItems->takeItem(j);
            oItems->insertItem(i, it);
            it->setCheckState(Qt::Checked);
            break;
        }
    }
    oSetting = false;
    refresh();
}

// fTo is the row the item has afterwards: MoveItem(0, 2) turns A B C D into B C A D. A row out of
// range changes nothing. Taking and inserting isn't a move to the model, so rowsMoved stays silent
// and the tick, the selection and the refresh are done here.
void TCompositionMapForm::MoveItem(int fFrom, int fTo) {
    if (fFrom < 0 || fFrom >= oItems->count() || fTo < 0 || fTo >= oItems->count())
        return;
    QListWidgetItem* it = oItems->takeItem(fFrom);
    oItems->insertItem(fTo, it);
    it->setCheckState(Qt::Checked);
    oItems->setCurrentItem(it);
    refresh();
}

// The order of the rows becomes the order of the letters, and so the order of importance; unticked
// rows are left out.
QString TCompositionMapForm::Map() const {
    TCompositionMap m;
    m.All = oAll->isChecked();
    m.Delimiter = oDelimiter->currentText();
    for (int i = 0; i < oItems->count(); ++i)
        if (oItems->item(i)->checkState() == Qt::Checked)
            m.Letters += letterOf(oItems->item(i));
    return m.Text();
}

QString TCompositionMapForm::Preview() const {
    return oPreview->text();
}

// Only reads the items, so a call from itemChanged can't set off another one. While oSetting is on
// it does nothing; whoever set the flag calls it at the end.
void TCompositionMapForm::refresh() {
    if (oSetting)
        return;
    oPreview->setText(DisplayCompositionMap(Map(), quorvel::Language()));
}

// Shows at most one warning, the delimiter's first. A delimiter of blanks alone passes. The
// letters are counted in the map's text as Parse() reads it, not in the ticks.
bool TCompositionMapForm::Validate() {
    if (oAll->isChecked() && oDelimiter->currentText().isEmpty()) {
        quorvel::ShowWarning(quorvel::TrText("The delimiter must be not null"));
        return false;
    }
    if (TCompositionMap::Parse(Map()).Letters.isEmpty()) {
        quorvel::ShowWarning(quorvel::TrText("You must check at least one element"));
        return false;
    }
    return true;
}

void TCompositionMapForm::accept() {
    if (Validate())
        QDialog::accept();
}

void TCompositionMapForm::Retranslate() {
    const int lang = quorvel::Language();
    for (const auto& [w, text] : std::as_const(oTexts)) {
        QString t;
        if (const QStringList lines = w->property("lines").toStringList(); !lines.isEmpty()) {
            QStringList out;
            for (const QString& l : lines)
                out << quorvel::TrText(l.toUtf8().constData());
            t = out.join(QLatin1Char('\n'));
        } else {
            t = quorvel::TrText(text);
        }
        if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(t);
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(t);
    }
    oItems->setToolTip(quorvel::TrText("Drag and drop to change order"));
    for (int i = 0; i < oItems->count(); ++i)
        oItems->item(i)->setText(CompositionPartCaption(letterOf(oItems->item(i)), lang));
    // Clearing the box loses its index. On the first call the box is empty and the index is -1,
    // hence the lower bound of 0, the blank entry.
    const int current = oExample->currentIndex();
    oExample->clear();
    oExample->addItem(QString());
    for (const TExample& e : kExamples)
        oExample->addItem(quorvel::TrText(e.Caption));
    oExample->setCurrentIndex(qMax(0, current));
    refresh();
}

void TCompositionMapForm::changeEvent(QEvent* fEvent) {
    if (IsLanguageChange(fEvent))
        Retranslate();
    QDialog::changeEvent(fEvent);
}

// --- Custom tags window ---

TCustomTagsForm::TCustomTagsForm(const QString& fLibrary, const TCustomLabels& fLabels, QWidget* fParent)
    : QDialog(fParent) {
    RegisterEditTexts();
    registerCustomTexts();
    setObjectName(QStringLiteral("CustomTagsForm"));
    auto* libraryLabel = new QLabel(this);
    oLibrary = new QLineEdit(fLibrary, this);
    oLibrary->setReadOnly(true);
    auto* box = new QGroupBox(this);
    // Retranslate() finds the box by its type and reads the English title from this property.
    box->setProperty("english", QByteArray("Field mapping"));
    auto* grid = new QGridLayout(box);
    auto* hCaption = new QLabel(box);
    auto* hMap = new QLabel(box);
    oTexts = {{libraryLabel, "Library"}, {hCaption, "Caption"}, {hMap, "Composition map"}};
    grid->addWidget(hCaption, 0, 1);
    // A QLabel without a buddy shows "&" as it is, so the doubled one is cut to a single one.
    grid->addWidget(new QLabel(QStringLiteral("Multi   *.flac && *.ape (vorbis)").replace(QStringLiteral("&&"), QStringLiteral("&")), box), 0, 3, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("*.mp3, *.aiff, *.wav (id3v2)"), box), 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("*.wma (asf)"), box), 0, 6);
    grid->addWidget(hMap, 0, 7);
    // Grid row 0 holds the headings, so index 0 goes to row 1 and is named "Custom 1", with fields
    // "Caption1", "Vorbis1" and so on.
    for (int i = 0; i < kCustomTagCount; ++i) {
        TRow& r = oRows[size_t(i)];
        const int row = i + 1;
        const QString n = QString::number(i + 1);
        r.Button = new QPushButton(QStringLiteral("Custom ") + n, box);
        r.Caption = new QLineEdit(fLabels.Caption[size_t(i)], box);
        r.Caption->setObjectName(QStringLiteral("Caption") + n);
        auto* captionCell = new QHBoxLayout;
        captionCell->addWidget(r.Caption);
        // Only the first three tags have a plural. For the others Plural and PluralLabel count as
        // null, which later code tests before use.
        if (i < 3) {
            r.PluralLabel = new QLabel(box);
            r.Plural = new QLineEdit(fLabels.Plural[size_t(i)], box);
            r.Plural->setObjectName(QStringLiteral("Plural") + n);
            captionCell->addWidget(r.PluralLabel);
            captionCell->addWidget(r.Plural);
        }
        r.Multi = new QCheckBox(box);
        r.Multi->setChecked(fLabels.FlacMulti[size_t(i)]);
        r.Vorbis = new QLineEdit(fLabels.VorbisId[size_t(i)], box);
        r.Id3v2 = new QLineEdit(fLabels.Id3v2Id[size_t(i)], box);
        r.Wma = new QLineEdit(fLabels.WmaId[size_t(i)], box);
        r.Vorbis->setObjectName(QStringLiteral("Vorbis") + n);
        r.Id3v2->setObjectName(QStringLiteral("Id3v2") + n);
        r.Wma->setObjectName(QStringLiteral("Wma") + n);
        r.MapText = new QLineEdit(box);
        r.MapText->setReadOnly(true);
        r.MapText->setMinimumWidth(170);
        r.MapChoose = new QPushButton(QStringLiteral("..."), box);
        r.MapClear = new QPushButton(QStringLiteral("X"), box);
        r.MapChoose->setFixedWidth(28);
        r.MapClear->setFixedWidth(28);
        r.Caption->setMinimumWidth(110);
        if (r.Plural)
            r.Plural->setMinimumWidth(90);
        for (QLineEdit* e : {r.Vorbis, r.Id3v2, r.Wma})
            e->setMinimumWidth(110);
        // Map keeps the text that is saved; MapText is read-only and shows its readable form,
        // filled in by Retranslate() below.
        r.Map = fLabels.CompositionMap[size_t(i)];
        // textEdited comes from the user's editing, not from setText, so SetIdentifiers() has to
        // set oChanged itself. Captions, plurals, maps and the multi box don't set it.
        for (QLineEdit* e : {r.Vorbis, r.Id3v2, r.Wma})
            connect(e, &QLineEdit::textEdited, this, [this] { oChanged = true; });
        connect(r.Button, &QPushButton::clicked, this, [this, i] {
            const QString caption = oRows[size_t(i)].Button->text();
            bool ok = false;
            const QString id = QInputDialog::getText(this, quorvel::TrText("Define new tag for") + QLatin1Char(' ') + caption,
                                                     quorvel::TrText("Assign identifier"), QLineEdit::Normal, QString(), &ok);
            if (ok && !id.isEmpty())
                SetIdentifiers(i, id);
        });
        connect(r.MapChoose, &QPushButton::clicked, this, [this, i] {
            // The title is made from the fields as they stand, so edits not yet saved show in it:
            // "Custom 2: Mood [MOOD]" for the caption Mood and the Vorbis identifier MOOD.
            const TRow& rr = oRows[size_t(i)];
            TCompositionMapForm chooser(rr.Map,
                                        rr.Button->text() + QStringLiteral(": ") + rr.Caption->text() +
                                            QStringLiteral(" [") + rr.Vorbis->text() + QLatin1Char(']'),
                                        this);
            if (chooser.exec() == QDialog::Accepted)
                SetMap(i, chooser.Map());
        });
        connect(r.MapClear, &QPushButton::clicked, this, [this, i] { SetMap(i, QString()); });
        grid->addWidget(r.Button, row, 0);
        grid->addLayout(captionCell, row, 1, 1, 2);
        grid->addWidget(r.Multi, row, 3);
        grid->addWidget(r.Vorbis, row, 4);
        grid->addWidget(r.Id3v2, row, 5);
        grid->addWidget(r.Wma, row, 6);
        auto* mapCell = new QHBoxLayout;
        mapCell->addWidget(r.MapText);
        mapCell->addWidget(r.MapChoose);
        mapCell->addWidget(r.MapClear);
        grid->addLayout(mapCell, row, 7);
    }
    oSave = new QPushButton(this);
    oCancel = new QPushButton(this);
    connect(oSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(oCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* top = new QVBoxLayout(this);
    auto* libraryRow = new QHBoxLayout;
    libraryRow->addWidget(libraryLabel);
    libraryRow->addWidget(oLibrary, 1);
    top->addLayout(libraryRow);
    top->addWidget(box);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(oSave);
    buttons->addWidget(oCancel);
    top->addLayout(buttons);
    Retranslate();
    oChanged = false;
}

// fIndex is not checked and must be from 0 to kCustomTagCount - 1; the same holds for SetMap().
// All three fields get the same text, whatever they held.
void TCustomTagsForm::SetIdentifiers(int fIndex, const QString& fIdentifier) {
    TRow& r = oRows[size_t(fIndex)];
    r.Vorbis->setText(fIdentifier);
    r.Id3v2->setText(fIdentifier);
    r.Wma->setText(fIdentifier);
    oChanged = true;
}

// Map and MapText must change together, as Result() takes Map while the user sees MapText.
void TCustomTagsForm::SetMap(int fIndex, const QString& fMap) {
    TRow& r = oRows[size_t(fIndex)];
    r.Map = fMap;
    r.MapText->setText(DisplayCompositionMap(fMap, quorvel::Language()));
}

// Reads the rows as they stand and changes nothing in the form. Plurals of the tags after the
// third keep what a new TCustomLabels holds.
TCustomLabels TCustomTagsForm::Result() const {
    TCustomLabels l;
    for (int i = 0; i < kCustomTagCount; ++i) {
        const TRow& r = oRows[size_t(i)];
        l.Caption[size_t(i)] = r.Caption->text();
        if (r.Plural)
            l.Plural[size_t(i)] = r.Plural->text();
        l.FlacMulti[size_t(i)] = r.Multi->isChecked();
        l.VorbisId[size_t(i)] = r.Vorbis->text();
        l.Id3v2Id[size_t(i)] = r.Id3v2->text();
        l.WmaId[size_t(i)] = r.Wma->text();
        l.CompositionMap[size_t(i)] = r.Map;
    }
    return l;
}

void TCustomTagsForm::Retranslate() {
    setWindowTitle(quorvel::TrText("Edit custom tags (captions and identifiers)"));
    for (const auto& [label, text] : std::as_const(oTexts))
        label->setText(quorvel::TrText(text));
    for (QGroupBox* b : findChildren<QGroupBox*>())
        b->setTitle(quorvel::TrText(b->property("english").toByteArray().constData()));
    for (int i = 0; i < kCustomTagCount; ++i) {
        TRow& r = oRows[size_t(i)];
        r.Button->setToolTip(quorvel::TrText("Change all 3 values at once"));
        if (r.PluralLabel)
            r.PluralLabel->setText(quorvel::TrText("Plural"));
        // The readable form depends on the language while Map does not, so it is made afresh from
        // Map.
        r.MapText->setText(DisplayCompositionMap(r.Map, quorvel::Language()));
    }
    oSave->setText(quorvel::TrText("&Save"));
    oCancel->setText(quorvel::TrText("C&ancel"));
}

void TCustomTagsForm::changeEvent(QEvent* fEvent) {
    if (IsLanguageChange(fEvent))
        Retranslate();
    QDialog::changeEvent(fEvent);
}

// fIdentifiersChanged may be null. It is cleared before the dialog opens, so after a cancel it
// reads false. The result is true once the user has accepted the form.
bool EditCustomLabels(QWidget* fParent, const QString& fIniFile, const QString& fLibrary, bool* fIdentifiersChanged) {
    // An empty library name gets a section of its own, "NONE", for reading and writing alike.
    const QString section = fLibrary.isEmpty() ? QStringLiteral("NONE") : fLibrary;
    TCustomLabels labels;
    quorvel::ReadCustomLabels(fIniFile, section, labels);
    TCustomTagsForm form(fLibrary, labels, fParent);
    if (fIdentifiersChanged)
        *fIdentifiersChanged = false;
    if (form.exec() != QDialog::Accepted)
        return false;
    if (!quorvel::WriteCustomLabels(fIniFile, section, form.Result()))
        quorvel::ShowError(quorvel::TrText("Could not save") + QLatin1Char(' ') + fIniFile);
    // In force as written (blank entries took their defaults).
    TTagMapping m = quorvel::CurrentTagMapping();
    // m starts as a copy of the mapping in force, so only its Custom part is read anew.
    quorvel::ReadCustomLabels(fIniFile, section, m.Custom);
    quorvel::SetCurrentTagMapping(m);
    if (fIdentifiersChanged)
        *fIdentifiersChanged = form.MappingChanged();
    return true;
}

} // namespace quorvel::ui
