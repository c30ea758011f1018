#include "MainQuorvelPlayForm.h"

#include "AppFolders.h"
#include "DBEventAlerter.h"
#include "DBObjectRoot.h"
#include "Flavors.h"
#include "LibCoreManager.h"
#include "LogDebug.h"
#include "Settings.h"
#include "SiblingChannel.h"
#include "Translate.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QScreen>

TMainQuorvelPlayForm::TMainQuorvelPlayForm(TDBObjectRoot* fDBObj, QWidget* fParent)
    : TConnectDBSKINProtoForm(fDBObj, fParent),
      oSettings(std::make_unique<TQuorvelSettingsPlayer>(QString::fromLatin1(quorvel::kAppName))),
      oFlavors(std::make_unique<TFlavors>()) {
    setObjectName(QStringLiteral("MainQuorvelPlayForm"));
    oSettings->ReadXml();
    quorvel::SetLanguage(oSettings->DefLang);
    buildMenus();
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("browseArea"));
    central->setMinimumSize(640, 400);
    setCentralWidget(central);
    startEventListener();

    oSibling = new TSiblingServer(this);
    connect(oSibling, &TSiblingServer::MessageReceived, this, &TMainQuorvelPlayForm::HandleSiblingMessage);
    if (!oSibling->Start())
        quorvel::DebugTrace(QStringLiteral("Sibling messages are not received by this window"));

    oFlavors->SetSubFolder(QFileInfo(oSettings->FileName()).absolutePath() + QStringLiteral("/Flavors"));
    oFlavors->LoadFromSettings(oSettings->Flavors, oSettings->FlavorsHotIndex);
    updateCaption();
    RefreshStatusPanel0();
    SetStatusText(1, QString::number(oSettings->AudioBufferSizems) + QStringLiteral(" ms"));
}

TMainQuorvelPlayForm::~TMainQuorvelPlayForm() = default;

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

void TMainQuorvelPlayForm::startEventListener() {
    if (!oDBObj || !oDBObj->GetConnected())
        return;
    oAlerter = oDBObj->CreateEventAlerter(this);
    if (!oAlerter)
        return;
    oDBObj->SetEventProc(
        oAlerter,
        [this](QObject*, const QString& fName, int) {
            if (fName == QLatin1String("STOP"))
                emit StopRequested();
            else if (fName == QLatin1String("PLAY"))
                emit PlayRequested();
        },
        QStringLiteral("STOP;PLAY"));
}

void TMainQuorvelPlayForm::updateCaption() {
    const QString hot = oFlavors->GetHotFlavor();
    const QString title = QString::fromLatin1(quorvel::kAppTitle);
    setWindowTitle(hot.isEmpty() ? title : title + QStringLiteral(" (") + hot + QLatin1Char(')'));
}

void TMainQuorvelPlayForm::LoadLibraryData(bool fWithSplash) {
    Q_UNUSED(fWithSplash);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++oLibraryLoads;
    RefreshStatusPanel0();
    QApplication::restoreOverrideCursor();
}

bool TMainQuorvelPlayForm::Connect() {
    if (!TConnectDBSKINProtoForm::Connect())
        return false;
    LoadLibraryData(true);
    return true;
}

bool TMainQuorvelPlayForm::ConnectToFile(const QString& fFile) {
    if (oAlerter)
        oAlerter->Stop();
    const bool ok = TConnectDBSKINProtoForm::ConnectToFile(fFile);
    if (ok) {
        delete oAlerter;
        oAlerter = nullptr;
        startEventListener();
    }
    return ok;
}

void TMainQuorvelPlayForm::HandleSiblingMessage(const QString& fText) {
    quorvel::DebugTrace(QStringLiteral("Sibling message: ") + fText);
    if (fText == QLatin1String("Disconnect")) {
        if (oAlerter)
            oAlerter->Stop();
        if (oDBObj)
            oDBObj->DisConnect();
        RefreshStatusPanel0();
        return;
    }
    if (fText == QLatin1String("ReConnect")) {
        if (oDBObj) {
            oDBObj->DisConnect();
            oDBObj->Connect();
            delete oAlerter;
            oAlerter = nullptr;
            startEventListener();
        }
        LoadLibraryData(false);
        return;
    }
    if (LibMan()->Connected() && fText.compare(LibMan()->LastConnectedDB(), Qt::CaseInsensitive) == 0) {
        LoadLibraryData(false);
        return;
    }
    if (QFileInfo(fText).isFile() && ConnectToFile(fText))
        LoadLibraryData(false);
}

void TMainQuorvelPlayForm::RestoreBounds() {
    const TQuorvelSettingsPlayer& s = *oSettings;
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
    oSettings->usrL = g.left();
    oSettings->UsrT = g.top();
    oSettings->UsrW = g.width();
    oSettings->UsrH = g.height();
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
        oSettings->usrL = oSettings->UsrT = oSettings->UsrW = oSettings->UsrH = 0;
    } else if (oShownOnce) {
        // normalGeometry() is the restored window's geometry even while minimised.
        const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
        oSettings->usrL = g.left();
        oSettings->UsrT = g.top();
        oSettings->UsrW = g.width();
        oSettings->UsrH = g.height();
    }
    oSettings->DefLang = quorvel::Language();
    if (LibMan()->Connected())
        oSettings->LastLib = LibMan()->LastConnectedDB();
    oSettings->Flavors.clear();
    oFlavors->CopyCaptions(oSettings->Flavors);
    oSettings->FlavorsHotIndex = oFlavors->GetHotIndex();
    if (!oSettings->WriteXML())
        quorvel::DebugTrace(QStringLiteral("Settings not written: %1").arg(oSettings->FileName()));
}

void TMainQuorvelPlayForm::closeEvent(QCloseEvent* fEvent) {
    SaveState();
    if (oAlerter)
        oAlerter->Stop();
    fEvent->accept();
}
