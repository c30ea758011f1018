#include "SearchBuffer.h"

#include "DBObjectRoot.h"
#include "DBQuery.h"

#include <algorithm>

namespace quorvel::library {

namespace {
// Text parameters travel as UTF-8 (four bytes a character) and a message
// field holds at most 32 KB: 8000 characters per piece.
constexpr int kChunkChars = 8000;

// Splits :KEYS at its commas and inserts each key.
const char* const kInsertBlock =
    "EXECUTE BLOCK (KEYS VARCHAR(8000) CHARACTER SET ASCII = :KEYS) AS\n"
    "DECLARE P INTEGER = 1;\n"
    "DECLARE Q INTEGER;\n"
    "DECLARE N INTEGER;\n"
    "BEGIN\n"
    "  N = CHAR_LENGTH(KEYS);\n"
    "  WHILE (P <= N) DO\n"
    "  BEGIN\n"
    "    Q = POSITION(',', KEYS, P);\n"
    "    IF (Q = 0) THEN Q = N + 1;\n"
    "    IF (Q > P) THEN\n"
    "      INSERT INTO SBUFFER (TITLESNDX) VALUES (CAST(SUBSTRING(:KEYS FROM :P FOR :Q - :P) "
    "AS INTEGER));\n"
    "    P = Q + 1;\n"
    "  END\n"
    "END";
} // namespace

bool FillSearchBuffer(TDBObjectRoot* fDB, QList<qint64> fKeys) {
    if (!fDB || !fDB->GetConnected())
        return false;
    std::sort(fKeys.begin(), fKeys.end());
    fKeys.erase(std::unique(fKeys.begin(), fKeys.end()), fKeys.end());
    if (!fDB->EXECQuery(QStringLiteral("DELETE FROM SBUFFER"), true, false))
        return false;
    auto q = fDB->CreateQuery(nullptr, false);
    if (!fKeys.isEmpty() && !fDB->EXECQuery(q.get(), QLatin1String(kInsertBlock), false, false))
        return false;
    bool ok = true;
    QByteArray chunk;
    chunk.reserve(kChunkChars);
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        fDB->SetQueryParameter(q.get(), QStringLiteral("KEYS"), QVariant(QString::fromLatin1(chunk)));
        ok = fDB->EXECQuery(q.get(), false) && ok;
        chunk.clear();
    };
    for (qint64 k : std::as_const(fKeys)) {
        const QByteArray text = QByteArray::number(k);
        if (chunk.size() + text.size() + 1 > kChunkChars)
            flush();
        chunk += text;
        chunk += ',';
    }
    flush();
    if (!ok) // never a filter on part of the keys
        fDB->EXECQuery(QStringLiteral("DELETE FROM SBUFFER"), true, false);
    return fDB->CommitQuery(q.get()) && ok;
}

} // namespace quorvel::library
