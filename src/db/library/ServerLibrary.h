#pragma once
// Libraries on a Firebird server ("host:/path", "host/port:/path"). A new one
// is made through the connection (a server's files cannot be copied from
// here): CREATE DATABASE with the template's page size and character set,
// then the schema scripts the template is built from, so that it is the same
// library as one copied from the template. What a client keeps of it (the
// full-text index, the scan's file states, the cover digests) lives in the
// user's cache folder, not beside the library.
#include <QString>
#include <QStringList>

class TDBFirebirdIBDAC;

namespace quorvel {

// The folder of the schema scripts (*.sql): the installed share folder's
// "schema/", or the source tree's when running from a build tree.
QString SchemaScriptFolder();
// The statements of the schema scripts (those matching fFiles) in file-name
// order; empty, with fError, when there are none.
QStringList SchemaStatements(QString* fError = nullptr, const QString& fFiles = QStringLiteral("*.sql"));

// Gives a library made before the change counter of its titles existed the
// counter (the script 060_changes.sql). True when it has it afterwards.
bool EnsureChangeCounter(TDBFirebirdIBDAC& fDB);

// Creates the library fPath on its server with fDB's user and password (fDB
// is connected to it afterwards). False, with the server's reason in fError,
// when it exists, the user may not create databases there, or a statement of
// the schema fails (the half-made library is then dropped).
bool CreateServerLibrary(TDBFirebirdIBDAC& fDB, const QString& fPath, QString* fError = nullptr);

// $XDG_CACHE_HOME/QuorvelLite/libraries/<server>-<name>-<digest>.db3: the
// client's side database of the server library fPath, named from its server
// and file name (readable) and a short digest of the whole path (two
// libraries of one name on different servers or folders never share one).
QString ServerLibrarySideFile(const QString& fPath);

} // namespace quorvel
