#pragma once
// File names as the system gives them. Qt carries paths as Unicode text, so a
// name that is not valid UTF-8 (copied from an old Windows disk, say) cannot
// be opened by the path Qt makes of it; these helpers find and show such
// names.
#include <QByteArray>
#include <QList>
#include <QString>

namespace quorvel {

// fName as text: valid UTF-8 sequences as they are, every other byte (and
// control characters) as "\xHH".
QString EscapedFileName(const QByteArray& fName);

// True when the system name fName survives the round trip through QString.
bool FileNameIsUtf8(const QByteArray& fName);

// The entries of fFolder (not below it) whose names are not UTF-8: Qt's
// directory listings cannot carry them. Paths with the bad bytes escaped.
struct TUndecodableName {
    QString ShownPath;
    bool IsFolder = false;
};
QList<TUndecodableName> UndecodableNames(const QString& fFolder);

} // namespace quorvel
