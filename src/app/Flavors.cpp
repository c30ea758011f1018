/*
 * Keeps the registered flavors in memory, each with its caption, data file path and hot mark, and
 * writes them to the "flavors" block of a settings file. SetSubFolder has to come first, since
 * paths are worked out when an item is added and not renewed later. The scan methods look at the
 * files on disk, while the register methods change the list and then rewrite the block.
 * ChangeSelected and LoadFromSettings touch memory only, so a new choice needs WriteBlock to last.
 */
#include "Flavors.h"

#include "AppFolders.h"
#include "LogDebug.h"
#include "TextFileLimits.h"
#include "XMLIO.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

void TFlavors::SetSubFolder(const QString& fFolder) { oFolder = quorvel::WithTrailingSlash(fFolder); }

QString TFlavors::DataFileName(const QString& fCaption) const { return oFolder + fCaption + QStringLiteral("PickData.xml"); }

// An index outside the list, such as -1, leaves no item hot.
void TFlavors::LoadFromSettings(const QStringList& fCaptions, int fHotIndex) {
    oItems.clear();
    for (int i = 0; i < fCaptions.size(); ++i)
        oItems.push_back({fCaptions[i], DataFileName(fCaptions[i]), i == fHotIndex ? QStringLiteral("1") : QStringLiteral("0")});
}

int TFlavors::GetHotIndex() const {
    for (size_t i = 0; i < oItems.size(); ++i)
        if (oItems[i].Hot == QLatin1String("1"))
            return int(i);
    return -1;
}

QString TFlavors::GetHotFlavor() const {
    const int i = GetHotIndex();
    return i < 0 ? QString() : oItems[size_t(i)].Caption;
}

bool TFlavors::HotFileName(QString& fCaption, QString& fFileName) const {
    if (oItems.empty())
        return false;
    // With no hot item GetHotIndex gives -1, which max turns into 0, the first item. The empty
    // list has been turned away above, so that index exists.
    const int i = std::max(0, GetHotIndex());
    fCaption = oItems[size_t(i)].Caption;
    fFileName = oItems[size_t(i)].FileName;
    return true;
}

// Case is ignored, so "jazz" finds "Jazz", and every method that looks up a caption through here
// treats the two as one flavor.
int TFlavors::indexOf(const QString& fCaption) const {
    for (size_t i = 0; i < oItems.size(); ++i)
        if (oItems[i].Caption.compare(fCaption, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool TFlavors::ChangeSelected(const QString& fCaption) {
    const int i = indexOf(fCaption);
    // Tested before any mark is cleared: an unknown caption leaves the current choice as it was.
    if (i < 0)
        return false;
    // Clearing all marks before setting one keeps at most one item hot.
    for (TFlavorItem& it : oItems)
        it.Hot = QStringLiteral("0");
    oItems[size_t(i)].Hot = QStringLiteral("1");
    return true;
}

QString TFlavors::ItemFileName(const QString& fCaption) const {
    const int i = indexOf(fCaption);
    return i < 0 ? QString() : oItems[size_t(i)].FileName;
}

void TFlavors::CopyCaptions(QStringList& fList) const {
    for (const TFlavorItem& it : oItems)
        fList.append(it.Caption);
}

void TFlavors::ScanAllFlavors(QStringList& fList) const {
    if (oFolder.isEmpty())
        return;
    QDirIterator it(oFolder, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList found;
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        QString name = fi.fileName();
        // Built from the file's own extension, so that "JazzPickData.XML" is cut to "Jazz" just as
        // "JazzPickData.xml" is. A name without this part, such as "Jazz.xml", loses only its
        // extension.
        const QString suffix = QStringLiteral("PickData.") + fi.suffix();
        const qsizetype at = name.indexOf(suffix);
        if (at >= 0)
            name.remove(at, suffix.size());
        else
            name = fi.completeBaseName();
        // The template is the model for new files and not a flavor to choose, so it is kept out of
        // the list.
        if (name.compare(QLatin1String("Template"), Qt::CaseInsensitive) != 0)
            found.append(name);
    }
    // Only the names found here are sorted; what the caller's list already held stays in front, in
    // its own order.
    found.sort(Qt::CaseInsensitive);
    fList.append(found);
}

void TFlavors::ScanNewFlavors(QStringList& fList) const {
    QStringList all;
    ScanAllFlavors(all);
    for (const QString& c : all)
        if (indexOf(c) < 0)
            fList.append(c);
}

QStringList TFlavors::Rows() const {
    QStringList rows;
    for (const TFlavorItem& it : oItems)
        rows.append(TXMLIO::RowLine(QStringLiteral("caption"), TXMLIO::EncodeSpecialChar(it.Caption, true),
                                    QStringLiteral("hot"), it.Hot));
    return rows;
}

bool TFlavors::writeBlock(const QString& fSettingsFile) const {
    return TXMLIO::UpdateXML(fSettingsFile, QStringLiteral("flavors"), Rows());
}

bool TFlavors::RegisterFlavor(const QString& fSettingsFile, const QString& fCaption) {
    // A caption already in the list counts as success, and the settings file is not written.
    if (indexOf(fCaption) >= 0)
        return true;
    const QString file = DataFileName(fCaption);
    // A flavor without its data file is not registered, so the file has to be made first, for
    // example by CreateEmptyFlavorFileFromTemplate.
    if (!QFileInfo::exists(file))
        return false;
    oItems.push_back({fCaption, file, QStringLiteral("0")});
    return writeBlock(fSettingsFile);
}

bool TFlavors::UnRegisterFlavor(const QString& fSettingsFile, const QString& fCaption) {
    const int i = indexOf(fCaption);
    if (i < 0)
        return false;
    // Read before the erase, after which the item is gone. If it was hot, the first remaining item
    // takes over: removing a hot B from A, B, C makes A hot.
    const bool wasHot = oItems[size_t(i)].Hot == QLatin1String("1");
    oItems.erase(oItems.begin() + i);
    if (wasHot && !oItems.empty())
        oItems.front().Hot = QStringLiteral("1");
    // False here means that the block was not written; the item is gone from memory all the same.
    return writeBlock(fSettingsFile);
}

bool TFlavors::RegisterFlavors(const QString& fSettingsFile, const QStringList& fCaptions) {
    // An empty choice is refused before the clear, so this method cannot wipe the list.
    if (fCaptions.isEmpty())
        return false;
    oItems.clear();
    // Nothing is hot after this, so HotFileName answers with the first item until ChangeSelected
    // is called.
    for (const QString& c : fCaptions)
        oItems.push_back({c, DataFileName(c), QStringLiteral("0")});
    return writeBlock(fSettingsFile);
}

// Adds to the list without looking for duplicates or data files, so the captions should be new
// ones, such as those ScanNewFlavors gives.
bool TFlavors::RegisterNewFlavors(const QString& fSettingsFile, const QStringList& fCaptions) {
    for (const QString& c : fCaptions)
        oItems.push_back({c, DataFileName(c), QStringLiteral("0")});
    return writeBlock(fSettingsFile);
}

bool TFlavors::CreateEmptyFlavorFileFromTemplate(const QString& fCaption) const {
    const QString tmpl = DataFileName(QStringLiteral("Template"));
    const QString target = DataFileName(fCaption);
    // The old data file is replaced in one step, and only by a whole copy.
    QByteArray data;
    QString error;
    if (!quorvel::ReadTextFile(tmpl, data, &error)) {
        // A missing template fails quietly; only one that exists but cannot be read is logged.
        if (QFileInfo::exists(tmpl))
            quorvel::DebugTrace(QStringLiteral("Cannot read %1: %2").arg(tmpl, error));
        return false;
    }
    return TXMLIO::WriteFileAtomically(target, data);
}
