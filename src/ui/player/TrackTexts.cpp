/*
 * Turns a track's tags into the texts the player shows: HTML for the label and the summary, plain
 * text for the mini player and the queue's duration. The HTML builders escape each tag value
 * before joining it with markup, so a "<" in a title is shown as typed, while MiniPlayerText
 * returns its values unescaped. ToText and FromText carry the label's toggles to and from a string
 * of digits.
 */
#include "player/TrackTexts.h"
#include "DurationWords.h"

#include "Track.h"
#include "Translate.h"
#include "player/PlayerTexts.h"

#include <QStringList>

using quorvel::TrText;

// With only sample rate, artist and title on, flags 0, 1 and 3 give "013"; with none on the string
// is empty.
QString TTrackInfoSelection::ToText() const {
    QString out;
    for (int i = 0; i < kTrackInfoFields; ++i)
        if (On[size_t(i)])
            out += QChar(u'0' + i);
    return out;
}

TTrackInfoSelection TTrackInfoSelection::FromText(const QString& fText) {
    TTrackInfoSelection s;
    s.On.fill(false);
    // Order and repeats do not matter: "310" and "0133" both turn on toggles 0, 1 and 3.
    for (const QChar c : fText)
        if (c >= u'0' && c < QChar(u'0' + kTrackInfoFields))
            s.On[size_t(c.unicode() - u'0')] = true;
    return s;
}

// With fComposer the text up to the first comma goes, with fPerformers the text from the first
// semicolon on. "Composer, Work; Players" with both becomes " Work", the leading blank kept. A
// text without the separator is left whole.
QString CutComposition(const QString& fComposition, bool fComposer, bool fPerformers) {
    QString c = fComposition;
    if (fComposer) {
        const qsizetype comma = c.indexOf(QLatin1Char(','));
        if (comma >= 0)
            c = c.mid(comma + 1);
    }
    if (fPerformers) {
        const qsizetype semi = c.indexOf(QLatin1Char(';'));
        if (semi >= 0)
            c = c.left(semi);
    }
    return c;
}

QString TrackInfoHtml(const TTrack& fTrack, const TTrackInfoSelection& fSelection) {
    RegisterPlayerTexts();
    const auto& on = fSelection.On;
    // A rate or track number of zero or less is shown as a blank, not as 0.
    const QString sampleRate = fTrack.Samplerate > 0 ? QString::number(fTrack.Samplerate) : QString();
    const QString number = fTrack.TrackNumber > 0 ? QString::number(fTrack.TrackNumber) : QString();
    QString performers = fTrack.Interpreters.toHtmlEscaped();
    // The search is for the escaped form, so "A & B" becomes two lines. Done before the escaping,
    // the inserted <BR> would itself be escaped and show as text.
    performers.replace(QStringLiteral(" &amp; "), QStringLiteral("<BR>"));
    // The cut must come before the escaping: an escaped "&amp;" contains a semicolon, which
    // CutComposition would take for its separator.
    const QString composition =
        CutComposition(fTrack.Composition, on[etiComposer], on[etiPerformers]).toHtmlEscaped();

    // Each line in its toggle's order, the values put in as the line is added.
    QStringList lines;
    if (on[etiSampleRate])
        lines << TrText("Sample rate") + QStringLiteral(": <BR><B>") + sampleRate +
                     QStringLiteral("</B><BR>");
    if (on[etiArtist])
        lines << TrText("Artist") + QStringLiteral(": <BR><B>") + fTrack.Artist.toHtmlEscaped() +
                     QStringLiteral("</B><BR>");
    if (on[etiAlbum])
        lines << TrText("Album") + QStringLiteral(": <BR><B>") + fTrack.Album.toHtmlEscaped() +
                     QStringLiteral("</B><BR>");
    if (on[etiTitle])
        lines << TrText("Title") + QStringLiteral(": <BR><I><B>(") + TrText("Tr.") + number +
                     QStringLiteral(")  </I>") + fTrack.Title.toHtmlEscaped() + QStringLiteral(" </B><BR>");
    if (on[etiComposition])
        lines << TrText("Composition") + QStringLiteral(": <BR><B>") + composition +
                     QStringLiteral("</B><BR>");
    if (on[etiComposer])
        lines << TrText("Composer") + QStringLiteral(": <BR><B>") + fTrack.Composer.toHtmlEscaped() +
                     QStringLiteral("</B><BR>");
    if (on[etiPerformers])
        lines << TrText("Performers") + QStringLiteral(": <B><p>") + performers + QStringLiteral("</p></B>");
    return lines.join(QString()).trimmed();
}

QString SummaryHtml(const TTrack& fTrack, bool fClassical) {
    RegisterPlayerTexts();
    const QString first = (fClassical ? fTrack.Composer : fTrack.Artist).toHtmlEscaped();
    const QString second = (fClassical ? fTrack.Composition : fTrack.Album).toHtmlEscaped();
    QString text = QStringLiteral("<B>") + first + QStringLiteral(" </B>") + second + QStringLiteral("<br>") +
                   QStringLiteral("<I>(") + TrText("Tr.") +
                   (fTrack.TrackNumber > 0 ? QString::number(fTrack.TrackNumber) : QString()) +
                   QStringLiteral(")  </I>") + fTrack.Title.toHtmlEscaped();
    if (!fTrack.Interpreters.trimmed().isEmpty())
        text += QStringLiteral(" <B>") + fTrack.Interpreters.toHtmlEscaped() + QStringLiteral("</B>");
    // Line breaks inside tag values are dropped, not replaced by a blank, so the only break left
    // is the <br> after the second value.
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text.trimmed();
}

QString MiniPlayerText(const TTrack& fTrack, bool fClassical) {
    const QString a = fClassical ? fTrack.Composer : fTrack.Artist;
    const QString b = fClassical ? fTrack.Composition : fTrack.Album;
    return a + QLatin1Char('>') + b + QLatin1Char('>') + fTrack.Title;
}

QString QueueDurationText(qint64 fMs) {
    RegisterPlayerTexts();
    if (fMs < 0)
        return TrText("Cannot Compute");
    // Rounds to the nearest second: 1499 ms counts as 1 second, 1500 ms as 2.
    return quorvel::ui::DurationInWords((fMs + 500) / 1000);
}
