#pragma once
// The text of one frame table entry as the tag mapping window shows it: a
// field identifier and a check box. "TXXX+Name" is a user-defined ID3v2 text
// frame (box checked, field "Name"); "MULTI+NAME" a FLAC field stored once per
// value. The prefix is matched in any case; the parts are trimmed.
#include <QString>

namespace quorvel {

struct TFrameEntry {
    bool Checked = false;
    QString Field;
};

// fPrefix: "TXXX" or "MULTI".
TFrameEntry SplitFrameEntry(const QString& fEntry, const QString& fPrefix);
QString JoinFrameEntry(const TFrameEntry& fEntry, const QString& fPrefix);

} // namespace quorvel
