#pragma once
// The PLAYER table of the playing queue: rows in insertion order, the named
// indexes that give the active order, and the cursor (a RecNo) that moves in
// that order.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

struct TPlayerRow {
    int RecNo = 0;
    QString FilePath, ImageFilePath, Album, Artist;
    int TrackNumber = 0;
    QString Title, Composer, Composition, Interpreters, Rating;
    bool Playing = false;
    int RandomNdx = 0;
    int IPosition = 0;
    double Duration = 0; // fraction of a day
    int Samplerate = 0;
    QByteArray Thumbnail;
    QString MD5;
};

class TPlayerTable {
public:
    // PK, NDXPlaying, NDXAlbum, NDXComposition, NDXRandom,
    // NDXComposerCompositionTrackNumber, NDXArtistAlbumTrackNumber,
    // NDXRandomNdxTrackNumber, NDXIposition.
    static const QStringList& IndexNames();

    // Names match ignoring case; an empty name is the natural (insertion)
    // order. False for an unknown name (the order is unchanged).
    bool SetIndexName(const QString& fName);
    QString IndexName() const;

    int Count() const { return int(oRows.size()); }
    bool IsEmpty() const { return oRows.empty(); }
    // Appends a row with the next RecNo; the reference lives until the next change.
    TPlayerRow& Append();
    // Removes every row; RecNo starts again at 1.
    void Clear();
    bool Delete(int fRecNo);
    TPlayerRow* Find(int fRecNo);
    const TPlayerRow* Find(int fRecNo) const;
    std::vector<TPlayerRow>& Rows() { return oRows; }
    const std::vector<TPlayerRow>& Rows() const { return oRows; }
    int MaxIPosition() const;

    // RecNo values in the active order.
    std::vector<int> Order() const;

    // The cursor: RecNo of the current row, 0 when there is none.
    int Cursor() const { return oCursor; }
    bool SetCursor(int fRecNo); // false when no such row
    TPlayerRow* Current() { return Find(oCursor); }
    bool First();
    bool Last();
    bool Next();  // false at the end (the cursor stays)
    bool Prior(); // false at the start (the cursor stays)
    // 1-based place of the cursor in the active order, 0 when none.
    int CursorOrdinal() const;

private:
    bool less(const TPlayerRow& fA, const TPlayerRow& fB) const;
    std::vector<TPlayerRow> oRows;
    int oLastRecNo = 0;
    int oIndex = 8; // NDXIposition; -1 natural order
    int oCursor = 0;
};
