// The main window over a real library: its command table, fonts, languages,
// flavors, dropped files and files handed over by a second start.
#include "AppContext.h"
#include "AppFolders.h"
#include "Flavors.h"
#include "LibTestEnv.h"
#include "LibraryWorker.h"
#include "MainQuorvelPlayForm.h"
#include "PlayerController.h"
#include "ResultSetModel.h"
#include "Translate.h"
#include "Settings.h"
#include "Startup.h"
#include "UserMessages.h"
#include "grid/TitlesGrid.h"
#include "player/BarPlayerForm.h"
#include "player/PlayerPanel.h"
#include "player/PlayerToolBar.h"
#include "player/QueueView.h"
#include "shell/CommandTable.h"
#include "shell/SearchBox.h"
#include "shell/MainCommands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QTableView>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <optional>

using quorvel::context::TAppContext;
using quorvel::ui::TCommandKind;

namespace {

// Building the window is left to open(), so a test can first change the settings file and then see
// the window start from it. Messages end up in a list that the tests compare with the expected
// texts.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Whatever an earlier test left here would otherwise carry over, so this comes before the
        // first-start files are prepared.
        QDir(quorvel::DataFolder(QString::fromLatin1(quorvel::kAppName))).removeRecursively();
        quorvel::PrepareFirstStart();
        TQuorvelSettingsPlayer s(QString::fromLatin1(quorvel::kAppName));
        ASSERT_TRUE(s.ReadXml());
        // The change must reach the disk: the window is handed no settings object by the test, it
        // picks up what the file holds when it is built.
        s.AskFirstImport = false;
        ASSERT_TRUE(s.WriteXML());
        // The handler collects the text in place of a dialog and answers false to everything. A
        // test that needs a "Yes" puts its own scope in place of this one.
        scope.emplace([this](quorvel::TMessageKind, const QString& fText) {
            messages << fText;
            return false;
        });
    }
    // The connection is reported some time after the window is built. QSignalSpy::wait() counts
    // only signals that arrive during the wait, so this relies on the report coming through the
    // event loop and not from within the constructor.
    void open() {
        context.emplace(TAppContext::TKind::Player);
        window.emplace(*context);
        QSignalSpy reported(&*window, &TMainQuorvelPlayForm::ConnectionReported);
        ASSERT_TRUE(reported.wait(20000));
    }
    // The window was built on a reference to the context, so it has to go first. The message scope
    // is still in place here, which means that messages raised while the window is destroyed are
    // collected too.
    void TearDown() override {
        window.reset();
        context.reset();
    }

    // Declared before the scope whose handler appends to it: members are destroyed in reverse
    // order, so the list outlives the handler.
    QStringList messages;
    std::optional<quorvel::TMessageScope> scope;
    // Both are optional because they are built in open(), after SetUp has prepared the files.
    std::optional<TAppContext> context;
    std::optional<TMainQuorvelPlayForm> window;
};

// The menu of a "/"-separated path of English captions.
QMenu* menuAt(QMenuBar* fBar, const QString& fPath, const quorvel::ui::TMainCommands& fCommands) {
    QMenu* menu = nullptr;
    // Holds the entries among which the next part of the path is looked up: first the bar's own,
    // then those of the menu just found.
    QList<QAction*> level = fBar->actions();
    for (const QString& part : fPath.split(QLatin1Char('/'))) {
        // Cleared for each part, so that a missing submenu is not mistaken for its parent. With
        // "A/B" where only A exists, the second pass would otherwise end with A's menu still in
        // hand.
        menu = nullptr;
        // Captions are compared after translation, so an English path also finds its menu while
        // another language is shown. Entries without a menu of their own are passed over, and if
        // two menus share a caption the last one wins.
        for (QAction* a : level)
            if (a->menu() && a->text() == quorvel::TrText(part.toUtf8().constData()))
                menu = a->menu();
        // One missing part makes the whole path fail; the caller sees null and reports the
        // command's id.
        if (!menu)
            return nullptr;
        level = menu->actions();
    }
    Q_UNUSED(fCommands);
    return menu;
}

// The command table is the reference here: a new entry is covered without touching the test, and
// fails until it has a menu place, the right shortcut and a bound handler.
TEST_F(MainWindow, EveryCommandIsInItsMenuWithItsShortcutAndReachesItsHandler) {
    open();
    const auto& commands = window->Commands();
    for (const auto& c : quorvel::ui::MainMenuCommands()) {
        const QString id = QString::fromLatin1(c.Id);
        QAction* a = window->Command(id);
        // An assertion that ends the test, because every check below dereferences the action.
        ASSERT_TRUE(a) << c.Id;
        EXPECT_EQ(a->text(), QString::fromUtf8(c.Caption)) << c.Id;
        if (c.Kind == TCommandKind::Menu) {
            // An entry with an empty path has no parent to look for; menuAt would split it into
            // one empty part and search for a menu with no caption.
            if (*c.Menu) {
                EXPECT_TRUE(menuAt(window->menuBar(), QString::fromLatin1(c.Menu), commands)) << c.Id;
            }
            // For a menu only the existence of its parent is checked. The checks below, for
            // shortcut, check mark and handler, are for commands.
            continue;
        }
        QMenu* parent = menuAt(window->menuBar(), QString::fromLatin1(c.Menu), commands);
        ASSERT_TRUE(parent) << c.Id;
        EXPECT_TRUE(parent->actions().contains(a)) << c.Id;
        // An entry without a shortcut must have an empty key sequence, so a shortcut set elsewhere
        // by accident also fails the test.
        EXPECT_EQ(a->shortcut(), c.Shortcut ? QKeySequence(QString::fromLatin1(c.Shortcut)) : QKeySequence())
            << c.Id;
        // Menu entries have already left the loop, so every remaining kind other than Normal has
        // to be checkable.
        EXPECT_EQ(a->isCheckable(), c.Kind != TCommandKind::Normal) << c.Id;
        EXPECT_TRUE(commands.IsBound(id) && a->isEnabled()) << c.Id << " has no handler";
    }
    // The selection tool bar repeats menu commands.
    QToolBar* bar = window->SelectionToolBar();
    ASSERT_TRUE(bar);
    QAction* load = bar->findChild<QAction*>(QStringLiteral("tbLoad"));
    ASSERT_TRUE(load);
    // The counter runs from the window's start and opening may already have loaded the library, so
    // only the difference is compared.
    const int before = window->LibraryLoads();
    load->trigger();
    EXPECT_EQ(window->LibraryLoads(), before + 1);
}

TEST_F(MainWindow, GroupsKeepOneItemCheckedAndStartFromTheSettings) {
    {
        // Written in a block of its own before open(), since the window takes its checked items
        // and font size from the file as it starts.
        TQuorvelSettingsPlayer s(QString::fromLatin1(quorvel::kAppName));
        ASSERT_TRUE(s.ReadXml());
        // This exact spelling is the stored value that goes with actCoverEmbed, just as "etnever"
        // goes with actCoverFile below.
        s.EmbedCoverMode = QStringLiteral("etallways");
        // A size outside the list becomes the first size, 8, and not a neighbour such as 12 or 14.
        s.FontSize = 13;
        ASSERT_TRUE(s.WriteXML());
    }
    open();
    EXPECT_TRUE(window->Command(QStringLiteral("actCoverEmbed"))->isChecked());
    EXPECT_FALSE(window->Command(QStringLiteral("actCoverAsk"))->isChecked());
    EXPECT_EQ(window->FontSize(), 8); // 13 is not a size of the list
    // Triggering one item of the group clears the other and at the same time changes the window's
    // settings in memory; nothing is read back from the file here.
    window->Command(QStringLiteral("actCoverFile"))->trigger();
    EXPECT_FALSE(window->Command(QStringLiteral("actCoverEmbed"))->isChecked());
    EXPECT_EQ(window->Settings()->EmbedCoverMode, QStringLiteral("etnever"));
}

TEST_F(MainWindow, FontCommandsChangeTheChosenRegionsAndTheSizeIsSaved) {
    open();
    QWidget* top = window->TopArea();
    QWidget* right = window->RightArea();
    // The starting size of this area is not fixed by the test, so it is remembered and later
    // compared with itself.
    const int rightBefore = right->font().pointSize();
    window->Command(QStringLiteral("actBiggerFont"))->trigger();
    EXPECT_EQ(window->FontSize(), 9);
    EXPECT_EQ(top->font().pointSize(), 9);
    EXPECT_EQ(right->font().pointSize(), rightBefore); // "Search panel" only

    // One current size serves all regions, while each region keeps the size last applied to it.
    // The first step took 8 to 9 for the top area only. With the queue chosen, the next step goes
    // from 9 to 10 on the right while the top stays at 9, and the step back gives 9 on the right.
    window->Command(QStringLiteral("actFontsQueue"))->trigger();
    window->Command(QStringLiteral("actBiggerFont"))->trigger();
    EXPECT_EQ(top->font().pointSize(), 9);
    EXPECT_EQ(right->font().pointSize(), 10);
    window->Command(QStringLiteral("actSmallerFont"))->trigger();
    EXPECT_EQ(right->font().pointSize(), 9);
    // Closing is what writes the settings, so the file is read only afterwards, through a fresh
    // object.
    window->close();
    TQuorvelSettingsPlayer s(QString::fromLatin1(quorvel::kAppName));
    ASSERT_TRUE(s.ReadXml());
    EXPECT_EQ(s.FontSize, 9);
}

TEST_F(MainWindow, LanguageSwitchRetranslatesMenusAndToolBarAndReloads) {
    open();
    // Taken after opening, so that the check below counts just the one reload caused by the
    // language switch.
    const int loads = window->LibraryLoads();
    window->Command(QStringLiteral("actFrench"))->trigger();
    // Commands are looked up by ids that stay the same in every language; only their texts change.
    EXPECT_EQ(window->Command(QStringLiteral("menuFile"))->text(), QStringLiteral("Fichier"));
    EXPECT_EQ(window->Command(QStringLiteral("actAddFolders"))->text(),
              QStringLiteral("Ajouter des dossiers à la bibliothèque"));
    EXPECT_EQ(window->Command(QStringLiteral("actRefreshFoldersReread"))->text(),
              QStringLiteral("Actualiser les dossiers (relire chaque fichier)"));
    EXPECT_EQ(window->SelectionToolBar()->findChild<QAction*>(QStringLiteral("tbSearch"))->text(),
              QStringLiteral("rechercher"));
    EXPECT_EQ(window->LibraryLoads(), loads + 1);
    // Other tests in this process compare English captions, so the test leaves with English chosen
    // again.
    window->Command(QStringLiteral("actEnglish"))->trigger();
    EXPECT_EQ(window->Command(QStringLiteral("menuFile"))->text(), QStringLiteral("File"));
    window->close();
}

TEST_F(MainWindow, FlavorsChangeTheCaptionAndAMissingDataFileIsExplained) {
    open();
    TFlavors& flavors = *window->Flavors();
    // Index 0 makes Baroque the current flavor, so choosing Jazz has to move the stored index to
    // 1.
    flavors.LoadFromSettings({QStringLiteral("Baroque"), QStringLiteral("Jazz")}, 0);
    // With its data file present, Jazz is chosen without any message; the Baroque case below is
    // the opposite one.
    ASSERT_TRUE(libtest::WriteFile(flavors.DataFileName(QStringLiteral("Jazz")), "<flavor/>"));
    // The name is given with the "&" that marks a menu's access key. It has to be dropped before
    // the lookup, as the title shows plain "Jazz".
    window->ChooseFlavor(QStringLiteral("&Jazz"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("QuorvelPlayLite (Jazz)"));
    EXPECT_EQ(window->Settings()->FlavorsHotIndex, 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // The settings file's flavors block names the current flavor.
    TQuorvelSettingsPlayer stored(QString::fromLatin1(quorvel::kAppName));
    // The window is still open at this point, so the choice must have been saved when it was made
    // and not at closing.
    ASSERT_TRUE(stored.ReadXml());
    EXPECT_EQ(stored.FlavorsHotIndex, 1);

    // A missing data file does not prevent the choice: the title changes all the same, and one
    // message explains what is lacking.
    QFile::remove(flavors.DataFileName(QStringLiteral("Baroque")));
    window->ChooseFlavor(QStringLiteral("Baroque"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("QuorvelPlayLite (Baroque)"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Data file for the flavor <Baroque>\r")));
    EXPECT_TRUE(messages.first().contains(QStringLiteral("The picklists for Genre, Period and Instruments")));
}

TEST_F(MainWindow, DroppedAndHandedOverFilesReachTheQueue) {
    open();
    const QString folder = libtest::Home() + QStringLiteral("/dropped");
    // Leftover files would be queued along with the two tracks made below and upset the counts.
    QDir(folder).removeRecursively();
    libtest::MakeTrack(folder + QStringLiteral("/a.flac"), {{etTitle, QStringLiteral("A")}});
    libtest::MakeTrack(folder + QStringLiteral("/b.mp3"), {{etTitle, QStringLiteral("B")}});
    TPlayerController& player = context->Player();
    // The counts below are totals, so the queue has to start at zero.
    player.Clear();
    // The dropped folder stands for the tracks inside it, so one path gives 0 + 2 = 2 queue
    // entries.
    EXPECT_TRUE(window->DropPaths({folder}));
    EXPECT_EQ(player.Player().Table().Count(), 2);

    // A drop with nothing usable returns false and also tells the user why.
    EXPECT_FALSE(window->DropPaths({}));
    EXPECT_EQ(messages.last(), QStringLiteral("Audio files format not supported"));

    // A second start hands its files over through the sibling channel.
    window->HandleSiblingMessage(TMainQuorvelPlayForm::QueueFilesMessage(
        {folder + QStringLiteral("/a.flac"), folder + QStringLiteral("/missing.flac")}));
    // The handed-over files are appended to the 2 already there. a.flac is queued a second time
    // although it is present, and missing.flac is left out, which gives 3.
    EXPECT_EQ(player.Player().Table().Count(), 3);
}

TEST_F(MainWindow, MinimisingShowsTheMiniPlayerAndRestoringHidesIt) {
    open();
    window->show();
    TBarPlayerForm* mini = window->PlayerPanel()->MiniPlayer();
    window->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(mini->isVisible());
    const QRect screen = mini->screen()->geometry();
    EXPECT_EQ(mini->geometry().left(), 5);
    // The mini player's lower edge lies 45 above the bottom of its screen. One that is 60 high on
    // a screen of 800 has its top at 800 - 60 - 45 = 695.
    EXPECT_EQ(mini->geometry().top(), screen.height() - mini->height() - 45);
    window->setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(mini->isVisible());
    window->close();
}

// When two enabled actions share a key in the same context, Qt finds the shortcut ambiguous and
// triggers neither. The counts show that the focused list decides which one runs, and that it runs
// once.
TEST_F(MainWindow, ASharedKeyRunsTheCommandOfTheFocusedList) {
    open();
    window->show();
    // Focus and shortcuts work only in an active window, so nothing is typed before that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&*window));
    // Ctrl+D: the Music menu's "Remove selected folders from library" and
    // the same command of the titles grid.
    QAction* menu = window->Command(QStringLiteral("actRemoveFolders"));
    QAction* grid = window->Grid()->Action(quorvel::grid::TTitlesGrid::TCommand::RemoveFolders);
    // If the two shortcuts differed, the counts below would say nothing about a shared key.
    ASSERT_EQ(menu->shortcut(), grid->shortcut());
    window->Grid()->UpdateCommands();
    QSignalSpy fromMenu(menu, &QAction::triggered);
    QSignalSpy fromGrid(grid, &QAction::triggered);
    window->Grid()->View().setFocus();
    QTest::keyClick(&window->Grid()->View(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(fromGrid.count(), 1);
    EXPECT_EQ(fromMenu.count(), 0);
    QWidget* queue = window->PlayerPanel()->View();
    queue->setFocus();
    // Checked before the key is sent, so that lost focus shows up as such and not as a puzzling
    // count.
    ASSERT_EQ(QApplication::focusWidget(), queue);
    QTest::keyClick(queue, Qt::Key_D, Qt::ControlModifier);
    // The spies keep counting from the first key press: the menu goes from 0 to 1, and the grid
    // stays at its earlier 1.
    EXPECT_EQ(fromMenu.count(), 1);
    EXPECT_EQ(fromGrid.count(), 1);
    window->close();
}

TEST_F(MainWindow, LanguageSwitchKeepsTheLoopMode) {
    open();
    QComboBox* loop = window->PlayerToolBar()->LoopCombo();
    // An index other than 0, so that a combo box refilled with translated texts and left at its
    // first entry would be noticed.
    loop->setCurrentIndex(2);
    const QString english = loop->currentText();
    window->Command(QStringLiteral("actFrench"))->trigger();
    EXPECT_EQ(loop->currentIndex(), 2);
    // Same index but a different text: the entries really were translated while the choice was
    // kept.
    EXPECT_NE(loop->currentText(), english);
    window->Command(QStringLiteral("actEnglish"))->trigger();
    EXPECT_EQ(loop->currentText(), english);
}

} // namespace

namespace {

TEST_F(MainWindow, AddFoldersScansThemWithTheProgressWindowAndReloads) {
    open();
    window->show();
    const QString folder = libtest::Home() + QStringLiteral("/added");
    QDir(folder).removeRecursively();
    // The tracks lie one level below the folder that is added, so the scan has to go into
    // subfolders to find them.
    libtest::MakeTrack(folder + QStringLiteral("/cd1/01.flac"),
                       {{etTitle, QStringLiteral("Kyrie")}, {etComposer, QStringLiteral("Bach")}});
    libtest::MakeTrack(folder + QStringLiteral("/cd1/02.flac"),
                       {{etTitle, QStringLiteral("Gloria")}, {etComposer, QStringLiteral("Bach")}});
    // Set before the scan starts, so that no load it causes goes uncounted.
    QSignalSpy loaded(&*window, &TMainQuorvelPlayForm::LibraryDataLoaded);
    // The question is answered "Yes" by the handler of this test.
    scope.emplace([this](quorvel::TMessageKind fKind, const QString& fText) {
        messages << fText;
        // Only questions are answered with true; any other kind of message still gets false, as in
        // the fixture.
        return fKind == quorvel::TMessageKind::Question;
    });
    // A scan id other than 0 means that the question was accepted and a scan was started. The
    // question is asked within this call, which is why its text can be checked right after it.
    const quint64 scan = window->AddFolders({folder});
    EXPECT_NE(scan, 0u);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().contains(QStringLiteral("is going to import folders\r\r1) ") + folder));
    // Both conditions are needed: a load may be reported while the model does not yet show both
    // tracks.
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0 && window->TitlesModel()->rowCount() == 2, 30000);
    // The command is back once the duplicate check has answered.
    QTRY_VERIFY_WITH_TIMEOUT(window->Command(QStringLiteral("actAddFolders"))->isEnabled(), 10000);
    window->close();
}

} // namespace
