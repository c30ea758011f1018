/*
 * Defines the grid's columns in one fixed list and answers questions about them by position, field
 * name or tag. A position in this list is the column number used by the other functions here, so
 * the order of the entries matters. Captions come from the tag or from the English text of the
 * column, depending on its kind. A stored value becomes cell text in two steps: DisplayRuleOf
 * picks a rule for the column and DisplayedText applies it.
 */
#include "grid/TitlesColumns.h"

#include "grid/GridTexts.h"
#include "Translate.h"

#include <QRegularExpression>

namespace quorvel::grid {

namespace {
QList<TTitlesColumn> makeColumns() {
    QList<TTitlesColumn> c;
    // A column with tag -1 must bring its own English caption, because TitlesColumnCaption has no
    // tag to ask.
    c.append({"NDX", -1, "#", true, false});
    struct TTagField {
        const char* Field;
        TEnumTags Tag;
        bool Number;
        bool Visible;
    };
    static const TTagField tags[] = {
        {"TRACKNUMBER", etTrackNumber, true, true},  {"FYEAR", etYear, false, true},
        {"TITLE", etTitle, false, true},             {"ARTIST", etArtist, false, true},
        {"ALBUM", etAlbum, false, true},             {"ALBUMARTIST", etAlbumArtists, false, true},
        {"ISRC", etISRC, false, false},              {"GENRE", etGenre, false, true},
        {"COMMENT", etComments, false, false},       {"COMPOSER", etComposer, false, true},
        {"COMPOSITION", etComposition, false, true}, {"INSTRUMENTS", etInstruments, false, false},
        {"PERIOD", etEpoque, false, false},          {"RATING", etRating, false, true},
        {"GROUPING", etGrouping, false, false},      {"TRACKCOUNT", etTrackCount, true, false},
        {"CDNUMBER", etCDNumber, true, false},        {"CDCOUNT", etCDCount, true, false},
        {"PICTUREFILENAME", etPictureFileName, false, false},
        {"PUBLISHER", etPublisher, false, false},    {"TECH", ettech, false, false},
        {"CUST1", etcust1, false, false},            {"CUST2", etcust2, false, false},
        {"CUST3", etcust3, false, false},            {"CUST4", etcust4, false, false},
        {"CUST5", etcust5, false, false},            {"CUST6", etcust6, false, false}};
    // Tag columns carry no caption of their own: the null pointer is not read as long as the tag
    // is 0 or more.
    for (const TTagField& t : tags)
        c.append({t.Field, int(t.Tag), nullptr, t.Number, t.Visible});
    c.append({"FILETYPE", -1, "Audio format", false, true});
    c.append({"BITRATE", -1, "Bit rate", true, false});
    c.append({"FILENAME", -1, "File name", false, true});
    c.append({"FILEDIR", -1, "File directory", false, false});
    c.append({"DURATION", -1, "Time", false, true});
    c.append({"SAMPLERATE", -1, "Sample rate", true, false});
    c.append({"DATECREATED", -1, "Created", false, false});
    return c;
}
} // namespace

// Built at the first call and not changed afterwards, so references to the list and its entries
// stay valid.
const QList<TTitlesColumn>& TitlesColumns() {
    static const QList<TTitlesColumn> columns = makeColumns();
    return columns;
}

int TitlesColumnCount() {
    return int(TitlesColumns().size());
}

int TitlesColumnOf(const QString& fField) {
    const QList<TTitlesColumn>& all = TitlesColumns();
    for (int i = 0; i < all.size(); ++i)
        if (fField.compare(QLatin1String(all[i].Field), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TitlesColumnOfTag(TEnumTags fTag) {
    const QList<TTitlesColumn>& all = TitlesColumns();
    for (int i = 0; i < all.size(); ++i)
        if (all[i].Tag == int(fTag))
            return i;
    return -1;
}

QString TitlesColumnCaption(int fColumn) {
    if (fColumn < 0 || fColumn >= TitlesColumnCount())
        return {};
    // The French texts must be in place before TrText looks one up; this function may run before
    // any grid is built.
    RegisterGridTexts();
    const TTitlesColumn& c = TitlesColumns().at(fColumn);
    if (c.Tag >= 0)
        return quorvel::TagCaption(TEnumTags(c.Tag), quorvel::Language());
    return quorvel::TrText(c.English);
}

TDisplayRule DisplayRuleOf(int fColumn) {
    if (fColumn < 0 || fColumn >= TitlesColumnCount())
        return TDisplayRule::AsStored;
    // File columns have tag -1 and so fall to the default.
    switch (TitlesColumns().at(fColumn).Tag) {
    case etAlbumArtists:
    case etInstruments:
        return TDisplayRule::JoinedLines;
    case etGenre:
    case etEpoque:
        return TDisplayRule::NoBracketCodes;
    default:
        return TDisplayRule::AsStored;
    }
}

QString DisplayedText(const QString& fText, TDisplayRule fRule) {
    if (fRule == TDisplayRule::AsStored)
        return fText;
    // A text without an opening bracket comes back untouched, its own double blanks included.
    auto clean = [](QString fPart) {
        if (!fPart.contains(QLatin1Char('(')))
            return fPart;
        // Matches digits in brackets, with dotted groups: "(17)" and "(12.3)" go, "(Live)" stays.
        // "Rock (17) Pop" is left with two blanks, which become one: "Rock Pop".
        static const QRegularExpression codes(QStringLiteral("\\(\\d+(\\.\\d+)*\\)"));
        static const QRegularExpression blanks(QStringLiteral(" {2,}"));
        fPart.remove(codes);
        // The blank that stood before a removed code goes with it.
        fPart.replace(blanks, QStringLiteral(" "));
        return fPart.trimmed();
    };
    if (fRule == TDisplayRule::NoBracketCodes || !fText.contains(QLatin1Char('\n')))
        return clean(fText);
    QStringList lines;
    // Lines that are empty after cleaning are dropped, so no stray " & " appears: "Anna
    // (2)\r\nBen\n" gives "Anna & Ben".
    for (const QString& line : fText.split(QLatin1Char('\n')))
        if (const QString shown = clean(QString(line).remove(QLatin1Char('\r'))); !shown.isEmpty())
            lines << shown;
    return lines.join(QStringLiteral(" & "));
}

} // namespace quorvel::grid
