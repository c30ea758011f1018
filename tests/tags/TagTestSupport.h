#pragma once
// Shared by the tag tests: a private home for the program's files, the audio
// fixtures made by make_fixtures.sh, pictures, and the mutagen helper.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tagtest {

// Points HOME and the XDG folders at a temporary folder (once per process).
void UseTemporaryHome();
// Folder holding the generated fixtures (made once per process); fails the
// test when the fixture tools are missing.
QString FixtureDir();
// A fresh copy of fixture fName in fInto (named fAs, default fName).
QString CopyFixture(const QString& fName, const QTemporaryDir& fInto, const QString& fAs = QString());
// An encoded picture of fFormat ("PNG", "JPEG", "BMP", "GIF") and size.
QByteArray MakeImage(const char* fFormat, int fW, int fH);
bool WriteFile(const QString& fPath, const QByteArray& fData);
QByteArray ReadFile(const QString& fPath);
// mutagen_tool.py dump: the file's tags, key -> list of texts.
QJsonObject MutagenDump(const QString& fPath);
// mutagen_tool.py write with fSpec (key -> list of texts); true on success.
bool MutagenWrite(const QString& fPath, const QJsonObject& fSpec);
// Runs a program, returns its standard output; fExitCode gets its code.
QByteArray Run(const QString& fProgram, const QStringList& fArgs, int* fExitCode = nullptr,
               QByteArray* fStdErr = nullptr);
QStringList Texts(const QJsonObject& fDump, const QString& fKey);

} // namespace tagtest
