#pragma once
// The text of M3U playlists.
#include <QByteArray>
#include <QString>
#include <QStringList>

// M3U bytes to lines: a byte-order mark decides; without one UTF-8 when the
// bytes are valid UTF-8, else Windows-1252.
QStringList DecodeM3ULines(const QByteArray& fBytes, bool fForceUtf8);
QString DecodeWindows1252(const QByteArray& fBytes);
