/*
 * Turns a line record into its stored text and back, and supplies the default record of each
 * flavour. What ToText writes, Parse reads back as an equal record as long as neither line
 * contains an "@".
 */
#include "player/LineRecord.h"

#include <QStringList>

TLineRecord TLineRecord::DefaultClassical() {
    return {true, true, true, QStringLiteral("etComposer;etComposition"), QStringLiteral("etTitle")};
}

TLineRecord TLineRecord::DefaultOther() {
    return {true, true, true, QStringLiteral("etArtist;etAlbum"), QStringLiteral("etTitle;etAlbumArtists")};
}

bool TLineRecord::Parse(const QString& fText, const TLineRecord& fDefault, TLineRecord& fRecord) {
    if (fText.trimmed().isEmpty()) {
        fRecord = fDefault;
        return true;
    }
    const QStringList parts = fText.split(QLatin1Char('@'));
    if (parts.size() != 3)
        return false;
    const QString& flags = parts[0];
    // A missing letter counts as on: "N@etTitle@" turns the track number off, keeps rating and
    // thumbnails on and leaves the second line empty.
    auto flag = [&](int fIndex) { return fIndex >= flags.size() || flags[fIndex] != QLatin1Char('N'); };
    TLineRecord r;
    r.ShowTrackNumber = flag(0);
    r.ShowRating = flag(1);
    r.ShowThumbnails = flags.size() < 3 || flag(2);
    r.Line1 = parts[1];
    r.Line2 = parts[2];
    fRecord = r;
    return true;
}

QString TLineRecord::ToText() const {
    auto yn = [](bool f) { return f ? QLatin1Char('Y') : QLatin1Char('N'); };
    return QString(yn(ShowTrackNumber)) + yn(ShowRating) + yn(ShowThumbnails) + QLatin1Char('@') + Line1 +
           QLatin1Char('@') + Line2;
}
