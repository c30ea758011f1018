#pragma once
// Puts the tag mapping of CustomLabels.ini in force: the five frame tables
// and the custom captions and identifiers of one library. The program does it
// when it starts (and a tool when it opens its library), so that the first
// file read or written already uses them.
#include <QString>

namespace quorvel::library {

// fIniFile: CustomLabels.ini; fLibraryFile: the library's database file (its
// section), empty for the section "NONE". A missing file leaves the defaults
// in force. Nothing is written.
void PutTagMappingInForce(const QString& fIniFile, const QString& fLibraryFile);

} // namespace quorvel::library
