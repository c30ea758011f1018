// quorvelctl devices: the audio outputs that can be opened now.
#include "CliCommand.h"

#include "AudioSink.h"

// Registered during static initialisation; the lambda holds the whole command.
static TCliCommand gDevices("devices",
                            "devices              list the audio outputs that can be opened (D, W, A, null)",
                            [](const QStringList& fArgs) -> int {
                                // The command takes no arguments, and only the first is reported:
                                // "devices -x y" complains of the option -x.
                                if (!fArgs.isEmpty())
                                    return cli::BadUsage(
                                        "devices", cli::IsOption(fArgs.first())
                                                       ? QStringLiteral("unknown option %1").arg(fArgs.first())
                                                       : QStringLiteral("unexpected argument %1").arg(fArgs.first()));
                                // With no output to list, nothing is printed and the exit code is
                                // still 0.
                                for (const QString& l : ListOutputs())
                                    cli::Out(l);
                                return 0;
                            });
