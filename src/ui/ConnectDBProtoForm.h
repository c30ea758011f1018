#pragma once
// TConnectDBSKINProtoForm: base of the main window. Holds the application
// context and the three-panel status bar; connects to library files through
// the library worker (the connection is made on the worker's thread, the
// status bar follows when it is reported).
#include <QMainWindow>

#include <memory>

class QLabel;

namespace quorvel::context {
class TAppContext;
class TLibraryWorker;
} // namespace quorvel::context

class TConnectDBSKINProtoForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TConnectDBSKINProtoForm(quorvel::context::TAppContext& fContext, QWidget* fParent = nullptr);
    ~TConnectDBSKINProtoForm() override;

    quorvel::context::TAppContext& Context() const { return oContext; }
    quorvel::context::TLibraryWorker& Library() const;

    // Connects through the library-file dialog; true when a library was
    // chosen (the connection is reported later).
    virtual bool Connect();
    // Asks the worker to connect to a named library file.
    virtual bool ConnectToFile(const QString& fFile);
    // True when connected; otherwise tells the user and returns false.
    bool ConnectedGuard();
    void RefreshStatusPanel0();
    void SetStatusText(int fPanel, const QString& fText);
    QString StatusText(int fPanel) const;
    // The file dialog's filter, e.g. "Quorvel Librairies (Quorvel*.fdb ...)".
    static QString LibraryFileFilter();

protected:
    quorvel::context::TAppContext& oContext;
    QLabel* oStatus[3] = {nullptr, nullptr, nullptr};
};
