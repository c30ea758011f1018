/*
 * Supplies the field names under which tags are stored per format, and the captions and field
 * names of the custom tags. Built-in tables give the defaults, ini files override them entry by
 * entry, and blank names or captions fall back to the defaults. One process-wide mapping starts
 * from those defaults and is read and replaced under a mutex. Loading a mapping from a file does
 * not activate it; that takes SetCurrentTagMapping().
 */
#include "TagMapping.h"

#include "AppFolders.h"
#include "IniFile.h"

#include <QFile>
#include <QMutex>

namespace {

// Positions follow the numeric values of TEnumTags, since the ini functions cast the index to that
// type. The three tables must therefore keep the same order, and a new tag needs an entry in each;
// a missing last entry would leave a null pointer.
const char* const kFlac[kCommonTagCount] = {
    "TRACKNUMBER", "DATE",       "TITLE",    "ARTIST",      "ALBUM",       "ALBUMARTISTS", "ISRC",
    "GENRE",       "COMMENT",    "COMPOSER", "COMPOSITION", "INSTRUMENTS", "EPOQUE",       "RATING",
    "GROUPING",    "TRACKCOUNT", "CDNUMBER", "CDCOUNT",     "APIC",        "ORGANIZATION", "QVRLTECH"};
// TRCK and TPOS each appear twice because one frame holds both the number and the count.
const char* const kId3v2[kCommonTagCount] = {"TRCK",
                                             "TYER",
                                             "TIT2",
                                             "TPE1",
                                             "TALB",
                                             "TPE2",
                                             "TSRC",
                                             "TCON",
                                             "COMM",
                                             "TCOM",
                                             "TXXX+Composition",
                                             "TXXX+Instrument",
                                             "TXXX+Period",
                                             "POPM",
                                             "TIT1",
                                             "TRCK",
                                             "TPOS",
                                             "TPOS",
                                             "TXXX+APIC",
                                             "TPUB",
                                             "TXXX+QVRLTECH"};
const char* const kWma[kCommonTagCount] = {
    "WM/TrackNumber", "WM/Year",           "WM/Title",
    "WM/Author",      "WM/AlbumTitle",     "WM/AlbumArtist",
    "WM/ISRC",        "WM/Genre",          "WM/Description",
    "WM/Composer",    "COMPOSITION",       "INSTRUMENTS",
    "WM/Period",      "WM/ProviderRating", "WM/ContentGroupDescription",
    "TRACKCOUNT",     "WM/PartOfSet",      "WM/PartOfSet",
    "APIC",           "WM/Publisher",      "QVRLTECH"};

// fIds must hold kCommonTagCount names. The line separator keeps the default of TFrameTable.
TFrameTable makeTable(const QString& fSection, const char* const* fIds) {
    TFrameTable t;
    t.Section = fSection;
    for (int i = 0; i < kCommonTagCount; ++i)
        t.Ids[i] = QString::fromLatin1(fIds[i]);
    return t;
}

QMutex gLock;
// Hands out a reference to the shared mapping, so gLock must be held while calling it and for as
// long as the reference is used.
TTagMapping& current() {
    static TTagMapping m = TTagMapping::Defaults();
    return m;
}

// Trimming serves only the test for blankness: " x " is returned with its blanks, while "  " gives
// the default.
QString orDefault(const QString& fValue, const QString& fDefault) {
    return fValue.trimmed().isEmpty() ? fDefault : fValue;
}

} // namespace

// Tags count from 1 but the arrays from 0, so "Custom 1" and "QVRLCUST1" sit at index 0. Only the
// first three tags have a plural, initially equal to the caption.
TCustomLabels TCustomLabels::Defaults() {
    TCustomLabels l;
    for (int n = 1; n <= kCustomTagCount; ++n) {
        l.Caption[n - 1] = QStringLiteral("Custom %1").arg(n);
        const QString id = QStringLiteral("QVRLCUST%1").arg(n);
        l.Id3v2Id[n - 1] = id;
        l.WmaId[n - 1] = id;
        l.VorbisId[n - 1] = id;
        if (n <= 3)
            l.Plural[n - 1] = l.Caption[n - 1];
    }
    return l;
}

// MP3, WAV and AIF share the ID3v2 names, and so does any section name not recognised here.
TFrameTable TTagMapping::DefaultTable(const QString& fSection) {
    if (fSection == QLatin1String("FLAC"))
        return makeTable(fSection, kFlac);
    if (fSection == QLatin1String("WMA"))
        return makeTable(fSection, kWma);
    return makeTable(fSection, kId3v2);
}

TTagMapping TTagMapping::Defaults() {
    TTagMapping m;
    m.Flac = DefaultTable(QStringLiteral("FLAC"));
    m.Mp3 = DefaultTable(QStringLiteral("MP3"));
    m.Wav = DefaultTable(QStringLiteral("WAV"));
    m.Aif = DefaultTable(QStringLiteral("AIF"));
    m.Wma = DefaultTable(QStringLiteral("WMA"));
    m.Custom = TCustomLabels::Defaults();
    return m;
}

namespace quorvel {

QString CustomLabelsFileName() {
    return DataFolder(QString::fromLatin1(kAppName)) + QStringLiteral("CustomLabels.ini");
}

// fLabels is reset before loading, so it holds usable defaults even when false is returned.
bool ReadCustomLabels(const QString& fIniFile, const QString& fLibrary, TCustomLabels& fLabels) {
    const TCustomLabels def = TCustomLabels::Defaults();
    fLabels = def;
    TIniFile ini(fIniFile);
    if (!ini.Load())
        return false;
    for (int n = 1; n <= kCustomTagCount; ++n) {
        const int i = n - 1;
        const QString c = QStringLiteral("Custom%1").arg(n);
        fLabels.Caption[i] = orDefault(ini.ReadString(fLibrary, c), def.Caption[i]);
        // The fallback is the caption read just above, not the default one: a caption "Mood"
        // without a plural gives "Mood". The caption must therefore be read first.
        if (n <= 3)
            fLabels.Plural[i] = orDefault(ini.ReadString(fLibrary, QStringLiteral("CustomPlural%1").arg(n)),
                                          fLabels.Caption[i]);
        fLabels.Id3v2Id[i] = orDefault(ini.ReadString(fLibrary, c + QStringLiteral("ID3V2")), def.Id3v2Id[i]);
        fLabels.WmaId[i] = orDefault(ini.ReadString(fLibrary, c + QStringLiteral("WMA")), def.WmaId[i]);
        fLabels.VorbisId[i] =
            orDefault(ini.ReadString(fLibrary, c + QStringLiteral("VORBIS")), def.VorbisId[i]);
        // Only "1" switches this on; "true" or "yes" count as off.
        fLabels.FlacMulti[i] =
            ini.ReadString(fLibrary, QStringLiteral("CustomFLACMulti%1").arg(n)).trimmed() ==
            QLatin1String("1");
        fLabels.CompositionMap[i] = ini.ReadString(fLibrary, QStringLiteral("etcust%1").arg(n));
    }
    return true;
}

bool WriteCustomLabels(const QString& fIniFile, const QString& fLibrary, const TCustomLabels& fLabels) {
    const TCustomLabels def = TCustomLabels::Defaults();
    TIniFile ini(fIniFile);
    // The result is ignored so that a file that cannot be loaded does not stop the labels from
    // being written. Loading comes first so that the changes apply to the existing contents.
    ini.Load();
    for (int n = 1; n <= kCustomTagCount; ++n) {
        const int i = n - 1;
        const QString c = QStringLiteral("Custom%1").arg(n);
        // Blank entries are written out as their defaults, and the resolved caption also serves as
        // the plural's fallback below.
        const QString caption = orDefault(fLabels.Caption[i], def.Caption[i]);
        ini.WriteString(fLibrary, c, caption);
        if (n <= 3)
            ini.WriteString(fLibrary, QStringLiteral("CustomPlural%1").arg(n),
                            orDefault(fLabels.Plural[i], caption));
        ini.WriteString(fLibrary, c + QStringLiteral("ID3V2"), orDefault(fLabels.Id3v2Id[i], def.Id3v2Id[i]));
        ini.WriteString(fLibrary, c + QStringLiteral("WMA"), orDefault(fLabels.WmaId[i], def.WmaId[i]));
        ini.WriteString(fLibrary, c + QStringLiteral("VORBIS"),
                        orDefault(fLabels.VorbisId[i], def.VorbisId[i]));
        ini.WriteString(fLibrary, QStringLiteral("CustomFLACMulti%1").arg(n),
                        fLabels.FlacMulti[i] ? QStringLiteral("1") : QStringLiteral("0"));
        ini.WriteString(fLibrary, QStringLiteral("etcust%1").arg(n), fLabels.CompositionMap[i]);
    }
    return ini.Save();
}

// Without fForce an existing section is left alone even if entries are lacking; ReadFrameTable()
// covers those gaps by keeping the names already in the table.
void WriteFrameTable(TIniFile& fIni, const TFrameTable& fTable, bool fForce) {
    if (!fForce && fIni.SectionExists(fTable.Section))
        return;
    for (int i = 0; i < kCommonTagCount; ++i)
        fIni.WriteString(fTable.Section, TagIdentifier(static_cast<TEnumTags>(i)), fTable.Ids[i]);
    fIni.WriteString(fTable.Section, QStringLiteral("lineseparator"), fTable.LineSeparator);
}

// Overwrites only what the file sets, so fTable must come in filled with defaults and with its
// Section name.
void ReadFrameTable(const TIniFile& fIni, TFrameTable& fTable) {
    for (int i = 0; i < kCommonTagCount; ++i) {
        const QString v = fIni.ReadString(fTable.Section, TagIdentifier(static_cast<TEnumTags>(i))).trimmed();
        if (!v.isEmpty())
            fTable.Ids[i] = v;
    }
    // Unlike the names, the separator is not trimmed here, since blanks can be a meaningful part
    // of it.
    const QString sep = fIni.ReadString(fTable.Section, QStringLiteral("lineseparator"));
    if (!sep.isEmpty())
        fTable.LineSeparator = sep;
}

// Adds the sections that are absent, then reads the five tables back. False means that a needed
// save failed; the tables in fMapping are filled in that case too.
bool InitFrameTables(const QString& fIniFile, TTagMapping& fMapping) {
    TIniFile ini(fIniFile);
    ini.Load();
    bool missing = false;
    for (TFrameTable* t : {&fMapping.Flac, &fMapping.Mp3, &fMapping.Wav, &fMapping.Aif, &fMapping.Wma}) {
        // Has to be checked before WriteFrameTable(), which creates the section and would hide
        // that it was absent.
        missing = missing || !ini.SectionExists(t->Section);
        WriteFrameTable(ini, *t, false);
    }
    // A file that already has the five sections is not rewritten.
    const bool saved = !missing || ini.Save();
    for (TFrameTable* t : {&fMapping.Flac, &fMapping.Mp3, &fMapping.Wav, &fMapping.Aif, &fMapping.Wma})
        ReadFrameTable(ini, *t);
    return saved;
}

// Returns a copy made under the lock, so later changes to the shared mapping do not reach the
// caller.
TTagMapping CurrentTagMapping() {
    QMutexLocker lock(&gLock);
    return current();
}

// fIndex counts from 0, so custom tag 1 is index 0; an index outside the range gives a null text.
QString CurrentCustomCaption(int fIndex) {
    QMutexLocker lock(&gLock);
    return fIndex >= 0 && fIndex < kCustomTagCount ? current().Custom.Caption[size_t(fIndex)] : QString();
}

// Replaces the whole mapping under the lock, so readers get either the old or the new one, not a
// mixture.
void SetCurrentTagMapping(const TTagMapping& fMapping) {
    QMutexLocker lock(&gLock);
    current() = fMapping;
}

} // namespace quorvel
