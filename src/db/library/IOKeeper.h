#pragma once
// The per-library layout of the main window, kept in row 0 of IOSETTINGS:
// COLIO holds the layout document (XML text), GRIDIO the titles grid's own
// column layout (bytes). Each part is saved on its own.
#include <QByteArray>
#include <QString>
#include <QStringList>

class TDBObjectRoot;

// Layout values of the browser, player panel, flavour, playing queue and the
// library's scan folders.
struct TColumnsSettingRec {
    QString panelorder;        // tag identifiers of the panels, ";"-separated
    QString panelwidth;        // widths of the visible panels, ";"-separated
    QString picwidth;          // player panel picture width
    QString panelfixed;        // identifier of the fixed panel
    QString flavor;            // caption of the current flavour
    QString playrecord;        // track-information display setting
    QString LinesClassical;    // playing-queue line layout, classical tracks
    QString LinesNonClassical; // playing-queue line layout, other tracks
    QString RootPath;          // scan folders joined by "|"

    bool operator==(const TColumnsSettingRec&) const = default;
};

class TIOKeeperClass {
public:
    explicit TIOKeeperClass(TDBObjectRoot* fZDBobj);

    // Stores the layout document built from the record. False when not
    // connected or when the store fails.
    bool SaveColumnsSettings(const TColumnsSettingRec& fColumnsSetting);
    // Reads the stored layout (the default row when none is stored). True when
    // at least one of panelorder, panelwidth, panelfixed, picwidth, flavor,
    // playrecord is not empty; the record always holds the reader defaults
    // for what the document does not give.
    bool LoadColumnsSettings(TColumnsSettingRec& fColumnsSetting);

    // Grid layout bytes, carried in both directions by MemStrm().
    QByteArray& MemStrm() { return oMemStrm; }
    bool SaveGridSetting();
    // True with MemStrm() holding the stored bytes; false (and empty) when
    // nothing is stored.
    bool LoadGridSetting();

    // Replaces the stored layout by the default row (no grid layout).
    bool Clear();

    static bool GetRootPath(TDBObjectRoot* fZDBobj, QString& fPath);
    static bool SetRootPath(TDBObjectRoot* fZDBobj, const QString& fPath);

    // The documents.
    static QStringList DefaultLayoutLines();
    static TColumnsSettingRec ReaderDefaults();
    // The stored text of a layout: declaration, root, the nine values, no blank line.
    static QString LayoutDocument(const TColumnsSettingRec& fColumnsSetting);
    // Fills fColumnsSetting from a stored text (reader defaults first); the
    // result as for LoadColumnsSettings.
    static bool ReadLayoutDocument(const QString& fText, TColumnsSettingRec& fColumnsSetting);
    // Text of the default row.
    static QString DefaultRowText();

    QString ssql;

private:
    bool connected() const;
    bool storeLayoutText(const QString& fText);

    TDBObjectRoot* oZDBobj = nullptr;
    QByteArray oMemStrm;
};
