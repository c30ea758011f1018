#pragma once
// TMainQuorvelPlayForm: the player's main window.
#include "ConnectDBProtoForm.h"

class QAction;
class QTableView;
class TFlavors;
class TQuorvelSettingsPlayer;
class TSiblingServer;

namespace quorvel::context {
class TResultSetModel;
}

class TMainQuorvelPlayForm : public TConnectDBSKINProtoForm {
    Q_OBJECT
public:
    // Starts the library connection of the settings file on the library
    // worker; the window shows it when it is reported.
    explicit TMainQuorvelPlayForm(quorvel::context::TAppContext& fContext, QWidget* fParent = nullptr);
    ~TMainQuorvelPlayForm() override;

    TQuorvelSettingsPlayer* Settings() const;
    TFlavors* Flavors() const;
    // The titles the library data lists (the titles grid shows these).
    quorvel::context::TResultSetModel* TitlesModel() const { return oTitles; }

    // Handles a text message from a sibling program: "Disconnect",
    // "ReConnect" or a library path.
    void HandleSiblingMessage(const QString& fText);
    // Asks for the library data again (panels and titles); the models follow
    // when the worker answers.
    void LoadLibraryData(bool fWithSplash);
    // Counts reloads asked for.
    int LibraryLoads() const { return oLibraryLoads; }

    // Applies the stored window bounds (all zero: maximised).
    void RestoreBounds();
    // Stores the window state into the settings object and writes the
    // settings file.
    void SaveState();

signals:
    void StopRequested(); // database event "STOP"
    void PlayRequested(); // database event "PLAY"
    // A library connection was reported (the status bar shows it already).
    void ConnectionReported(bool fConnected);
    // The library data asked for last is listed.
    void LibraryDataLoaded();

protected:
    void showEvent(QShowEvent* fEvent) override;
    void closeEvent(QCloseEvent* fEvent) override;
    void resizeEvent(QResizeEvent* fEvent) override;
    void moveEvent(QMoveEvent* fEvent) override;

private:
    void buildMenus();
    void wireLibrary();
    void recordBounds();
    void updateCaption();

    TSiblingServer* oSibling = nullptr;
    QAction* oConnectAction = nullptr;
    QAction* oExitAction = nullptr;
    QTableView* oTitlesView = nullptr;
    quorvel::context::TResultSetModel* oTitles = nullptr;
    quint64 oStartupConnect = 0;
    quint64 oLastRequery = 0;
    bool oShownOnce = false;
    bool oStateSaved = false;
    int oLibraryLoads = 0;
};
