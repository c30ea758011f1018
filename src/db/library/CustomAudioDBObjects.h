#pragma once
// TCustomAudioDBObjects: base of the library's table objects (TITLES and the
// lookup tables). Adds the generator, the value column, the scratch SQLite
// connection of cross-table rebuilds and the progress/log callbacks to the
// table-bound root, with the operations every lookup table shares.
#include "DBLogicalObjectRoot.h"
#include "StopFlag.h"
#include "TextCallback.h"

#include <QStringList>
#include <QVariantList>

#include <functional>

class TDBSQLite;

// Log and error-log callbacks take an array of values:
// log: (time, message, status text, level); error log: free values.
using TArrayCallback = std::function<void(const QVariantList&)>;

// "\r\n": the line break of the statements and of multi-valued tags.
inline const QString kCRLF = QStringLiteral("\r\n");

class TCustomAudioDBObjects : public TDBLogicalObjectRoot {
public:
    explicit TCustomAudioDBObjects(TDBObjectRoot* fDBobj);
    ~TCustomAudioDBObjects() override;

    QString GeneratorNdxName;
    QString IndexOfField;
    // Scratch SQLite connection (the full-text database), set by the owner
    // before a cross-table rebuild.
    TDBSQLite* DM_MEM = nullptr;
    TTextCallback CallBack_Progress;
    TArrayCallback CallBack_Log;
    TArrayCallback CallBack_ErrLog;

    using TDBLogicalObjectRoot::SelectAll;
    // "SELECT p.* FROM table p" / the same ordered by the value column.
    virtual QString SelectAllSQL(const QString& Fprefix);
    virtual QString SelectAllNoOrder(const QString& Fprefix);
    // Prepares the master result set on SelectAllSQL without opening it.
    virtual void SelectAll(const QString& Fprefix);
    // Condition on TITLES (alias T) for the panel value fKey/fcaption; sets
    // fuseTableJoin when it needs TitlesTableJoint.
    virtual QString TitlesWhereSQL(const QString& fKey, const QString& fcaption, bool& fuseTableJoin) = 0;
    virtual QString TitlesTableJoint();
    // Values of this table for the titles meeting fConditions (a WHERE text).
    virtual QString SelectPanelSQL(const QString& fConditions);
    // Key of a value, -1 when absent or on error.
    virtual qint64 IndexOf(const QString& fValue);
    // Inserts a value under the next generator key; returns the key (-1 on error).
    virtual qint64 Insert(const QString& fValue);
    // Removes values no title uses.
    virtual void DeleteStray();
    // The key-0 row "( label )" of the titles without a value.
    virtual void AddEmptyLabel(const QString& fLabel);
    // Fills SBUFFER with the titles whose value contains fsearch (base: nothing).
    virtual void foo(const QString& fsearch);

    // Empties the table and restarts its generator.
    virtual void Clear();
    void ClearWithIOFeedBack();
    // Switches the table's non-unique indexes off or on.
    void ActiveIndexes(bool fOnOff);
    qint64 GetNextNDXNumber();
    // Every line of the first column of every row of fSQL, trimmed, no empty lines.
    void CoreRemoveEOL(const QString& fSQL, QStringList& fOutput);
    void Close();
    // Reports every title whose column fFieldName is empty; ends early once
    // fStop (when given) is requested.
    void CheckMissingMetadata(const QString& fFieldName, const QString& fDesc,
                              const quorvel::TStopFlag* fStop);
    // Writes a log entry (now, message, status, level) when a log callback is set.
    void Log(const QString& fMessage, const QString& fStatus, int fLevel);

protected:
    // Runs fSQL with commit on the library connection; false on failure.
    bool Exec(const QString& fSQL, bool fCommit = true);
    // First column of the first row of fSQL; invalid when no row or on error.
    // The first column of the first row of fSQL (invalid when none); a valid
    // fValue is bound to the parameter :VAL.
    QVariant FirstValue(const QString& fSQL, const QVariant& fValue = QVariant());
    // A result set of this object's own for look-ups (created on first use).
    TDBDataset* Scratch();

private:
    std::unique_ptr<TDBDataset> oScratch;
};
