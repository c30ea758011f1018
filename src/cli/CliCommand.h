#pragma once
// Sub-commands of quorvelctl. Each command file registers itself with a
// static TCliCommand object and is compiled into the quorvelctl binary.
// "--help" (or "-h") anywhere after a command prints its usage and exits 0
// before the command runs.
#include <QString>
#include <QStringList>

#include <functional>

namespace quorvel::context {
class TAppContext;
}

struct TCliCommand {
    using Run = std::function<int(const QStringList& fArgs)>;
    TCliCommand(const char* fName, const char* fUsage, Run fRun);
};

namespace cli {
// Standard output and error, UTF-8.
void Out(const QString& fText);
void Err(const QString& fText);
// The application context of this run (settings, library, queue), made by
// main at the first call and closed when the command returns.
quorvel::context::TAppContext& Context();
// "usage: quorvelctl " and the usage line of command fName.
QString Usage(const char* fName);
// Reports a wrong command line of fName (fWhy, then its usage) on standard
// error; returns the exit code 2.
int BadUsage(const char* fName, const QString& fWhy = QString());
// An option (or a mistyped one): starts with '-' and is not "-" alone.
bool IsOption(const QString& fArg);
} // namespace cli
