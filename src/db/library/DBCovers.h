#pragma once
// TDBCovers: the cover store (table COVERS). One row per distinct picture,
// keyed by the upper-case hexadecimal MD5 of its stored bytes (the picture
// scaled to 256 pixels, see CoverKey.h); the row "N/A" holds the picture shown
// for titles without a cover. Also fills IDS with the album or composition
// keys the cover gallery lists.
#include "CustomAudioDBObjects.h"

#include <QSet>

#include <QByteArray>
#include <QString>

#include <memory>

class QImage;

class TDBCovers : public TCustomAudioDBObjects {
public:
    explicit TDBCovers(TDBObjectRoot* fDBobj);
    ~TDBCovers() override;

    // The no-cover picture file: NoCover128.png from the data folder, else
    // from the installed share folder.
    static QString NoCoverFileName();

    // Writes (or rewrites) the "N/A" row from NoCover128.png. False, with an
    // error message, when the picture cannot be loaded or stored.
    bool _InsertNoCoverPicture();
    bool CoverExist(const QString& fNDX);
    using TCustomAudioDBObjects::Insert;
    // Stores a new cover. False for empty bytes and when the statement fails
    // (a digest that is already stored included).
    bool Insert(const QString& fNDX, const QString& fGT, const QByteArray& fMemStream);
    // Kind and bytes of one cover; false (fGT empty) when not stored.
    bool SelectOne(const QString& fNDX, QString& fGT, QByteArray& fMemStream);
    // Decodes one cover into fPicture; false when not stored or not decodable.
    bool AssignCoverToPicture(const QString& fMD5, QImage& fPicture);
    // Replaces the content of IDS by the integer keys of the first column of
    // fDataset (every row); the current row of fDataset is kept.
    bool FillUpAlbumCompoNDX(TDBDataset* fDataset);
    // Titles showing cover fKey.
    QString TitlesWhereSQL(const QString& fKey, const QString& fcaption, bool& fuseTableJoin) override;
    // Removes every cover (a scan that starts from empty titles).
    bool DeleteAll();
    // During a scan: the digests found or stored are remembered (no query for
    // a cover met again) and stored covers are committed with the titles
    // instead of one by one. Switching it off forgets them.
    void SetBatchMode(bool fOn);

private:
    bool oBatch = false;
    QSet<QString> oKnown;
    std::unique_ptr<TDBDataset> oPickDas;
    std::unique_ptr<TDBDataset> oExistDas; // CoverExist's look-up
    std::unique_ptr<TDBQuery> oQuery;
};
