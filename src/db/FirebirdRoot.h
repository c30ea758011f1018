#pragma once
// The program's own Firebird root: StateFolder() + "firebird/", holding a
// firebird.conf (SuperClassic, so several processes can open one library
// file) and links to the installed engine's plugins, intl, firebird.msg and
// plugins.conf. FIREBIRD points at it, and FIREBIRD_LOCK at the user's lock
// folder, before the client library is first used.
#include <QString>

namespace quorvel {

// Builds the root when needed and sets the environment. Idempotent; returns
// false (with fError) when the root cannot be made or when the client was
// already started with the root of another state folder.
bool EnsureFirebirdRoot(QString* fError = nullptr);
// The folder of the root (ends with '/').
QString FirebirdRootFolder();
// The lock folder: /tmp/quorvel-firebird-<uid>/, the same for every program of
// the user whatever its environment (two programs opening one library with
// different lock folders would corrupt it), mode 0700, made when missing.
// Empty, with the reason in fError, when it is not the user's own.
QString FirebirdLockFolder(QString* fError = nullptr);

} // namespace quorvel
