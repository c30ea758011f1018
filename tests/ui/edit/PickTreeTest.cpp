// The genre, instrument and period pickers as a user drives them: the tree
// model, a double-click or Enter choosing, type-ahead, several instruments at
// once; the editors putting the pick into the field. The frame list of the
// tag mapping window from Mp3FramesDoc.bin beside the program, and the tag
// mapping of CustomLabels.ini in force from the context's start.
#include "edit/CodeTreePicker.h"
#include "edit/EditFilesInfoForm.h"
#include "edit/TagFieldsFrame.h"
#include "edit/TagMappingForm.h"

#include "AppContext.h"
#include "FrameDocs.h"
#include "IniFile.h"
#include "LibTestEnv.h"
#include "LibrarySession.h"
#include "Settings.h"
#include "TagMapping.h"
#include "UserMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace quorvel::ui;
using quorvel::library::TPickEntry;
using quorvel::library::TPickTree;

namespace {

// Checks the pickers from the tree they are given to the field that takes the pick, then the frame
// list and the custom labels read from files. Two small trees built by hand take the place of a
// library. A picker opened by an editor is modal: the steps for it must be set up with
// WhenPickerShows before ClickPick, whose click returns only when the picker has closed. The last
// two tests write files that the program itself reads and change the mapping in force, so they
// clean up after themselves.
TPickTree Genres() {
    return TPickTree{etGenre,
                     {TPickEntry{"03", "Classical", "(03) Classical", -1},
                      TPickEntry{"03.01", "Baroque", "(03.01) Classical>Baroque", 0},
                      TPickEntry{"03.02", "Romantic", "(03.02) Classical>Romantic", 0},
                      TPickEntry{"05", "Jazz", "(05) Jazz", -1}, TPickEntry{"", "Folk", "Folk", -1}}};
}

// An entry holds its code, its caption, the value for the field and the position of its parent in
// the list, -1 at the top: the 0 of Violin points to Strings. Without a code the value is the bare
// name, as for "Piano".
TPickTree Instruments() {
    return TPickTree{etInstruments,
                     {TPickEntry{"20", "Strings", "(20) Strings", -1},
                      TPickEntry{"20.01", "Violin", "(20.01) Strings>Violin", 0},
                      TPickEntry{"20.02", "Cello", "(20.02) Strings>Cello", 0},
                      TPickEntry{"", "Piano", "Piano", -1}}};
}

// Looks through all levels for the exact caption and gives an invalid index when there is none.
QModelIndex Find(const TCodeTreePicker& fPicker, const QString& fCaption) {
    const QModelIndexList hits = fPicker.Model()->match(fPicker.Model()->index(0, 0), Qt::DisplayRole, fCaption, 1,
                                                        Qt::MatchExactly | Qt::MatchRecursive);
    return hits.value(0);
}

// Runs fDrive on the picker once it shows (modal), then lets the caller go on.
void WhenPickerShows(std::function<void(TCodeTreePicker&)> fDrive) {
    // fDrive is copied into the timer because this function returns long before the timer fires.
    QTimer::singleShot(50, [fDrive] {
        auto* picker = qobject_cast<TCodeTreePicker*>(QApplication::activeModalWidget());
        if (!picker) {
            ADD_FAILURE() << "no picker shown";
            // Some other modal window may be up instead. Escape closes it, or the click that
            // opened it would never return and the test would hang.
            if (QWidget* w = QApplication::activeModalWidget())
                QTest::keyClick(w, Qt::Key_Escape);
            return;
        }
        fDrive(*picker);
    });
}

void ClickPick(TEditFilesInfoForm& fForm, TEnumTags fTag) {
    // The buttons are named "BT" plus the tag's XML name, as in "BTGenre".
    auto* b = fForm.Fields()->findChild<QPushButton*>(QStringLiteral("BT") + quorvel::TagXmlName(fTag));
    ASSERT_NE(b, nullptr);
    b->click();
}

} // namespace

TEST(CodeTreePicker, TheModelIsTheTreeAndADoubleClickEnterOrTypingChooses) {
    {
        TCodeTreePicker picker(Genres(), "Genre");
        QStandardItemModel& m = *picker.Model();
        ASSERT_EQ(m.rowCount(), 3);
        EXPECT_EQ(m.index(0, 0).data().toString(), QStringLiteral("Classical"));
        EXPECT_EQ(m.index(0, 1).data().toString(), QStringLiteral("03"));
        ASSERT_EQ(m.rowCount(m.index(0, 0)), 2);
        // The caption is what is shown; the value with code and path sits behind ValueRole on the
        // same item.
        EXPECT_EQ(m.index(1, 0, m.index(0, 0)).data(TCodeTreePicker::ValueRole).toString(),
                  QStringLiteral("(03.02) Classical>Romantic"));
        EXPECT_EQ(m.index(2, 0).data(TCodeTreePicker::ValueRole).toString(), QStringLiteral("Folk"));
        EXPECT_FALSE(picker.Multi());
        EXPECT_TRUE(picker.View()->isExpanded(m.index(0, 0)));

        picker.show();
        // The window must really be on screen, or the place of the row and the mouse events aimed
        // at it would mean nothing.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        const QModelIndex baroque = Find(picker, "Baroque");
        const QPoint at = picker.View()->visualRect(baroque).center();
        // Mouse events go to the viewport, which is the widget that receives them in an item view.
        QTest::mouseClick(picker.View()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(picker.View()->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(picker.Chosen(), QStringList{"(03.01) Classical>Baroque"});
    }
    {
        // Typing the start of a caption moves to it (children too); Enter chooses.
        TCodeTreePicker picker(Genres(), "Genre");
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        // "rom" finds a child although it is typed in small letters, and only moves the selection:
        // nothing is accepted before Enter.
        QTest::keyClicks(picker.View(), "rom");
        EXPECT_EQ(picker.View()->currentIndex().data().toString(), QStringLiteral("Romantic"));
        EXPECT_NE(picker.result(), QDialog::Accepted);
        QTest::keyClick(picker.View(), Qt::Key_Return);
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(picker.Chosen(), QStringList{"(03.02) Classical>Romantic"});
    }
}

TEST(CodeTreePicker, InstrumentsAreTickedSeveralAtOnceElseTheFocusedOneCounts) {
    TCodeTreePicker picker(Instruments(), "Instruments");
    ASSERT_TRUE(picker.Multi());
    picker.View()->setCurrentIndex(Find(picker, "Strings"));
    // With no box ticked the current item is the choice.
    EXPECT_EQ(picker.Chosen(), QStringList{"(20) Strings"});
    picker.Model()->setData(Find(picker, "Piano"), Qt::Checked, Qt::CheckStateRole);
    picker.Model()->setData(Find(picker, "Violin"), Qt::Checked, Qt::CheckStateRole);
    // Piano was ticked first but stands below Violin, so the tree decides the order. "Strings" is
    // still the current item and no longer counts once a box is ticked.
    EXPECT_EQ(picker.Chosen(), (QStringList{"(20.01) Strings>Violin", "Piano"})) << "in the order shown";
}

TEST(CodeTreePicker, TheEditorsPutThePickIntoTheField) {
    QStringList shown;
    quorvel::TMessageScope messages([&](quorvel::TMessageKind, const QString& fText) {
        shown << fText;
        return false;
    });
    TEditManyFilesInfoForm form;
    int asked = 0;
    // Counts the trees asked for. Tags other than these two get an empty tree, which is the
    // "nothing to pick" case at the end.
    form.PickTree = [&](TEnumTags fTag) {
        ++asked;
        return fTag == etGenre ? Genres() : fTag == etInstruments ? Instruments() : TPickTree{fTag, {}};
    };
    form.PickValues = [](TEnumTags, const QString&) {
        ADD_FAILURE() << "the code tags use their pickers";
        return QStringList();
    };
    TAudioDataRead shared;
    shared.Tag(etGenre) = "(05) Jazz";
    shared.Tag(etInstruments) = "Piano";
    form.Open(shared);

    // The genre is replaced, its box ticked.
    WhenPickerShows([](TCodeTreePicker& fPicker) {
        fPicker.View()->setCurrentIndex(Find(fPicker, "Romantic"));
        // This is the Enter key of the number pad; the tests above use Return, and both have to
        // choose.
        QTest::keyClick(fPicker.View(), Qt::Key_Enter);
    });
    ClickPick(form, etGenre);
    EXPECT_EQ(form.Fields()->FieldText(etGenre), QStringLiteral("(03.02) Classical>Romantic"));
    EXPECT_TRUE(form.Fields()->CheckBox(etGenre)->isChecked());

    // Instruments: each ticked one the field lacks, as a new line.
    WhenPickerShows([](TCodeTreePicker& fPicker) {
        // Piano is already in the field and must not appear twice. The other two are added in the
        // order of the tree, Violin before Cello, not in the order ticked here.
        for (const char* name : {"Cello", "Piano", "Violin"})
            fPicker.Model()->setData(Find(fPicker, name), Qt::Checked, Qt::CheckStateRole);
        fPicker.accept();
    });
    ClickPick(form, etInstruments);
    EXPECT_EQ(form.Fields()->FieldText(etInstruments),
              QStringLiteral("Piano\n(20.01) Strings>Violin\n(20.02) Strings>Cello"));
    EXPECT_TRUE(form.Fields()->CheckBox(etInstruments)->isChecked());

    // Cancelling changes nothing; an empty picker says so.
    WhenPickerShows([](TCodeTreePicker& fPicker) { fPicker.reject(); });
    ClickPick(form, etGenre);
    EXPECT_EQ(form.Fields()->FieldText(etGenre), QStringLiteral("(03.02) Classical>Romantic"));
    // No steps are set up for this click, because an empty tree gives a message and no window.
    ClickPick(form, etEpoque);
    EXPECT_EQ(shown, QStringList{"Not found"});
    EXPECT_EQ(form.Fields()->FieldText(etEpoque), QString());
    // Two clicks on genre, one on instruments and one on the period: the tree is fetched anew each
    // time, also when the pick is cancelled.
    EXPECT_EQ(asked, 4);
}

TEST(FrameList, TheMappingWindowOffersTheFramesOfTheFileBesideTheProgram) {
    const QString file = quorvel::FrameDocFileName();
    // A file left by an earlier run would hide the built-in list, which is checked first.
    ASSERT_FALSE(QFile::exists(file)) << "left over";
    // Builds a new window on each call, so the second call sees the file written in between. Each
    // row becomes "frame=description".
    auto offered = [] {
        TTagMappingForm form(TTagMapping::Defaults());
        auto* model = qobject_cast<QStandardItemModel*>(form.Field(1, etComposer)->model());
        QStringList rows;
        for (int r = 0; model && r < model->rowCount(); ++r)
            rows << model->index(r, 0).data().toString() + '=' + model->index(r, 1).data().toString();
        return rows;
    };
    EXPECT_TRUE(offered().contains("TCOM=Composer")) << "the built-in list";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each entry is a frame with its English and its French text. The file is closed at the
        // end of the block, so the bytes are on disk before the window reads them.
        f.write(quorvel::FrameDocFileBytes({{"TCOM", "Composer (file)", "Compositeur"}, {"TOLY", "Lyricist", "Parolier"}}));
    }
    const QStringList fromFile = offered();
    // Removed before the check, so that a failure does not leave it for the next run.
    QFile::remove(file);
    // The file replaces the built-in list; it is not added to it.
    EXPECT_EQ(fromFile, (QStringList{"TCOM=Composer (file)", "TOLY=Lyricist"}));
}

TEST(StartupLabels, AContextPutsTheCustomLabelsAndFrameTablesOfItsLibraryInForce) {
    libtest::TLibEnv E;
    libtest::WriteSettings({E.Music()});
    // This context lives only for the one statement, to learn where the labels file is.
    const QString ini = quorvel::context::TAppContext(quorvel::context::TAppContext::TKind::Tool)
                            .Settings()
                            .CustomLabelsFileName();
    const QString settingsLibrary = TLibrarySession::ResolveLibraryFile(QString());
    {
        TCustomLabels labels = TCustomLabels::Defaults();
        // Three sets go into the same file under different library names, each with its own
        // caption, so the caption seen later tells which set was taken.
        labels.Caption[0] = "Soloist";
        labels.VorbisId[1] = "ORCHESTRA";
        ASSERT_TRUE(quorvel::WriteCustomLabels(ini, settingsLibrary, labels));
        labels.Caption[0] = "Conductor";
        ASSERT_TRUE(quorvel::WriteCustomLabels(ini, E.LibFile, labels));
        labels.Caption[0] = "Nobody";
        ASSERT_TRUE(quorvel::WriteCustomLabels(ini, "NONE", labels));
        TIniFile f(ini);
        // Loaded first so that saving keeps the label sets just written.
        ASSERT_TRUE(f.Load());
        f.WriteString("MP3", quorvel::TagIdentifier(etComposer), "TXXX+Komponist");
        ASSERT_TRUE(f.Save());
    }
    // Starts from the defaults, so what is found next was put there by the new context.
    quorvel::SetCurrentTagMapping(TTagMapping::Defaults());
    {
        quorvel::context::TAppContext player(quorvel::context::TAppContext::TKind::Player);
        EXPECT_EQ(quorvel::CurrentCustomCaption(0), QStringLiteral("Soloist"));
        const TTagMapping m = quorvel::CurrentTagMapping();
        EXPECT_EQ(m.Custom.VorbisId[1], QStringLiteral("ORCHESTRA"));
        EXPECT_EQ(m.Mp3.Id(etComposer), QStringLiteral("TXXX+Komponist"));
        // The entry was written for MP3 only, so WAV keeps its default frame.
        EXPECT_EQ(m.Wav.Id(etComposer), QStringLiteral("TCOM"));
        // The captions reach the editors' labels from the first window on.
        TTagFieldsFrame fields;
        QStringList labels;
        for (const QLabel* l : fields.findChildren<QLabel*>())
            labels << l->text();
        EXPECT_TRUE(labels.contains("Soloist"));
    }
    {
        // A tool opening another library takes that library's labels.
        quorvel::context::TAppContext tool(quorvel::context::TAppContext::TKind::Tool);
        // The caption changes from "Soloist" to "Conductor" only through this call, which has to
        // bring in the labels stored for that file.
        ASSERT_TRUE(tool.OpenLibrary(E.LibFile));
        EXPECT_EQ(quorvel::CurrentCustomCaption(0), QStringLiteral("Conductor"));
    }
    // The file and the mapping outlast the contexts, so both are reset for the tests that follow.
    QFile::remove(ini);
    quorvel::SetCurrentTagMapping(TTagMapping::Defaults());
}
