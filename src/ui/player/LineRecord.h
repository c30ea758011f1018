#pragma once
// What the rows of the playing queue show in one flavour: three flags and two
// line specifications (";"-separated tag names), kept as one text:
// three letters "Y"/"N", "@", line 1, "@", line 2.
#include <QString>

struct TLineRecord {
    bool ShowTrackNumber = true;
    bool ShowRating = true;
    bool ShowThumbnails = true;
    QString Line1;
    QString Line2;

    static TLineRecord DefaultClassical();
    static TLineRecord DefaultOther();

    // Reads a stored text into fRecord. A blank text gives fDefault. A flag is
    // false only for the letter "N"; with fewer than three letters the
    // thumbnail flag is on. A text without its two "@" leaves fRecord as it
    // was and returns false.
    static bool Parse(const QString& fText, const TLineRecord& fDefault, TLineRecord& fRecord);
    QString ToText() const;

    // The second line is drawn when it has fields, a track number or a rating.
    bool SecondLineShown() const { return !Line2.trimmed().isEmpty() || ShowTrackNumber || ShowRating; }
    bool FirstLineShown() const { return !Line1.trimmed().isEmpty(); }

    bool operator==(const TLineRecord&) const = default;
};
