/*
 * Passes library requests to the worker owned by the application context and shows the connection
 * in the status bar. Connect() only picks a file and hands it to the virtual ConnectToFile(), so
 * an override of the latter also sees files chosen in the dialog. Nothing here waits for the
 * connection: RefreshStatusPanel0() reads the worker's state at the moment it is called.
 */
#include "ConnectDBProtoForm.h"

#include "AppFolders.h"
#include "AppContext.h"
#include "LibraryWorker.h"
#include "Translate.h"
#include "UserMessages.h"

#include <QFileDialog>
#include <QLabel>
#include <QStatusBar>

TConnectDBSKINProtoForm::TConnectDBSKINProtoForm(quorvel::context::TAppContext& fContext, QWidget* fParent)
    : QMainWindow(fParent), oContext(fContext) {
    // The stretch factors 3, 1, 1 give the first panel, which shows the library file, three fifths
    // of the shared width.
    for (int i = 0; i < 3; ++i) {
        oStatus[i] = new QLabel(this);
        oStatus[i]->setObjectName(QStringLiteral("statusPanel%1").arg(i));
        statusBar()->addWidget(oStatus[i], i == 0 ? 3 : 1);
    }
}

TConnectDBSKINProtoForm::~TConnectDBSKINProtoForm() = default;

quorvel::context::TLibraryWorker& TConnectDBSKINProtoForm::Library() const {
    return oContext.Worker();
}

QString TConnectDBSKINProtoForm::LibraryFileFilter() {
    // The file dialog matches patterns case-sensitively on Linux: list the
    // letter cases a library name is found in (QUORVELMIXED.FDB, Quorvel*.fdb).
    return QStringLiteral("Quorvel ") + quorvel::TrText("Librairies") +
           QStringLiteral(" (Quorvel*.fdb QUORVEL*.FDB quorvel*.fdb Quorvel*.FDB QUORVEL*.fdb)");
}

bool TConnectDBSKINProtoForm::Connect() {
    QFileDialog dlg(this);
    dlg.setDirectory(quorvel::MusicFolder());
    dlg.setNameFilter(LibraryFileFilter());
    dlg.setDefaultSuffix(QStringLiteral("fdb"));
    // Limits the choice to one file that exists, which is why the first selected entry is the
    // whole answer.
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) {
        SetStatusText(1, quorvel::TrText("No libraries connected"));
        return false;
    }
    return ConnectToFile(dlg.selectedFiles().first());
}

// True means that the request was handed over, not that the library opened; an empty name is
// refused before it reaches the worker.
bool TConnectDBSKINProtoForm::ConnectToFile(const QString& fFile) {
    if (fFile.isEmpty())
        return false;
    Library().ConnectTo(fFile);
    return true;
}

// Shows the message itself, so a caller has only to return when this is false.
bool TConnectDBSKINProtoForm::ConnectedGuard() {
    if (Library().IsConnected())
        return true;
    quorvel::ShowInformation(quorvel::TrText("Sorry !\rYou have to be connected to the libary to proceed."));
    return false;
}

void TConnectDBSKINProtoForm::RefreshStatusPanel0() {
    if (Library().IsConnected())
        SetStatusText(0, Library().LibraryFile() + QStringLiteral(": ") + quorvel::TrText("Connected"));
    else
        SetStatusText(0, QStringLiteral(" ") + quorvel::TrText("No libraries connected"));
}

void TConnectDBSKINProtoForm::SetStatusText(int fPanel, const QString& fText) {
    // Panels outside 0 to 2 are ignored here and read as an empty text in StatusText().
    if (fPanel >= 0 && fPanel < 3)
        oStatus[fPanel]->setText(fText);
}

QString TConnectDBSKINProtoForm::StatusText(int fPanel) const {
    return (fPanel >= 0 && fPanel < 3) ? oStatus[fPanel]->text() : QString();
}
