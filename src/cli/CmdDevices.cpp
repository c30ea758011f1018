// quorvelctl devices: the audio outputs that can be opened now.
#include "CliCommand.h"

#include "AudioSink.h"

static TCliCommand gDevices("devices",
                            "devices              list the audio outputs that can be opened (D, W, A, null)",
                            [](const QStringList& fArgs) -> int {
                                if (!fArgs.isEmpty()) {
                                    cli::Err(QStringLiteral("usage: quorvelctl devices"));
                                    return 2;
                                }
                                for (const QString& l : ListOutputs())
                                    cli::Out(l);
                                return 0;
                            });
