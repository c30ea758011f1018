/*
 * Lets the user edit which tag name or frame each audio format uses for each tag kind, and stores
 * the result. EditTagMapping runs the dialog on the current mapping; the constructor builds five
 * tabs, ties some entries together, then fills them from the dialog's own copy. Edits stay in the
 * widgets until Result reads them back over that copy, so a cancelled dialog changes nothing. A
 * tab number from 0 to 4 selects the format throughout, and the tables must be listed in the same
 * order wherever they are walked. A flag raised during filling keeps program-made changes from
 * counting as edits.
 */
#include "edit/TagMappingForm.h"

#include "edit/TagFieldsFrame.h"

#include "FrameEntry.h"
#include "IniFile.h"
#include "Language.h"
#include "Translate.h"
#include "UserMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <mutex>

namespace quorvel::ui {

namespace {

// The English texts are lookup keys, so they must match the literals used below character for
// character, line breaks included. The once flag lets both the form and AskReconstitute call this
// freely.
void registerMappingTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        quorvel::AddFrenchTexts({
            {"Tag mapping", "Mappage des étiquettes"},
            {"Line separator", "Séparateur de ligne"},
            {"Standard (modify at your own risk)", "Standard (modifier à vos risques et périls)"},
            {"Quorvel Custom", "Quorvel personnalisés"},
            {"Commonly used but no consensus", "Souvent utilisés mais aucun consensus"},
            {"Commonly used", "Souvent utilisés"},
            {"To declare a tag as \"CUSTOM\", set a check on its name",
             "Pour déclarer un \"tag\" comme \"CUSTOM\", cocher son nom"},
            {"To declare a tag as\n\"MULTI-KEY\",\nset a check\non its name",
             "Pour déclarer un \"tag\"\ncomme \"MULTI-CLEFS\",\ncocher\nson nom"},
            {"You have changed the tag mapping of some fields",
             "Vous avez changé l'identifiant de certaines étiquettes"},
            {"You will have to reconstitute the library and scan its music folders",
             "Vous devez reconstituer la bibliothèque et balayer ses dossiers musicaux"},
            {"Do you want to do it now?", "Voulez-vous le faire maintenant?"},
        });
    });
}

// Position is the tab number: the table lists in the constructor and in Result follow this order,
// and kindOf, readOnlyEntry and offeredNames test the same numbers. The names also start the
// widgets' object names, as in "MP3_lineseparator".
const char* const kTabNames[5] = {"FLAC", "MP3", "WAV", "AIF", "WMA"};

// One framed column of a tab; the order of Tags is the order of its rows. Caption is kept as a
// bare pointer after the group list is gone, so it must be a string literal.
struct TGroupDef {
    const char* Caption;
    QList<TEnumTags> Tags;
};

// The groups of a tab, in order (the line separator goes with "Quorvel Custom").
QList<TGroupDef> groupsOf(int fTab) {
    if (fTab == 0)
        return {{"Standard (modify at your own risk)",
                 {etTrackNumber, etTitle, etArtist, etAlbum, etYear, etISRC, etGenre, etPublisher}},
                {"Quorvel Custom", {etComposition, etEpoque, etPictureFileName, ettech, etInstruments}},
                {"Commonly used but no consensus",
                 {etComposer, etAlbumArtists, etComments, etGrouping, etTrackCount, etCDNumber, etCDCount, etRating}}};
    if (fTab == 4)
        return {{"Standard (modify at your own risk)",
                 {etTrackNumber, etTitle, etArtist, etAlbum, etYear, etISRC, etGenre, etPublisher, etCDCount,
                  etCDNumber, etAlbumArtists, etComments, etComposer, etGrouping, etEpoque}},
                {"Quorvel Custom", {etComposition, etInstruments, etPictureFileName, ettech}},
                {"Commonly used", {etTrackCount, etRating}}};
    // MP3, WAV and AIF share one layout: every common tag kind outside the five custom ones goes
    // under the standard caption, in enum order. A new common tag kind thus appears here by
    // itself, while the FLAC and WMA lists must be extended by hand.
    QList<TEnumTags> standard;
    const TSetEnumTags custom{etComposition, etInstruments, etEpoque, etPictureFileName, ettech};
    for (int i = 0; i < kCommonTagCount; ++i)
        if (!custom.Contains(static_cast<TEnumTags>(i)))
            standard << static_cast<TEnumTags>(i);
    return {{"Standard (modify at your own risk)", standard},
            {"Quorvel Custom", {etComposition, etInstruments, etEpoque, etPictureFileName, ettech}}};
}

// Decides what stands beside a field and how its entry is stored. Plain gets a label; the others
// get a check box, whose state is stored for Txxx and Multi only. For example, etGenre is
// AlwaysMulti in FLAC, Txxx in MP3 and Plain in WMA.
TTagMappingForm::TKind kindOf(int fTab, TEnumTags fTag) {
    using K = TTagMappingForm::TKind;
    if (fTab == 4)
        return K::Plain;
    if (fTab == 0) {
        if (fTag == etArtist || fTag == etGenre || fTag == etComposer)
            return K::AlwaysMulti;
        if (fTag == etAlbumArtists || fTag == etInstruments)
            return K::Multi;
        return K::Plain;
    }
    return K::Txxx;
}

// These entries are shown but disabled. They are still filled and read back like the others, so
// their values survive a save. On the MP3, WAV and AIF tabs the two counts can still change,
// through tie.
bool readOnlyEntry(int fTab, TEnumTags fTag) {
    if (fTab == 4)
        return fTag == etTrackNumber || fTag == etTitle || fTag == etArtist || fTag == etCDNumber ||
               fTag == etCDCount;
    if (fTab == 0)
        return false;
    return fTag == etTrackCount || fTag == etCDCount || fTag == etPictureFileName;
}

// Suggestions only: the fields are editable, so another name can be typed. The MP3, WAV and AIF
// tabs get nothing here because their lists come from Id3v2FrameList.
QStringList offeredNames(int fTab, TEnumTags fTag) {
    if (fTab == 0) {
        switch (fTag) {
        case etPublisher: return {"ORGANIZATION", "COPYRIGHT"};
        case etEpoque: return {"EPOQUE", "PERIOD"};
        case etInstruments: return {"INSTRUMENTS", "INSTRUMENT"};
        case etAlbumArtists: return {"ALBUMARTISTS", "ALBUMARTIST", "ALBUM ARTIST"};
        case etTrackCount: return {"TRACKCOUNT", "TRACKTOTAL"};
        case etCDNumber: return {"CDNUMBER", "DISCNUMBER"};
        case etCDCount: return {"CDCOUNT", "DISCTOTAL"};
        default: return {};
        }
    }
    if (fTab == 4) {
        switch (fTag) {
        case etInstruments: return {"INSTRUMENTS", "INSTRUMENT"};
        case etTrackCount: return {"TRACKCOUNT", "TRACKTOTAL"};
        case etRating: return {"RATING", "WM/ProviderRating", "WM/SharedUserRating"};
        default: return {};
        }
    }
    return {};
}

} // namespace

// Loads the list anew at each call, which happens once for each of the MP3, WAV and AIF tabs. With
// an empty list their fields have no suggestions but still accept typed text.
QList<quorvel::TFrameDoc> Id3v2FrameList() {
    return quorvel::LoadFrameDocs(quorvel::FrameDocFileName());
}

TTagMappingForm::TTagMappingForm(const TTagMapping& fMapping, QWidget* fParent)
    : QDialog(fParent), oMapping(fMapping) {
    RegisterEditTexts();
    registerMappingTexts();
    setObjectName(QStringLiteral("TagMappingForm"));
    oTabWidget = new QTabWidget(this);
    // These point into the form's own copy of the mapping, so the caller's mapping is never
    // altered.
    const TFrameTable* tables[5] = {&oMapping.Flac, &oMapping.Mp3, &oMapping.Wav, &oMapping.Aif, &oMapping.Wma};
    for (int t = 0; t < 5; ++t)
        buildTab(t, *tables[t]);
    oSave = new QPushButton(this);
    oCancel = new QPushButton(this);
    connect(oSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(oCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(oSave);
    buttons->addWidget(oCancel);
    auto* top = new QVBoxLayout(this);
    top->addWidget(oTabWidget);
    top->addLayout(buttons);
    // Filling sets texts and boxes, which fires the same signals as typing. Without this flag a
    // freshly opened dialog would already count as changed.
    oFilling = true;
    for (int t = 0; t < 5; ++t)
        fill(t, *tables[t]);
    oFilling = false;
    oChanged = false;
    oTabWidget->setCurrentIndex(0);
    // Captions are set only here, after every widget exists; until then labels, boxes and group
    // titles are blank.
    Retranslate();
}

void TTagMappingForm::buildTab(int fTab, const TFrameTable&) {
    TTab& tab = oTabs[size_t(fTab)];
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    // Only the three ID3v2 tabs offer frame codes; an empty list sends the other tabs to
    // offeredNames below.
    const QList<quorvel::TFrameDoc> frames =
        (fTab >= 1 && fTab <= 3) ? Id3v2FrameList() : QList<quorvel::TFrameDoc>();
    const QList<TGroupDef> groups = groupsOf(fTab);
    for (int g = 0; g < groups.size(); ++g) {
        auto* box = new QGroupBox(page);
        tab.Texts << qMakePair(static_cast<QLabel*>(nullptr), groups[g].Caption);
        // The English caption travels with the box as its translation key, because the visible
        // title may already be French when the language changes again. Retranslate reads it back
        // from this property.
        box->setProperty("english", QByteArray(groups[g].Caption));
        auto* grid = new QGridLayout(box);
        int row = 0;
        for (TEnumTags tag : groups[g].Tags) {
            TEntry& e = tab.Entries[tag];
            e.Kind = kindOf(fTab, tag);
            e.Field = new QComboBox(box);
            e.Field->setEditable(true);
            e.Field->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(kTabNames[fTab]), quorvel::TagXmlName(tag)));
            // The comments entry gets no frame list; on these tabs offeredNames returns nothing
            // for it, so its name is typed by hand.
            if (!frames.isEmpty() && tag != etComments) {
                // Two columns: the frame's code and its description.
                auto* model = new QStandardItemModel(int(frames.size()), 2, e.Field);
                for (int i = 0; i < frames.size(); ++i) {
                    model->setItem(i, 0, new QStandardItem(frames[i].Tag));
                    model->setItem(i, 1, new QStandardItem(quorvel::Language() == 2 ? frames[i].DescriptionFR
                                                                          : frames[i].DescriptionEN));
                }
                model->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Desc.")});
                auto* view = new QTableView(e.Field);
                view->verticalHeader()->setVisible(false);
                view->setSelectionBehavior(QAbstractItemView::SelectRows);
                view->horizontalHeader()->setStretchLastSection(true);
                e.Field->setModel(model);
                e.Field->setView(view);
                // The edit text comes from column 0, so picking a row enters the frame code and
                // not its description.
                e.Field->setModelColumn(0);
                e.Field->setMaxVisibleItems(20);
                // Wider than the field itself may be, to leave room for the description column.
                view->setMinimumWidth(380);
            } else {
                e.Field->addItems(offeredNames(fTab, tag));
            }
            // A combo box selects its first item when it gets its list; clearing that keeps a
            // suggestion from passing for a stored value.
            e.Field->setCurrentIndex(-1);
            if (e.Kind == TKind::Plain) {
                e.Label = new QLabel(box);
                grid->addWidget(e.Label, row, 0);
            } else {
                e.Box = new QCheckBox(box);
                e.Box->setObjectName(e.Field->objectName() + QStringLiteral("_chk"));
                // Checked and locked: the box only shows that several keys are the rule for this
                // tag. Its state is never written, since fill and readBack treat the entry as bare
                // text.
                if (e.Kind == TKind::AlwaysMulti) {
                    e.Box->setChecked(true);
                    e.Box->setEnabled(false);
                }
                grid->addWidget(e.Box, row, 0);
            }
            const bool ro = readOnlyEntry(fTab, tag);
            e.Field->setEnabled(!ro);
            if (e.Box && ro)
                e.Box->setEnabled(false);
            grid->addWidget(e.Field, row, 1);
            // Any edit outside filling marks the mapping as changed, including text passed on by
            // tie. Typing the old text back does not clear the mark.
            connect(e.Field, &QComboBox::editTextChanged, this, [this] {
                if (!oFilling)
                    oChanged = true;
            });
            if (e.Box)
                connect(e.Box, &QCheckBox::toggled, this, [this] {
                    if (!oFilling)
                        oChanged = true;
                });
            ++row;
        }
        // Compares the characters, not the pointers. The caption doubles as a key: if it is
        // reworded in groupsOf but not here, the tab gets no separator field, and fill and
        // readBack then skip the separator.
        if (QByteArrayView(groups[g].Caption) == "Quorvel Custom") {
            auto* label = new QLabel(box);
            tab.Texts << qMakePair(label, "Line separator");
            tab.Separator = new QComboBox(box);
            tab.Separator->setObjectName(QStringLiteral("%1_lineseparator").arg(QLatin1String(kTabNames[fTab])));
            tab.Separator->setEditable(true);
            tab.Separator->addItems({QStringLiteral("\\n"), QStringLiteral(";"), QStringLiteral("|"), QStringLiteral("//")});
            connect(tab.Separator, &QComboBox::editTextChanged, this, [this] {
                if (!oFilling)
                    oChanged = true;
            });
            grid->addWidget(label, row, 0);
            grid->addWidget(tab.Separator, row, 1);
            ++row;
        }
        // The empty row below the last entry takes the spare height, so the fields stay together
        // at the top.
        grid->setRowStretch(row, 1);
        columns->addWidget(box);
    }
    // The note of the tabs with boxes.
    if (fTab != 4) {
        auto* note = new QLabel(page);
        note->setWordWrap(true);
        note->setMaximumWidth(160);
        tab.Texts << qMakePair(note, fTab == 0 ? "To declare a tag as\n\"MULTI-KEY\",\nset a check\non its name"
                                               : "To declare a tag as \"CUSTOM\", set a check on its name");
        columns->addWidget(note, 0, Qt::AlignTop);
    }
    oTabWidget->addTab(page, QLatin1String(kTabNames[fTab]));
    // Must follow the group loop, since both ends of a tie need their widgets.
    if (fTab >= 1 && fTab <= 3) {
        tie(fTab, etTrackNumber, etTrackCount);
        tie(fTab, etCDNumber, etCDCount);
    }
}

// Copies one way only, from number to count. That is enough because the count fields are disabled
// on the tabs that use this: typing "TRCK" for the track number puts "TRCK" in the track count at
// once.
void TTagMappingForm::tie(int fTab, TEnumTags fFrom, TEnumTags fTo) {
    // Number and count name the same frame.
    const TEntry& from = oTabs[size_t(fTab)].Entries[fFrom];
    const TEntry& to = oTabs[size_t(fTab)].Entries[fTo];
    connect(from.Field, &QComboBox::editTextChanged, to.Field, &QComboBox::setEditText);
    if (from.Box && to.Box)
        connect(from.Box, &QCheckBox::toggled, to.Box, &QCheckBox::setChecked);
}

// Expects oFilling to be set by the caller. Tags without a field on this tab are skipped.
void TTagMappingForm::fill(int fTab, const TFrameTable& fTable) {
    TTab& tab = oTabs[size_t(fTab)];
    for (int i = 0; i < kCommonTagCount; ++i) {
        TEntry& e = tab.Entries[size_t(i)];
        if (!e.Field)
            continue;
        const QString entry = fTable.Ids[size_t(i)];
        // The entry holds both the check mark and the name, so it is split with the word of its
        // kind, "TXXX" or "MULTI". readBack must join with the same word, or the mark would be
        // lost on the next opening.
        if (e.Kind == TKind::Txxx || e.Kind == TKind::Multi) {
            const TFrameEntry fe = SplitFrameEntry(entry, e.Kind == TKind::Txxx ? QStringLiteral("TXXX") : QStringLiteral("MULTI"));
            e.Box->setChecked(fe.Checked);
            e.Field->setEditText(fe.Field);
        } else {
            e.Field->setEditText(entry);
        }
    }
    if (tab.Separator)
        tab.Separator->setEditText(fTable.LineSeparator);
}

// Counterpart of fill: the two must treat each kind alike. Tags without a field leave the table's
// value as it was.
void TTagMappingForm::readBack(int fTab, TFrameTable& fTable) const {
    const TTab& tab = oTabs[size_t(fTab)];
    for (int i = 0; i < kCommonTagCount; ++i) {
        const TEntry& e = tab.Entries[size_t(i)];
        if (!e.Field)
            continue;
        const QString text = e.Field->currentText().trimmed();
        if (e.Kind == TKind::Txxx)
            fTable.Ids[size_t(i)] = JoinFrameEntry({e.Box->isChecked(), text}, QStringLiteral("TXXX"));
        else if (e.Kind == TKind::Multi)
            fTable.Ids[size_t(i)] = JoinFrameEntry({e.Box->isChecked(), text}, QStringLiteral("MULTI"));
        else
            fTable.Ids[size_t(i)] = text;
    }
    // Taken as typed, unlike the names above, which are trimmed: blanks may be a wanted part of a
    // separator.
    if (tab.Separator)
        fTable.LineSeparator = tab.Separator->currentText();
}

TTagMapping TTagMappingForm::Result() const {
    // Starting from the copy given at construction keeps whatever the tabs don't show.
    TTagMapping m = oMapping;
    TFrameTable* tables[5] = {&m.Flac, &m.Mp3, &m.Wav, &m.Aif, &m.Wma};
    for (int t = 0; t < 5; ++t)
        readBack(t, *tables[t]);
    return m;
}

QComboBox* TTagMappingForm::Field(int fTab, TEnumTags fTag) const {
    return oTabs[size_t(fTab)].Entries[fTag].Field;
}

// Null for Plain entries, so for every tag of the WMA tab; callers must check.
QCheckBox* TTagMappingForm::Box(int fTab, TEnumTags fTag) const {
    return oTabs[size_t(fTab)].Entries[fTag].Box;
}

QComboBox* TTagMappingForm::Separator(int fTab) const {
    return oTabs[size_t(fTab)].Separator;
}

void TTagMappingForm::Retranslate() {
    setWindowTitle(quorvel::TrText("Tag mapping"));
    oSave->setText(quorvel::TrText("&Save"));
    oCancel->setText(quorvel::TrText("&Cancel"));
    const int lang = quorvel::Language();
    for (int t = 0; t < 5; ++t) {
        TTab& tab = oTabs[size_t(t)];
        for (int i = 0; i < kCommonTagCount; ++i) {
            TEntry& e = tab.Entries[size_t(i)];
            // An entry has either a box or a label, never both, and the caption goes to the one it
            // has.
            const QString caption = quorvel::TagCaption(static_cast<TEnumTags>(i), lang);
            if (e.Box)
                e.Box->setText(caption);
            if (e.Label)
                e.Label->setText(caption);
        }
        // Entries with a null label stand for group titles, which the next loop sets.
        for (const auto& [label, text] : std::as_const(tab.Texts))
            if (label)
                label->setText(quorvel::TrText(text));
        for (QGroupBox* box : oTabWidget->widget(t)->findChildren<QGroupBox*>())
            box->setTitle(quorvel::TrText(box->property("english").toByteArray().constData()));
    }
}

void TTagMappingForm::changeEvent(QEvent* fEvent) {
    if (IsLanguageChange(fEvent))
        Retranslate();
    QDialog::changeEvent(fEvent);
}

// Registers the texts itself because it can be called without a form having been built. The
// punctuation is joined outside TrText, so the keys stay equal to the registered ones.
bool AskReconstitute() {
    registerMappingTexts();
    return quorvel::AskQuestion(quorvel::TrText("You have changed the tag mapping of some fields") +
                                QStringLiteral("...\n\n") +
                                quorvel::TrText("You will have to reconstitute the library and scan its music folders") +
                                QStringLiteral(".\n") + quorvel::TrText("Do you want to do it now?"));
}

// Returns false when the dialog is cancelled or nothing was edited; the file and the current
// mapping are then left alone.
bool EditTagMapping(QWidget* fParent, const QString& fIniFile) {
    TTagMappingForm form(quorvel::CurrentTagMapping(), fParent);
    if (form.exec() != QDialog::Accepted || !form.MappingChanged())
        return false;
    const TTagMapping m = form.Result();
    TIniFile ini(fIniFile);
    // Loaded before the tables are written, so that they go into the file's present content and do
    // not replace it.
    ini.Load();
    for (const TFrameTable* t : {&m.Flac, &m.Mp3, &m.Wav, &m.Aif, &m.Wma})
        WriteFrameTable(ini, *t, true);
    if (!ini.Save())
        quorvel::ShowError(quorvel::TrText("Could not save") + QLatin1Char(' ') + fIniFile);
    quorvel::SetCurrentTagMapping(m);
    return true;
}

} // namespace quorvel::ui
