#include "MainQuorvelPlayForm.h"

#include "AppContext.h"
#include "AppFolders.h"
#include "Flavors.h"
#include "LibCoreManager.h"
#include "LibraryWorker.h"
#include "LogDebug.h"
#include "ResultSetModel.h"
#include "Settings.h"
#include "SiblingChannel.h"
#include "Translate.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QScreen>
#include <QTableView>

using quorvel::context::TLibraryWorker;
using quorvel::context::TResultSetModel;
using quorvel::context::TSelectionRequest;

TMainQuorvelPlayForm::TMainQuorvelPlayForm(quorvel::context::TAppContext& fContext, QWidget* fParent)
    : TConnectDBSKINProtoForm(fContext, fParent) {
    setObjectName(QStringLiteral("MainQuorvelPlayForm"));
    quorvel::SetLanguage(Settings()->DefLang);
    buildMenus();
    // The titles of the library data; the titles grid takes this place.
    oTitles = new TResultSetModel(this);
    oTitlesView = new QTableView(this);
    oTitlesView->setObjectName(QStringLiteral("browseArea"));
    oTitlesView->setMinimumSize(640, 400);
    oTitlesView->setModel(oTitles);
    oTitlesView->setSelectionBehavior(QAbstractItemView::SelectRows);
    oTitlesView->verticalHeader()->setDefaultSectionSize(oTitlesView->fontMetrics().height() + 6);
    oTitlesView->verticalHeader()->hide();
    setCentralWidget(oTitlesView);
    wireLibrary();

    oSibling = new TSiblingServer(this);
    connect(oSibling, &TSiblingServer::MessageReceived, this, &TMainQuorvelPlayForm::HandleSiblingMessage);
    if (!oSibling->Start())
        quorvel::DebugTrace(QStringLiteral("Sibling messages are not received by this window"));

    updateCaption();
    RefreshStatusPanel0();
    SetStatusText(1, QString::number(Settings()->AudioBufferSizems) + QStringLiteral(" ms"));
}

TMainQuorvelPlayForm::~TMainQuorvelPlayForm() {
    // Nothing the worker still sends may reach this window any more.
    Library().disconnect(this);
}

TQuorvelSettingsPlayer* TMainQuorvelPlayForm::Settings() const {
    return &oContext.Settings();
}

TFlavors* TMainQuorvelPlayForm::Flavors() const {
    return &oContext.Flavors();
}

void TMainQuorvelPlayForm::wireLibrary() {
    TLibraryWorker& lib = Library();
    connect(&lib, &TLibraryWorker::ConnectionChanged, this,
            [this](quint64 fId, bool fConnected, const QString& fFile, const QString&) {
                RefreshStatusPanel0();
                // The settings file is written on this thread only.
                if (fConnected)
                    TLibCoreManager::SaveLastFDBToXMLSettingFile(QString::fromLatin1(quorvel::kAppName), fFile);
                if (!fConnected) {
                    SetStatusText(1, quorvel::TrText("No libraries connected"));
                    oTitles->Clear();
                }
                // Every connection but the first (the first load follows the
                // window's showing) lists the library it connected to.
                if (fConnected && oShownOnce && fId != oStartupConnect)
                    LoadLibraryData(false);
                emit ConnectionReported(fConnected);
            });
    connect(&lib, &TLibraryWorker::DatabaseEvent, this, [this](const QString& fName) {
        if (fName == QLatin1String("STOP"))
            emit StopRequested();
        else if (fName == QLatin1String("PLAY"))
            emit PlayRequested();
    });
    connect(&lib, &TLibraryWorker::TitlesHead, this,
            [this](quint64 fId, const quorvel::db::TResultSnapshot& fRows) {
                if (fId == oLastRequery)
                    oTitles->SetSnapshot(fRows, fId);
            });
    connect(&lib, &TLibraryWorker::SelectionReady, this,
            [this](quint64 fId, const quorvel::context::TSelectionResult& fResult) {
                if (fId != oLastRequery)
                    return;
                oTitles->SetSnapshot(fResult.Titles, fId);
                QApplication::restoreOverrideCursor();
                emit LibraryDataLoaded();
            });
    oStartupConnect = lib.OpenForPlayer();
}

void TMainQuorvelPlayForm::buildMenus() {
    QMenu* file = menuBar()->addMenu(quorvel::TrText("File"));
    file->setObjectName(QStringLiteral("menuFile"));
    oConnectAction = file->addAction(quorvel::TrText("Connect"));
    oConnectAction->setObjectName(QStringLiteral("actionConnect"));
    connect(oConnectAction, &QAction::triggered, this, [this] { Connect(); });
    file->addSeparator();
    oExitAction = file->addAction(quorvel::TrText("Exit"));
    oExitAction->setObjectName(QStringLiteral("actionExit"));
    oExitAction->setShortcut(QKeySequence::Quit);
    connect(oExitAction, &QAction::triggered, this, &QWidget::close);
}

void TMainQuorvelPlayForm::updateCaption() {
    const QString hot = Flavors()->GetHotFlavor();
    const QString title = QString::fromLatin1(quorvel::kAppTitle);
    setWindowTitle(hot.isEmpty() ? title : title + QStringLiteral(" (") + hot + QLatin1Char(')'));
}

void TMainQuorvelPlayForm::LoadLibraryData(bool fWithSplash) {
    Q_UNUSED(fWithSplash);
    ++oLibraryLoads;
    // A reload asked for while another runs replaces it; the cursor waits
    // for the newest.
    if (oLastRequery == 0 || oTitles->Read() == oLastRequery)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    oLastRequery = Library().Requery(TSelectionRequest::ReloadAll());
    RefreshStatusPanel0();
}

void TMainQuorvelPlayForm::HandleSiblingMessage(const QString& fText) {
    quorvel::DebugTrace(QStringLiteral("Sibling message: ") + fText);
    if (fText == QLatin1String("Disconnect")) {
        Library().Disconnect();
        return;
    }
    if (fText == QLatin1String("ReConnect")) {
        Library().Reconnect();
        return;
    }
    if (Library().IsConnected() && fText.compare(Library().LibraryFile(), Qt::CaseInsensitive) == 0) {
        LoadLibraryData(false);
        return;
    }
    if (QFileInfo(fText).isFile())
        ConnectToFile(fText);
}

void TMainQuorvelPlayForm::RestoreBounds() {
    const TQuorvelSettingsPlayer& s = *Settings();
    if (s.UsrH + s.UsrW + s.usrL + s.UsrT == 0) {
        // Sized to the screen as well, for desktops whose window manager
        // ignores the maximised state.
        if (const QScreen* sc = screen())
            setGeometry(sc->availableGeometry());
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    setGeometry(s.usrL, s.UsrT, s.UsrW, s.UsrH);
}

void TMainQuorvelPlayForm::recordBounds() {
    if (!oShownOnce || windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    const QRect g = geometry();
    Settings()->usrL = g.left();
    Settings()->UsrT = g.top();
    Settings()->UsrW = g.width();
    Settings()->UsrH = g.height();
}

void TMainQuorvelPlayForm::showEvent(QShowEvent* fEvent) {
    TConnectDBSKINProtoForm::showEvent(fEvent);
    if (oShownOnce)
        return;
    oShownOnce = true;
    RefreshStatusPanel0();
    LoadLibraryData(true);
}

void TMainQuorvelPlayForm::resizeEvent(QResizeEvent* fEvent) {
    TConnectDBSKINProtoForm::resizeEvent(fEvent);
    recordBounds();
}

void TMainQuorvelPlayForm::moveEvent(QMoveEvent* fEvent) {
    TConnectDBSKINProtoForm::moveEvent(fEvent);
    recordBounds();
}

void TMainQuorvelPlayForm::SaveState() {
    if (oStateSaved)
        return;
    oStateSaved = true;
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (windowState() & Qt::WindowMaximized) {
        Settings()->usrL = Settings()->UsrT = Settings()->UsrW = Settings()->UsrH = 0;
    } else if (oShownOnce) {
        // normalGeometry() is the restored window's geometry even while minimised.
        const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
        Settings()->usrL = g.left();
        Settings()->UsrT = g.top();
        Settings()->UsrW = g.width();
        Settings()->UsrH = g.height();
    }
    Settings()->DefLang = quorvel::Language();
    if (Library().IsConnected())
        Settings()->LastLib = Library().LibraryFile();
    Settings()->Flavors.clear();
    Flavors()->CopyCaptions(Settings()->Flavors);
    Settings()->FlavorsHotIndex = Flavors()->GetHotIndex();
    if (!Settings()->WriteXML())
        quorvel::DebugTrace(QStringLiteral("Settings not written: %1").arg(Settings()->FileName()));
}

void TMainQuorvelPlayForm::closeEvent(QCloseEvent* fEvent) {
    SaveState();
    Library().RequestStop();
    fEvent->accept();
}
