// quorvelctl send TEXT: sends a message to a running player.
#include "CliCommand.h"

#include "SiblingChannel.h"

// Takes exactly one argument, so a library path with blanks must be quoted. Gives 0 when
// delivered, 1 when not and 2 for bad usage.
static TCliCommand gSend("send", "send TEXT            send \"Disconnect\", \"ReConnect\" or a library path to a running player",
                         [](const QStringList& fArgs) -> int {
                             // Options are looked for before the count, so the error names the
                             // wrong option even when there are several arguments.
                             for (const QString& a : fArgs)
                                 if (cli::IsOption(a))
                                     return cli::BadUsage("send", QStringLiteral("unknown option %1").arg(a));
                             if (fArgs.size() != 1)
                                 return cli::BadUsage("send");
                             if (TSiblingServer::Send(fArgs.first())) {
                                 cli::Out(QStringLiteral("Delivered to the running player."));
                                 return 0;
                             }
                             // Asked only after a failed send, to tell a missing socket folder
                             // (empty path) from a player that did not answer.
                             const QString path = TSiblingServer::SocketPath();
                             if (path.isEmpty())
                                 cli::Err(QStringLiteral("No socket folder of this user's own: nothing sent"));
                             else
                                 cli::Err(QStringLiteral("No player of this user answered at %1").arg(path));
                             return 1;
                         });
