/*
 * Reads an INI file into sections of entries in file order, lets callers change them in memory,
 * and writes the whole text back on Save. Lines that are no key with a value are kept as raw
 * entries, so comments and blank lines survive the round trip. Section and key names are compared
 * without regard to case but keep their spelling. Load also records whether an existing file could
 * not be read, and Save then refuses to replace it.
 */
#include "IniFile.h"

#include "LogDebug.h"
#include "TextFileLimits.h"
#include "XMLIO.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

TIniFile::TIniFile(const QString& fFileName) : oFileName(fFileName) {}

bool TIniFile::Load() {
    oSections.clear();
    oPreamble.clear();
    oLoadFailed = false;
    // A missing file gives false but does not set oLoadFailed, so a later Save may create it.
    if (!QFileInfo::exists(oFileName))
        return false;
    QByteArray data;
    QString error;
    if (!quorvel::ReadTextFile(oFileName, data, &error)) {
        oLoadFailed = true;
        quorvel::DebugTrace(QStringLiteral("Cannot read %1: %2").arg(oFileName, error));
        return false;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(data);
    if (utf8.hasError()) {
        // Rewriting it would replace what is not UTF-8: it is left alone.
        oLoadFailed = true;
        quorvel::DebugTrace(QStringLiteral("Cannot read %1: not UTF-8 text").arg(oFileName));
        return false;
    }
    // A mark left in front would keep a first line such as "[A]" from being seen as a heading. It
    // is not written back.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    Section* current = nullptr;
    QStringList lines = text.split(QLatin1Char('\n'));
    // Splitting "a=1\n" gives "a=1" and an empty piece. Kept, that piece would become a raw entry
    // and add a blank line to the text.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line
    for (QString line : lines) {
        while (line.endsWith(QLatin1Char('\r'))) // line ends of any system, stray CRs
            line.chop(1);
        std::vector<Entry>& into = current ? current->entries : oPreamble;
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            // A repeated heading continues the section that has the name already, so the two are
            // merged. Adding a section can move the others in memory, which is why current is set
            // anew here and no older pointer is used afterwards.
            current = &findOrAdd(t.mid(1, t.size() - 2));
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Kept as they stand: blank lines, comments, lines without '=' and all that comes before
        // the first heading. A key up there is therefore written back but not found by the Read
        // methods.
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')) || eq < 0 ||
            !current) {
            into.push_back({QString(), line, true});
            continue;
        }
        const QString key = line.left(eq).trimmed();
        // Split at the first '=' and not trimmed: "Path = a=b" gives the key "Path" and the value
        // " a=b", with its leading space.
        const QString value = line.mid(eq + 1);
        bool replaced = false;
        // When a key is repeated in a section, the last value wins but stays at the place of the
        // first.
        for (Entry& e : current->entries)
            if (!e.raw && e.key.compare(key, Qt::CaseInsensitive) == 0) {
                e.value = value;
                replaced = true;
            }
        if (!replaced)
            current->entries.push_back({key, value});
    }
    return true;
}

QString TIniFile::Text() const {
    QString text;
    auto put = [&text](const std::vector<Entry>& fEntries) {
        for (const Entry& e : fEntries)
            text += (e.raw ? e.value : e.key + QLatin1Char('=') + e.value) + QLatin1Char('\n');
    };
    put(oPreamble);
    for (const Section& s : oSections) {
        text += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        put(s.entries);
        // Sections are parted by a blank line; a section read from the file
        // ends with its own lines as they were.
        if ((s.entries.empty() || !s.entries.back().raw) && &s != &oSections.back())
            text += QLatin1Char('\n');
    }
    return text;
}

bool TIniFile::Save() const {
    // Load has emptied the sections by the time it fails, so writing now would replace the user's
    // file with next to nothing.
    if (oLoadFailed) {
        quorvel::DebugTrace(QStringLiteral("%1 is not rewritten: it could not be read").arg(oFileName));
        return false;
    }
    const QByteArray bytes = Text().toUtf8();
    QByteArray old;
    // Compared with the file as it is now on disk; equal bytes mean no write at all. A file with
    // CR LF line ends differs from the text made here and is rewritten with LF.
    if (QFileInfo::exists(oFileName) && quorvel::ReadTextFile(oFileName, old) && old == bytes)
        return true;
    return TXMLIO::WriteFileAtomically(oFileName, bytes);
}

const TIniFile::Section* TIniFile::find(const QString& fSection) const {
    for (const Section& s : oSections)
        if (s.name.compare(fSection, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// The reference holds only until a section is added or erased, as either may move the elements of
// the vector.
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
            if (!e.raw)
                out.append(e.key);
    return out;
}

bool TIniFile::ValueExists(const QString& fSection, const QString& fKey) const {
    if (const Section* s = find(fSection))
        for (const Entry& e : s->entries)
            if (!e.raw && e.key.compare(fKey, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

// The default stands in for a missing key only: "Key=" gives an empty string. Spaces around the
// value are returned too; ReadBool and ReadInteger trim them themselves.
QString TIniFile::ReadString(const QString& fSection, const QString& fKey, const QString& fDefault) const {
    if (const Section* s = find(fSection))
        for (const Entry& e : s->entries)
            if (!e.raw && e.key.compare(fKey, Qt::CaseInsensitive) == 0)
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
    // Any other word, "yes" for example, is not taken as true or false and gives the default.
    return fDefault;
}

int TIniFile::ReadInteger(const QString& fSection, const QString& fKey, int fDefault) const {
    bool ok = false;
    const int v = ReadString(fSection, fKey).trimmed().toInt(&ok);
    // The whole text must be a decimal number that fits an int: "12px" gives the default, not 12.
    return ok ? v : fDefault;
}

void TIniFile::WriteString(const QString& fSection, const QString& fKey, const QString& fValue) {
    Section& s = findOrAdd(fSection);
    QString v = fValue;
    // A line break inside a value would end its line in the file, and the rest would be read back
    // as a line of its own, perhaps as another key or a heading.
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (Entry& e : s.entries)
        if (!e.raw && e.key.compare(fKey, Qt::CaseInsensitive) == 0) {
            e.value = v;
            return;
        }
    // After the last key: blank lines and comments that end a section stay at
    // its end.
    auto at = s.entries.end();
    // Steps back over the raw entries at the end: with "a=1", "; note" and a blank line, the new
    // key goes right after "a=1". In a section of raw lines only, it lands directly below the
    // heading.
    while (at != s.entries.begin() && std::prev(at)->raw)
        --at;
    s.entries.insert(at, {fKey, v});
}

void TIniFile::WriteBool(const QString& fSection, const QString& fKey, bool fValue) {
    WriteString(fSection, fKey, fValue ? QStringLiteral("1") : QStringLiteral("0"));
}

// Unlike WriteString this creates no section when the name is unknown. Comments next to the key
// stay, since raw entries are not matched.
void TIniFile::DeleteKey(const QString& fSection, const QString& fKey) {
    for (Section& s : oSections)
        if (s.name.compare(fSection, Qt::CaseInsensitive) == 0)
            std::erase_if(s.entries,
                          [&](const Entry& e) { return !e.raw && e.key.compare(fKey, Qt::CaseInsensitive) == 0; });
}

// Takes the comments and blank lines of the section along with its keys. Like the other changes,
// it reaches the file only with Save.
void TIniFile::EraseSection(const QString& fSection) {
    std::erase_if(oSections, [&](const Section& s) { return s.name.compare(fSection, Qt::CaseInsensitive) == 0; });
}
