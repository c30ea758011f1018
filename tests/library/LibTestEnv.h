#pragma once
// Shared set-up of the library-management tests: a private home for the
// process (HOME and XDG folders), tiny audio files made with ffmpeg, flac and
// lame and tagged by the program's own tag writer, a settings file with scan
// folders, and a library copied from the template with its manager.
#include "AudioData.h"
#include "DBFirebirdIBDAC.h"
#include "DevartLiteDataModule.h"
#include "LibManagerPlayer.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& fText, std::ostream* fOut) {
    *fOut << '"' << fText.toStdString() << '"';
}

namespace libtest {

// The private home of this test process (made on first use).
QString Home();
// A blank (untagged) audio file of fExt: "flac", "mp3", "wav" or "m4a".
QString BlankAudio(const QString& fExt);
using TTags = QMap<TEnumTags, QString>;
// Copies a blank file of fPath's extension to fPath (folders made) and writes
// fTags (and fCover, a JPEG, when not empty). Fails the test on error.
void MakeTrack(const QString& fPath, const TTags& fTags, const QByteArray& fCover = {});
// A small JPEG of one colour.
QByteArray Jpeg(int fSide, Qt::GlobalColor fColor);
bool WriteFile(const QString& fPath, const QByteArray& fData);
// Writes a fresh settings file whose scan folders are fFolders.
void WriteSettings(const QStringList& fFolders, const QString& fExt = QStringLiteral("flac;mp3;m4a;wav"));

// A library made from the template in a temporary folder, connected, with
// its manager.
class TLibEnv {
public:
    TLibEnv();
    ~TLibEnv();
    QString Folder() const { return oDir.path(); }
    QString Music() const { return oDir.path() + QStringLiteral("/music"); }

    QStringList Strings(const QString& fSQL);
    QList<qint64> Ints(const QString& fSQL);
    void Exec(const QString& fSQL);
    // Sorted titles of the rows of TITLES.
    QStringList AllTitles() { return Strings(QStringLiteral("SELECT TITLE FROM TITLES ORDER BY TITLE")); }

    QString LibFile;
    std::unique_ptr<TDBFirebirdIBDAC> DB;
    std::unique_ptr<TDevartLiteDataModule> Lite;
    std::unique_ptr<TLibManagerPlayer> Man;

private:
    QTemporaryDir oDir;
};

} // namespace libtest
