/*
 * Makes up title records, with tags and file path, from fixed word tables. The constructor turns
 * the tables into lists and crosses first and last names; Title then splits a title number into
 * album and track and fills one record. Two random streams feed it: a generator seeded from the
 * album number gives the values the tracks of an album share, while the member oRandom moves on
 * with each call and gives bit rate, duration and movement name. The path and the album values
 * therefore depend on the title number alone, but the other three also depend on the seed and the
 * order of calls.
 */
#include "SyntheticLibrary.h"

namespace {

// Picks are taken modulo the length of a list, so adding, removing or reordering entries in these
// tables changes the generated records, and a library kept from an earlier run no longer matches.
const char* const kFirst[] = {"Johann",        "Wolfgang", "Ludwig",  "Franz",   "Frédéric", "Antonín",
                              "Piotr",         "Claude",   "Gabriel", "Camille", "Giuseppe", "Béla",
                              "Leoš",          "Jean",     "Henry",   "Sergei",  "Dmitri",   "Edvard",
                              "Jean-Philippe", "Gustav",   "Anton",   "Hector",  "Zoltán",   "Carl"};
const char* const kLast[] = {
    "Bach",        "Mozart",   "Beethoven", "Schubert",     "Chopin",       "Dvořák",
    "Tchaikovsky", "Debussy",  "Fauré",     "Saint-Saëns",  "Verdi",        "Bartók",
    "Janáček",     "Sibelius", "Purcell",   "Rachmaninoff", "Shostakovich", "Grieg",
    "Rameau",      "Mahler",   "Bruckner",  "Berlioz",      "Kodály",       "Nielsen",
    "Händel",      "Telemann", "Couperin",  "D'Indy",       "Poulenc",      "Ravel",
    "Satie",       "Liszt",    "Brahms",    "Schumann",     "Mendelssohn",  "Haydn"};
const char* const kForms[] = {
    "Symphony",   "Piano Concerto", "Violin Concerto", "String Quartet", "Sonata",  "Cantata",
    "Mass",       "Suite",          "Nocturne",        "Étude",          "Requiem", "Overture",
    "Piano Trio", "Partita",        "Serenade",        "Divertimento"};
const char* const kKeys[] = {"C major", "C minor", "D major",       "D minor", "E-flat major",
                             "E minor", "F major", "F-sharp minor", "G major", "G minor",
                             "A major", "A minor", "B-flat major",  "B minor"};
const char* const kMovements[] = {"Allegro", "Adagio",   "Andante con moto",      "Menuetto", "Scherzo",
                                  "Presto",  "Largo",    "Rondo: Allegro vivace", "Finale",   "Air",
                                  "Gigue",   "Sarabande"};
// Coded entries with a group and plain ones stand side by side, so that both forms reach the
// instruments tag.
const char* const kInstruments[] = {"(01.01) Strings>Violin",
                                    "(01.02) Strings>Viola",
                                    "(01.03) Strings>Cello",
                                    "(01.04) Strings>Double bass",
                                    "(02.01) Keyboards>Piano",
                                    "(02.02) Keyboards>Harpsichord",
                                    "(02.03) Keyboards>Organ",
                                    "(03.01) Winds>Flute",
                                    "(03.02) Winds>Oboe",
                                    "(03.03) Winds>Clarinet",
                                    "(03.04) Winds>Bassoon",
                                    "(04.01) Brass>Horn",
                                    "(04.02) Brass>Trumpet",
                                    "Soprano",
                                    "Mezzo-soprano",
                                    "Tenor",
                                    "Baritone",
                                    "Choir",
                                    "Orchestra",
                                    "Guitar",
                                    "Lute",
                                    "Harp",
                                    "Percussion",
                                    "Viola da gamba"};
const char* const kGenres[] = {"(03.01) Classical>Baroque",
                               "(03.02) Classical>Classical era",
                               "(03.03) Classical>Romantic",
                               "(03.04) Classical>Modern",
                               "(03.05) Classical>Opera",
                               "(03.06) Classical>Chamber",
                               "Early music",
                               "Contemporary"};
const char* const kPeriods[] = {"(03) Renaissance", "(04) Baroque", "(05) Classical",
                                "(06) Romantic",    "(07) Modern",  "(08) Contemporary"};
const char* const kEnsembles[] = {"Berliner Philharmoniker",
                                  "Wiener Philharmoniker",
                                  "Orchestre de Paris",
                                  "London Symphony Orchestra",
                                  "Concentus Musicus Wien",
                                  "Les Arts Florissants",
                                  "Academy of St Martin in the Fields",
                                  "Czech Philharmonic",
                                  "Quatuor Ébène",
                                  "Emerson String Quartet",
                                  "Il Giardino Armonico",
                                  "Orchestre des Champs-Élysées"};
const char* const kLabels[] = {"Deutsche Grammophon", "Decca", "Harmonia Mundi", "EMI",   "Naxos", "Philips",
                               "Sony Classical",      "Erato", "Hyperion",       "Alpha", "BIS",   "Chandos"};
const char* const kPerformerFirst[] = {"Martha",   "Glenn",    "Maurizio", "Krystian", "Anne-Sophie",
                                       "Yo-Yo",    "Mstislav", "Hélène",   "Cecilia",  "Jordi",
                                       "Philippe", "Nikolaus", "Herbert",  "Claudio",  "Sviatoslav",
                                       "Mitsuko",  "Murray",   "András"};
const char* const kPerformerLast[] = {"Argerich",   "Gould",        "Pollini",     "Zimerman", "Mutter",
                                      "Ma",         "Rostropovich", "Grimaud",     "Bartoli",  "Savall",
                                      "Herreweghe", "Harnoncourt",  "von Karajan", "Abbado",   "Richter",
                                      "Uchida",     "Perahia",      "Schiff",      "O'Connor", "Kovács"};

// The array length N is deduced from the argument, so a table can grow without a count to keep in
// step. The accented names need fromUtf8.
template <size_t N> QStringList list(const char* const (&fItems)[N]) {
    QStringList l;
    for (const char* s : fItems)
        l << QString::fromUtf8(s);
    return l;
}

} // namespace

TSyntheticLibrary::TSyntheticLibrary(unsigned fSeed) : oRandom(fSeed) {
    // A few hundred composers: first name x last name, a deterministic subset.
    const QStringList first = list(kFirst), last = list(kLast);
    // The term j * 3 is a multiple of 3 and leaves the remainder alone, so i decides: the last
    // names at 0, 3, 6 and so on are each paired with all first names. That makes 12 x 24 = 288
    // different composers.
    for (int i = 0; i < last.size(); ++i)
        for (int j = 0; j < first.size(); ++j)
            if ((i * 7 + j * 3) % 3 == 0)
                oComposers << first[j] + QLatin1Char(' ') + last[i];
    const QStringList pf = list(kPerformerFirst), pl = list(kPerformerLast);
    // Every pairing is kept here, 18 x 20 = 360 artists; soloists and conductors are both drawn
    // from this list.
    for (const QString& f : pf)
        for (const QString& l : pl)
            oArtists << f + QLatin1Char(' ') + l;
    oEnsembles = list(kEnsembles);
    oForms = list(kForms);
    oKeys = list(kKeys);
    oInstruments = list(kInstruments);
    oGenres = list(kGenres);
    oPeriods = list(kPeriods);
    oLabels = list(kLabels);
}

// Advances oRandom, so one more or one fewer call changes what later titles get. The list must not
// be empty, since its size is the divisor.
QString TSyntheticLibrary::pick(const QStringList& fList) {
    return fList[int(oRandom() % unsigned(fList.size()))];
}

TAudioDataRead TSyntheticLibrary::Title(int fIndex) {
    // Albums of 12 tracks; each album is one composer's, with a few works.
    const int album = fIndex / 12;
    // Tracks count from 1: title 30 is album 2, track 7.
    const int track = fIndex % 12 + 1;
    // Seeding from the album number lets each of the 12 tracks replay the same draws without any
    // stored album state. The multiplier is odd and the product wraps at 32 bits, so different
    // albums get different seeds. The order of the albumPick calls below is part of the result: a
    // draw added in between shifts the ones after it.
    std::mt19937 albumRandom(unsigned(album) * 2654435761u);
    auto albumPick = [&](const QStringList& fList) {
        return fList[int(albumRandom() % unsigned(fList.size()))];
    };
    const QString composer = albumPick(oComposers);
    // The names in oComposers are unique, so the search gives back the very index that was drawn.
    const int composerNo = int(oComposers.indexOf(composer));
    // About 15 works per composer; the album holds up to 3 of them.
    const int work = int((albumRandom() % 15 + unsigned(track - 1) / 4) % 15);
    // The work moves on by one after every 4 tracks: a draw of 14 gives work 14 for tracks 1 to 4,
    // 0 for 5 to 8 and 1 for 9 to 12. Form, key and opus follow from composer and work without a
    // draw, so a work has the same name wherever it turns up. Composer 20 with work 4 takes form
    // 24 % 16 = 8 and key 64 % 14 = 8: "Nocturne No. 5 in G major, Op. 34".
    const QString form = oForms[(composerNo + work) % oForms.size()];
    const QString key = oKeys[(composerNo * 3 + work) % oKeys.size()];
    const QString composition = QStringLiteral("%1 No. %2 in %3, Op. %4")
                                    .arg(form)
                                    .arg(work + 1)
                                    .arg(key)
                                    .arg(10 + composerNo % 90 + work);
    const QString soloist = albumPick(oArtists);
    const QString ensemble = albumPick(oEnsembles);
    const QString conductor = albumPick(oArtists);
    // No last name in the table contains a space, so the last section is the whole surname:
    // "Johann Bach" gives "Bach". The album number keeps the titles of different albums apart.
    const QString albumTitle = QStringLiteral("%1: %2 (%3)")
                                   .arg(composer.section(QLatin1Char(' '), -1), form, QString::number(album));

    TAudioDataRead d;
    const QString folder = QStringLiteral("/music/%1/%2").arg(composer, albumTitle);
    // Track 7 of work 4 becomes "07 5.flac"; the track number keeps the paths within an album
    // distinct.
    d.FilePath = folder + QStringLiteral("/%1 %2.flac").arg(track, 2, 10, QLatin1Char('0')).arg(work + 1);
    d.AudioType = QStringLiteral("FLAC");
    // Drawn from oRandom, hence different from track to track: 800 to 1199 here, and a duration
    // from 02:00 to 13:59 below.
    d.BitRate = 800 + int(oRandom() % 400);
    d.SampleRate = (album % 3 == 0) ? 96000 : 44100;
    d.StrDuration = QStringLiteral("%1:%2")
                        .arg(2 + int(oRandom() % 12), 2, 10, QLatin1Char('0'))
                        .arg(int(oRandom() % 60), 2, 10, QLatin1Char('0'));
    // The dates start over after 3000 albums, which is 36000 titles.
    d.DateCreated = QDateTime(QDate(2015, 1, 1).addDays(album % 3000), QTime(12, 0));
    d.DateModified = d.DateCreated.addSecs(3600);
    d.Tag(etTitle) = composition + QStringLiteral(": ") + pick(list(kMovements));
    d.Tag(etArtist) = soloist;
    d.Tag(etAlbum) = albumTitle;
    d.Tag(etComposer) = composer;
    d.Tag(etComposition) = composition;
    d.Tag(etTrackNumber) = QString::number(track);
    d.Tag(etTrackCount) = QStringLiteral("12");
    d.Tag(etCDNumber) = QStringLiteral("1");
    d.Tag(etYear) = QString::number(1960 + album % 60);
    d.Tag(etGenre) = albumPick(oGenres);
    d.Tag(etEpoque) = albumPick(oPeriods);
    d.Tag(etPublisher) = albumPick(oLabels);
    // Several values in one tag, split by line breaks: album 2 lists three names, album 3 only
    // two. The conductor is drawn above in either case, so the later draws do not depend on this
    // choice.
    QStringList albumArtists{soloist, ensemble};
    if (album % 2 == 0)
        albumArtists << conductor;
    d.Tag(etAlbumArtists) = albumArtists.join(QStringLiteral("\r\n"));
    // One to three draws, depending on the album: album 3 makes one, album 15 two, album 5 three.
    // They are the last from albumRandom, so their varying number shifts nothing else.
    QStringList instruments{albumPick(oInstruments)};
    if (album % 3 != 0)
        instruments << albumPick(oInstruments);
    if (album % 5 == 0)
        instruments << albumPick(oInstruments);
    // Separate draws can hit the same instrument.
    instruments.removeDuplicates();
    d.Tag(etInstruments) = instruments.join(QStringLiteral("; "));
    if (album % 4 == 0)
        d.Tag(etComments) = QStringLiteral("Recorded live at the Salle Pleyel.\r\nRemastered.");
    d.Tag(etRating) = QString::number(album % 6);
    return d;
}

// A fixed list, the same for any seed. The words are in lower case, some cut short ("noct" from
// "Nocturne") and some without their accents ("ebene" from "Ébène").
QStringList TSyntheticLibrary::SearchWords() const {
    return {QStringLiteral("beeth"),    QStringLiteral("dvor"),  QStringLiteral("partit"),
            QStringLiteral("argerich"), QStringLiteral("noct"),  QStringLiteral("harmon"),
            QStringLiteral("requiem"),  QStringLiteral("ebene"), QStringLiteral("saint"),
            QStringLiteral("gould")};
}
