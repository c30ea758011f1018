#pragma once
// Limits on the text files the program reads from outside (playlists, the
// settings file, INI files, track XML): a size cap, read before anything is
// parsed, and a nesting cap for XML checked before a document tree is built
// (the tree and its walks are recursive: a deep enough file would overflow
// the stack).
#include <QByteArray>
#include <QString>

namespace quorvel {

constexpr qint64 kMaxTextFileBytes = 64LL * 1024 * 1024;
constexpr int kMaxXmlDepth = 256;

// The whole content of fFileName. False with fError ("file too large", "not
// a regular file", the system's reason) when it cannot be read in full
// within the cap. Only regular files are opened: a FIFO or a device would
// block or never end.
bool ReadTextFile(const QString& fFileName, QByteArray& fData, QString* fError = nullptr);

// False with fError when fData is over the size cap or nests elements deeper
// than kMaxXmlDepth. Well-formedness is left to the parser.
bool CheckXmlLimits(const QByteArray& fData, QString* fError = nullptr);

} // namespace quorvel
