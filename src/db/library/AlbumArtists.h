#pragma once
// Album artists: multi-valued (one artist per line of ALBUMARTIST), so titles
// link to ALBUMARTISTS through the cross table ALBUMARTIST_TITLES.
#include "CustomAudioDBObjects.h"

#include <QList>

#include <QHash>

#include <functional>

class TDBTitles;

class TAlbumArtists : public TCustomAudioDBObjects {
public:
    explicit TAlbumArtists(TDBObjectRoot* fDBobj);

    QString SelectPanelSQL(const QString& fConditions) override;
    QString TitlesTableJoint() override;
    QString TitlesWhereSQL(const QString& fKey, const QString& fcaption, bool& fuseTableJoin) override;
    void foo(const QString& fsearch) override;
    // Removes the album artists no title links to.
    void DeleteStray() override;

    // Rebuilds ALBUMARTISTS and ALBUMARTIST_TITLES from TITLES through the
    // scratch database DM_MEM. False when the rebuild failed.
    // fValues: the titles' keys and texts when known (TITLES is not read).
    bool FillData2(TDBTitles& fTitles, const QString& fSeparators,
                   const QList<QPair<qint64, QString>>* fValues = nullptr);
    // Re-links the titles fRecordNDXs to the album artists of fNewValue (one
    // per line), adding new ones and removing those left without titles.
    // fDeleteStray false: values left without titles stay until DeleteStray.
    // fNewTitles: the titles have no links yet. fKnownKeys: value -> key of
    // values met before (kept up to date; only while no value is removed).
    // fPendingLinks: the links of new titles are added there, to be written
    // later with others (crosstable::InsertLinks), instead of one by one.
    void RefreshColumn(const QString& fNewValue, const QList<qint64>& fRecordNDXs, bool fDeleteStray = true,
                       bool fNewTitles = false, QHash<QString, qint64>* fKnownKeys = nullptr,
                       QList<qint64>* fPendingLinks = nullptr);
    void Scan(const std::function<void(qint64 fKey, const QString& fName)>& fCallBack);
    void FindFilesFromCode(qint64 fKey, QStringList& fFileList);
    void FindDirectoriesFromCode(qint64 fKey, QStringList& fDirList);
};

// The link table, used to empty it.
class TAlbumArtistsTitles : public TCustomAudioDBObjects {
public:
    explicit TAlbumArtistsTitles(TDBObjectRoot* fDBobj);
    QString TitlesWhereSQL(const QString& fKey, const QString& fcaption, bool& fuseTableJoin) override;
};

namespace quorvel::crosstable {
// Shared by album artists and instruments: re-links titles to the values of
// fNewValue. fInsertValue inserts a missing value under the given key.
struct TRelinkDef {
    QString Table, ValueColumn, LinkTable, LinkKey, Separators;
};
void Relink(TDBObjectRoot* fDB, const TRelinkDef& fDef, const QString& fNewValue,
            const QList<qint64>& fRecordNDXs,
            const std::function<bool(qint64 fKey, const QString& fValue)>& fInsertValue,
            bool fNewTitles = false, QHash<QString, qint64>* fKnownKeys = nullptr,
            QList<qint64>* fPendingLinks = nullptr);
// The paths (folder/name) or the folders of the titles selected by fSQL.
void CollectPaths(TDBObjectRoot* fDB, const QString& fSQL, bool fWithName, QStringList& fList);
} // namespace quorvel::crosstable
