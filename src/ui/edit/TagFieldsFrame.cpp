/*
 * Holds the tag fields, file properties, cover and raw fields shared by the viewer and the
 * editors. The arrays oFields, oLabels and oChecks are indexed by TEnumTags; build() fills them
 * once, and the other methods loop over them. Fill() and ReadInto() are the way in and out for the
 * values, with SetPicture() and ShowRawTags() beside them. Changes by the user end in
 * userEdited(), which ticks the field's check box in many-files mode, and oFilling keeps changes
 * made by code from passing as typing. SetManyMode() belongs before Fill() and SetChecked(),
 * because it changes how empty numbers are shown and clears the check marks.
 */
#include "edit/TagFieldsFrame.h"

#include "Language.h"
#include "LocalTime.h"
#include "TagMapping.h"
#include "Translate.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <mutex>

namespace quorvel::ui {

// Called from each constructor that needs these texts, and the flag makes the later calls do
// nothing. The English text is the key, so it must match its TrText() call letter for letter, with
// punctuation, tags and outer spaces. A text changed in one place only is no longer found.
void RegisterEditTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        quorvel::AddFrenchTexts({
            {"Audio Tags", "Étiquettes Audio"},
            {"Custom tags, File specs && Picture", "Étiquettes Personnalisées, Spécifications du Fichier && Pochette"},
            {"Metadata", "Metadata"},
            {"&Save", "&Sauvegarder"},
            {"&Copy", "C&opier"},
            {"&Paste", "&Coller"},
            {"C&ancel", "&Annuler"},
            {"&Cancel", "&Annuler"},
            {"&Ok", "&Ok"},
            {"Import Cover", "Importer pochette"},
            {"Delete Cover", "Supprimer pochette"},
            {"Export Cover", "Exporter Pochette"},
            {"Track #", "Piste #"},
            {"of", "de"},
            {"Year", "Année"},
            {"Write with 4 digits like 1984", "Écrire avec 4 chiffres comme 1984"},
            {"Title or Movement", "Titre ou Mouvement"},
            {"Artist", "Artiste"},
            {"Composer", "Compositeur"},
            {"Grouping", "Regroupement"},
            {"Publisher", "Editeur"},
            {"Album Artists / Performers", "Artistes de l'album"},
            {"Comments", "Commentaires"},
            {"Period or Style", "Époque ou style"},
            {"Rating", "Classement"},
            {"Picture file path", "Chemin de la pochette"},
            {"File path", "Chemin du fichier"},
            {"Audio format", "Format audio "},
            {"File date", "Date du fichier"},
            {"File size (Kb)", "Taille du fichier (Ko)"},
            {"Length", "Durée"},
            {"Sample rate", "Fréqu. d'échantillonnage"},
            {"Bit rate", "Débit"},
            {"Mono/stereo", "Mono/Stéréo"},
            {"Date created", "Date de création"},
            {"Last accessed", "Dernière consultation"},
            {"Tag", "Tag"},
            {"Double-Click to set to CD 1 of 1", "Double-clic pour CD 1 de 1"},
            {"Double-Click to set to selected number of tracks",
             "Double-clic pour le nombre de pistes sélectionnées"},
            {"Pictures", "Images"},
            {"Reading tracks metadata", "Lecture des métadonnées des pistes"},
            {"Saving tracks metadata", "Sauvegarde des métadonnées des pistes"},
            {"Meta-data fields to copy", "Noms des champs de méta-données à copier"},
            {"Not found", "Pas trouvé"},
            {"No files selected", "Aucun fichier sélectionné"},
            {"File not found", "Fichier introuvable"},
            {"Editing", "Édition"},
            {"Undo Operation", "Annulation"},
            {"Refreshing grid", "Rafraîchissement de la grille"},
            {"Previous", "Précédent"},
            {"You are playing currently", "Vous êtes en train de jouer"},
            {"If you plan to <B>embed graphics</B>, you should <B>stop</B> the music<BR><BR>",
             "Si vous prévoyez d'<B>intégrer des images</B>, vous devriez <B>arrêter</B> la musique<BR><BR>"},
            {"Do you want to stop it?", "Voulez-vous l'arrêter?"},
            {"You are playing curently this file:", "Vous jouez actuellement ce fichier:"},
            {"While trying to edit it at the same time, not a good idea...<BR>",
             "Le modifier en même temps n'est pas une bonne idée...<BR>"},
            {"Do you want to continue with the editing?", "Voulez-vous continuer la modification?"},
            {"Do you want to copy the cover", "Voulez-vous copier la pochette"},
            {"INSIDE", "À L'INTÉRIEUR"},
            {"your audio files?", "de vos fichiers audio?"},
            {"Go to Main menu>Settings>Album covers", "Allez dans Menu principal>Paramètres>Pochettes"},
            {"to change your preference for handling graphics", "pour changer votre préférence pour les images"},
            {"Do you want to remove the cover", "Voulez-vous supprimer la pochette"},
            {"embedded INSIDE", "intégrée À L'INTÉRIEUR"},
            {"your audio files if any?", "de vos fichiers audio s'il y en a?"},
            {"These files could not be written:", "Ces fichiers n'ont pas pu être écrits:"},
            {"was changed since the edit. Put back its former tags?",
             "a été modifié depuis. Remettre ses anciennes étiquettes?"},
            {"Could not save", "Impossible d'enregistrer"},
            {"Warning!", "Attention!"},
            {"This code is already in use in this ", "Ce code est déjà utilisé dans cette liste "},
            {" pick list:", " :"},
            {"A single code should have one unique name assigned to it, else the selection will include both.",
             "Un code ne doit avoir qu'un seul nom, sinon la sélection inclura les deux."},
            {"We will revert back to the original pick list value.",
             "Nous reprenons la valeur d'origine de la liste."},
            {"Next", "Suivant"},
        });
    });
}

namespace {

// The label of each tag kind's field (the custom tags take their captions).
const char* const kLabels[kCommonTagCount] = {
    "Track #",     "Year",        "Title or Movement", "Artist",   "Album",  "Album Artists / Performers",
    "CD id",       "Genre",       "Comments",          "Composer", "Composition", "Instruments",
    "Period or Style", "Rating",  "Grouping",          "of",       "CD #",   "of",
    "Picture file path", "Publisher", "Audio Specs.",
};

// These kinds get a QPlainTextEdit, so their values may hold several lines and PickInto() can
// append to them.
bool isMultiLine(TEnumTags fTag) {
    return fTag == etAlbumArtists || fTag == etInstruments || fTag == etComments;
}

// Besides the digits-only validator, this decides where "0" stands for "no value": Fill() shows it
// and ReadInto() takes it away again. The year is limited to digits too, but it isn't counted here
// and stays blank when empty.
bool isNumber(TEnumTags fTag) {
    return fTag == etTrackNumber || fTag == etTrackCount || fTag == etCDNumber || fTag == etCDCount;
}

// Tags whose button lists values (the library's, or a code table's).
bool hasPick(TEnumTags fTag) {
    switch (fTag) {
    case etArtist:
    case etGrouping:
    case etPublisher:
    case ettech:
    case etGenre:
    case etEpoque:
    case etInstruments:
    case etcust1:
    case etcust2:
    case etcust3:
    case etcust4:
    case etcust5:
    case etcust6:
        return true;
    default:
        return false;
    }
}

// fStars must lie between 0 and 5, as it is used as a string length: 3 gives three filled and two
// hollow stars.
QString ratingText(int fStars) {
    return QString(fStars, QChar(0x2605)) + QString(5 - fStars, QChar(0x2606));
}

} // namespace

// Retranslate() writes into the labels, tabs and buttons, so build() must have made them first.
TTagFieldsFrame::TTagFieldsFrame(QWidget* fParent) : QWidget(fParent) {
    RegisterEditTexts();
    build();
    Retranslate();
}

// Makes the input, the label and, except for the track number, the check box of one tag kind, and
// stores them in the arrays. None is placed in a layout yet; build() does that.
QWidget* TTagFieldsFrame::makeField(TEnumTags fTag) {
    QWidget* w = nullptr;
    if (isMultiLine(fTag)) {
        auto* e = new QPlainTextEdit(this);
        e->setTabChangesFocus(true);
        e->setMaximumHeight(fTag == etComments ? 90 : 70);
        // textChanged also fires when code sets the text, so oFilling must be tested here. The
        // line edits use textEdited and the combo box activated, which fire for the user's actions
        // only and need no such test.
        connect(e, &QPlainTextEdit::textChanged, this, [this, fTag] {
            if (!oFilling)
                userEdited(fTag);
        });
        w = e;
    } else if (fTag == etRating) {
        auto* c = new QComboBox(this);
        // The blank first entry means "no rating" and differs from zero stars, whose data is "0".
        // It also shifts the rest by one: 4 stars stand at index 5.
        c->addItem(QString(), QString());
        for (int i = 0; i <= 5; ++i)
            c->addItem(ratingText(i), QString::number(i));
        connect(c, &QComboBox::activated, this, [this, fTag] { userEdited(fTag); });
        w = c;
    } else {
        auto* e = new QLineEdit(this);
        if (isNumber(fTag)) {
            // Up to four digits, and the empty text is valid too, so a number can be cleared.
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), e));
            e->setFixedWidth(50);
        } else if (fTag == etYear) {
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), e));
            e->setFixedWidth(60);
        }
        connect(e, &QLineEdit::textEdited, this, [this, fTag] { userEdited(fTag); });
        w = e;
    }
    w->setObjectName(QStringLiteral("ED") + quorvel::TagXmlName(fTag));
    oFields[fTag] = w;
    auto* label = new QLabel(this);
    oLabels[fTag] = label;
    // One track number can't suit several files, so it gets no check box and its place in oChecks
    // stays null. Code that goes through oChecks must test for that.
    if (fTag != etTrackNumber) {
        auto* chk = new QCheckBox(this);
        chk->setObjectName(QStringLiteral("chk") + quorvel::TagXmlName(fTag));
        // Check boxes are for many-files mode; SetManyMode() shows them.
        chk->setVisible(false);
        oChecks[fTag] = chk;
    }
    return w;
}

void TTagFieldsFrame::build() {
    // All fields must exist before the layouts below, which pick them from the arrays in display
    // order and not in enum order.
    for (int i = 0; i < kTagKindCount; ++i)
        makeField(static_cast<TEnumTags>(i));
    // Puts one field into a row: check box if there is one, the input taking the spare width, then
    // a "..." button for the kinds with a pick list.
    auto rowOf = [this](TEnumTags fTag) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        if (oChecks[fTag])
            row->addWidget(oChecks[fTag]);
        row->addWidget(oFields[fTag], 1);
        if (hasPick(fTag)) {
            auto* b = new QPushButton(QStringLiteral("..."), this);
            b->setObjectName(QStringLiteral("BT") + quorvel::TagXmlName(fTag));
            b->setFixedWidth(28);
            // The frame doesn't look values up itself. It sends the kind and the text as it stands
            // now, untrimmed, and leaves the rest to whoever is connected.
            connect(b, &QPushButton::clicked, this, [this, fTag] { emit PickRequested(fTag, FieldText(fTag)); });
            oPickButtons << b;
            row->addWidget(b);
        }
        return row;
    };
    oTabs = new QTabWidget(this);
    // Audio tags.
    auto* audio = new QWidget;
    auto* form = new QFormLayout(audio);
    {
        auto* numbers = new QHBoxLayout;
        // The labels of the two counts are the word "of", so they go between the number and its
        // count, as in "3 of 12", and not in front of a row.
        oOf1 = oLabels[etTrackCount];
        oOf2 = oLabels[etCDCount];
        numbers->addLayout(rowOf(etTrackNumber));
        numbers->addWidget(oOf1);
        numbers->addLayout(rowOf(etTrackCount));
        numbers->addSpacing(20);
        numbers->addWidget(oLabels[etCDNumber]);
        numbers->addLayout(rowOf(etCDNumber));
        numbers->addWidget(oOf2);
        numbers->addLayout(rowOf(etCDCount));
        numbers->addSpacing(20);
        numbers->addWidget(oLabels[etYear]);
        numbers->addLayout(rowOf(etYear));
        numbers->addStretch();
        form->addRow(oLabels[etTrackNumber], numbers);
        // Labels have no double-click signal, so eventFilter() catches the event for them.
        for (TEnumTags t : {etCDNumber, etCDCount, etTrackCount})
            oLabels[t]->installEventFilter(this);
        oFields[etTrackCount]->installEventFilter(this);
    }
    for (TEnumTags t : {etTitle, etArtist, etAlbum, etAlbumArtists, etComposer, etComposition, etGenre, etEpoque,
                        etInstruments, etRating, etGrouping, etPublisher, etISRC, etComments})
        form->addRow(oLabels[t], rowOf(t));
    oTabs->addTab(audio, QString());

    // Custom tags, file specs and picture.
    auto* custom = new QWidget;
    auto* grid = new QGridLayout(custom);
    auto* left = new QFormLayout;
    for (TEnumTags t : {etcust1, etcust2, etcust3, etcust4, etcust5, etcust6, ettech, etPictureFileName})
        left->addRow(oLabels[t], rowOf(t));
    // The order is fixed by two other places. Fill() sets the values by position, and the file
    // path must stay first because ReadInto() and eventFilter() take it from there.
    static const char* const props[] = {"File path",   "Audio format", "File date",    "File size (Kb)", "Length",
                                        "Sample rate", "Bit rate",     "Mono/stereo", "Date created",   "Last accessed"};
    for (const char* p : props) {
        TProperty prop{p, new QLabel(this), new QLineEdit(this)};
        prop.Value->setReadOnly(true);
        // Needed for the file path, which is copied when it gets the focus. The other properties
        // pass through the filter unchanged.
        prop.Value->installEventFilter(this);
        left->addRow(prop.Label, prop.Value);
        oProps << prop;
    }
    oFields[etPictureFileName]->installEventFilter(this);
    grid->addLayout(left, 0, 0);
    auto* pictureColumn = new QVBoxLayout;
    oPictureView = new QLabel(this);
    oPictureView->setObjectName(QStringLiteral("Picture"));
    oPictureView->setFixedSize(200, 200);
    oPictureView->setFrameShape(QFrame::Box);
    oPictureView->setAlignment(Qt::AlignCenter);
    oPictureView->installEventFilter(this);
    pictureColumn->addWidget(oPictureView);
    const std::pair<const char*, void (TTagFieldsFrame::*)()> buttons[] = {
        {"Import Cover", &TTagFieldsFrame::importCover},
        {"Delete Cover", &TTagFieldsFrame::deleteCover},
        {"Export Cover", &TTagFieldsFrame::exportCover}};
    for (const auto& [name, slot] : buttons) {
        auto* b = new QPushButton(this);
        // Keeps the English text on the button, so that Retranslate() can look it up again after
        // each language change.
        b->setProperty("english", QByteArray(name));
        connect(b, &QPushButton::clicked, this, slot);
        pictureColumn->addWidget(b);
        oCoverButtons << b;
    }
    pictureColumn->addStretch();
    grid->addLayout(pictureColumn, 0, 1);
    oTabs->addTab(custom, QString());

    // Raw fields.
    oRaw = new QTableWidget(0, 2, this);
    oRaw->setObjectName(QStringLiteral("RawTags"));
    oRaw->setEditTriggers(QAbstractItemView::NoEditTriggers);
    oRaw->horizontalHeader()->setStretchLastSection(true);
    oRaw->verticalHeader()->setVisible(false);
    oTabs->addTab(oRaw, QString());

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(oTabs);
}

// Also called by SetManyMode() and ShowRawTags(), because the track count hint depends on oMany
// and the raw table's heading on oModel.
void TTagFieldsFrame::Retranslate() {
    oTabs->setTabText(0, quorvel::TrText("Audio Tags"));
    oTabs->setTabText(1, quorvel::TrText("Custom tags, File specs && Picture"));
    oTabs->setTabText(2, quorvel::TrText("Metadata"));
    for (int i = 0; i < kTagKindCount; ++i) {
        const auto t = static_cast<TEnumTags>(i);
        QString text;
        // The kinds named here show their text from kLabels in both languages. Past the common
        // kinds the caption comes from the custom captions, counted from 0: kind kCommonTagCount
        // takes caption 0.
        if (i < kCommonTagCount)
            text = t == etISRC || t == ettech || t == etComposition || t == etAlbum || t == etGenre ||
                           t == etInstruments || t == etCDNumber
                       ? QString::fromUtf8(kLabels[i])
                       : quorvel::TrText(kLabels[i]);
        else
            text = quorvel::CurrentCustomCaption(i - kCommonTagCount);
        oLabels[t]->setText(text);
    }
    static_cast<QLineEdit*>(oFields[etYear])->setToolTip(quorvel::TrText("Write with 4 digits like 1984"));
    oLabels[etCDNumber]->setToolTip(quorvel::TrText("Double-Click to set to CD 1 of 1"));
    oLabels[etCDCount]->setToolTip(quorvel::TrText("Double-Click to set to CD 1 of 1"));
    const QString countHint = oMany ? quorvel::TrText("Double-Click to set to selected number of tracks") : QString();
    oLabels[etTrackCount]->setToolTip(countHint);
    oFields[etTrackCount]->setToolTip(countHint);
    for (TProperty& p : oProps)
        p.Label->setText(quorvel::TrText(p.Caption));
    for (QPushButton* b : std::as_const(oCoverButtons))
        b->setText(quorvel::TrText(b->property("english").toByteArray().constData()));
    // Indexed by oModel, so the entries must stand in the order of TEnumTaggingModel, and a new
    // model needs an entry here.
    static const char* const models[] = {"", "*.m4a, *.mp4 (mpeg)", "*.mp3, *.aif, *.aiff, *.wav (id3v2)",
                                         "*.wma (asf)", "*.flac, *.ape (vorbis)"};
    oRaw->setHorizontalHeaderLabels({quorvel::TrText("Tag"), QString::fromLatin1(models[oModel])});
}

void TTagFieldsFrame::changeEvent(QEvent* fEvent) {
    if (IsLanguageChange(fEvent))
        Retranslate();
    QWidget::changeEvent(fEvent);
}

// Double-clicks that are acted on return true and go no further. A focus event is only observed
// and still reaches the widget, which needs it to show its cursor.
bool TTagFieldsFrame::eventFilter(QObject* fWatched, QEvent* fEvent) {
    if (fEvent->type() == QEvent::MouseButtonDblClick && !oReadOnly) {
        if (fWatched == oLabels[etCDNumber] || fWatched == oLabels[etCDCount]) {
            PickInto(etCDNumber, QStringLiteral("1"));
            PickInto(etCDCount, QStringLiteral("1"));
            return true;
        }
        // Works on the label and on the field, but only with several files: with 12 selected, the
        // track count becomes 12.
        if ((fWatched == oLabels[etTrackCount] || fWatched == oFields[etTrackCount]) && oMany && oFileCount > 1) {
            PickInto(etTrackCount, QString::number(oFileCount));
            return true;
        }
        if (fWatched == oPictureView) {
            importCover();
            return true;
        }
    }
    // Also works in read-only mode, where copying a path is still useful. build() installs the
    // filter on the first property before adding it to oProps, hence the test for an empty list
    // before first().
    if (fEvent->type() == QEvent::FocusIn) {
        // Entering a path selects it and puts it on the clipboard.
        if (auto* e = qobject_cast<QLineEdit*>(fWatched);
            e && (fWatched == oFields[etPictureFileName] || (!oProps.isEmpty() && fWatched == oProps.first().Value))) {
            e->selectAll();
            if (!e->text().isEmpty())
                QApplication::clipboard()->setText(e->text());
        }
    }
    return QWidget::eventFilter(fWatched, fEvent);
}

// A QComboBox has no read-only state, so it is disabled, while text fields stay selectable for
// copying. oReadOnly also stops the double-clicks in eventFilter() and the loading of pictures in
// TakePictureFile().
void TTagFieldsFrame::SetReadOnly(bool fOn) {
    oReadOnly = fOn;
    for (QWidget* w : oFields) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(fOn);
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            p->setReadOnly(fOn);
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setEnabled(!fOn);
    }
    for (QPushButton* b : std::as_const(oPickButtons))
        b->setVisible(!fOn);
    for (QPushButton* b : std::as_const(oCoverButtons))
        b->setVisible(!fOn);
}

// Clears the check marks at each call, even if the mode stays the same, so SetChecked() must come
// later. Call it before Fill(), which shows an empty number as "0" only outside this mode.
void TTagFieldsFrame::SetManyMode(bool fOn) {
    oMany = fOn;
    for (QCheckBox* c : oChecks)
        if (c) {
            c->setVisible(fOn);
            c->setChecked(false);
        }
    oFields[etTrackNumber]->setEnabled(!fOn);
    Retranslate();
}

// Writes a value into whichever widget the kind has. The plain text edit reports this as a change,
// so callers set oFilling around it.
void TTagFieldsFrame::setFieldText(TEnumTags fTag, const QString& fText) {
    QWidget* w = oFields[fTag];
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(fText);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(fText);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // The list is searched by the stored digit and not by the stars. "4" selects four stars,
        // while an empty or unknown value such as "7" falls back to the blank entry.
        const int i = c->findData(fText.trimmed());
        c->setCurrentIndex(i < 0 ? 0 : i);
    }
}

// Returns the text untrimmed; for the rating it is the stored digit, or empty for no rating.
QString TTagFieldsFrame::FieldText(TEnumTags fTag) const {
    QWidget* w = oFields[fTag];
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return p->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentData().toString();
    return {};
}

// Ticking the box marks the field as one to write to the selected files. Outside many-files mode
// nothing happens here.
void TTagFieldsFrame::userEdited(TEnumTags fTag) {
    if (oMany && oChecks[fTag])
        oChecks[fTag]->setChecked(true);
}

// Enters a chosen value as if the user had typed it. The signals are held back by oFilling, or
// don't fire for code at all, so userEdited() is called once by hand at the end. With fAppendLine,
// "piano" and a picked "violin" become two lines, while a blank field takes the value alone.
void TTagFieldsFrame::PickInto(TEnumTags fTag, const QString& fValue, bool fAppendLine) {
    oFilling = true;
    const QString now = FieldText(fTag);
    setFieldText(fTag, fAppendLine && !now.trimmed().isEmpty() ? now + QLatin1Char('\n') + fValue : fValue);
    oFilling = false;
    oTouched.Include(fTag);
    userEdited(fTag);
}

// Shows a record and makes it the new starting point: touched fields and the picture change are
// forgotten. The picture itself is left alone, so callers follow with SetPicture().
void TTagFieldsFrame::Fill(const TAudioDataRead& fData) {
    oFilling = true;
    for (int i = 0; i < kTagKindCount; ++i) {
        const auto t = static_cast<TEnumTags>(i);
        QString v = fData.TagValues[i].trimmed();
        // A missing number of a single file shows as "0". In many-files mode it stays blank, so it
        // doesn't look like a value shared by the files.
        if (isNumber(t) && v.isEmpty() && !oMany)
            v = QStringLiteral("0");
        setFieldText(t, v);
    }
    // The C locale keeps the month names English whatever the program's language is. An invalid
    // time gives an empty text.
    const auto when = [](const QDateTime& fTime) {
        return fTime.isValid() ? QLocale::c().toString(fTime, QStringLiteral("dd MMM yyyy hh:mm")) : QString();
    };
    // In the order of props in build(), since the values are matched to the properties by
    // position. A sample rate or bit rate of 0 is shown as blank.
    const QStringList values{fData.FilePath,
                             fData.AudioType,
                             when(fData.FileDate),
                             QString::number(fData.FileSizeInKB, 'f', 2),
                             fData.StrDuration,
                             fData.SampleRate ? QString::number(fData.SampleRate) : QString(),
                             fData.BitRate ? QString::number(fData.BitRate) : QString(),
                             fData.ChannelMode,
                             when(fData.DateCreated),
                             fData.DateLastAccessed};
    for (int i = 0; i < oProps.size(); ++i)
        oProps[i].Value->setText(values.value(i));
    oTouched = {};
    oPictureChanged = false;
    oFilling = false;
    // Without a path the folder set earlier stays, so importing a cover still starts from a known
    // place.
    if (!fData.FilePath.isEmpty())
        oPictureFolder = QFileInfo(fData.FilePath).path();
}

// Undoes what Fill() did for display: a track count that was empty, shown as "0", comes back
// empty. It writes the tag values, the path and RemoveCover and nothing else, so the caller
// prepares the other members of the record.
void TTagFieldsFrame::ReadInto(TAudioDataWrite& fData) const {
    for (int i = 0; i < kTagKindCount; ++i) {
        const auto t = static_cast<TEnumTags>(i);
        QString v = FieldText(t).trimmed();
        if (isNumber(t) && v == QLatin1String("0"))
            v.clear();
        fData.TagValues[i] = v;
    }
    // In many-files mode there is no single path to give, so the record keeps the one it had.
    if (!oProps.isEmpty() && !oMany)
        fData.FilePath = oProps[0].Value->text();
    // True after an import as well as after a delete, and false again once Fill() has run.
    fData.RemoveCover = oPictureChanged;
}

// The track number is never in the set, having no check box.
TSetEnumTags TTagFieldsFrame::Checked() const {
    TSetEnumTags s;
    for (int i = 0; i < kTagKindCount; ++i)
        if (oChecks[i] && oChecks[i]->isChecked())
            s.Include(static_cast<TEnumTags>(i));
    return s;
}

// Replaces the marks as a whole: kinds missing from fTags are unticked.
void TTagFieldsFrame::SetChecked(TSetEnumTags fTags) {
    for (int i = 0; i < kTagKindCount; ++i)
        if (oChecks[i])
            oChecks[i]->setChecked(fTags.Contains(static_cast<TEnumTags>(i)));
}

// The table is set to the new length first, so rows of a longer earlier list don't remain. It owns
// the items and deletes those it replaces. A label without a value gets an empty cell.
void TTagFieldsFrame::ShowRawTags(const QStringList& fLabels, const QStringList& fValues, TEnumTaggingModel fModel) {
    oModel = fModel;
    oRaw->setRowCount(int(fLabels.size()));
    for (int i = 0; i < fLabels.size(); ++i) {
        oRaw->setItem(i, 0, new QTableWidgetItem(fLabels.at(i)));
        oRaw->setItem(i, 1, new QTableWidgetItem(fValues.value(i)));
    }
    Retranslate();
}

// Showing a cover this way is not an edit, so oPictureChanged stays as it is. A null image empties
// the view.
void TTagFieldsFrame::SetPicture(const QImage& fPicture) {
    oPicture = fPicture;
    showPicture();
}

// Only the copy on screen is scaled, while oPicture keeps its full size for the export. The view
// is 200 by 200, so a picture of 1000 by 500 is shown at 200 by 100.
void TTagFieldsFrame::showPicture() {
    if (oPicture.isNull())
        oPictureView->clear();
    else
        oPictureView->setPixmap(QPixmap::fromImage(
            oPicture.scaled(oPictureView->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Everything that can fail comes first, so a refused file leaves the path, the picture and
// oPictureChanged as they were. The suffix is compared in lower case: "COVER.JPG" is taken,
// "cover.gif" is not. Returns true only when the picture was loaded and shown.
bool TTagFieldsFrame::TakePictureFile(const QString& fPath) {
    const QString ext = QFileInfo(fPath).suffix().toLower();
    if (oReadOnly || !QFileInfo(fPath).isFile() ||
        (ext != QLatin1String("png") && ext != QLatin1String("jpg") && ext != QLatin1String("jpeg")))
        return false;
    QImage img;
    if (!img.load(fPath))
        return false;
    oFilling = true;
    setFieldText(etPictureFileName, fPath);
    oFilling = false;
    oPicture = img;
    oPictureChanged = true;
    showPicture();
    // Setting the text by code doesn't fire textEdited, so in many-files mode the check box has to
    // be ticked from here.
    userEdited(etPictureFileName);
    return true;
}

void TTagFieldsFrame::importCover() {
    // Falls back to the home folder when the stored folder is empty or no longer exists.
    const QString start = QFileInfo(oPictureFolder).isDir() ? oPictureFolder : QDir::homePath();
    const QString file = QFileDialog::getOpenFileName(this, quorvel::TrText("Import Cover"), start,
                                                      quorvel::TrText("Pictures") +
                                                          QStringLiteral(" (*.jpg *.jpeg *.png)"));
    if (!file.isEmpty())
        TakePictureFile(file);
}

// Empties the path field and the view and marks the picture as changed. Nothing on disk is touched
// here; the change reaches a record through ReadInto().
void TTagFieldsFrame::deleteCover() {
    oFilling = true;
    setFieldText(etPictureFileName, QString());
    oFilling = false;
    oPicture = QImage();
    oPictureChanged = true;
    showPicture();
    userEdited(etPictureFileName);
}

void TTagFieldsFrame::exportCover() {
    if (oPicture.isNull())
        return;
    const QString file = QFileDialog::getSaveFileName(this, quorvel::TrText("Export Cover"),
                                                      oPictureFolder + QStringLiteral("/folder.jpg"),
                                                      QStringLiteral("JPEG (*.jpg);;PNG (*.png)"));
    // An empty name means the dialog was cancelled. The full-size picture is saved, and QImage
    // takes the format from the suffix of the chosen name.
    if (!file.isEmpty())
        oPicture.save(file);
}

} // namespace quorvel::ui
