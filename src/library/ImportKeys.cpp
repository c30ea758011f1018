/*
 * Gives out lookup keys during a full import and writes the row of each new value when it first
 * comes. Start empties the tables and prepares one insert statement for each; KeysOf then runs for
 * each record against the values already seen, held in memory; Finish drops the statements and
 * moves the generators. KeysOf and Columns both walk oTables, which keeps keys and columns in the
 * same order.
 */
#include "ImportKeys.h"

#include "AudioData.h"
#include "CustomAudioDBObjects.h"
#include "DBObjectRoot.h"
#include "DBQuery.h"
#include "LibLookups.h"
#include "LogDebug.h"

namespace quorvel::library {

// Keys maps a value's comparable text to its key; Last is the highest key whose row was written, 0
// while the table is empty.
struct TImportKeys::TTable {
    TEnumTags Tag;
    TCustomAudioDBObjects* Object = nullptr;
    QString KeyColumn;
    QHash<QString, qint64> Keys;
    qint64 Last = 0;
    std::unique_ptr<TDBQuery> Insert;
};

TImportKeys::TImportKeys(TDBObjectRoot* fDB, TLibLookups& fLookups, TDBTitles& fTitles, bool fUnassigned)
    : oDB(fDB), oLookups(fLookups), oTitles(fTitles), oUnassigned(fUnassigned) {}

// Defined here because TTable is complete only in this file.
TImportKeys::~TImportKeys() = default;

bool TImportKeys::Start() {
    oTables.clear();
    if (!oDB)
        return false;
    for (TEnumTags t : RebuildOrder()) {
        if (IsMultiValued(t))
            continue;
        auto table = std::make_unique<TTable>();
        table->Tag = t;
        table->Object = oLookups.Object(t);
        table->KeyColumn = TLibLookups::TitlesKeyColumn(t);
        if (!table->Object || table->KeyColumn.isEmpty() || table->Object->GeneratorNdxName.isEmpty())
            return false;
        table->Object->ClearWithIOFeedBack();
        table->Insert = oDB->CreateQuery(nullptr, false);
        const QString sql = QStringLiteral("INSERT INTO ") + table->Object->TableName + QStringLiteral(" (") +
                            table->Object->KeyFieldsName + QLatin1Char(',') + table->Object->IndexOfField +
                            QStringLiteral(") VALUES (:NDX, :VAL)");
        if (!oDB->EXECQuery(table->Insert.get(), sql, false, false))
            return false;
        oTables.push_back(std::move(table));
    }
    // Whatever the lookups had cached was read before the tables were emptied.
    oLookups.ForgetCache();
    return true;
}

QStringList TImportKeys::Columns() const {
    QStringList columns;
    for (const auto& t : oTables)
        columns << t->KeyColumn;
    return columns;
}

TSetEnumTags TImportKeys::Tags() const {
    TSetEnumTags tags;
    for (const auto& t : oTables)
        tags.Include(t->Tag);
    return tags;
}

TDBTitles::TKeyColumns TImportKeys::KeysOf(const TAudioDataRead& fData) {
    TDBTitles::TKeyColumns keys;
    keys.reserve(qsizetype(oTables.size()));
    for (const auto& t : oTables) {
        // The row gets the stored text, the map the comparable one: values differing only in
        // trailing blanks share the first one's key.
        const QString stored = oTitles.StoredText(t->Tag, fData.Tag(t->Tag));
        const QString value = TDBTitles::ComparableText(stored);
        if (value.isEmpty()) {
            keys.append({t->KeyColumn, oUnassigned ? 0 : -1});
            continue;
        }
        auto it = t->Keys.constFind(value);
        if (it != t->Keys.constEnd()) {
            keys.append({t->KeyColumn, *it});
            continue;
        }
        // Last moves on only after the insert succeeds. With Last at 4 a failed insert leaves it
        // there, so the next new value tries 5 again and no gap arises.
        const qint64 key = t->Last + 1;
        t->Insert->SetParam(QStringLiteral("NDX"), QVariant(key));
        t->Insert->SetParam(QStringLiteral("VAL"), stored);
        QString error;
        if (!t->Insert->Execute(&error)) {
            quorvel::DebugTrace(QStringLiteral("Import: value not added to ") + t->Object->TableName +
                                QStringLiteral(": ") + error);
            keys.append({t->KeyColumn, -1});
            oFailed = true;
            continue;
        }
        t->Last = key;
        t->Keys.insert(value, key);
        keys.append({t->KeyColumn, key});
    }
    return keys;
}

void TImportKeys::Finish() {
    for (const auto& t : oTables) {
        t->Insert.reset();
        // A table that received no rows keeps its generator as it was.
        if (t->Last > 0)
            oDB->ResetGenerator(t->Object->GeneratorNdxName, t->Last);
    }
}

} // namespace quorvel::library
