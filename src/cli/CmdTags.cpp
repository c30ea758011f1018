// quorvelctl tags FILE...: prints the track XML of what the program reads from
// each file; a file that cannot be read gets one error line on standard error.
#include "CliCommand.h"

#include "AudioFile.h"
#include "TrackXml.h"

#include <QFileInfo>

// One unreadable file does not stop the others: the tags that could be read are still printed, and
// the exit code is 1 if at least one file failed.
static TCliCommand gTags("tags", "tags FILE...         print the tags read from audio files as track XML",
                         [](const QStringList& fArgs) -> int {
                             if (fArgs.isEmpty())
                                 return cli::BadUsage("tags");
                             // All arguments are checked before the first file is read, so a wrong
                             // option leaves no partial output.
                             for (const QString& a : fArgs)
                                 if (cli::IsOption(a))
                                     return cli::BadUsage("tags", QStringLiteral("unknown option %1").arg(a));
                             // The XML is gathered here and written once at the end, so standard
                             // output gets a single block while errors go to standard error as
                             // they occur.
                             QByteArray xml;
                             TXMLAudio::BeginBlockDeclaration(xml);
                             int failed = 0;
                             for (const QString& arg : fArgs) {
                                 // The file is read by its absolute path, but errors quote the
                                 // argument as it was typed.
                                 const QString path = QFileInfo(arg).absoluteFilePath();
                                 std::unique_ptr<TAudioFile> f = quorvel::CreateAudioFileFor(path);
                                 QString why;
                                 TAudioDataRead rec;
                                 // Tested before the reader, so a missing file is reported as
                                 // missing even when its type is unsupported too. A folder also
                                 // ends here.
                                 if (!QFileInfo(path).isFile())
                                     why = QStringLiteral("no such file");
                                 else if (!f)
                                     why = QStringLiteral("not a supported audio file (") +
                                           quorvel::SupportedTypes() + QLatin1Char(')');
                                 else {
                                     f->SetFileName(path);
                                     if (!f->GetAll(rec, false))
                                         why = f->LastError();
                                 }
                                 if (!why.isEmpty()) {
                                     cli::Err(
                                         QStringLiteral("quorvelctl tags: cannot read %1: %2").arg(arg, why));
                                     ++failed;
                                     continue;
                                 }
                                 rec.WriteXMLToStream(xml, -1);
                             }
                             // Written even when every file failed, so the block opened above is
                             // closed in each case.
                             TXMLAudio::EndBlockDeclaration(xml);
                             cli::Out(QString::fromUtf8(xml).trimmed());
                             return failed ? 1 : 0;
                         });
