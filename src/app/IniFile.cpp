#include "IniFile.h"

#include "XMLIO.h"

#include <QFile>

TIniFile::TIniFile(const QString& fFileName) : oFileName(fFileName) {}

bool TIniFile::Load() {
    oSections.clear();
    QFile f(oFileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    Section* current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
            continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            current = &findOrAdd(t.mid(1, t.size() - 2));
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || !current)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        bool replaced = false;
        for (Entry& e : current->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                e.value = value;
                replaced = true;
            }
        if (!replaced)
            current->entries.push_back({key, value});
    }
    return true;
}

bool TIniFile::Save() const {
    QString text;
    for (const Section& s : oSections) {
        text += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const Entry& e : s.entries)
            text += e.key + QLatin1Char('=') + e.value + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    return TXMLIO::WriteFileAtomically(oFileName, text.toUtf8());
}

const TIniFile::Section* TIniFile::find(const QString& fSection) const {
    for (const Section& s : oSections)
        if (s.name.compare(fSection, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

TIniFile::Section& TIniFile::findOrAdd(const QString& fSection) {
    for (Section& s : oSections)
        if (s.name.compare(fSection, Qt::CaseInsensitive) == 0)
            return s;
    oSections.push_back({fSection, {}});
    return oSections.back();
}

bool TIniFile::SectionExists(const QString& fSection) const { return find(fSection) != nullptr; }

QStringList TIniFile::Sections() const {
    QStringList out;
    for (const Section& s : oSections)
        out.append(s.name);
    return out;
}

QStringList TIniFile::Keys(const QString& fSection) const {
    QStringList out;
    if (const Section* s = find(fSection))
        for (const Entry& e : s->entries)
            out.append(e.key);
    return out;
}

bool TIniFile::ValueExists(const QString& fSection, const QString& fKey) const {
    if (const Section* s = find(fSection))
        for (const Entry& e : s->entries)
            if (e.key.compare(fKey, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString TIniFile::ReadString(const QString& fSection, const QString& fKey, const QString& fDefault) const {
    if (const Section* s = find(fSection))
        for (const Entry& e : s->entries)
            if (e.key.compare(fKey, Qt::CaseInsensitive) == 0)
                return e.value;
    return fDefault;
}

bool TIniFile::ReadBool(const QString& fSection, const QString& fKey, bool fDefault) const {
    const QString v = ReadString(fSection, fKey).trimmed();
    if (v.isEmpty())
        return fDefault;
    if (v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (v == QLatin1String("0") || v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return fDefault;
}

int TIniFile::ReadInteger(const QString& fSection, const QString& fKey, int fDefault) const {
    bool ok = false;
    const int v = ReadString(fSection, fKey).trimmed().toInt(&ok);
    return ok ? v : fDefault;
}

void TIniFile::WriteString(const QString& fSection, const QString& fKey, const QString& fValue) {
    Section& s = findOrAdd(fSection);
    QString v = fValue;
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (Entry& e : s.entries)
        if (e.key.compare(fKey, Qt::CaseInsensitive) == 0) {
            e.value = v;
            return;
        }
    s.entries.push_back({fKey, v});
}

void TIniFile::WriteBool(const QString& fSection, const QString& fKey, bool fValue) {
    WriteString(fSection, fKey, fValue ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::DeleteKey(const QString& fSection, const QString& fKey) {
    for (Section& s : oSections)
        if (s.name.compare(fSection, Qt::CaseInsensitive) == 0)
            std::erase_if(s.entries, [&](const Entry& e) { return e.key.compare(fKey, Qt::CaseInsensitive) == 0; });
}

void TIniFile::EraseSection(const QString& fSection) {
    std::erase_if(oSections, [&](const Section& s) { return s.name.compare(fSection, Qt::CaseInsensitive) == 0; });
}
