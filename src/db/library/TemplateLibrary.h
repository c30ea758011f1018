#pragma once
// New libraries are copies of the template database QUORVELTEMPLATE.FDB.
#include <QString>

namespace quorvel {

inline constexpr const char* kTemplateLibraryFile = "QUORVELTEMPLATE.FDB";

// The template to copy, first found of: the settings key "database//template"
// (relative paths taken against the data folder), the installed share folder,
// the copy made in the build tree. Empty when none exists.
QString TemplateLibraryFile();

// Copies the template to fTargetFile (creating its folder). Never replaces an
// existing file. On failure returns false and, when fError is given, a
// readable reason.
bool CreateLibraryFromTemplate(const QString& fTargetFile, QString* fError = nullptr);

} // namespace quorvel
