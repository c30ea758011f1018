#pragma once
// Flavors: named sets of pick lists (genres, periods, instruments) used by the
// tag editors. Each flavor has a data file "<caption>PickData.xml" in the
// flavor folder; the "Template" data file is the model of new flavors.
#include <QString>
#include <QStringList>

#include <vector>

struct TFlavorItem {
    QString Caption;
    QString FileName;
    QString Hot; // "1" for the current flavor, "0" otherwise
};

class TFlavors {
public:
    void SetSubFolder(const QString& fFolder);
    QString SubFolder() const { return oFolder; }
    void LoadFromSettings(const QStringList& fCaptions, int fHotIndex);

    int Count() const { return int(oItems.size()); }
    const TFlavorItem& Item(int fIndex) const { return oItems.at(size_t(fIndex)); }

    int GetHotIndex() const;
    QString GetHotFlavor() const;
    // Caption and data file of the hot item, or of the first item when none is hot.
    bool HotFileName(QString& fCaption, QString& fFileName) const;
    bool ChangeSelected(const QString& fCaption);
    QString ItemFileName(const QString& fCaption) const;
    void CopyCaptions(QStringList& fList) const;
    QString DataFileName(const QString& fCaption) const;

    void ScanAllFlavors(QStringList& fList) const;
    void ScanNewFlavors(QStringList& fList) const;
    bool RegisterFlavor(const QString& fSettingsFile, const QString& fCaption);
    bool UnRegisterFlavor(const QString& fSettingsFile, const QString& fCaption);
    bool RegisterFlavors(const QString& fSettingsFile, const QStringList& fCaptions);
    bool RegisterNewFlavors(const QString& fSettingsFile, const QStringList& fCaptions);
    bool CreateEmptyFlavorFileFromTemplate(const QString& fCaption) const;

    // Rewrites the "flavors" block of a settings file with the list as it is.
    bool WriteBlock(const QString& fSettingsFile) const { return writeBlock(fSettingsFile); }
    // The "flavors" block rows (captions always encoded).
    QStringList Rows() const;

private:
    int indexOf(const QString& fCaption) const;
    bool writeBlock(const QString& fSettingsFile) const;

    QString oFolder;
    std::vector<TFlavorItem> oItems;
};
