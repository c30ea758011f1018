/*
 * Runs SQL with named parameters as a positional statement on the write side of a connection.
 * SetSQL parses the text and rebuilds the tables of names, slots and values; Execute prepares when
 * needed, spreads the values over the slots, runs the statement, keeps its first row as outputs
 * and commits when auto-commit is on. Prepared statements are taken from the connection object and
 * offered back to it under their positional text, so that text must not change while one is held.
 */
#include "DBQuery.h"

#include "DBDriver.h"
#include "DBObjectRoot.h"

TDBQuery::TDBQuery(TDBObjectRoot* fDB) : oDB(fDB) {}

TDBQuery::~TDBQuery() {
    Unprepare();
    if (oDB)
        std::erase(oDB->oLiveQueries, this);
}

void TDBQuery::SetSQL(const QString& fSQL) {
    if (fSQL == oSQL && oStatement)
        return; // the same statement: kept prepared, with its values
    // Has to come before oPositionalSQL changes: the statement is handed back under the text it
    // was prepared from.
    Unprepare();
    const quorvel::db::TParsedSQL parsed = quorvel::db::ParseNamedParameters(fSQL);
    std::vector<QVariant> values(size_t(parsed.Names.size()));
    std::vector<bool> blob(size_t(parsed.Names.size()), false);
    for (int i = 0; i < parsed.Names.size(); ++i) {
        // ParamIndex still searches the old names, as oParamNames is replaced only after the loop.
        // Going from parameters A, B to B, C, the value of B moves from index 1 to 0, and C starts
        // as an invalid QVariant.
        const int old = ParamIndex(parsed.Names[i]);
        if (old >= 0) {
            values[size_t(i)] = oValues[size_t(old)];
            blob[size_t(i)] = oBlob[size_t(old)];
        }
    }
    oSQL = fSQL;
    oPositionalSQL = parsed.Positional;
    oParamNames = parsed.Names;
    oParamSlots = parsed.Slots;
    oValues = std::move(values);
    oBlob = std::move(blob);
}

int TDBQuery::ParamIndex(const QString& fName) const {
    // Callers mostly spell a name as the statement does: exact first.
    for (int i = 0; i < oParamNames.size(); ++i)
        if (oParamNames[i] == fName)
            return i;
    // Reached only when no name matches exactly, so an exact match wins over an earlier one that
    // differs in case.
    for (int i = 0; i < oParamNames.size(); ++i)
        if (oParamNames[i].compare(fName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TDBQuery::SetParam(const QString& fName, const QVariant& fValue, bool fIsBlob) {
    // An unknown name gives -1, which the index form rejects.
    return SetParam(ParamIndex(fName), fValue, fIsBlob);
}

bool TDBQuery::SetParam(int fIndex, const QVariant& fValue, bool fIsBlob) {
    if (fIndex < 0 || fIndex >= ParamCount())
        return false;
    // Only a variant that really holds a TDBBlob is unwrapped; it is marked as a blob whatever
    // fIsBlob says.
    if (fValue.canConvert<TDBBlob>() && fValue.typeId() == qMetaTypeId<TDBBlob>()) {
        oValues[size_t(fIndex)] = fValue.value<TDBBlob>().Data;
        oBlob[size_t(fIndex)] = true;
        return true;
    }
    oValues[size_t(fIndex)] = fValue;
    oBlob[size_t(fIndex)] = fIsBlob;
    return true;
}

QVariant TDBQuery::Param(int fIndex) const {
    return fIndex >= 0 && fIndex < ParamCount() ? oValues[size_t(fIndex)] : QVariant();
}

bool TDBQuery::ParamIsBlob(int fIndex) const {
    return fIndex >= 0 && fIndex < ParamCount() && oBlob[size_t(fIndex)];
}

void TDBQuery::ClearParams() {
    std::fill(oValues.begin(), oValues.end(), QVariant());
    std::fill(oBlob.begin(), oBlob.end(), false);
}

bool TDBQuery::Prepare(QString* fError) {
    if (oStatement)
        return true;
    quorvel::db::IDriver* drv = oDB ? oDB->Driver() : nullptr;
    QString err = QStringLiteral("not connected");
    // A kept statement is tried first and the driver prepares only when there is none. Without a
    // driver, err stays "not connected".
    if (drv && !(oStatement = oDB->takeStatement(true, oPositionalSQL)))
        oStatement = drv->Prepare(oPositionalSQL, true, err);
    if (!oStatement && fError)
        *fError = err;
    return oStatement != nullptr;
}

void TDBQuery::Unprepare() {
    if (oStatement && oDB)
        oDB->keepStatement(true, oPositionalSQL, std::move(oStatement));
    // Frees the statement when there is no connection object to take it; after the move above it
    // is already null.
    oStatement.reset();
}

bool TDBQuery::Execute(QString* fError) {
    // Cleared before anything can fail, so a failed run does not show the results of the one
    // before.
    oRowsAffected = -1;
    oOutputs.clear();
    if (!Prepare(fError))
        return false;
    std::vector<quorvel::db::TBoundValue> values;
    values.reserve(oParamSlots.size());
    // A name used twice has two slots with the same index, so its single value is pushed twice.
    for (int slot : oParamSlots)
        values.push_back(quorvel::db::TBoundValue{oValues[size_t(slot)], oBlob[size_t(slot)]});
    QString err;
    if (!oStatement->Execute(values, err)) {
        if (fError)
            *fError = err;
        return false;
    }
    if (!oStatement->Columns().empty() && oStatement->Fetch(err)) {
        const auto& cols = oStatement->Columns();
        for (size_t i = 0; i < cols.size(); ++i) {
            const int c = int(i);
            if (oStatement->IsNull(c)) {
                // A null still takes its place, so positions in oOutputs match the column numbers.
                oOutputs.append(QVariant());
                continue;
            }
            switch (cols[i].Type) {
            case TDBFieldType::Float:
                oOutputs.append(oStatement->Float(c));
                break;
            case TDBFieldType::Text:
                oOutputs.append(oStatement->Text(c));
                break;
            case TDBFieldType::Blob:
                oOutputs.append(oStatement->Bytes(c));
                break;
            case TDBFieldType::DateTime:
            case TDBFieldType::Date:
            case TDBFieldType::Time:
                oOutputs.append(quorvel::db::StampToVariant(cols[i].Type, oStatement->Stamp(c)));
                break;
            default:
                oOutputs.append(oStatement->Int(c));
            }
        }
    }
    oStatement->CloseCursor();
    oRowsAffected = oStatement->RowsAffected();
    if (oAutoCommit) {
        // When this commit fails, the result is false although the statement ran and its outputs
        // and row count are already set.
        quorvel::db::IDriver* drv = oDB->Driver();
        if (drv && !drv->Commit(true, err)) {
            if (fError)
                *fError = err;
            return false;
        }
    }
    return true;
}
