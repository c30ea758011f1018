#pragma once
// Sub-commands of quorvelctl. Each command file registers itself with a
// static TCliCommand object and is compiled into the quorvelctl binary.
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
} // namespace cli
