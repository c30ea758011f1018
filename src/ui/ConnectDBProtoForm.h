#pragma once
// TConnectDBSKINProtoForm: base of the main window. Owns the library manager
// and the three-panel status bar; connects to library files.
#include <QMainWindow>

#include <memory>

class QLabel;
class TDBObjectRoot;
class TLibManagerPlayer;
class TLibCoreManager;

class TConnectDBSKINProtoForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TConnectDBSKINProtoForm(TDBObjectRoot* fDBObj, QWidget* fParent = nullptr);
    ~TConnectDBSKINProtoForm() override;

    TLibCoreManager* LibMan() const { return oLibMan.get(); }
    TDBObjectRoot* DBObj() const { return oDBObj; }

    // Connects through the library-file dialog; true when connected.
    virtual bool Connect();
    // Connects to a named library file.
    virtual bool ConnectToFile(const QString& fFile);
    // True when connected; otherwise tells the user and returns false.
    bool ConnectedGuard();
    void RefreshStatusPanel0();
    void SetStatusText(int fPanel, const QString& fText);
    QString StatusText(int fPanel) const;
    // The file dialog's filter, e.g. "Quorvel Librairies (Quorvel*.fdb ...)".
    static QString LibraryFileFilter();

protected:
    TDBObjectRoot* oDBObj; // not owned
    std::unique_ptr<TLibCoreManager> oLibMan;
    QLabel* oStatus[3] = {nullptr, nullptr, nullptr};
};
