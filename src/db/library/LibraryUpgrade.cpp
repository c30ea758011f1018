#include "LibraryUpgrade.h"

#include "DBObjectRoot.h"

namespace quorvel {

bool EnsureSBufferPrimaryKey(TDBObjectRoot* fDB) {
    if (!fDB || !fDB->Connected())
        return false;
    const QString table = QStringLiteral("SBUFFER");
    if (fDB->TableExist(table) && !fDB->PrimaryKeyFieldsName(table).isEmpty())
        return true;
    auto q = fDB->CreateQuery(nullptr, true);
    if (fDB->TableExist(table))
        fDB->EXECQuery(q.get(), QStringLiteral("DROP TABLE SBUFFER"), true, true);
    fDB->EXECQuery(
        q.get(),
        QStringLiteral("CREATE TABLE SBUFFER (TITLESNDX INTEGER NOT NULL, CONSTRAINT PK_SBUFFER PRIMARY KEY "
                       "(TITLESNDX))"),
        true, true);
    return fDB->TableExist(table) && !fDB->PrimaryKeyFieldsName(table).isEmpty();
}

} // namespace quorvel
