/*
 * Turns the bracketed roles in artist names into filter choices and tests names against the ticked
 * ones. Choices show "A & B" where names hold "[A][B]", so BracketRole and AlbumArtistPasses must
 * convert in opposite ways.
 */
#include "browser/AlbumArtistFilter.h"

#include <algorithm>

namespace quorvel::browser {

QString BracketRole(const QString& fName) {
    const qsizetype first = fName.indexOf(QLatin1Char('['));
    const qsizetype last = fName.lastIndexOf(QLatin1Char(']'));
    if (first < 0 || last <= first)
        return QString();
    QString role = fName.mid(first, last - first + 1);
    // "Name [Violin][Viola]" gives "[Violin & Viola]" here and "Violin & Viola" once the brackets
    // are gone.
    role.replace(QStringLiteral("]["), QStringLiteral(" & "));
    role.remove(QLatin1Char('['));
    role.remove(QLatin1Char(']'));
    return role;
}

QStringList AlbumArtistChoices(const QStringList& fNames, const QString& fEnsembleWord) {
    QStringList choices{fEnsembleWord};
    auto add = [&](const QString& fChoice) {
        if (fChoice.isEmpty())
            return;
        // Duplicates are dropped regardless of case; the first spelling stays.
        for (const QString& c : std::as_const(choices))
            if (c.compare(fChoice, Qt::CaseInsensitive) == 0)
                return;
        choices << fChoice;
    };
    for (const QString& n : fNames)
        add(BracketRole(n));
    std::sort(choices.begin(), choices.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return choices;
}

bool AlbumArtistPasses(const QString& fName, const QStringList& fChecked, const QString& fEnsembleWord) {
    for (const QString& c : fChecked) {
        if (c.compare(fEnsembleWord, Qt::CaseInsensitive) == 0) {
            // The ensemble word stands for names without any bracket.
            if (!fName.contains(QLatin1Char('[')))
                return true;
            continue;
        }
        QString bracketed = QLatin1Char('[') + c + QLatin1Char(']');
        bracketed.replace(QStringLiteral(" & "), QStringLiteral("]["));
        if (fName.contains(bracketed, Qt::CaseInsensitive))
            return true;
    }
    // One matching choice is enough; with nothing ticked, no name passes.
    return false;
}

} // namespace quorvel::browser
