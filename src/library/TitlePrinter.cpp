/*
 * Drives the library's filter engine from plain text and writes its result as text. SelectByText
 * resolves the tag name with tagOf, turns the value into the panel's key with keyOf, and calls
 * SelectInPanel only when both succeed. PrintTitles walks the rows that the manager's titles
 * dataset holds at the moment of the call. Selection and dataset both belong to the manager passed
 * in.
 */
#include "TitlePrinter.h"

#include "CustomAudioDBObjects.h"
#include "DBObjectRoot.h"
#include "LibLookups.h"
#include "LibManagerPlayer.h"

namespace quorvel::library {

int PrintTitles(TLibManagerPlayer& fManager, const std::function<void(const QString&)>& fOut) {
    TDBDataset* ds = fManager.TitlesDataset();
    if (!ds || !ds->Active())
        return 0;
    int n = 0;
    // This moves the dataset's own cursor and leaves it past the last row, which matters to other
    // users of the same dataset.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        auto v = [&](const char* fName) {
            return ds->FieldByName(QLatin1String(fName)).AsString().trimmed();
        };
        fOut(QStringList{v("NDX"), v("COMPOSER"), v("COMPOSITION"), v("TITLE"), v("ALBUM"),
                         v("FILEDIR") + QLatin1Char('/') + v("FILENAME")}
                 .join(QLatin1Char('\t')));
        ++n;
    }
    return n;
}

namespace {

std::optional<TEnumTags> tagOf(const QString& fName) {
    QString n = fName.trimmed();
    // The prefix is added only when missing: "composer" is looked up as "etcomposer", while
    // "etComposer" goes in as it stands.
    if (auto t =
            quorvel::TagFromIdentifier(n.startsWith(QLatin1String("et"), Qt::CaseInsensitive) ? n : "et" + n))
        return t;
    if (auto t = quorvel::TagFromCaption(n, 1))
        return t;
    // Common plural and short forms.
    const QString l = n.toLower();
    if (l == QLatin1String("albumartist") || l == QLatin1String("album artist") ||
        l == QLatin1String("album artists"))
        return etAlbumArtists;
    if (l == QLatin1String("instrument"))
        return etInstruments;
    if (l == QLatin1String("period"))
        return etEpoque;
    return std::nullopt;
}

// The panel key of a value: NDX, or CODE for the coded trees.
QString keyOf(TLibManagerPlayer& fManager, TEnumTags fTag, const QString& fValue) {
    TDBObjectRoot* db = fManager.DBObj();
    if (fTag == etGenre || fTag == etInstruments) {
        const QString table = fTag == etGenre ? QStringLiteral("GENRES") : QStringLiteral("INSTRUMENTS");
        const QString col = fTag == etGenre ? QStringLiteral("GENRE") : QStringLiteral("INSTRUMENT");
        auto ds = db->CreateDataset();
        // Only the fixed table and column names go into the SQL text; the user's value is bound.
        // For a genre, either GENRE or GENREIO may match.
        db->PrepareDataset(
            ds.get(),
            QStringLiteral("SELECT FIRST 1 CODE FROM %1 WHERE %2 = :V OR %2IO = :V").arg(table, col),
            QVariantList{fValue});
        QString code;
        // Without a matching row the key stays empty, which SelectByText reports as an unknown
        // value.
        if (ds->Active() && ds->First() && !ds->Eof())
            code = ds->Fields(0).AsString().trimmed();
        return code;
    }
    const qint64 k = fManager.LookupObject(fTag)->IndexOf(fValue);
    return k < 0 ? QString() : QString::number(k);
}

} // namespace

bool SelectByText(TLibManagerPlayer& fManager, const QString& fTag, const QString& fValue, QString* fWhy) {
    const std::optional<TEnumTags> tag = tagOf(fTag);
    if (!tag || !SelectableTags().Contains(*tag)) {
        if (fWhy)
            *fWhy = QStringLiteral("no selection panel for \"%1\"").arg(fTag);
        return false;
    }
    const QString key = keyOf(fManager, *tag, fValue);
    if (key.isEmpty()) {
        if (fWhy)
            *fWhy =
                QStringLiteral("\"%1\" is not a %2 of the library").arg(fValue, quorvel::TagCaption(*tag, 1));
        return false;
    }
    fManager.SelectInPanel(*tag, key, fValue);
    return true;
}

} // namespace quorvel::library
