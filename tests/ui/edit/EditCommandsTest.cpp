// "Edit tags manually" and "Undo edit" as the main window runs them: the files
// are read and written and the library patched on the library worker, the
// editors filled and driven as a user would.
#include "edit/CodeTreePicker.h"
#include "edit/EditFilesInfoForm.h"
#include "edit/TagEditCommands.h"
#include "edit/TagFieldsFrame.h"

#include "AppContext.h"
#include "AudioFile.h"
#include "Flavors.h"
#include "LibTestEnv.h"
#include "LibraryWorker.h"
#include "Settings.h"
#include "UserMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStandardItemModel>
#include <QTreeView>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using libtest::MakeTrack;
using quorvel::context::TAppContext;
using namespace quorvel::ui;

namespace {

// Runs the edit and undo commands against a small library of its own. The fixture writes two
// tagged files, scans them and opens the library on the context's worker; a test then calls
// EditTags, whose BeforeShow hook plays the user: it fills the form, and its answer saves (true)
// or cancels (false). The outcome is checked in the files' own tags, in the library's rows by SQL
// and in the signals or messages sent. One commands object carries the undo data and the
// remembered check boxes from one edit to the next, so the order of the steps in a test matters.
class EditCommands : public ::testing::Test {
protected:
    void SetUp() override {
        libtest::WriteSettings({E.Music()});
        // Composer and album are the same in both files, title and track number differ, so a form
        // opened on both has shared fields as well as fields without a common value.
        MakeTrack(M("1.flac"), {{etComposer, "Bach"}, {etAlbum, "Suites"}, {etTitle, "Prelude"}, {etTrackNumber, "1"}});
        MakeTrack(M("2.mp3"), {{etComposer, "Bach"}, {etAlbum, "Suites"}, {etTitle, "Gigue"}, {etTrackNumber, "2"}});
        ASSERT_TRUE(E.Man->ScanFiles(true, true, false));
        // The worker reports by signal, so the spy must be there before Open. wait() runs the
        // event loop until the report comes, for 60 seconds at most, and a failed ASSERT in SetUp
        // keeps the test body from running.
        QSignalSpy reported(&Ctx.Worker(), &quorvel::context::TLibraryWorker::ConnectionChanged);
        Ctx.Worker().Open(E.LibFile);
        ASSERT_TRUE(reported.wait(60000));
        ASSERT_TRUE(reported.last().at(1).toBool());
        Ctx.Settings().EmbedCoverMode = QStringLiteral("etnever");
    }
    QString M(const QString& fRel) const { return E.Music() + QLatin1Char('/') + fRel; }
    // Reads the file itself and not the library, so a tag that was patched only in the database
    // would show up here as a difference.
    QString FileTag(const QString& fPath, TEnumTags fTag) {
        TAudioDataRead r;
        EXPECT_TRUE(quorvel::GetTags(fPath, r, false));
        return r.Tag(fTag);
    }
    // setText alone does not emit textEdited, the signal QLineEdit keeps for typing, so it is
    // emitted by hand. The tag's field has to be a QLineEdit, as the cast gives null for any other
    // widget.
    static void Type(TEditFilesInfoForm& fForm, TEnumTags fTag, const QString& fText) {
        auto* e = qobject_cast<QLineEdit*>(fForm.Fields()->Field(fTag));
        e->setText(fText);
        emit e->textEdited(fText);
    }

    // Members are destroyed in reverse order: the window first, then the context with its worker,
    // and last the environment whose library the worker has open.
    libtest::TLibEnv E;
    TAppContext Ctx{TAppContext::TKind::Player};
    QWidget Window;
};

} // namespace

TEST_F(EditCommands, ManyFilesEditWritesFilesAndLibraryKeepsTheCheckMarksAndUndoes) {
    TTagEditCommands commands(Ctx, &Window);
    QSignalSpy edited(&commands, &TTagEditCommands::TagsEdited);
    QString shownAlbum;
    commands.BeforeShow = [&](TEditFilesInfoForm& fForm) {
        // Both files agree on "Suites", so it is shown; "Prelude" and "Gigue" differ, so the title
        // stays empty.
        shownAlbum = fForm.Fields()->FieldText(etAlbum);
        EXPECT_EQ(fForm.Fields()->FieldText(etTitle), QString());
        Type(fForm, etComposer, "J. S. Bach");
        return true;
    };
    ASSERT_TRUE(commands.EditTags({M("1.flac"), M("2.mp3")}));
    EXPECT_EQ(shownAlbum, QStringLiteral("Suites"));
    EXPECT_EQ(FileTag(M("1.flac"), etComposer), QStringLiteral("J. S. Bach"));
    // The title field was blank in the form, yet the file keeps its own title: a tag that is not
    // ticked is not written.
    EXPECT_EQ(FileTag(M("2.mp3"), etTitle), QStringLiteral("Gigue"));
    EXPECT_EQ(E.Strings("SELECT DISTINCT COMPOSER FROM TITLES"), QStringList{"J. S. Bach"});
    // COMPOSERS is a list of names apart from the track rows. The old "Bach" has to leave it once
    // no track uses it, or it would come back here as a second name.
    EXPECT_EQ(E.Strings("SELECT COMPOSER FROM COMPOSERS WHERE NDX <> 0"), QStringList{"J. S. Bach"});
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0][0].value<QList<qint64>>().size(), 2);
    EXPECT_EQ(commands.ManyChecks(), TSetEnumTags{etComposer});

    // The next many-files edit opens with the same boxes ticked.
    TSetEnumTags ticked;
    commands.BeforeShow = [&](TEditFilesInfoForm& fForm) {
        // Read before anything is typed, so the tick on the composer can only come from the edit
        // before.
        ticked = fForm.Fields()->Checked();
        return false; // cancelled
    };
    EXPECT_FALSE(commands.EditTags({M("1.flac"), M("2.mp3")}));
    EXPECT_EQ(ticked, TSetEnumTags{etComposer});
    // A cancelled edit leaves the last edit undoable.
    EXPECT_TRUE(commands.CanUndo());

    commands.BeforeShow = [&](TEditFilesInfoForm& fForm) {
        Type(fForm, etAlbum, "Cello Suites");
        return true;
    };
    // This edit takes the place of the composer edit as the one that can be undone.
    ASSERT_TRUE(commands.EditTags({M("1.flac"), M("2.mp3")}));
    EXPECT_EQ(E.Strings("SELECT DISTINCT ALBUM FROM TITLES"), QStringList{"Cello Suites"});
    QSignalSpy undone(&commands, &TTagEditCommands::EditUndone);
    ASSERT_TRUE(commands.UndoLastEdit());
    EXPECT_EQ(FileTag(M("2.mp3"), etAlbum), QStringLiteral("Suites"));
    EXPECT_EQ(E.Strings("SELECT DISTINCT ALBUM FROM TITLES"), QStringList{"Suites"});
    ASSERT_EQ(undone.size(), 1);
    EXPECT_TRUE(undone[0][0].value<TSetEnumTags>().Contains(etAlbum));
    // The composer edit still stands at this point, but undo goes back one edit and no further.
    EXPECT_FALSE(commands.UndoLastEdit()) << "once only";
}

TEST_F(EditCommands, OneFileEditShowsTheFileAndWritesWhatChanged) {
    TTagEditCommands commands(Ctx, &Window);
    QString title;
    commands.BeforeShow = [&](TEditFilesInfoForm& fForm) {
        title = fForm.windowTitle();
        EXPECT_EQ(fForm.Fields()->FieldText(etTitle), QStringLiteral("Gigue"));
        Type(fForm, etTitle, "Gigue (da capo)");
        return true;
    };
    ASSERT_TRUE(commands.EditTags({M("2.mp3")}));
    EXPECT_EQ(title, M("2.mp3"));
    EXPECT_EQ(FileTag(M("2.mp3"), etTitle), QStringLiteral("Gigue (da capo)"));
    // The outer parentheses are needed: without them the macro would take the comma inside the
    // braces as the start of another argument.
    EXPECT_EQ(E.Strings("SELECT TITLE FROM TITLES ORDER BY TITLE"), (QStringList{"Gigue (da capo)", "Prelude"}));
    // "capo" occurs only in the new title, so one hit means that the search finds the edited text
    // without a new scan.
    EXPECT_EQ(E.Man->SetSearchParametersNew2("capo"), 1);
    ASSERT_TRUE(commands.UndoLastEdit());
    EXPECT_EQ(FileTag(M("2.mp3"), etTitle), QStringLiteral("Gigue"));

    // Nothing changed: nothing written, nothing to undo.
    commands.BeforeShow = [](TEditFilesInfoForm&) { return true; };
    // Saving an unchanged form gives false, just as cancelling does. The bits of the tags taken as
    // changed are printed if this fails.
    EXPECT_FALSE(commands.EditTags({M("2.mp3")})) << commands.LastResult().Changed.Bits();
}

TEST_F(EditCommands, TheQuestionAboutThePlayingFileCanCancelTheEdit) {
    TTagEditCommands commands(Ctx, &Window);
    // Only the part after the music folder ends up in capitals, as in "1.FLAC" for "1.flac", so
    // the playing file has to be recognised whatever the case of its name.
    commands.SetPlayingFile(M("1.flac").toUpper().replace(E.Music().toUpper(), E.Music()));
    bool opened = false;
    commands.BeforeShow = [&](TEditFilesInfoForm&) {
        opened = true;
        return false;
    };
    // The question window is answered "No" (Escape) as soon as it shows.
    QTimer::singleShot(200, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_FALSE(commands.EditTags({M("1.flac")}));
    EXPECT_FALSE(opened);
    // Not asked any more once "Don't show this message again" is off in the settings.
    Ctx.Settings().MsgStopEditing = false;
    // The hook cancels too, so the result is false both times; only "opened" tells a refused
    // question from a cancelled form.
    EXPECT_FALSE(commands.EditTags({M("1.flac")}));
    EXPECT_TRUE(opened);
}

// The picture chosen in the editor under each embed choice, and its removal.
TEST_F(EditCommands, CoversAreEmbeddedKeptOutsideOrRemovedAsTheChoiceSays) {
    const QString cover = E.Folder() + "/front.png";
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::green);
    ASSERT_TRUE(img.save(cover));
    auto embedded = [](const QString& fPath) {
        QByteArray bytes;
        return quorvel::GetEmbeddedCover(fPath, bytes) && !bytes.isEmpty();
    };
    TTagEditCommands commands(Ctx, &Window);
    // A picture that is refused returns false and so cancels the edit, which the ASSERT on
    // EditTags then reports.
    commands.BeforeShow = [&](TEditFilesInfoForm& fForm) { return fForm.Fields()->TakePictureFile(cover); };

    // Never: the path is written as a tag, nothing embedded.
    Ctx.Settings().EmbedCoverMode = QStringLiteral("etnever");
    ASSERT_TRUE(commands.EditTags({M("1.flac")}));
    EXPECT_EQ(FileTag(M("1.flac"), etPictureFileName), cover);
    EXPECT_FALSE(embedded(M("1.flac")));

    // Always: embedded in every file without a question; the rows get the cover.
    Ctx.Settings().EmbedCoverMode = QStringLiteral("etallways");
    QStringList asked;
    // Answers "Yes" to whatever is asked until the test ends, so it also serves the removal
    // further down.
    quorvel::TMessageScope answers([&](quorvel::TMessageKind, const QString& fText) {
        asked << fText;
        return true;
    });
    // 1.flac already names this very picture from the step before; choosing it again must still
    // embed it.
    ASSERT_TRUE(commands.EditTags({M("1.flac"), M("2.mp3")}));
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    EXPECT_TRUE(embedded(M("1.flac")));
    EXPECT_TRUE(embedded(M("2.mp3")));
    EXPECT_EQ(E.Ints("SELECT COUNT(*) FROM TITLES WHERE MD5 <> 'N/A'"), QList<qint64>{2});

    // Deleting the picture of a file with an embedded cover asks, and "Yes" removes it.
    commands.BeforeShow = [&](TEditFilesInfoForm& fForm) {
        // The button is found by its English caption, so English has to be the language in force.
        for (QPushButton* b : fForm.Fields()->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Delete Cover"))
                b->click();
        return true;
    };
    ASSERT_TRUE(commands.EditTags({M("2.mp3")}));
    // The list was still empty after the embedding step, so the single entry is the question about
    // the removal.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("Do you want to remove the cover"));
    EXPECT_FALSE(embedded(M("2.mp3")));
    EXPECT_TRUE(embedded(M("1.flac")));
}

// A code given to two names is told once after the edit that does it, and
// after an undo that puts such a name back.
TEST_F(EditCommands, DuplicateCodesAreToldAfterAnEditAndAfterAnUndo) {
    QStringList warnings;
    quorvel::TMessageScope messages([&](quorvel::TMessageKind, const QString& fText) {
        if (fText.startsWith("Warning!\n\n"))
            warnings << fText;
        return true;
    });
    TTagEditCommands commands(Ctx, &Window);
    // Picks one value into the instruments of one file and saves. The hook refers to fValue, which
    // lives only as long as this call, so each use sets a fresh hook.
    auto instruments = [&](const QString& fFile, const QString& fValue) {
        commands.BeforeShow = [&](TEditFilesInfoForm& fForm) {
            fForm.Fields()->PickInto(etInstruments, fValue);
            return true;
        };
        return commands.EditTags({fFile});
    };
    ASSERT_TRUE(instruments(M("1.flac"), "(20.01) Strings>Violin"));
    EXPECT_TRUE(warnings.isEmpty());
    // Code 20.01 now stands for both "Strings>Violin" and "Geige", which brings the first warning.
    ASSERT_TRUE(instruments(M("2.mp3"), "(20.01) Geige"));
    ASSERT_EQ(warnings.size(), 1) << warnings.join('|').toStdString();
    EXPECT_TRUE(warnings[0].contains("(20.01) Geige"));
    ASSERT_TRUE(instruments(M("2.mp3"), "(21.01) Geige"));
    EXPECT_EQ(warnings.size(), 1) << "the code has one name again";

    // Takes back only the move to 21.01, so 20.01 has two names again and the count goes from one
    // to two.
    ASSERT_TRUE(commands.UndoLastEdit());
    EXPECT_EQ(FileTag(M("2.mp3"), etInstruments), QStringLiteral("(20.01) Geige"));
    ASSERT_EQ(warnings.size(), 2) << warnings.join('|').toStdString();
    EXPECT_TRUE(warnings[1].contains("(20.01) Strings>Violin"));
}

// The genre button of an editor opens the picker of the current flavor's
// list joined with the library's genres; the pick goes into the field.
TEST_F(EditCommands, TheGenrePickerJoinsTheFlavorsListAndTheLibrarysGenres) {
    Ctx.Flavors().LoadFromSettings({"Classical"}, 0);
    const QString flavorFile = Ctx.Flavors().DataFileName("Classical");
    QDir().mkpath(QFileInfo(flavorFile).path());
    // Baroque hangs below Classical through PARENTCODE 03. The ROOT row only anchors the tree and
    // is not among the captions offered later.
    ASSERT_TRUE(libtest::WriteFile(flavorFile, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>\r\n<STYLES>\r\n"
                                               "<ROW CODE=\"00\" STYLE=\"ROOT\" PARENTCODE=\"00\"/>\r\n"
                                               "<ROW CODE=\"03\" STYLE=\"Classical\" PARENTCODE=\"00\"/>\r\n"
                                               "<ROW CODE=\"03.01\" STYLE=\"Baroque\" PARENTCODE=\"03\"/>\r\n"
                                               "</STYLES>\r\n</root>\r\n"));
    TTagEditCommands commands(Ctx, &Window);
    commands.BeforeShow = [&](TEditFilesInfoForm& fForm) {
        // "Opera" is not in the flavor's list, so the picker can only get it from the library,
        // which this edit puts it into.
        Type(fForm, etGenre, "Opera");
        return true;
    };
    ASSERT_TRUE(commands.EditTags({M("2.mp3")}));

    QStringList offered;
    commands.BeforeShow = [&](TEditFilesInfoForm& fForm) {
        // Has to be started before the click, which returns only when the modal picker closes. The
        // references it holds stay good because it fires inside that click.
        QTimer::singleShot(50, [&] {
            auto* picker = qobject_cast<TCodeTreePicker*>(QApplication::activeModalWidget());
            if (!picker) {
                ADD_FAILURE() << "no picker";
                return;
            }
            // The wildcard with -1 hits and the recursive flag collects the captions of all
            // levels, a parent before its children.
            const QModelIndexList all = picker->Model()->match(picker->Model()->index(0, 0), Qt::DisplayRole, "*", -1,
                                                               Qt::MatchWildcard | Qt::MatchRecursive);
            for (const QModelIndex& i : all)
                offered << i.data().toString();
            // "offered" and "all" run in parallel, so the position of "Baroque", 1, is also that
            // of its index.
            picker->View()->setCurrentIndex(all.value(offered.indexOf("Baroque")));
            QTest::keyClick(picker->View(), Qt::Key_Return);
        });
        fForm.findChild<QPushButton*>("BTGenre")->click();
        return true;
    };
    ASSERT_TRUE(commands.EditTags({M("1.flac")}));
    EXPECT_EQ(offered, (QStringList{"Classical", "Baroque", "Opera"}));
    // The field gets the full value with code and path, not the caption alone. It sorts first
    // because "(" comes before letters.
    EXPECT_EQ(E.Strings("SELECT GENRE FROM TITLES ORDER BY GENRE"),
              (QStringList{"(03.01) Classical>Baroque", "Opera"}));
}
