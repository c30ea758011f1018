#pragma once
// First-start preparation of the user's files, before the library data module
// reads the settings.
#include <QString>

namespace quorvel {
// Installs the initial settings file when there is none, and creates the
// default library from the template when the settings name none that exists
// and the default library file is missing. Returns what was done, for the trace.
QString PrepareFirstStart();
} // namespace quorvel
