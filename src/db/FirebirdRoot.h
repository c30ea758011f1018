#pragma once
// The program's own Firebird root: StateFolder() + "firebird/", holding a
// firebird.conf (SuperClassic, so several processes can open one library
// file), links to the installed engine's plugins, intl, firebird.msg and
// plugins.conf, and a lock folder. FIREBIRD and FIREBIRD_LOCK point at it
// before the client library is first used.
#include <QString>

namespace quorvel {

// Builds the root when needed and sets the environment. Idempotent; returns
// false (with fError) when the root cannot be made or when the client was
// already started with the root of another state folder.
bool EnsureFirebirdRoot(QString* fError = nullptr);
// The folder of the root (ends with '/').
QString FirebirdRootFolder();

} // namespace quorvel
