/*
 * Hands long lists of integer keys to the engine as text parameters and has a block of procedural
 * SQL cut them up again. The keys are padded to one width, split into runs that fit a parameter,
 * and the same block is executed once per run. Filling SBUFFER is built on this: empty the table,
 * insert the keys, commit.
 */
#include "SearchBuffer.h"

#include "DBObjectRoot.h"
#include "DBQuery.h"

#include <algorithm>

namespace quorvel::library {

// With W = 3 the keys 7, 42 and 105 arrive as nine bytes; P takes 1, 4 and 7, and the loop ends at
// 10. With pairs P moves on by W twice a turn, and the loop needs room for both fields. fPerKey
// goes in as it stands, so it must bring its own semicolon and leave P alone. K is an INTEGER: a
// key beyond 32 bits fails the cast.
QString KeyListBlock(const QString& fReturns, const QString& fPerKey, bool fPairs) {
    return QStringLiteral("EXECUTE BLOCK (KEYS VARCHAR(%1) CHARACTER SET OCTETS = :KEYS, W INTEGER = :W)\n")
               .arg(kKeyListBytes) +
           (fReturns.isEmpty() ? QString() : QStringLiteral("RETURNS (") + fReturns + QStringLiteral(")\n")) +
           QStringLiteral("AS\n"
                          "DECLARE P INTEGER = 1;\n"
                          "DECLARE N INTEGER;\n"
                          "DECLARE K INTEGER;\n") +
           (fPairs ? QStringLiteral("DECLARE K2 INTEGER;\n") : QString()) +
           QStringLiteral("BEGIN\n"
                          "  N = OCTET_LENGTH(KEYS);\n") +
           (fPairs ? QStringLiteral("  WHILE (P + 2 * W - 1 <= N) DO\n"
                                    "  BEGIN\n"
                                    "    K = CAST(SUBSTRING(KEYS FROM P FOR W) AS INTEGER);\n"
                                    "    K2 = CAST(SUBSTRING(KEYS FROM P + W FOR W) AS INTEGER);\n"
                                    "    P = P + W;\n")
                   : QStringLiteral("  WHILE (P + W - 1 <= N) DO\n"
                                    "  BEGIN\n"
                                    "    K = CAST(SUBSTRING(KEYS FROM P FOR W) AS INTEGER);\n")) +
           QStringLiteral("    ") + fPerKey +
           QStringLiteral("\n"
                          "    P = P + W;\n"
                          "  END\n"
                          "END");
}

// A minus sign counts towards the width. No keys give an empty text and width 1.
QByteArray FixedWidthKeys(const QList<qint64>& fKeys, int& fWidth) {
    fWidth = 1;
    for (qint64 k : fKeys)
        fWidth = std::max(fWidth, int(QByteArray::number(k).size()));
    QByteArray out;
    out.reserve(fKeys.size() * fWidth);
    for (qint64 k : fKeys)
        out += QByteArray::number(k).rightJustified(fWidth, ' ');
    return out;
}

QList<QVariantMap> KeyListRuns(const QList<qint64>& fKeys) {
    QList<QVariantMap> runs;
    if (fKeys.isEmpty())
        return runs;
    int width = 1;
    // The longest number is either the least key (with its sign) or the greatest, so measuring
    // these two is enough. With a widest key of 6 characters, a run takes 32000 / 6 = 5333 keys.
    const auto [least, most] = std::minmax_element(fKeys.begin(), fKeys.end());
    FixedWidthKeys({*least, *most}, width);
    const qsizetype perRun = kKeyListBytes / width;
    for (qsizetype i = 0; i < fKeys.size(); i += perRun) {
        int w = 0;
        // Each run is padded to its own widest key, which is at most the width measured above, so
        // it still fits the parameter.
        const QByteArray text = FixedWidthKeys(fKeys.mid(i, perRun), w);
        runs << QVariantMap{{QStringLiteral("KEYS"), text}, {QStringLiteral("W"), w}};
    }
    return runs;
}

bool ExecuteForKeys(TDBObjectRoot* fDB, const QString& fPerKey, const QList<qint64>& fKeys) {
    if (fKeys.isEmpty())
        return true;
    auto q = fDB->CreateQuery(nullptr, false);
    if (!fDB->EXECQuery(q.get(), KeyListBlock(QString(), fPerKey), false, false))
        return false;
    for (const QVariantMap& run : KeyListRuns(fKeys)) {
        for (auto it = run.begin(); it != run.end(); ++it)
            fDB->SetQueryParameter(q.get(), it.key(), it.value());
        if (!fDB->EXECQuery(q.get(), false))
            return false;
    }
    return true;
}

bool FillSearchBuffer(TDBObjectRoot* fDB, QList<qint64> fKeys) {
    if (!fDB || !fDB->GetConnected())
        return false;
    std::sort(fKeys.begin(), fKeys.end());
    // unique drops equal neighbours only, hence the sort before it.
    fKeys.erase(std::unique(fKeys.begin(), fKeys.end()), fKeys.end());
    if (!fDB->EXECQuery(QStringLiteral("DELETE FROM SBUFFER"), true, false))
        return false;
    const bool ok =
        ExecuteForKeys(fDB, QStringLiteral("INSERT INTO SBUFFER (TITLESNDX) VALUES (:K);"), fKeys);
    if (!ok) // never a filter on part of the keys
        fDB->EXECQuery(QStringLiteral("DELETE FROM SBUFFER"), true, false);
    // The commit stands first so that it also runs after a failure and makes the emptied table
    // final.
    return fDB->CommitQuery() && ok;
}

} // namespace quorvel::library
