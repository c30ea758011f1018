#pragma once
// The pick lists of coded values kept in the flavour's pick-data XML file:
// genres (block STYLES), instruments (INSTRUMENTS) and periods (PERIODS), one
// empty <ROW .../> element per entry. Genres and instruments form trees by
// CODE and PARENTCODE ("00" is the root); periods are an ordered list.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TListObjRoot {
public:
    TListObjRoot() = default;
    virtual ~TListObjRoot() = default;

    QStringList ItemNames; // attribute names in order
    QString AppName;

    virtual int Count() const = 0;
    virtual void Clear() = 0;
    // The ROW line of entry fIndex.
    virtual QString Line(int fIndex) const = 0;
    // All ROW lines of the block, as written to the file.
    virtual QStringList WriteBlock() const = 0;
    // Loads the ROW elements of fBlockPath (e.g. "STYLES//ROW") from fFileName
    // (empty: the settings file of AppName). Values are taken by position, in
    // groups of as many as ItemNames has. False when the file cannot be read.
    bool LoadFromXML(const QString& fFileName, const QString& fBlockPath);
    // Replaces the block of fBlockName in fFileName by WriteBlock().
    virtual bool UpdateXML(const QString& fFileName, const QString& fBlockName);
    // Calls fAction with the line of every entry.
    void Loop(const std::function<void(const QString&)>& fAction) const;

protected:
    virtual void addValues(const QStringList& fValues) = 0;
    QString rowLine(const QStringList& fValues, int fLabelIndex) const;
};

// One entry of a tree list.
struct TCodeRec {
    QString CODE;
    QString Caption; // STYLE or INSTRUMENT
    QString PARENTCODE;
};
using TStyleRec = TCodeRec;
using TInstrumentRec = TCodeRec;

class TCodeTreeList : public TListObjRoot {
public:
    QList<TCodeRec> Items;

    int Count() const override { return int(Items.size()); }
    void Clear() override { Items.clear(); }
    void AddItem(const QString& fCode, const QString& fCaption, const QString& fParentCode);
    int IndexOf(const QString& fCaption) const;
    int IndexOfCode(const QString& fCode) const;
    QString Line(int fIndex) const override;
    // The root row ("00", "ROOT", "00") first, then every other entry.
    QStringList WriteBlock() const override;
    // "(" + code + ") " + caption.
    QString Normalise(int fIndex) const;
    static QString Normalize(const QString& fCode, const QString& fCaption);
    // "(" + code + ") " + the captions from the top-level ancestor down to
    // the entry, joined by ">"; empty when the code is not in the list. The
    // walk stops at the root, at a missing parent or at a loop.
    QString TreePathLabel(const QString& fCode) const;
    // The picker's form of an entry: "(code) parent>caption" below a
    // top-level entry, "(code) caption" for a top-level one.
    QString PickerLine(int fIndex) const;
    // When fText holds a code "(dd)" or "(dd.dd)" that is in the list, the
    // picker's form of that entry; otherwise empty.
    QString CheckCodeDuplicate(const QString& fText) const;
    QString Display() const;

protected:
    void addValues(const QStringList& fValues) override;
};

class TStyles : public TCodeTreeList {
public:
    TStyles();
};

class TInstruments : public TCodeTreeList {
public:
    TInstruments();
};

struct TPeriodRec {
    qint16 NDX = 0;
    QString PERIOD;
};

class TPeriods : public TListObjRoot {
public:
    TPeriods();
    QList<TPeriodRec> Items;

    int Count() const override { return int(Items.size()); }
    void Clear() override { Items.clear(); }
    void AddItem(qint16 fndx, const QString& fPeriod);
    int IndexOf(const QString& fPeriod) const;
    QString Line(int fIndex) const override;
    // The entries numbered 0, 1, 2, ... in list order (no root row).
    QStringList WriteBlock() const override;
    // "(" + two-digit number + ") " + period.
    QString Normalise(int fIndex) const;
    // When fText holds "(d)" or "(dd)" naming an entry's number, that entry's
    // normalised form; otherwise empty.
    QString CheckCodeDuplicate(const QString& fText) const;
    QString Display() const;

protected:
    void addValues(const QStringList& fValues) override;
};
