// The maintenance commands as the main window calls them (questions,
// progress window, messages) on a real library through the library worker,
// the re-index choice window and the copy/convert wizard. Screenshots of the
// windows in English and French go to <build>/screens/maint/.
#include "AppContext.h"
#include "Language.h"
#include "LibTestEnv.h"
#include "LibraryWorker.h"
#include "LoopInteruptionForm.h"
#include "Translate.h"
#include "convert/CopyConvertWizard.h"
#include "maint/MaintenanceCommands.h"
#include "maint/ReindexChoiceForm.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using quorvel::context::TAppContext;
using quorvel::context::TLibraryWorker;
using namespace quorvel::ui;

namespace {

// Creates the folder on each call; mkpath() also succeeds when it already exists. The macro must
// be a string literal, since it is joined to the path at compile time.
QString shotsFolder() {
    const QString dir = QStringLiteral(QUORVEL_TEST_BINARY_DIR "/screens/maint/");
    QDir().mkpath(dir);
    return dir;
}

// Events run after show() so that the layout and the first painting are done before the grab. The
// language picks the suffix, so one name gives two pictures. The widget stays shown afterwards,
// which the re-index test needs for its visibility check.
void shoot(QWidget& fWidget, const QString& fName) {
    fWidget.show();
    QApplication::processEvents();
    fWidget.grab().save(shotsFolder() + fName +
                        (quorvel::Language() == 2 ? QStringLiteral("-fr.png") : QStringLiteral("-en.png")));
}

// Messages shown, and the answers the questions get (Yes by default).
struct TMessages {
    QStringList Shown;
    // Taken from the front, one for each message of whatever kind, so a plain notice uses one up
    // as well. Once the list is empty each question gets Yes.
    QList<bool> Answers;
    quorvel::TMessageHandler Handler() {
        // The handler keeps a pointer to this object, which must therefore outlive whatever holds
        // the handler.
        return [this](quorvel::TMessageKind, const QString& fText) {
            Shown << fText;
            return Answers.isEmpty() ? true : Answers.takeFirst();
        };
    }
};

// Runs the commands on a library of three tracks: Aria in Bach, Gigue in Bach/Sub and Gnossienne
// in Satie. SetUp scans them with the test's own connection, closes it and lets the worker open
// the same file; Cmd then works through the context. Messages and answers go through M.
class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the scan and the context, so that cache files looked up through this variable
        // land in the test's folder.
        qputenv("XDG_CACHE_HOME", (E.Folder() + QStringLiteral("/cache")).toUtf8());
        libtest::WriteSettings({E.Music()});
        libtest::MakeTrack(E.Music() + QStringLiteral("/Bach/01.flac"),
                           {{etComposer, "Bach"}, {etTitle, "Aria"}});
        libtest::MakeTrack(E.Music() + QStringLiteral("/Bach/Sub/02.flac"),
                           {{etComposer, "Bach"}, {etTitle, "Gigue"}});
        libtest::MakeTrack(E.Music() + QStringLiteral("/Satie/01.flac"),
                           {{etComposer, "Satie"}, {etTitle, "Gnossienne"}});
        ASSERT_TRUE(E.Man->ScanFiles(true, true, false));
        // The worker's connection is the only one (a compaction replaces the file).
        E.Man.reset();
        E.DB->DisConnect();
        Ctx = std::make_unique<TAppContext>(TAppContext::TKind::Player, M.Handler());
        // The context and the worker each take a handler. Both get M's, so their messages end up
        // in one list in the order shown.
        Ctx->Worker().SetMessageHandler(M.Handler());
        // Made before Open(), because the answer comes later through this signal; its second
        // argument tells whether the connection succeeded.
        QSignalSpy opened(&Ctx->Worker(), &TLibraryWorker::ConnectionChanged);
        Ctx->Worker().Open(E.LibFile);
        ASSERT_TRUE(opened.wait(60000));
        ASSERT_TRUE(opened.last().at(1).toBool());
        Cmd = std::make_unique<TMaintenanceCommands>(*Ctx);
    }
    // Cmd was built on the context, so it goes first.
    void TearDown() override {
        Cmd.reset();
        Ctx.reset();
    }
    // Opens the test's own connection only for the query and closes it again, so that the worker's
    // is the only one when the next command runs.
    QStringList titles() {
        E.DB->Connect();
        const QStringList t = E.AllTitles();
        E.DB->DisConnect();
        return t;
    }

    libtest::TLibEnv E;
    // Declared before Ctx, so it is destroyed after the context that holds its handler.
    TMessages M;
    std::unique_ptr<TAppContext> Ctx;
    std::unique_ptr<TMaintenanceCommands> Cmd;
    QWidget Owner;
};

} // namespace

TEST(ReindexChoice, ListsTheTagsCheckedAndRefusesAnEmptyChoice) {
    TMessages m;
    // The handler is in force while this object lives; m is declared first and so outlives it.
    const quorvel::TMessageScope scope(m.Handler());
    TReindexChoiceForm form;
    auto* list = form.findChild<QListWidget*>(QStringLiteral("tagList"));
    ASSERT_EQ(list->count(), 13);
    EXPECT_EQ(list->item(0)->text().toStdString(), "Composer");
    EXPECT_EQ(form.windowTitle().toStdString(), "Re-index Library");
    EXPECT_EQ(form.height(), 400);
    TSetEnumTags all;
    for (TEnumTags t : TReindexChoiceForm::ListedTags())
        all.Include(t);
    EXPECT_EQ(form.Checked(), all);
    // With only Artist unchecked, inverting leaves only Artist checked: 12 of 13 become 1 of 13.
    form.SetChecked(etArtist, false);
    form.Invert();
    TSetEnumTags artist;
    artist.Include(etArtist);
    EXPECT_EQ(form.Checked(), artist);
    shoot(form, QStringLiteral("reindex"));
    // Nothing checked: "Proceed" says so and the window stays.
    form.CheckAll(false);
    form.findChild<QPushButton*>(QStringLiteral("proceedButton"))->click();
    EXPECT_EQ(m.Shown, QStringList{"Please check at least one field"});
    EXPECT_TRUE(form.isVisible());
    // 0 is the result of a dialog that was not accepted, so "Proceed" did not close it behind the
    // message.
    EXPECT_EQ(form.result(), 0);
    // The open window changes its title and tag names itself; it is not built again.
    SwitchLanguage(2);
    EXPECT_EQ(list->item(0)->text().toStdString(), "Compositeur");
    EXPECT_EQ(form.windowTitle().toStdString(), "Réindexer la bibliothèque");
    form.CheckAll(true);
    shoot(form, QStringLiteral("reindex"));
    // The language belongs to the process, so it is set back for the tests that follow.
    SwitchLanguage(1);
}

TEST_F(Commands, RemoveSelectedFoldersAsksThenRemovesOnlyThoseFolders) {
    QSignalSpy changed(Cmd.get(), &TMaintenanceCommands::LibraryChanged);
    // Without paths a notice appears and no question is asked.
    Cmd->RemoveSelectedFolders(&Owner, {});
    EXPECT_EQ(M.Shown, QStringList{"Please select some tracks"});
    M.Shown.clear();
    M.Answers = {false};
    const QString bach = E.Music() + QStringLiteral("/Bach");
    // The same file given twice asks one question, with its folder as entry 1.
    Cmd->RemoveSelectedFolders(&Owner,
                               {bach + QStringLiteral("/01.flac"), bach + QStringLiteral("/01.flac")});
    ASSERT_EQ(M.Shown.size(), 1);
    EXPECT_TRUE(
        M.Shown[0].contains(QStringLiteral("is going to remove the following folders\r\rWe are NOT deleting "
                                           "audio files\r\r1) ") +
                            bach + QStringLiteral("\r")))
        << M.Shown[0].toStdString();
    EXPECT_EQ(titles().size(), 3);
    Cmd->RemoveSelectedFolders(&Owner, {bach + QStringLiteral("/01.flac")});
    // Only Aria is gone. Gigue lies in Bach/Sub, so removing Bach does not reach into its
    // subfolders.
    EXPECT_EQ(titles(), (QStringList{"Gigue", "Gnossienne"}));
    // One signal for three calls: the empty list and the refused question must not report a
    // change.
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(Commands, DuplicatesVersionEmptyAndCompact) {
    Cmd->RemoveDuplicateEntries(&Owner);
    Cmd->LibraryVersion(&Owner);
    EXPECT_EQ(M.Shown, (QStringList{"No duplicate entries", "Library version: 5.0.20"}));
    M.Shown.clear();
    // "No" keeps the library; "Yes" empties it (then compacts it).
    M.Answers = {false};
    Cmd->EmptyLibrary(&Owner);
    EXPECT_EQ(titles().size(), 3);
    // The progress window of the compaction, in English then in French.
    for (int lang : {1, 2}) {
        SwitchLanguage(lang);
        bool shot = false;
        QTimer poll;
        // CompactLibrary() blocks in a modal window, so the picture is taken by a timer that fires
        // every 5 ms in that window's event loop. The flag limits it to one picture per language.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* form = qobject_cast<TLoopInteruptionForm*>(QApplication::activeModalWidget());
                form && !shot) {
                shot = true;
                shoot(*form, QStringLiteral("compact-progress"));
            }
        });
        poll.start(5);
        Cmd->CompactLibrary(&Owner);
        // Fails when the compaction ended without its progress window being seen.
        EXPECT_TRUE(shot);
    }
    SwitchLanguage(1);
    EXPECT_EQ(titles().size(), 3);
    // The compaction replaces the library file, so the worker must be connected again afterwards.
    EXPECT_TRUE(Ctx->Worker().IsConnected());
    M.Answers = {true};
    Cmd->EmptyLibrary(&Owner);
    EXPECT_TRUE(titles().isEmpty());
    // The refused question and the accepted one. The two compactions and the one that follows
    // emptying add no messages.
    EXPECT_EQ(M.Shown.size(), 2) << M.Shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(M.Shown.last().contains(QStringLiteral("is going to be cleared (emptied)")));
    // Reconstitute from a chosen folder: the previous path (undefined) is shown.
    M.Shown.clear();
    // Stands in for the folder picker, which would otherwise wait for a user.
    Cmd->ChooseFolders = [&](QWidget*, const QString&) {
        return QStringList{E.Music() + QStringLiteral("/Satie")};
    };
    // Two messages come up, and each takes one answer.
    M.Answers = {true, true};
    Cmd->ReconstituteLibrary(&Owner);
    // Only Satie was chosen, so Bach's two tracks are not brought back.
    EXPECT_EQ(titles(), QStringList{"Gnossienne"});
    ASSERT_EQ(M.Shown.size(), 2) << M.Shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(M.Shown[1].startsWith(QStringLiteral("The previous library path was:\r<Undefined>")))
        << M.Shown[1].toStdString();
}

TEST_F(Commands, WithoutALibraryTheGuardSpeaks) {
    QSignalSpy closed(&Ctx->Worker(), &TLibraryWorker::ConnectionChanged);
    Ctx->Worker().Disconnect();
    ASSERT_TRUE(closed.wait(30000));
    // Drops whatever the disconnection itself may have reported, so only the two commands are
    // checked.
    M.Shown.clear();
    Cmd->CompactLibrary(&Owner);
    Cmd->LibraryVersion(&Owner);
    EXPECT_EQ(M.Shown, (QStringList{"Sorry !\rYou have to be connected to the libary to proceed.",
                                    "No libraries connected"}));
}

// Follows the wizard from page to page, runs a real copy of two files, then switches to the mp3
// conversion without running it.
TEST(CopyWizard, PagesTargetsAndARun) {
    TMessages m;
    const quorvel::TMessageScope scope(m.Handler());
    const QString home = libtest::Home();
    const QString src = home + QStringLiteral("/wiz/music/a");
    libtest::MakeTrack(src + QStringLiteral("/1.flac"), {{etTitle, "One"}});
    libtest::MakeTrack(src + QStringLiteral("/2.mp3"), {{etTitle, "Two"}});
    // Relative sources start on the base folder page.
    {
        TFileManagerCopyWizForm rel({QStringLiteral("../music/a/1.flac")});
        EXPECT_EQ(rel.CurrentPage(), TFileManagerCopyWizForm::pgBase);
        // "../music/a/1.flac" seen from wiz/lists leads to wiz/music/a/1.flac, which is the
        // absolute path expected below.
        rel.SetBaseFolder(home + QStringLiteral("/wiz/lists"));
        rel.Next();
        EXPECT_EQ(rel.CurrentPage(), TFileManagerCopyWizForm::pgInput);
        EXPECT_EQ(rel.Manager().InputListConvertedToAbsolute, QStringList{src + QStringLiteral("/1.flac")});
    }
    // Absolute sources need no base folder, so the wizard opens directly on the input page.
    TFileManagerCopyWizForm wiz({src + QStringLiteral("/1.flac"), src + QStringLiteral("/2.mp3")});
    EXPECT_EQ(wiz.CurrentPage(), TFileManagerCopyWizForm::pgInput);
    for (int lang : {1, 2}) {
        SwitchLanguage(lang);
        shoot(wiz, QStringLiteral("wizard-input"));
    }
    SwitchLanguage(1);
    wiz.Next();
    ASSERT_EQ(wiz.CurrentPage(), TFileManagerCopyWizForm::pgTarget);
    wiz.Next(); // no target folder: said, and the page stays
    EXPECT_EQ(m.Shown, QStringList{"Target directory is empty"});
    EXPECT_EQ(wiz.CurrentPage(), TFileManagerCopyWizForm::pgTarget);
    const QString dst = home + QStringLiteral("/wiz/out/music");
    wiz.SetTargetFolder(dst);
    // Setting the folder already works out one target per source, before anything is copied.
    EXPECT_EQ(wiz.TargetList().size(), 2);
    for (int lang : {1, 2}) {
        SwitchLanguage(lang);
        shoot(wiz, QStringLiteral("wizard-target"));
    }
    SwitchLanguage(1);
    wiz.Next();
    ASSERT_EQ(wiz.CurrentPage(), TFileManagerCopyWizForm::pgAction);
    // The run finishes later and reports through this signal, so the spy must exist before
    // Execute().
    QSignalSpy finished(&wiz, &TFileManagerCopyWizForm::Finished);
    m.Shown.clear();
    wiz.Execute();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(finished.first().at(0).toBool());
    const QStringList lines = wiz.ProgressLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("2 Success: Copy target"))) << lines[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(wiz.Manager().OutputList.value(0)));
    EXPECT_EQ(m.Shown, QStringList{"Done !"});
    for (int lang : {1, 2}) {
        SwitchLanguage(lang);
        shoot(wiz, QStringLiteral("wizard-action"));
    }
    SwitchLanguage(1);
    // "Convert to mp3" shows the quality, the metadata options and the warning.
    auto* warning = wiz.findChild<QLabel*>(QStringLiteral("convertWarning"));
    // isHidden() looks at the label's own setting, so the answer does not depend on whether the
    // page around it is on screen.
    EXPECT_TRUE(warning->isHidden());
    // The button is found by its English caption, which is why the language was set back just
    // before.
    for (QRadioButton* r : wiz.findChildren<QRadioButton*>())
        if (r->text() == QStringLiteral("Convert to mp3"))
            r->click();
    EXPECT_FALSE(warning->isHidden());
    EXPECT_TRUE(
        warning->text().startsWith(QStringLiteral("Due to a high demand on system resources converting\n")));
    for (int lang : {1, 2}) {
        SwitchLanguage(lang);
        shoot(wiz, QStringLiteral("wizard-convert"));
    }
    SwitchLanguage(1);
}
