#pragma once
// Sub-commands of quorvelctl. Each command file registers itself with a
// static TCliCommand object and is compiled into the quorvelctl binary.
#include <QString>
#include <QStringList>

#include <functional>

struct TCliCommand {
    using Run = std::function<int(const QStringList& fArgs)>;
    TCliCommand(const char* fName, const char* fUsage, Run fRun);
};

namespace cli {
// Standard output and error, UTF-8.
void Out(const QString& fText);
void Err(const QString& fText);
} // namespace cli
