#pragma once
// TMainQuorvelPlayForm: the player's main window.
#include "ConnectDBProtoForm.h"

#include <memory>

class QAction;
class TDBEventAlerter;
class TFlavors;
class TQuorvelSettingsPlayer;
class TSiblingServer;

class TMainQuorvelPlayForm : public TConnectDBSKINProtoForm {
    Q_OBJECT
public:
    explicit TMainQuorvelPlayForm(TDBObjectRoot* fDBObj, QWidget* fParent = nullptr);
    ~TMainQuorvelPlayForm() override;

    TQuorvelSettingsPlayer* Settings() const { return oSettings.get(); }
    TFlavors* Flavors() const { return oFlavors.get(); }

    // Handles a text message from a sibling program: "Disconnect",
    // "ReConnect" or a library path.
    void HandleSiblingMessage(const QString& fText);
    // Reloads the library data into the panels and the grid.
    void LoadLibraryData(bool fWithSplash);
    // Counts reloads (the panels and grid arrive with the browsing windows).
    int LibraryLoads() const { return oLibraryLoads; }

    bool Connect() override;
    bool ConnectToFile(const QString& fFile) override;

    // Applies the stored window bounds (all zero: maximised).
    void RestoreBounds();
    // Stores the window state into the settings object and writes the
    // settings file.
    void SaveState();

signals:
    void StopRequested(); // database event "STOP"
    void PlayRequested(); // database event "PLAY"

protected:
    void showEvent(QShowEvent* fEvent) override;
    void closeEvent(QCloseEvent* fEvent) override;
    void resizeEvent(QResizeEvent* fEvent) override;
    void moveEvent(QMoveEvent* fEvent) override;

private:
    void buildMenus();
    void startEventListener();
    void recordBounds();
    void updateCaption();

    std::unique_ptr<TQuorvelSettingsPlayer> oSettings;
    std::unique_ptr<TFlavors> oFlavors;
    TSiblingServer* oSibling = nullptr;
    TDBEventAlerter* oAlerter = nullptr;
    QAction* oConnectAction = nullptr;
    QAction* oExitAction = nullptr;
    bool oShownOnce = false;
    bool oStateSaved = false;
    int oLibraryLoads = 0;
};
