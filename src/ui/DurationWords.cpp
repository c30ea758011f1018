/*
 * Splits a number of seconds into days, hours, minutes and seconds and joins the parts above zero,
 * each with its singular or plural word.
 */
#include "DurationWords.h"

#include "Translate.h"

#include <QStringList>

#include <mutex>

namespace quorvel::ui {

QString DurationInWords(qint64 fSeconds) {
    static std::once_flag once;
    std::call_once(once, [] {
        quorvel::AddFrenchTexts({{"Empty", "Vide"},
                                 {"day", "jour"},
                                 {"days", "jours"},
                                 {"hour", "heure"},
                                 {"hours", "heures"},
                                 {"minute", "minute"},
                                 {"minutes", "minutes"},
                                 {"second", "seconde"},
                                 {"seconds", "secondes"}});
    });
    // Negative durations count as empty too. Past this point at least one part is above zero, so
    // the joined text is never blank.
    if (fSeconds <= 0)
        return quorvel::TrText("Empty");
    // Days are not wrapped, the rest are remainders: 93784 gives 1, 2, 3 and 4, hence "1 day 2
    // hours 3 minutes 4 seconds".
    const qint64 parts[] = {fSeconds / 86400, fSeconds / 3600 % 24, fSeconds / 60 % 60, fSeconds % 60};
    const char* singular[] = {"day", "hour", "minute", "second"};
    const char* plural[] = {"days", "hours", "minutes", "seconds"};
    QStringList words;
    for (int i = 0; i < 4; ++i)
        if (parts[i] > 0)
            words << QString::number(parts[i]) + QLatin1Char(' ') +
                         quorvel::TrText(parts[i] == 1 ? singular[i] : plural[i]);
    return words.join(QLatin1Char(' '));
}

} // namespace quorvel::ui
