/*
 * Holds the known libraries as two parallel lists, where the same index in Names and Paths makes
 * one entry, and moves them between memory and the settings file. Load replaces what is in memory;
 * Add changes memory only, so Save must follow for the entry to last.
 */
#include "Favorites.h"

#include "AppFolders.h"
#include "XMLIO.h"

Tfavorites::Tfavorites(const QString& fAppName) : oFileName(quorvel::SettingsFileName(fAppName)) {}

bool Tfavorites::Load() {
    // Cleared before the file is opened: after a failed load the lists are empty, not stale.
    Names.clear();
    Paths.clear();
    TXMLIO xml;
    if (!xml.SetFilename(oFileName))
        return false;
    const QString music = quorvel::MusicFolder();
    for (const QDomElement& row : xml.Match(QStringLiteral("favorites//ROW"))) {
        Names.append(TXMLIO::DecodeSpecialChar(row.attribute(QStringLiteral("name")), true));
        QString path = TXMLIO::DecodeSpecialChar(row.attribute(QStringLiteral("path")), true);
        // The music folder ends with '/', so "#MYMUSIC#A.FDB" becomes "<music folder>/A.FDB".
        path.replace(QStringLiteral("#MYMUSIC#"), music);
        Paths.append(path);
    }
    return true;
}

bool Tfavorites::Save() const {
    QStringList rows;
    // Both lists are public and may differ in length; the shorter one sets the number of rows.
    for (int i = 0; i < Names.size() && i < Paths.size(); ++i)
        rows.append(TXMLIO::RowLine(QStringLiteral("name"), TXMLIO::EncodeSpecialChar(Names[i], true),
                                    QStringLiteral("path"), TXMLIO::EncodeSpecialChar(Paths[i], true)));
    return TXMLIO::UpdateXML(oFileName, QStringLiteral("favorites"), rows);
}

void Tfavorites::Add(const QString& fName, const QString& fPath) {
    Names.append(fName);
    Paths.append(fPath);
}

int Tfavorites::IndexOfPath(const QString& fPath) const {
    for (int i = 0; i < Paths.size(); ++i)
        if (Paths[i].compare(fPath, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool Tfavorites::EnsureEntry(const QString& fName, const QString& fPath) {
    if (!Load())
        return false;
    // One entry of any kind is enough: the given one is neither looked for nor added then, and the
    // file is not written.
    if (!Names.isEmpty())
        return true;
    Add(fName, fPath);
    return Save();
}
