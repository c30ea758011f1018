#pragma once
// Which field of each format holds which tag kind: the five editable frame
// tables (FLAC, MP3, WAV, AIF, WMA), the custom tag identifiers and captions,
// all kept in CustomLabels.ini.
#include "TagTypes.h"

#include <QString>

#include <array>

class TIniFile;

// The 21 field identifiers of the common tags of one format, and the text that
// joins several values inside one field.
struct TFrameTable {
    QString Section; // "FLAC", "MP3", "WAV", "AIF", "WMA"
    std::array<QString, kCommonTagCount> Ids;
    QString LineSeparator = QStringLiteral("\\n");

    const QString& Id(TEnumTags fTag) const { return Ids[fTag]; }
};

// Custom captions and identifiers of one library (N = 1..6 at index N-1).
struct TCustomLabels {
    std::array<QString, kCustomTagCount> Caption;
    std::array<QString, 3> Plural;
    std::array<QString, kCustomTagCount> Id3v2Id;
    std::array<QString, kCustomTagCount> WmaId;
    std::array<QString, kCustomTagCount> VorbisId; // FLAC field name, APE item key
    std::array<bool, kCustomTagCount> FlacMulti{};
    std::array<QString, kCustomTagCount> CompositionMap;

    static TCustomLabels Defaults();
};

struct TTagMapping {
    TFrameTable Flac, Mp3, Wav, Aif, Wma;
    TCustomLabels Custom;

    static TTagMapping Defaults();
    static TFrameTable DefaultTable(const QString& fSection); // one of the five names
};

namespace quorvel {

// DataFolder(kAppName) + "CustomLabels.ini".
QString CustomLabelsFileName();

// The custom labels of a library section (database file path, or "NONE"),
// defaults first; true when the file exists.
bool ReadCustomLabels(const QString& fIniFile, const QString& fLibrary, TCustomLabels& fLabels);
bool WriteCustomLabels(const QString& fIniFile, const QString& fLibrary, const TCustomLabels& fLabels);

// Writes the 21 keys and "lineseparator" when fForce or when the section is missing.
void WriteFrameTable(TIniFile& fIni, const TFrameTable& fTable, bool fForce);
// Replaces the table's entries by the non-empty values of its section.
void ReadFrameTable(const TIniFile& fIni, TFrameTable& fTable);
// Writes the missing frame table sections with fMapping's tables, then reads
// all five back into fMapping; false when the file cannot be saved.
bool InitFrameTables(const QString& fIniFile, TTagMapping& fMapping);

// The process-wide mapping used by the format classes (defaults until set).
// Thread-safe: readers get a copy.
TTagMapping CurrentTagMapping();
void SetCurrentTagMapping(const TTagMapping& fMapping);
// The caption of custom tag fIndex (0 to kCustomTagCount - 1) in that
// mapping, without copying the rest of it.
QString CurrentCustomCaption(int fIndex);

} // namespace quorvel
