#pragma once
// A small UTF-8 INI file: "[section]" lines and "key=value" lines. Section and
// key names are kept as written (library paths are valid section names); the
// order of sections and keys, comments and the lines the program does not
// understand are kept when the file is rewritten.
#include <QString>
#include <QStringList>

#include <vector>

class TIniFile {
public:
    explicit TIniFile(const QString& fFileName);

    // False when the file does not exist or cannot be read (too large, not
    // UTF-8 text...); LoadFailed() tells the second case.
    bool Load();
    bool LoadFailed() const { return oLoadFailed; }
    // Writes through a temporary file, and only when the text differs from
    // the file's. Never over a file that exists but failed to load.
    bool Save() const;
    QString Text() const;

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
    // A line kept as read (comment, blank, not understood) has an empty key
    // and the line as its value.
    struct Entry {
        QString key;
        QString value;
        bool raw = false;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    std::vector<Entry> oPreamble; // lines before the first section
    const Section* find(const QString& fSection) const;
    Section& findOrAdd(const QString& fSection);

    QString oFileName;
    std::vector<Section> oSections;
    bool oLoadFailed = false;
};
