// The tag editing windows on their own: copy and paste of a track record,
// check boxes of the many-files editor, what "&Save" gives, the tag mapping
// window's entries, the custom tags window and the composition map chooser.
#include "edit/CustomTagsForm.h"
#include "edit/FileInfoForm.h"
#include "edit/EditFilesInfoForm.h"
#include "edit/TagFieldsFrame.h"
#include "edit/TagMappingForm.h"

#include "CompositionMap.h"
#include "FrameEntry.h"
#include "IniFile.h"
#include "LibTestEnv.h"
#include "TrackClipboard.h"
#include "Translate.h"
#include "UserMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel::ui;

namespace {

// Drives the editing windows directly, without the commands that read and write the files around
// them. An editor is opened on a record, changed through its widgets or the clipboard, and asked
// by ReadBack what a save would write; the mapping, custom tags and composition map windows take
// their data when built and give it back through Result or Map. Messages are caught by a scope, so
// nothing waits for an answer. The language is shared by the whole program, so the tests that
// switch to French go back to English at their end.
QString text(const TTagFieldsFrame& fFrame, TEnumTags fTag) {
    return fFrame.FieldText(fTag);
}

// Messages shown while it lives.
struct TMessages {
    QStringList Shown;
    // The handler keeps a pointer to this object, so the object must stay where it was built.
    // Shown is declared first because it has to exist before the handler does and to outlive it.
    // Questions are answered "No".
    quorvel::TMessageScope Scope{[this](quorvel::TMessageKind, const QString& fText) {
        Shown << fText;
        return false;
    }};
};

} // namespace

TEST(TrackClipboard, CopiesOnlyTheChosenTagsAndPastesOnlyPlainTrackXml) {
    TAudioDataRead r;
    r.FilePath = "/m/a.flac";
    r.Tag(etRating) = "4";
    // The blanks around the value are there to be trimmed on copying.
    r.Tag(etGenre) = " Baroque ";
    r.Tag(etTitle) = "Aria";
    const QString xml = quorvel::TrackClipboardText(r, {etRating, etGenre});
    EXPECT_TRUE(xml.contains("<Genre>Baroque</Genre>"));
    EXPECT_TRUE(xml.contains("<Rating>4</Rating>"));
    // A tag that was not chosen keeps its element but loses its value. The path and the id are
    // left out altogether, so the text does not tell which file it came from.
    EXPECT_TRUE(xml.contains("<Title></Title>"));
    EXPECT_FALSE(xml.contains("a.flac"));
    EXPECT_FALSE(xml.contains("<id>"));
    QList<TAudioDataRead> back;
    ASSERT_TRUE(quorvel::ParseTrackClipboard(xml, back));
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].Tag(etGenre), QStringLiteral("Baroque"));

    // Text that declares an entity is refused as a whole, not pasted with the entity expanded or
    // dropped.
    const QString entity = "<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY x \"boom\">]>"
                           "<root><tracks><track><Genre>&x;</Genre></track></tracks></root>";
    // The value alone has the full length allowed, so the elements around it take the text over
    // the limit.
    const QString huge = "<root><tracks><track><Genre>" + QString(quorvel::kMaxPastedTrackText, 'a') +
                         "</Genre></track></tracks></root>";
    for (const QString& bad : {entity, huge, QString("plain text"), QString("<root><tracks><track>")})
        EXPECT_FALSE(quorvel::ParseTrackClipboard(bad, back)) << bad.left(60).toStdString();
    // The list still held the record of the good text before the loop, so a refused text has to
    // clear it as well as return false.
    EXPECT_TRUE(back.isEmpty());
}

TEST(ManyFilesEditor, PastingTicksExactlyTheTagsPastedAndSaveWritesOnlyTicked) {
    TEditManyFilesInfoForm form;
    TAudioDataRead common;
    common.Tag(etAlbum) = "Suites";
    common.Tag(etGenre) = "Baroque";
    form.Open(common);
    EXPECT_EQ(form.Fields()->Checked(), TSetEnumTags());
    TAudioDataWrite rec;
    EXPECT_FALSE(form.ReadBack(rec)) << "no box ticked: nothing to write";

    TAudioDataRead copied;
    copied.Tag(etRating) = "5";
    copied.Tag(etComposer) = "Bach";
    copied.Tag(etTrackNumber) = "7";
    // All tags are copied, also the empty ones, so the ticks that follow show which of them the
    // paste takes over.
    QApplication::clipboard()->setText(quorvel::TrackClipboardText(copied, TSetEnumTags::All()));
    ASSERT_TRUE(form.PasteFromClipboard());
    // The track number "7" is on the clipboard as well, but this editor leaves it out.
    EXPECT_EQ(form.Fields()->Checked(), (TSetEnumTags{etRating, etComposer}));
    // The empty genre of the pasted record leaves the field as it was.
    EXPECT_EQ(text(*form.Fields(), etGenre), QStringLiteral("Baroque"));
    EXPECT_EQ(text(*form.Fields(), etRating), QStringLiteral("5"));

    // Typing in a field ticks its box; the track number is never written.
    auto* album = qobject_cast<QLineEdit*>(form.Fields()->Field(etAlbum));
    // With the old text selected the keys replace "Suites" instead of adding to it. Real key
    // clicks also make the line edit send textEdited, which setText would not.
    album->selectAll();
    QTest::keyClicks(album, "Partitas");
    ASSERT_TRUE(form.ReadBack(rec));
    // The two pasted tags and the typed one make up the whole set; the genre was on show all along
    // but has no tick, so it is not written.
    EXPECT_EQ(rec.Modify(), (TSetEnumTags{etRating, etComposer, etAlbum}));
    EXPECT_EQ(rec.Tag(etAlbum), QStringLiteral("Partitas"));
    EXPECT_EQ(rec.Tag(etTrackNumber), QString());
    EXPECT_FALSE(rec.RemoveCover);
}

TEST(OneFileEditor, SaveFlagsOnlyWhatChangedAndAPictureDeletionAsksForRemoval) {
    TEditOneFilesInfoForm form;
    TAudioDataRead r;
    r.FilePath = "/m/a.flac";
    r.Tag(etTitle) = "Aria";
    r.Tag(etYear) = "1741";
    form.Open(r);
    // Empty numbers show "0", read back as empty.
    EXPECT_EQ(text(*form.Fields(), etTrackNumber), QStringLiteral("0"));
    TAudioDataWrite rec;
    // The track number now shows "0" where the record has nothing, and that difference must not
    // count as an edit.
    EXPECT_FALSE(form.ReadBack(rec)) << "nothing changed, nothing written";

    // setText sends no textEdited, so the change has to be noticed without that signal.
    qobject_cast<QLineEdit*>(form.Fields()->Field(etTitle))->setText("Aria da capo");
    ASSERT_TRUE(form.ReadBack(rec));
    EXPECT_EQ(rec.Modify(), TSetEnumTags{etTitle});
    EXPECT_EQ(rec.Tag(etTrackNumber), QString());

    // A file that had a cover: deleting the picture flags the picture file
    // name empty, which asks to remove the embedded cover.
    TEditOneFilesInfoForm withCover;
    // Both the form and the record are told of the cover before Open, so that there is a picture
    // to delete.
    withCover.HadCover = true;
    r.IsCoverEmbedded = true;
    withCover.Open(r);
    for (QPushButton* b : withCover.Fields()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Delete Cover"))
            b->click();
    ASSERT_TRUE(withCover.ReadBack(rec));
    // The record has to carry the wish to remove the cover, since an empty picture name alone
    // could also mean that there never was one.
    EXPECT_TRUE(rec.RemovableEmbedded());
    EXPECT_TRUE(rec.RemoveCover);
}

TEST(OneFileEditor, ACodeKnownUnderAnotherNameIsRevertedAndKeepsTheWindowOpen) {
    TMessages messages;
    TEditOneFilesInfoForm form;
    TAudioDataRead r;
    r.Tag(etInstruments) = "(01) Piano\n(02.01) Fiddle";
    form.Open(r);
    // Gives the name a code already has, or an empty string when there is no clash. It is asked
    // with a single line of the field, so "(02.01) Fiddle" is matched although the field holds two
    // lines.
    form.OtherNameOfCode = [](TEnumTags fTag, const QString& fValue) {
        return fTag == etInstruments && fValue == "(02.01) Fiddle" ? QStringLiteral("(02.01) Violin") : QString();
    };
    EXPECT_FALSE(form.CheckCodes());
    // Only the clashing line is put back to the known name; "(01) Piano" stays as it was.
    EXPECT_EQ(form.Fields()->FieldText(etInstruments), QStringLiteral("(01) Piano\n(02.01) Violin"));
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_TRUE(messages.Shown[0].startsWith("Warning!\nThis code is already in use in this \"Flavor\" pick list:"));
    // The message ends with the tag, then the name in use, then the one that was refused.
    EXPECT_TRUE(messages.Shown[0].endsWith("Instruments\n(02.01) Violin\n(02.01) Fiddle"));
    EXPECT_TRUE(form.CheckCodes()) << "the reverted value passes";
}

TEST(FileInformation, StepsThroughTheFilesReadOnly) {
    libtest::Home();
    QTemporaryDir dir;
    // The second file is never created, so stepping forward passes a file that cannot be read.
    const QStringList files{dir.filePath("1.flac"), dir.filePath("missing.flac"), dir.filePath("3.mp3")};
    libtest::MakeTrack(files[0], {{etTitle, "Aria"}, {etComposer, "Bach"}});
    libtest::MakeTrack(files[2], {{etTitle, "Largo"}});
    TFileInfoForm form(files, 0);
    auto* counter = form.findChild<QLabel*>("Counter");
    auto* previous = form.findChild<QPushButton*>("Previous");
    auto* next = form.findChild<QPushButton*>("Next");
    // Index 0 of three files is shown as "1/3": the counter starts at one.
    EXPECT_EQ(counter->text(), QStringLiteral("1/3"));
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_EQ(form.Fields()->FieldText(etTitle), QStringLiteral("Aria"));
    EXPECT_TRUE(qobject_cast<QLineEdit*>(form.Fields()->Field(etTitle))->isReadOnly());
    EXPECT_EQ(form.windowTitle(), files[0]);
    // A file that cannot be read leaves the fields as they were.
    next->click();
    EXPECT_EQ(counter->text(), QStringLiteral("2/3"));
    EXPECT_EQ(form.Fields()->FieldText(etTitle), QStringLiteral("Aria"));
    next->click();
    EXPECT_EQ(form.Fields()->FieldText(etTitle), QStringLiteral("Largo"));
    // "Bach" belongs to the first file. A file that can be read has to clear the tags it lacks, or
    // they would seem to be its own.
    EXPECT_EQ(form.Fields()->FieldText(etComposer), QString());
    // The buttons stop at both ends of the list; there is no going round from the last file to the
    // first.
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());
    auto* raw = form.findChild<QTableWidget*>("RawTags");
    EXPECT_GT(raw->rowCount(), 0);
    EXPECT_EQ(raw->horizontalHeaderItem(1)->text(), QStringLiteral("*.mp3, *.aif, *.aiff, *.wav (id3v2)"));

    TFileInfoForm single({files[0]}, 0);
    // isHidden is asked instead of isVisible because the window is never shown, and a child of a
    // window not shown is never visible.
    EXPECT_TRUE(single.findChild<QPushButton*>("Next")->isHidden());
    EXPECT_TRUE(single.findChild<QLabel*>("Counter")->isHidden());
}

TEST(EditorDrop, OnlyPngAndJpegFilesBecomeTheCover) {
    QTemporaryDir dir;
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(dir.filePath("c.png")));
    // The format is given by hand, so the content is a good PNG and only the ending ".gif" can be
    // the reason for the refusal.
    ASSERT_TRUE(img.save(dir.filePath("c.gif"), "PNG")); // a picture, with the wrong kind of name
    TEditManyFilesInfoForm form;
    form.Open(TAudioDataRead());
    EXPECT_FALSE(form.Fields()->TakePictureFile(dir.filePath("c.gif")));
    // A refused file leaves no trace: neither the picture nor the tick changes.
    EXPECT_FALSE(form.Fields()->PictureChanged());
    EXPECT_EQ(form.Fields()->Checked(), TSetEnumTags());
    EXPECT_TRUE(form.Fields()->TakePictureFile(dir.filePath("c.png")));
    EXPECT_TRUE(form.Fields()->PictureChanged());
    EXPECT_EQ(text(*form.Fields(), etPictureFileName), dir.filePath("c.png"));
    // Taking a picture ticks its box, as typing does for a text field, so a save will write it.
    EXPECT_EQ(form.Fields()->Checked(), TSetEnumTags{etPictureFileName});
}

TEST(FrameEntries, PrefixedEntriesSplitAndJoin) {
    // Entry and Prefix go in; Checked and Field are what the window shows, Saved is what is
    // written back. " MULTI + ALBUMARTISTS " gives a ticked box with "ALBUMARTISTS" and is saved
    // as "MULTI+ALBUMARTISTS": blanks are dropped, and "txxx" comes back in capitals.
    struct Case {
        QString Entry, Prefix;
        bool Checked;
        QString Field, Saved;
    } cases[] = {
        {"txxx+Period", "TXXX", true, "Period", "TXXX+Period"},
        {"TCOM", "TXXX", false, "TCOM", "TCOM"},
        {" MULTI + ALBUMARTISTS ", "MULTI", true, "ALBUMARTISTS", "MULTI+ALBUMARTISTS"},
        {"ALBUM ARTIST", "MULTI", false, "ALBUM ARTIST", "ALBUM ARTIST"},
    };
    for (const Case& c : cases) {
        const quorvel::TFrameEntry e = quorvel::SplitFrameEntry(c.Entry, c.Prefix);
        EXPECT_EQ(e.Checked, c.Checked) << c.Entry.toStdString();
        EXPECT_EQ(e.Field, c.Field);
        // Joining puts the prefix back only for a ticked entry, so "TCOM" stays as it is even
        // though TXXX was the prefix looked for.
        EXPECT_EQ(quorvel::JoinFrameEntry(e, c.Prefix), c.Saved);
    }
}

TEST(TagMappingWindow, EntriesShowTheirBoxesNumbersFollowAndSavingGivesTheTables) {
    {
        // Opened and read back: the same tables, no change.
        const TTagMapping def = TTagMapping::Defaults();
        TTagMappingForm plain(def);
        const TTagMapping back = plain.Result();
        EXPECT_FALSE(plain.MappingChanged());
        // Pointers to members let one loop compare the same table in both mappings.
        for (auto table : {&TTagMapping::Flac, &TTagMapping::Mp3, &TTagMapping::Wav, &TTagMapping::Aif, &TTagMapping::Wma}) {
            EXPECT_EQ((back.*table).Ids, (def.*table).Ids) << (def.*table).Section.toStdString();
            EXPECT_EQ((back.*table).LineSeparator, (def.*table).LineSeparator);
        }
    }
    TTagMapping m = TTagMapping::Defaults();
    // The small letters are meant: the entry must be understood, and its saved spelling
    // "TXXX+Period" must not count as a change when the window opens.
    m.Mp3.Ids[etEpoque] = "txxx+Period";
    m.Flac.Ids[etAlbumArtists] = "MULTI+ALBUMARTISTS";
    TTagMappingForm form(m);
    EXPECT_FALSE(form.MappingChanged());
    // The first argument selects the table: 0 is FLAC, 1 is MP3 and 2 is WAV, as the results at
    // the end confirm.
    EXPECT_EQ(form.Field(1, etEpoque)->currentText(), QStringLiteral("Period"));
    EXPECT_TRUE(form.Box(1, etEpoque)->isChecked());
    // Number and count name the same frame.
    form.Box(1, etTrackNumber)->setChecked(true);
    EXPECT_TRUE(form.Box(1, etTrackCount)->isChecked());
    // The count follows the number's text and is locked, so the two cannot be set to different
    // frames.
    form.Field(1, etCDNumber)->setEditText("TPOS");
    EXPECT_EQ(form.Field(1, etCDCount)->currentText(), QStringLiteral("TPOS"));
    EXPECT_FALSE(form.Field(1, etCDCount)->isEnabled());
    EXPECT_TRUE(form.MappingChanged());
    // FLAC: album artists lose their MULTI prefix; artist's box is always ticked.
    form.Box(0, etAlbumArtists)->setChecked(false);
    EXPECT_TRUE(form.Box(0, etArtist)->isChecked());
    EXPECT_FALSE(form.Box(0, etArtist)->isEnabled());
    form.Separator(2)->setEditText("|");
    const TTagMapping r = form.Result();
    EXPECT_EQ(r.Mp3.Ids[etEpoque], QStringLiteral("TXXX+Period"));
    // The ticked box puts "TXXX+" before whatever the entry was, while the text of the field stays
    // the same.
    EXPECT_EQ(r.Mp3.Ids[etTrackNumber], "TXXX+" + m.Mp3.Ids[etTrackNumber]);
    EXPECT_EQ(r.Mp3.Ids[etCDCount], QStringLiteral("TPOS"));
    EXPECT_EQ(r.Flac.Ids[etAlbumArtists], QStringLiteral("ALBUMARTISTS"));
    EXPECT_EQ(r.Wav.LineSeparator, QStringLiteral("|"));
    // Tables and custom identifiers that were not touched have to come back exactly as they went
    // in.
    EXPECT_EQ(r.Wma.Ids, m.Wma.Ids);
    EXPECT_EQ(r.Custom.VorbisId, m.Custom.VorbisId);
}

TEST(CompositionMaps, DisplayInTheMapsOrderWithItsJoiner) {
    // Letters stand for elements and brackets hold the joiner. Without brackets the language
    // supplies it: " or " for 1, " ou " for 2, nothing for 3. The "z" in "YzT" is no known letter
    // and is passed over, so "Year or Tonality" remains.
    struct Case {
        QString Map;
        int Language;
        QString Shown;
    } cases[] = {
        {"[ / ]CO", 1, "Catalog / Opus"},
        {"CO", 1, "Catalog or Opus"},
        {"CO", 2, "Catalogue ou Opus"},
        {"CO", 3, "CatalogOpus"},
        {"YzT", 1, "Year or Tonality"},
        {"", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quorvel::DisplayCompositionMap(c.Map, c.Language), c.Shown) << c.Map.toStdString();
}

TEST(CompositionMapChooser, OpensOnAMapAndSavesOnlyAMapThatMakesSense) {
    // The captions compared below are English, whatever a test run earlier has left behind.
    quorvel::SetLanguage(1);
    TMessages messages;
    TCompositionMapForm form("YT", "Custom 1: Work [WORK]");
    QStringList order;
    QList<bool> checked;
    for (int i = 0; i < form.Items()->count(); ++i) {
        order << form.Items()->item(i)->text();
        checked << (form.Items()->item(i)->checkState() == Qt::Checked);
    }
    // The elements of the map come first, in its order, and the others follow unticked.
    EXPECT_EQ(order, (QStringList{"Year", "Tonality", "Name", "Opus", "Rank", "Catalog", "Instruments", "NickName"}));
    EXPECT_EQ(checked, (QList<bool>{true, true, false, false, false, false, false, false}));
    EXPECT_EQ(form.Preview(), QStringLiteral("Year or Tonality"));

    // A drop moves the item, ticks and selects it.
    form.MoveItem(5, 0);
    // Row 5 was "Catalog". In row 0 and ticked it stands before Year and Tonality, so the letters
    // read C, Y, T.
    EXPECT_EQ(form.Map(), QStringLiteral("CYT"));
    // The second choice takes " - " when the delimiter is empty.
    form.AllChoice()->setChecked(true);
    EXPECT_EQ(form.Map(), QStringLiteral("[ - ]CYT"));
    EXPECT_EQ(form.Preview(), QStringLiteral("Catalog - Year - Tonality"));
    // Only the choice itself fills in " - ". A delimiter emptied afterwards stays empty and is
    // caught by Validate.
    form.Delimiter()->setEditText(QString());
    EXPECT_FALSE(form.Validate());
    // This map has a delimiter but no element, so it passes the first check and fails the second.
    form.SetMap("[;]");
    EXPECT_FALSE(form.Validate());
    // One message for each failed check, in that order; the valid map that follows must not add
    // another.
    EXPECT_EQ(messages.Shown, (QStringList{"The delimiter must be not null", "You must check at least one element"}));
    form.SetMap("[ / ]CO");
    EXPECT_TRUE(form.Validate());
    EXPECT_EQ(form.Map(), QStringLiteral("[ / ]CO"));
}

TEST(CustomTagsWindow, OnlyIdentifierEditsCountAsAMappingChange) {
    TCustomLabels labels = TCustomLabels::Defaults();
    TCustomTagsForm form("/music/lib.fdb", labels);
    // A caption is only text on the screen, and a composition map only decides what is displayed;
    // neither changes where a tag is stored in a file.
    form.Row(1).Caption->setText("Soloist");
    EXPECT_FALSE(form.MappingChanged());
    form.SetMap(0, "[ / ]CO");
    EXPECT_FALSE(form.MappingChanged());
    EXPECT_EQ(form.Row(0).MapText->text(), QStringLiteral("Catalog / Opus"));
    // Not each row has a plural field, so the pointer has to be tested before use.
    EXPECT_EQ(form.Row(3).Plural, nullptr);
    // One call sets the identifier for Vorbis, ID3v2 and WMA alike, as the three checks on the
    // result show.
    form.SetIdentifiers(1, "SOLOIST");
    EXPECT_TRUE(form.MappingChanged());
    const TCustomLabels r = form.Result();
    EXPECT_EQ(r.Caption[1], QStringLiteral("Soloist"));
    EXPECT_EQ(r.VorbisId[1], QStringLiteral("SOLOIST"));
    EXPECT_EQ(r.Id3v2Id[1], QStringLiteral("SOLOIST"));
    EXPECT_EQ(r.WmaId[1], QStringLiteral("SOLOIST"));
    EXPECT_EQ(r.CompositionMap[0], QStringLiteral("[ / ]CO"));
    EXPECT_EQ(r.VorbisId[2], labels.VorbisId[2]);
}

TEST(EditWindows, FrenchTextsFollowTheLanguageSwitch) {
    TEditOneFilesInfoForm form;
    TTagMappingForm mapping(TTagMapping::Defaults());
    // The windows already exist when the language changes, so their texts turn French only through
    // Retranslate, which is called on the field frame as well.
    quorvel::SetLanguage(2);
    form.Fields()->Retranslate();
    form.Retranslate();
    mapping.Retranslate();
    EXPECT_EQ(form.Fields()->Tabs()->tabText(0), QStringLiteral("Étiquettes Audio"));
    EXPECT_EQ(mapping.windowTitle(), QStringLiteral("Mappage des étiquettes"));
    EXPECT_EQ(quorvel::DisplayCompositionMap("CO", quorvel::Language()), QStringLiteral("Catalogue ou Opus"));
    // Put back because later tests in the same run look for English captions.
    quorvel::SetLanguage(1);
    form.Fields()->Retranslate();
    EXPECT_EQ(form.Fields()->Tabs()->tabText(0), QStringLiteral("Audio Tags"));
}

// The five windows drawn in English and in French: every one draws, and the
// two languages differ on screen. With QUORVEL_SCREENSHOTS_DIR set the
// pictures are kept there for a look.
TEST(EditWindows, DrawInBothLanguages) {
    const QString keep = qEnvironmentVariable("QUORVEL_SCREENSHOTS_DIR");
    TAudioDataRead r;
    r.FilePath = "/music/Bach/Goldberg/01 Aria.flac";
    r.AudioType = "FLAC";
    r.Tag(etTitle) = "Aria";
    r.Tag(etComposer) = "Bach, Johann Sebastian";
    r.Tag(etAlbumArtists) = "Glenn Gould";
    r.Tag(etRating) = "4";
    // English has to come first, since the French pass compares with the pictures it stored.
    for (int lang : {1, 2}) {
        quorvel::SetLanguage(lang);
        TEditOneFilesInfoForm one;
        one.Open(r);
        TEditManyFilesInfoForm many;
        many.Open(r);
        many.Fields()->SetChecked({etComposer});
        TTagMappingForm mapping(TTagMapping::Defaults());
        TCustomTagsForm custom("/music/QUORVELMIXED.FDB", TCustomLabels::Defaults());
        TCompositionMapForm chooser("[ / ]CO", "Custom 1: Work [WORK]");
        const std::pair<QWidget*, const char*> windows[] = {
            {&one, "one_file"}, {&many, "many_files"}, {&mapping, "tag_mapping"}, {&custom, "custom_tags"},
            {&chooser, "composition_map"}};
        // Static so that the pictures outlive one pass of the language loop; the windows
        // themselves are built anew in each pass.
        static QMap<QString, QImage> english;
        for (const auto& [w, name] : windows) {
            // The windows are never shown, so they are given their proper size before they are
            // drawn into an image.
            w->adjustSize();
            const QImage img = w->grab().toImage();
            ASSERT_FALSE(img.isNull()) << name;
            if (!keep.isEmpty())
                img.save(QStringLiteral("%1/%2_%3.png").arg(keep, name, lang == 1 ? "en" : "fr"));
            if (lang == 1)
                english[name] = img;
            else
                EXPECT_NE(english[name], img) << name << " looks the same in French";
        }
    }
    quorvel::SetLanguage(1);
}
