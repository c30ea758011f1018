#pragma once
// A small UTF-8 INI file: "[section]" lines and "key=value" lines. Section and
// key names are kept as written (library paths are valid section names); the
// order of sections and keys is kept when the file is rewritten.
#include <QString>
#include <QStringList>

#include <vector>

class TIniFile {
public:
    explicit TIniFile(const QString& fFileName);

    bool Load();        // false when the file does not exist or cannot be read
    bool Save() const;  // writes through a temporary file

    QString FileName() const { return oFileName; }
    bool SectionExists(const QString& fSection) const;
    QStringList Sections() const;
    QStringList Keys(const QString& fSection) const;
    bool ValueExists(const QString& fSection, const QString& fKey) const;
    QString ReadString(const QString& fSection, const QString& fKey, const QString& fDefault = QString()) const;
    bool ReadBool(const QString& fSection, const QString& fKey, bool fDefault) const;
    int ReadInteger(const QString& fSection, const QString& fKey, int fDefault) const;
    void WriteString(const QString& fSection, const QString& fKey, const QString& fValue);
    void WriteBool(const QString& fSection, const QString& fKey, bool fValue);
    void DeleteKey(const QString& fSection, const QString& fKey);
    void EraseSection(const QString& fSection);

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    const Section* find(const QString& fSection) const;
    Section& findOrAdd(const QString& fSection);

    QString oFileName;
    std::vector<Section> oSections;
};
