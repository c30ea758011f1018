// quorvelctl send TEXT: sends a message to a running player.
#include "CliCommand.h"

#include "SiblingChannel.h"

static TCliCommand gSend("send", "send TEXT            send \"Disconnect\", \"ReConnect\" or a library path to a running player",
                         [](const QStringList& fArgs) -> int {
                             for (const QString& a : fArgs)
                                 if (cli::IsOption(a))
                                     return cli::BadUsage("send", QStringLiteral("unknown option %1").arg(a));
                             if (fArgs.size() != 1)
                                 return cli::BadUsage("send");
                             if (TSiblingServer::Send(fArgs.first())) {
                                 cli::Out(QStringLiteral("Delivered to the running player."));
                                 return 0;
                             }
                             cli::Err(QStringLiteral("No player answered at %1").arg(TSiblingServer::SocketPath()));
                             return 1;
                         });
