#pragma once
// TLibCoreManager: the library manager's connection to a library file.
#include "TextCallback.h"

#include <QString>

class TDBObjectRoot;

class TLibCoreManager {
public:
    explicit TLibCoreManager(TDBObjectRoot* fDBObj);
    virtual ~TLibCoreManager();
    TLibCoreManager(const TLibCoreManager&) = delete;
    TLibCoreManager& operator=(const TLibCoreManager&) = delete;

    TDBObjectRoot* DBObj() const { return oDBObj; }

    // Disconnects, connects to fFile, stores it as the last connected
    // library and opens (or builds) its full-text index. False on any failure.
    bool ConnectToLib(const QString& fFile);
    bool Connected() const;
    QString LastConnectedDB() const;

    // Stores fFile into "database//filename" of the settings file (only when
    // the element exists).
    static bool SaveLastFDBToXMLSettingFile(const QString& fAppName, const QString& fFile);

    TTextCallback CB_Progress;

protected:
    // Opens or builds the full-text index of the connected library.
    virtual bool OpenFullTextIndex();

    TDBObjectRoot* oDBObj; // not owned
};
