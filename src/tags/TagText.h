#pragma once
// Conversions of tag values shared by the format classes (internal).
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel::tagtext {

inline const QString kCrLf = QStringLiteral("\r\n");
inline const QString kBackslashN = QStringLiteral("\\n");

// Merges a number and/or a count into a "number/count" field text. A number
// or count that is empty or 0 on both sides gives an empty text (no field).
QString MergeNumberCount(const QString& fCurrent, const QString& fNumber, bool fNumberFlagged,
                         const QString& fCount, bool fCountFlagged);
// An empty text or "0" (any number of zeros) after trimming.
bool IsZeroOrEmpty(const QString& fText);

// POPM rating byte <-> record rating ("", "0".."5").
QString RatingFromPopm(int fByte);
// nullopt for a rating outside "", "0".."5" (the frame is then left alone).
std::optional<int> PopmFromRating(const QString& fRating);

// Splits at fSeparator, trims each part, drops empty parts.
QStringList SplitValues(const QString& fValue, const QString& fSeparator);
// CR LF lines <-> one text joined by fSeparator.
QString LinesToSeparated(const QString& fValue, const QString& fSeparator);
QString SeparatedToLines(const QString& fValue, const QString& fSeparator);

// The year of an M4A "©day" text (one word, or four words: seconds .. year).
QString YearFromMp4Day(const QString& fDay);

} // namespace quorvel::tagtext
