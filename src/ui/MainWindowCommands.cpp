// The main window's commands: what each menu and tool bar item does.
#include "MainQuorvelPlayForm.h"

#include "AppContext.h"
#include "AppFolders.h"
#include "Flavors.h"
#include "Language.h"
#include "LibManager.h"
#include "LibraryWorker.h"
#include "LibrarySession.h"
#include "LoopInteruptionForm.h"
#include "ResultSetModel.h"
#include "Settings.h"
#include "Translate.h"
#include "UserMessages.h"
#include "XMLClassic.h"
#include "browser/SelectionBrowser.h"
#include "grid/TitlesGrid.h"
#include "player/PlayerPanel.h"
#include "shell/DesktopActions.h"
#include "shell/MainCommands.h"
#include "shell/ScanFoldersForm.h"
#include "shell/SearchBox.h"
#include "shell/Skins.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <iterator>
#include <memory>

namespace {

// "Refresh folders (read every file again)": the refresh that runs while one
// of these is alive reads and compares every file, unchanged on disk or not.
class TRereadEveryFile {
public:
    // Switches the flag on for as long as the object lives. runScan() copies the flag into the
    // worker's job, so the object has to outlive that call.
    TRereadEveryFile() { gOn = true; }
    ~TRereadEveryFile() { gOn = false; }
    // The destructor of a copy would switch the flag off while the first object is still alive, so
    // copying is ruled out.
    TRereadEveryFile(const TRereadEveryFile&) = delete;
    TRereadEveryFile& operator=(const TRereadEveryFile&) = delete;
    static bool On() { return gOn; }

private:
    // One plain flag shared by the whole program, not a counter: with two objects alive, the first
    // to go would switch it off for both.
    static inline bool gOn = false;
};

} // namespace

using quorvel::TrText;
using TFontTarget = TMainQuorvelPlayForm::TFontTarget;

namespace {
// The rating combo's items and their codes; the last item reloads.
struct TRatingItem {
    // English source text and key for TrText(); the combo shows what retranslateSelectionToolBar()
    // makes of it.
    const char* Caption;
    // Stored as the item's data and handed to FilterRating() unchanged, so a new row needs a code
    // that method understands.
    const char* Code;
};
// Combo and table are matched by row number: item i gets its text from row i. The reload row has
// to stay last, because the combo starts on the last item.
const TRatingItem kRatings[] = {
    {"Select 5 stars", "5"},
    {"Select 4 stars", "4"},
    {"Select 3 stars", "3"},
    {"Select 2 stars", "2"},
    {"Select 1 star", "1"},
    {"Select 0 star", "0"},
    {"Select all Rated (any rating)", "All"},
    {"Select all Rated (0 star excluded)", "No0"},
    {"Select NOT rated", "NULL"},
    {"Reload library data", ""},
};
} // namespace

// Creates the items without visible text; retranslateSelectionToolBar() supplies it. oCommands
// must exist by now, because mirror() looks up the menu actions at once.
void TMainQuorvelPlayForm::buildSelectionToolBar() {
    // The selection tool bar gets a row of its own under the player's.
    addToolBarBreak();
    oSelectionBar = addToolBar(QString());
    // QMainWindow::saveState() and restoreState() tell tool bars apart by object name, so this
    // name should stay the same between runs.
    oSelectionBar->setObjectName(QStringLiteral("selectionToolBar"));
    oSelectionBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A tool bar button repeating a menu command.
    auto mirror = [this](const char* fId, const QString& fMenuId, const char* fCaption) {
        // The result is used without a null test, so the id has to be one the command table knows.
        QAction* menu = Command(fMenuId);
        QAction* a = oSelectionBar->addAction(QString());
        a->setObjectName(QString::fromLatin1(fId));
        // Keeps the English key with the action, so that its text can be translated again after a
        // language change.
        a->setProperty("caption", QByteArray(fCaption));
        a->setCheckable(menu->isCheckable());
        connect(a, &QAction::triggered, menu, [menu, a] {
            if (menu->isCheckable())
                menu->setChecked(a->isChecked());
            menu->trigger();
            if (menu->isCheckable() && menu->isChecked() != a->isChecked())
                menu->setChecked(!menu->isChecked()); // trigger() toggled it back
        });
        // Check marks and enabling flow from the menu action to the button. These signals report
        // changes alone, so a state the action took on before this point does not reach the
        // button.
        connect(menu, &QAction::toggled, a, &QAction::setChecked);
        connect(menu, &QAction::enabledChanged, a, &QAction::setEnabled);
        return a;
    };
    // Items appear in the order they are added, which puts the search box between the load and
    // search buttons.
    mirror("tbLoad", QStringLiteral("actReload"), "load");
    oSearch = new TSearchBox(oSelectionBar);
    oSearch->setMinimumWidth(220);
    oSearch->setMaximumWidth(360);
    oSelectionBar->addWidget(oSearch);
    connect(oSearch, &TSearchBox::FilterRequested, this, &TMainQuorvelPlayForm::FilterText);
    connect(oSearch, &TSearchBox::ReloadRequested, this, [this] { LoadLibraryData(false); });
    mirror("tbSearch", QStringLiteral("actFilter"), "search");
    mirror("tbColumns", QStringLiteral("actColumnsTop"), "Columns");
    mirror("tbBiggerFont", QStringLiteral("actBiggerFont"), "Bigger font");
    mirror("tbSmallerFont", QStringLiteral("actSmallerFont"), "Smaller  font");
    oRating = new QComboBox(oSelectionBar);
    oRating->setObjectName(QStringLiteral("ratingCombo"));
    for (const TRatingItem& r : kRatings)
        oRating->addItem(QString(), QString::fromLatin1(r.Code));
    // Ten items give index 9, the reload row.
    oRating->setCurrentIndex(oRating->count() - 1);
    oSelectionBar->addWidget(oRating);
    // activated comes from the user's choice, not from setCurrentIndex(), so setting the start
    // item filters nothing. It also comes when the same item is picked again, which repeats the
    // filter.
    connect(oRating, &QComboBox::activated, this, [this](int fIndex) {
        FilterRating(oRating->itemData(fIndex).toString());
    });
    // Saved views.
    auto* views = new QToolButton(oSelectionBar);
    views->setObjectName(QStringLiteral("tbViews"));
    views->setPopupMode(QToolButton::InstantPopup);
    auto* viewsMenu = new QMenu(views);
    QAction* save = viewsMenu->addAction(QString());
    save->setObjectName(QStringLiteral("actSaveView"));
    QAction* recover = viewsMenu->addAction(QString());
    recover->setObjectName(QStringLiteral("actRecoverView"));
    save->setEnabled(false);    // the selection browser gives them their work
    recover->setEnabled(false);
    views->setMenu(viewsMenu);
    oSelectionBar->addWidget(views);
    QAction* urls = oSelectionBar->addAction(QString());
    urls->setObjectName(QStringLiteral("tbUrls"));
    urls->setProperty("caption", QByteArray("URLs"));
    // Starts disabled, like the booklet button below; this method connects no handler to either.
    urls->setEnabled(false);
    QAction* booklet = oSelectionBar->addAction(QString());
    booklet->setObjectName(QStringLiteral("tbBooklet"));
    booklet->setProperty("caption", QByteArray("Booklet in PDF"));
    booklet->setEnabled(false);
    mirror("tbKeyboard", QStringLiteral("actKeyboard"), "Keyboard");
    mirror("tbOpenPanels", QStringLiteral("actOpenPanels"), "open panels");
    mirror("tbSlide", QStringLiteral("actSlideQueue"), "Slide");
    mirror("tbArtwork", QStringLiteral("actArtwork"), "Artwork");
}

// Works from the stored English keys and not from the shown texts, so it can run again after each
// language change. It needs the bar built first.
void TMainQuorvelPlayForm::retranslateSelectionToolBar() {
    oSelectionBar->setWindowTitle(TrText("Quorvel Play Selection"));
    for (QAction* a : oSelectionBar->actions()) {
        const QByteArray caption = a->property("caption").toByteArray();
        // The search box, the combo and the views button sit in the bar as widget actions without
        // this property, so they are passed over here.
        if (!caption.isEmpty())
            a->setText(TrText(caption.constData()));
    }
    // Bounded by both the combo and the table, so a row added to just one of them cannot cause a
    // read past the end.
    for (int i = 0; i < oRating->count() && i < int(std::size(kRatings)); ++i)
        oRating->setItemText(i, TrText(kRatings[i].Caption));
    oRating->setToolTip(TrText("Filter rating (my favorite tracks)"));
    if (auto* views = oSelectionBar->findChild<QToolButton*>(QStringLiteral("tbViews"))) {
        views->setText(TrText("Views"));
        // Whatever is not actSaveView gets the "Recover view" text, so a third entry would need a
        // case of its own.
        for (QAction* a : views->menu()->actions())
            a->setText(TrText(a->objectName() == QLatin1String("actSaveView") ? "Save current view" : "Recover view"));
    }
}

// Ties command ids to their work. Handlers that open dialogs or scan pass the job on to other
// methods of the window, so those can be called without the menu too.
void TMainQuorvelPlayForm::wireCommands() {
    using quorvel::ui::TMainCommands;
    TMainCommands& c = *oCommands;
    // File
    c.Bind(QStringLiteral("actConnect"), [this] { Connect(); });
    c.Bind(QStringLiteral("actExit"), [this] {
        SetArtworkView(false);
        close();
    });
    c.Bind(QStringLiteral("actFlavorsRegistration"), [this] {
        QStringList found;
        Flavors()->ScanNewFlavors(found);
        // The scan fills the list it is given; an empty list means there is nothing to register,
        // and the user is told which folder was searched.
        if (found.isEmpty()) {
            quorvel::ShowInformation(TrText("No new flavor data file was found in") + QLatin1Char('\r') +
                                     Flavors()->SubFolder());
            return;
        }
        if (!quorvel::AskQuestion(TrText("Register these flavors?") + QLatin1Char('\r') +
                                  found.join(QLatin1Char('\r'))))
            return;
        // A failed save is reported but does not end the handler: the menu is still rebuilt from
        // the flavors held in memory.
        if (!Flavors()->RegisterNewFlavors(Settings()->FileName(), found))
            quorvel::ShowError(Settings()->FileName() + QLatin1Char('\r') + TrText("Cannot save your settings"));
        rebuildFlavorsMenu();
    });
    // Music
    c.Bind(QStringLiteral("actAddFolders"), [this] {
        // Tested before the chooser opens, so that nobody picks folders in vain. AddFolders()
        // tests again for its other callers.
        if (!ConnectedGuard())
            return;
        TScanFilesForLibraryForm chooser(QStringLiteral("QuorvelLite"), QString(), this);
        if (chooser.exec() != QDialog::Accepted)
            return;
        AddFolders(chooser.Folders());
    });
    c.Bind(QStringLiteral("actRefreshFolders"), [this] { refreshFolders(); });
    c.Bind(QStringLiteral("actRefreshFoldersReread"), [this] {
        // Needs a name: an unnamed temporary would be destroyed at the end of this statement, and
        // the flag would be off again before refreshFolders() reads it.
        const TRereadEveryFile reread;
        refreshFolders();
    });
    // Edit
    c.Bind(QStringLiteral("actReload"), [this] {
        oSearch->clear();
        LoadLibraryData(false);
    });
    c.Bind(QStringLiteral("actFilter"), [this] { oSearch->FilterNow(); });
    // View
    const int recent[] = {20, 40, 60, 80, 100};
    // Binds actRecent20 to actRecent100; each handler keeps its own copy of n. A new count also
    // needs a menu item of the matching name.
    for (int n : recent)
        c.Bind(QStringLiteral("actRecent%1").arg(n), [this, n] {
            if (ConnectedGuard())
                FilterRecent(n);
        });
    c.Bind(QStringLiteral("actBiggerFont"), [this] { StepFont(true); });
    c.Bind(QStringLiteral("actSmallerFont"), [this] { StepFont(false); });
    c.Bind(QStringLiteral("actKeyboard"), [] { quorvel::ui::StartOnScreenKeyboard(); });
    c.Bind(QStringLiteral("actTrackPanelHeight"), [this] {
        // A third of the screen height, or 300 when no screen is known. On a screen 1080 high, h
        // is 360; with 900 to share out, the splitter gets 540 above and 360 below.
        const int h = screen() ? screen()->geometry().height() / 3 : 300;
        QList<int> sizes = oLeftSplit->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        oLeftSplit->setSizes({qMax(0, total - h), h});
    });
    c.Bind(QStringLiteral("actSlideQueue"), [this] {
        if (!oRightArea->isVisibleTo(this) && oRightArea->layout()->count() == 0)
            return; // nothing to slide in yet
        // A width of 0 for the right area counts as closed. Both cases keep the total, so the
        // window itself does not change size.
        QList<int> sizes = oMainSplit->sizes();
        const bool open = sizes.value(1) > 0;
        const int total = sizes.value(0) + sizes.value(1);
        if (open) {
            oMainSplit->setSizes({total, 0});
        } else {
            // At least 380 wide. With a total of 1200 and a size hint of 300, the splitter gets
            // 820 and 380; a total below w leaves 0 for the left side.
            const int w = qMax(380, oRightArea->sizeHint().width());
            oMainSplit->setSizes({qMax(0, total - w), w});
        }
    });
    // Quorvel
    c.Bind(QStringLiteral("actDataFolder"), [] {
        quorvel::ui::OpenFolder(quorvel::DataFolder(QString::fromLatin1(quorvel::kAppName)));
    });
    // Settings
    c.Bind(QStringLiteral("actOutputExternal"), [this] {
        // A checkable QAction changes its state before it emits triggered, so this reads the new
        // state.
        Settings()->UseExternalPlayer = Command(QStringLiteral("actOutputExternal"))->isChecked();
    });
    // applySettingsToCommands() compares the stored mode with these same spellings. Changing
    // "etallways" in one place alone would make the menu show the ask mode for it.
    const std::pair<const char*, const char*> covers[] = {
        {"actCoverFile", "etnever"}, {"actCoverAsk", "etquestion"}, {"actCoverEmbed", "etallways"}};
    for (const auto& [id, mode] : covers)
        c.Bind(QString::fromLatin1(id), [this, m = QString::fromLatin1(mode)] { Settings()->EmbedCoverMode = m; });
    c.Bind(QStringLiteral("actFontsSearch"), [this] { SetFontTarget(TFontTarget::SearchPanel); });
    c.Bind(QStringLiteral("actFontsQueue"), [this] { SetFontTarget(TFontTarget::PlayingQueue); });
    c.Bind(QStringLiteral("actFontsBoth"), [this] { SetFontTarget(TFontTarget::Both); });
    // Languages
    c.Bind(QStringLiteral("actEnglish"), [this] {
        quorvel::ui::SwitchLanguage(1);
        LoadLibraryData(false);
    });
    c.Bind(QStringLiteral("actFrench"), [this] {
        quorvel::ui::SwitchLanguage(2);
        LoadLibraryData(false);
    });
    // Help
    c.Bind(QStringLiteral("actHelp"), [] { quorvel::ui::OpenHelp(); });
    c.Bind(QStringLiteral("actAbout"), [this] {
        // The box shows rich text because of the tags, so the translated description is escaped; a
        // "<" or "&" in a translation then shows as itself.
        QMessageBox::about(this, TrText("About"),
                           QStringLiteral("<b>%1</b><br>%2 5.0.20<br><br>%3")
                               .arg(QString::fromLatin1(quorvel::kAppTitle), TrText("Version"),
                                    TrText("A music player and library browser for classical-music collections.")
                                        .toHtmlEscaped()));
    });

    rebuildFlavorsMenu();
    rebuildSkinsMenu();
    wireRegionCommands();
    // Stays after the bindings: a command bound later would still count as unbound when this runs.
    c.DisableUnbound();
}

// Brings the menus in line with the loaded settings. Values that are not recognised fall back to a
// default: output D, the ask mode for covers, English.
void TMainQuorvelPlayForm::applySettingsToCommands() {
    TQuorvelSettingsPlayer& s = *Settings();
    Command(s.Output == QLatin1String("W") ? QStringLiteral("actOutputW") : QStringLiteral("actOutputD"))
        ->setChecked(true);
    Command(QStringLiteral("actOutputExternal"))->setChecked(s.UseExternalPlayer);
    const QString cover = s.EmbedCoverMode == QLatin1String("etnever")     ? QStringLiteral("actCoverFile")
                          : s.EmbedCoverMode == QLatin1String("etallways") ? QStringLiteral("actCoverEmbed")
                                                                           : QStringLiteral("actCoverAsk");
    Command(cover)->setChecked(true);
    Command(s.DefLang == 2 ? QStringLiteral("actFrench") : QStringLiteral("actEnglish"))->setChecked(true);
    Command(QStringLiteral("actUnassigned"))->setChecked(s.UseNoDataLabel);
    Command(QStringLiteral("actCoversDisplay"))->setChecked(s.ShowCovers);
    // Just the sizer learns the size here; applyFonts() is what puts it on the regions.
    oFonts.SetSize(s.FontSize);
    quorvel::ui::ApplySkin(s.SkinName);
    // Compared without regard to case, so a skin name written differently in the settings file
    // still finds its menu item.
    for (QAction* a : oCommands->Menu(QStringLiteral("menuSkins"))->actions())
        a->setChecked(a->data().toString().compare(s.SkinName, Qt::CaseInsensitive) == 0);
    updateCaption();
}

// Can be called again whenever the list of flavors changes: the old items are cleared and the menu
// is filled from Flavors() anew.
void TMainQuorvelPlayForm::rebuildFlavorsMenu() {
    QMenu* menu = oCommands->Menu(QStringLiteral("menuFlavors"));
    menu->clear();
    auto* group = new QActionGroup(menu);
    const int hot = Flavors()->GetHotIndex();
    for (int i = 0; i < Flavors()->Count(); ++i) {
        const QString caption = Flavors()->Item(i).Caption;
        QAction* a = menu->addAction(caption);
        // ChooseFlavor() finds the item again by this name, so the number has to be the flavor's
        // index.
        a->setObjectName(QStringLiteral("actFlavor%1").arg(i));
        a->setCheckable(true);
        a->setChecked(i == hot);
        group->addAction(a);
        // The caption is kept by value and not looked up by index later, so the item goes on
        // meaning the flavor it shows.
        connect(a, &QAction::triggered, this, [this, caption] { ChooseFlavor(caption); });
    }
    menu->setEnabled(!menu->isEmpty());
}

void TMainQuorvelPlayForm::rebuildSkinsMenu() {
    QMenu* menu = oCommands->Menu(QStringLiteral("menuSkins"));
    menu->clear();
    auto* group = new QActionGroup(menu);
    for (const QString& name : quorvel::ui::AvailableSkins()) {
        QAction* a = menu->addAction(name);
        a->setObjectName(QStringLiteral("actSkin") + name);
        // applySettingsToCommands() reads the skin's name from here to set the check mark.
        a->setData(name);
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, name] {
            // The setting changes only when the skin could be applied, so a skin that fails is not
            // stored.
            if (quorvel::ui::ApplySkin(name))
                Settings()->SkinName = name;
        });
    }
}

// Selects the flavor in memory first and then looks for its data file. A missing file brings a
// message but does not undo the choice.
void TMainQuorvelPlayForm::ChooseFlavor(const QString& fCaption) {
    QString caption = fCaption;
    // Menu texts can carry "&" as a shortcut mark; with it, "&Jazz" would not match the caption
    // "Jazz".
    caption.remove(QLatin1Char('&'));
    // A caption that is refused ends the call here, before the settings, the panels or the menu
    // are touched.
    if (!Flavors()->ChangeSelected(caption))
        return;
    updateCaption();
    const QString file = Flavors()->DataFileName(caption);
    // The settings file is written only when the data file exists. Otherwise the choice lives on
    // in the settings object alone, through the assignment after this block.
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        Settings()->Flavors.clear();
        Flavors()->CopyCaptions(Settings()->Flavors);
        Settings()->FlavorsHotIndex = Flavors()->GetHotIndex();
        if (!Flavors()->WriteBlock(Settings()->FileName()))
            quorvel::ShowError(Settings()->FileName() + QLatin1Char('\r') + TrText("Not found") +
                               QStringLiteral(" - ") + TrText("Cannot save your settings"));
    } else {
        QString text = TrText("Data file for the flavor") + QStringLiteral(" <") + caption + QStringLiteral(">\r");
        const QString named = Flavors()->ItemFileName(caption);
        if (!named.isEmpty())
            text += TrText("File") + QStringLiteral(": <") + named + QStringLiteral("> ") + TrText("is not found") +
                    QStringLiteral("!\r");
        else
            text += TrText("No flavor file name listed") + QStringLiteral("!\r");
        text += TrText("No big deal though - you still can use the program as it.") + QStringLiteral("\r\r") +
                TrText("The picklists for Genre, Period and Instruments will be missing") + QLatin1Char('\r') +
                TrText("Go to the <Settings><Flavors> menu to create flavors.");
        quorvel::ShowError(text);
    }
    Settings()->FlavorsHotIndex = Flavors()->GetHotIndex();
    oPlayerPanel->SetFlavor(caption);
    // Without a data file the grid is not told anything and keeps the pick lists it has.
    if (QFileInfo(file).isFile())
        oGrid->SetPickListFile(file);
    const int hot = Flavors()->GetHotIndex();
    // Needed when the choice did not come from the menu. Without a matching item, as with an index
    // of -1, the check marks stay as they are.
    if (QAction* a = oCommands->Menu(QStringLiteral("menuFlavors"))->findChild<QAction*>(QStringLiteral("actFlavor%1").arg(hot)))
        a->setChecked(true);
}

// applyFonts() reads the size back from the sizer and does not use fSize, so the size the sizer
// holds is the one applied and stored.
void TMainQuorvelPlayForm::SetFontSize(int fSize) {
    oFonts.SetSize(fSize);
    applyFonts();
}

void TMainQuorvelPlayForm::StepFont(bool fBigger) {
    // The regions are set again only when the sizer reports that it took the step.
    if (fBigger ? oFonts.Bigger() : oFonts.Smaller())
        applyFonts();
}

// Does not restyle anything itself: a region keeps its size until the next font command that
// includes it.
void TMainQuorvelPlayForm::SetFontTarget(TFontTarget fTarget) {
    oFontTarget = fTarget;
    const QString id = fTarget == TFontTarget::SearchPanel    ? QStringLiteral("actFontsSearch")
                       : fTarget == TFontTarget::PlayingQueue ? QStringLiteral("actFontsQueue")
                                                              : QStringLiteral("actFontsBoth");
    Command(id)->setChecked(true);
}

void TMainQuorvelPlayForm::applyFonts() {
    // One size is stored for all regions, whichever target is current.
    Settings()->FontSize = oFonts.Size();
    auto apply = [this](QWidget* fRegion) {
        QFont f = fRegion->font();
        f.setPointSize(oFonts.Size());
        fRegion->setFont(f);
    };
    // The two tests overlap on purpose: SearchPanel passes the first, PlayingQueue the second, and
    // Both passes both.
    if (oFontTarget != TFontTarget::PlayingQueue) {
        apply(oTopArea);
        oBrowser->SetFontSize(oFonts.Size());
        oGrid->SetFontSize(oFonts.Size());
    }
    if (oFontTarget != TFontTarget::SearchPanel) {
        apply(oRightArea);
        oPlayerPanel->SetFontsize(oFonts.Size());
    }
    emit FontsChanged();
}

// Returns 0 when there are no folders, no connection or no consent. Otherwise it scans in a modal
// window, reloads the data and starts the check for duplicates.
quint64 TMainQuorvelPlayForm::AddFolders(const QStringList& fFolders, bool fAsk) {
    if (fFolders.isEmpty() || !ConnectedGuard())
        return 0;
    QString text = TrText("Library") + QStringLiteral(" \r") + Library().LibraryFile() + QLatin1Char('\r') +
                   TrText("is going to import folders") + QStringLiteral("\r\r");
    for (int i = 0; i < fFolders.size(); ++i)
        text += QString::number(i + 1) + QStringLiteral(") ") + fFolders.at(i) + QLatin1Char('\r');
    if (fAsk && !quorvel::AskQuestion(text, true))
        return 0;
    QAction* cmd = Command(QStringLiteral("actAddFolders"));
    // Stays disabled beyond the end of this method; checkDuplicates() enables it again when its
    // answer has been dealt with.
    cmd->setEnabled(false);
    quint64 id = 0;
    quorvel::context::TScanRequest request;
    request.Folders = fFolders;
    TLoopInteruptionForm::RunModal(this, TrText("Indexing Library"), Library(), [&] {
        // The lambda gives the id to the modal window and also keeps it for this method's own
        // return value.
        id = Library().Scan(request);
        return id;
    });
    LoadLibraryData(false);
    checkDuplicates(cmd);
    return id;
}

// Expects fCommand to be disabled already and takes over the duty of enabling it. The call returns
// before the answer is there.
void TMainQuorvelPlayForm::checkDuplicates(QAction* fCommand) {
    // Files present more than once, listed on the worker; the answer comes
    // back to this window.
    auto duplicates = std::make_shared<QStringList>();
    // The list is shared by the worker's job and the handler below, so it stays alive until both
    // are done with it, whichever ends last.
    const quint64 check = Library().Run([duplicates](TLibrarySession& fSession) {
        if (!fSession.Manager())
            return false;
        *duplicates = fSession.Manager()->Duplicates();
        return true;
    });
    // A context object for one answer: deleting it removes the connection. As a child of the
    // window it also goes with the window, and the handler with it.
    auto* once = new QObject(this);
    connect(&Library(), &quorvel::context::TLibraryWorker::CommandFinished, once,
            [this, once, check, duplicates, fCommand](quint64 fId, bool fOk) {
                // The signal reports other commands of the worker too, so foreign ids are passed
                // over.
                if (fId != check)
                    return;
                // Deferred, because the object must not be destroyed while its own connection is
                // being served.
                once->deleteLater();
                if (fOk && !duplicates->isEmpty()) {
                    quorvel::ShowWarning(TrText("Warning") + QStringLiteral("! ") + TrText("Duplicate files") +
                                         QStringLiteral("\r\r") + duplicates->join(QLatin1Char('\r')));
                    // Removal is done by refreshing the folders that hold the duplicates. The user
                    // has just agreed, so runScan() does not ask again and the empty verb is not
                    // shown.
                    if (quorvel::AskQuestion(TrText("Do you want to remove the duplicate entries from the library?")))
                        runScan(TLibManager::FoldersOfFiles(*duplicates), QString(), false);
                }
                // Reached after the dialogs and any refresh, and also when the check failed or
                // found nothing; otherwise the command would stay disabled.
                fCommand->setEnabled(true);
            });
}


// Takes the folders from the titles selected in the grid, lets the user adjust them in the chooser
// and hands the result to runScan().
void TMainQuorvelPlayForm::refreshFolders() {
    if (!ConnectedGuard())
        return;
    const QStringList folders = TLibManager::FoldersOfFiles(SelectedFiles());
    if (folders.isEmpty()) {
        quorvel::ShowInformation(TrText("Select the titles whose folders are to be refreshed"));
        return;
    }
    // Stored under the same name the chooser is then opened with, before it opens.
    TXMLClassic::WriteScanPathsToXML(QStringLiteral("QuorvelLite"), folders, false);
    TScanFilesForLibraryForm chooser(QStringLiteral("QuorvelLite"), QString(), this);
    if (chooser.exec() != QDialog::Accepted)
        return;
    runScan(chooser.Folders(), TrText("is going to refresh folders"), true);
}

// Shared by the refresh commands and the removal of duplicates. fQuestionVerb matters only when
// fAsk is true.
void TMainQuorvelPlayForm::runScan(const QStringList& fFolders, const QString& fQuestionVerb, bool fAsk) {
    if (fAsk) {
        QString text = TrText("Library") + QStringLiteral(" \r") + Library().LibraryFile() + QLatin1Char('\r') +
                       fQuestionVerb + QStringLiteral("\r\r");
        for (int i = 0; i < fFolders.size(); ++i)
            text += QString::number(i + 1) + QStringLiteral(") ") + fFolders.at(i) + QLatin1Char('\r');
        if (!quorvel::AskQuestion(text, true))
            return;
    }
    // Done after the question, so the user sees the folders as they were given while the worker
    // gets the normalised list.
    const QStringList folders = TLibManager::NormaliseFolderList(fFolders);
    QAction* cmd = Command(QStringLiteral("actRefreshFolders"));
    QAction* reread = Command(QStringLiteral("actRefreshFoldersReread"));
    // Both refresh commands lead here, so both are switched off while the scan runs.
    cmd->setEnabled(false);
    reread->setEnabled(false);
    TLoopInteruptionForm::RunModal(this, TrText("Indexing Library"), Library(), [&] {
        // The job runs on the library worker, so it gets copies: the folders by value and the
        // reread flag as it stands when the job is made.
        return Library().Run([folders, every = TRereadEveryFile::On()](TLibrarySession& fSession) {
            TLibManagerPlayer* man = fSession.Manager();
            if (!man)
                return false;
            // The manager outlasts this job, so the flag is set back after the refresh; left on,
            // it would make later refreshes read every file too.
            man->RereadAll = every;
            const bool done = man->RefreshFolders(folders);
            man->RereadAll = false;
            return done;
        });
    });
    cmd->setEnabled(true);
    reread->setEnabled(true);
    // Runs whatever the result of the scan, which is not looked at here.
    LoadLibraryData(false);
}

// Offers the user's music folder to a new library. It goes by the AskFirstImport setting and does
// not count titles itself.
void TMainQuorvelPlayForm::askFirstImport() {
    TQuorvelSettingsPlayer& s = *Settings();
    // Without a connection the setting is left as it is, so the question can still come once a
    // library is connected.
    if (!s.AskFirstImport || !Library().IsConnected())
        return;
    // Cleared and written before the question is put, so a "no", a missing music folder or a
    // program ended during the dialog does not bring it up again.
    s.AskFirstImport = false;
    s.WriteXML();
    const QString music = quorvel::MusicFolder();
    if (music.isEmpty() || !QFileInfo(music).isDir())
        return;
    if (!quorvel::AskQuestion(TrText("The library is empty.") + QLatin1Char('\r') +
                              TrText("Do you want to add your music folder to it?") + QStringLiteral("\r\r") + music,
                              true))
        return;
    // Queued so that the modal scan starts from the event loop, after the caller has finished. The
    // false skips a second question, and cleanPath() turns "/home/user/Music/" into
    // "/home/user/Music".
    QMetaObject::invokeMethod(this, [this, music] { AddFolders({QDir::cleanPath(music)}, false); },
                              Qt::QueuedConnection);
}
