#include "Id3v2Genre.h"

#include "TagLibText.h"

#include <QRegularExpression>

#include <taglib/id3v1genres.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>

using quorvel::tl::Q;

namespace quorvel::id3genre {

namespace {

using TagLib::ID3v2::Frame;
using TagLib::ID3v2::TextIdentificationFrame;

// The id the genre frames carry between parsing and RestoreGenreFrames(). It
// starts with "T", so TagLib parses the frame as a plain text frame.
const char kSetAsideId[] = "TQGN";

TagLib::ByteVector id(const char* fId) {
    return TagLib::ByteVector(fId, 4);
}

// The parameter type of FrameFactory::updateFrame (the frame header class is
// only named by TagLib's friends).
template <class T> struct TFirstArgument;
template <class C, class A> struct TFirstArgument<bool (C::*)(A) const> { using type = A; };
struct TUpdateFrameOf : TagLib::ID3v2::FrameFactory {
    using THeaderPtr = TFirstArgument<decltype(&TUpdateFrameOf::updateFrame)>::type;
};

// Sets the TCON frames aside before TagLib's frame factory rewrites their text.
class TGenreFrameFactory final : public TagLib::ID3v2::FrameFactory {
    using THeaderPtr = TUpdateFrameOf::THeaderPtr;

public:
    TGenreFrameFactory() = default;
    ~TGenreFrameFactory() override = default;

protected:
    bool updateFrame(THeaderPtr fHeader) const override {
        // The base maps version 2.2 and 2.3 ids ("TCO") to version 2.4 ones first.
        if (!FrameFactory::updateFrame(fHeader))
            return false;
        if (fHeader->frameID() == id("TCON"))
            fHeader->setFrameID(id(kSetAsideId));
        return true;
    }
};

// "(13)", "(13)Pop", "(RX)", "(13)(26)...": ID3v1 references.
bool startsWithReference(const QString& fText) {
    static const QRegularExpression reference(QStringLiteral("^\\(([0-9]+|RX|CR)\\)"));
    // The program's own top-level codes: "(03) Classical".
    static const QRegularExpression coded(QStringLiteral("^\\([0-9]{2}\\) \\S"));
    return reference.match(fText).hasMatch() && !coded.match(fText).hasMatch();
}

// TagLib's reading of the references: each leading "(code)" is dropped, its
// number kept unless the text after it is that number's genre name.
QStringList resolveReferences(QString fText) {
    QStringList out;
    qsizetype end = 0;
    while (fText.startsWith(QLatin1Char('(')) && (end = fText.indexOf(QLatin1Char(')'), 1)) > 0) {
        const QString code = fText.mid(1, end - 1);
        fText = fText.mid(end + 1);
        bool ok = false;
        const int number = code.toInt(&ok);
        if ((ok && number >= 0 && number <= 255 && Q(TagLib::ID3v1::genre(number)) != fText) ||
            code == QLatin1String("RX") || code == QLatin1String("CR"))
            out.append(code);
    }
    if (!fText.isEmpty())
        out.append(fText);
    return out;
}

bool escapesParenthesis(unsigned int fVersion) {
    return fVersion == 3;
}

// Several genre texts as the one text a 2.3 genre frame keeps through saving.
const QChar kByteOrderMark(0xFEFF);
QString joinedForVersion3(const QStringList& fTexts) {
    return fTexts.join(QString(QChar(0)) + kByteOrderMark);
}

// The stored texts, each text joined for version 2.3 split again.
QStringList splitStored(const QStringList& fStored) {
    QStringList out;
    for (const QString& s : fStored)
        for (QString part : s.split(QChar(0)))
            out.append(part.startsWith(kByteOrderMark) ? part.mid(1) : part);
    return out;
}

// Adds to fInto one TCON frame per text frame of fStored, with the same texts:
// a 2.2 tag (saved as 2.4) loses the "((" escape, the texts of a 2.3 tag are
// joined so that saving keeps them all.
void addGenreFrames(const TagLib::ID3v2::FrameList& fStored, unsigned int fVersion,
                    TagLib::ID3v2::Tag* fInto) {
    for (Frame* f : fStored)
        if (auto* stored = dynamic_cast<TextIdentificationFrame*>(f)) {
            QStringList texts;
            for (const TagLib::String& s : stored->fieldList())
                texts.append(fVersion == 2 && s.startsWith("((") ? Q(s.substr(1)) : Q(s));
            if (fVersion == 3 && texts.size() > 1)
                texts = {joinedForVersion3(texts)};
            auto* genre = new TextIdentificationFrame(id("TCON"), stored->textEncoding());
            genre->setText(tl::SL(texts));
            fInto->addFrame(genre);
        }
}

} // namespace

TagLib::ID3v2::FrameFactory* GenreFrameFactory() {
    static TGenreFrameFactory factory;
    return &factory;
}

QStringList GenresFromStored(const QStringList& fStored, unsigned int fVersion) {
    QStringList out;
    for (const QString& s : splitStored(fStored)) {
        if (escapesParenthesis(fVersion) && s.startsWith(QLatin1String("((")))
            out.append(s.mid(1));
        else if (startsWithReference(s))
            out.append(resolveReferences(s));
        else
            out.append(s);
    }
    return out;
}

QStringList StoredGenres(const QStringList& fValues, unsigned int fVersion) {
    if (!escapesParenthesis(fVersion))
        return fValues;
    QStringList out;
    for (const QString& v : fValues)
        out.append(v.startsWith(QLatin1String("((")) ? QLatin1Char('(') + v : v);
    if (out.size() < 2)
        return out;
    return {joinedForVersion3(out)};
}

void RestoreGenreFrames(TagLib::ID3v2::Tag* fTag) {
    if (!fTag)
        return;
    const TagLib::ID3v2::FrameList setAside = fTag->frameList(id(kSetAsideId)); // a copy
    addGenreFrames(setAside, fTag->header()->majorVersion(), fTag);
    for (Frame* f : setAside)
        fTag->removeFrame(f, true);
}

void TakeStoredGenres(TagLib::ID3v2::Tag& fStored, TagLib::ID3v2::Tag* fInto) {
    if (!fInto)
        return;
    const TagLib::ID3v2::FrameList parsed = fInto->frameList(id("TCON")); // a copy
    for (Frame* f : parsed)
        fInto->removeFrame(f, true);
    addGenreFrames(fStored.frameList(id(kSetAsideId)), fStored.header()->majorVersion(), fInto);
}

} // namespace quorvel::id3genre
