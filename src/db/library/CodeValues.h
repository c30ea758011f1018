#pragma once
// Coded tag values: "(03.01) Classical>Baroque" carries the code 03.01 (two
// digits, then groups of "." and two digits) before its label; the label may
// name its ancestors separated by ">". Periods carry a two-digit code: "(05) Baroque".
#include <QString>

namespace quorvel::codes {

inline constexpr const char* kRootCode = "00";

struct TCodedValue {
    bool HasCode = false;
    QString Code; // "03.01"
    QString Rest; // the value without the code, trimmed: "Classical>Baroque"
};

// Code at the very start of the value, in parentheses.
TCodedValue ParseCodedValue(const QString& fValue);
// The code without its last group; "00" for codes shorter than four characters.
QString ParentCode(const QString& fCode);
// The display label: the part after the last ">", trimmed.
QString DisplayLabel(const QString& fRest);
// The label of the parent named in a value: the part before the first ">".
QString ParentLabel(const QString& fRest);
// Code of a value without one: "R" + key with at least three digits.
QString UncodedCode(qint64 fNdx);

struct TPeriodValue {
    bool HasCode = false;
    QString Code;  // "05"
    QString Label; // "Baroque"
};
// "(dd)" anywhere in the trimmed value gives the code; the label is what
// follows the first ")", or the whole trimmed value when nothing does.
TPeriodValue ParsePeriodValue(const QString& fValue);

} // namespace quorvel::codes
