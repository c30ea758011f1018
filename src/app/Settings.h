#pragma once
// The settings object: three levels, each reading and writing its own keys of
// the settings file and then those of the level below (base first).
#include "XMLIO.h"

#include <QString>
#include <QStringList>

class TXMLSettings {
public:
    explicit TXMLSettings(const QString& fAppName);
    virtual ~TXMLSettings() = default;

    // Reads the settings file; false (and every default kept) when not loaded.
    bool ReadXml();
    // Stores the settings into the settings file; nothing at all is written
    // when the file cannot be loaded.
    bool WriteXML();

    QString AppName() const { return oAppName; }
    QString FileName() const { return oFileName; }
    void SetFileName(const QString& fFileName) { oFileName = fFileName; }

protected:
    virtual void ReadKeys(TXMLIO& fXml);
    virtual void WriteKeys(TXMLIO& fXml);
    virtual void AfterWrite() {}

    // Typed access with the file's value forms.
    static void ReadBool(const TXMLIO& fXml, const QString& fPath, bool& fValue);
    static void ReadInt(const TXMLIO& fXml, const QString& fPath, int& fValue);
    static void ReadText(const TXMLIO& fXml, const QString& fPath, QString& fValue);
    static QString BoolText(bool fValue) { return fValue ? QStringLiteral("Y") : QStringLiteral("N"); }
    static void Update(TXMLIO& fXml, const QString& fPath, const QString& fValue) { fXml.CoreSetValue(fPath, fValue); }
    static void Create(TXMLIO& fXml, const QString& fPath, const QString& fValue) {
        fXml.CoreSetORCreateValue2(fPath, fValue);
    }

    QString oAppName;
    QString oFileName;
};

class TQuorvelSettingsRoot : public TXMLSettings {
public:
    explicit TQuorvelSettingsRoot(const QString& fAppName);

    int DefLang = 1;
    bool FirstTime = true;
    int UsrH = 0, UsrW = 0, usrL = 0, UsrT = 0;
    QString LastLib;
    bool UseNoDataLabel = true;

    // CustomLabels.ini beside the settings file.
    QString CustomLabelsFileName() const;

protected:
    void ReadKeys(TXMLIO& fXml) override;
    void WriteKeys(TXMLIO& fXml) override;
    void AfterWrite() override;
};

class TQuorvelSettings : public TQuorvelSettingsRoot {
public:
    explicit TQuorvelSettings(const QString& fAppName);

    QStringList Flavors;
    int FlavorsHotIndex = -1;
    QString EmbedCoverMode = QStringLiteral("etquestion");
    bool MSGCompoSetting = true;
    bool MSGShowDrag = false;
    bool MSGTrackSortOrder = true;
    int EDSTabNumber = 3;
    int SplitPosLeft = -1, SplitPosRight = -1, SplitTrackBox = -1;
    QString AppLanguage = QStringLiteral("EN");

    // The flavors block rows as written by the settings object.
    QStringList FlavorRows() const;

protected:
    void ReadKeys(TXMLIO& fXml) override;
    void WriteKeys(TXMLIO& fXml) override;
    void AfterWrite() override;
};

class TQuorvelSettingsPlayer : public TQuorvelSettings {
public:
    explicit TQuorvelSettingsPlayer(const QString& fAppName);

    QString Output = QStringLiteral("D");
    int AudioBufferSizems = 1000;
    int Volume = 0;
    int PictureWidth = 140;
    int CoverSize = 128;
    QString CoverSort;
    int FontSize = 8;
    int LoopMode = 0;
    bool ShowCovers = false;
    QString SkinName = QStringLiteral("QvSkin");
    QString panelfixed;
    int panelfixedWidth = 380;
    QString panelorder;
    QString panelwidth;
    QString ExternalPlayer;
    bool UseExternalPlayer = false;
    bool MsgIndexLib = true;
    bool MsgStopEditing = true;
    bool MsgStopPlayer = true;
    bool MsgShowRefreshLib = true;
    // Offer, once, to add the music folder to an empty library.
    bool AskFirstImport = true;

protected:
    void ReadKeys(TXMLIO& fXml) override;
    void WriteKeys(TXMLIO& fXml) override;
};
