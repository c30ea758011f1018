#pragma once
// The list of known libraries, kept in the settings file as the "favorites" block.
#include <QString>
#include <QStringList>

class Tfavorites {
public:
    explicit Tfavorites(const QString& fAppName);

    QStringList Names;
    QStringList Paths;

    // Loads the list from the settings file; "#MYMUSIC#" in a path becomes the
    // user's music folder. False when the settings file is not loaded.
    bool Load();
    // Rewrites the "favorites" block of the settings file; false when the file
    // does not exist.
    bool Save() const;
    void Add(const QString& fName, const QString& fPath);
    int IndexOfPath(const QString& fPath) const;
    // Loads the list; when it is empty adds (fName, fPath) and saves it.
    bool EnsureEntry(const QString& fName, const QString& fPath);

private:
    QString oFileName;
};
