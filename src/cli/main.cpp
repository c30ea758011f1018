// quorvelctl: the command-line companion of QuorvelPlayLite.
#include "CliCommand.h"
#include "LocalTime.h"

#include "AppContext.h"
#include "AppFolders.h"
#include "LogDebug.h"

#include <QCoreApplication>

#include <cstdio>
#include <map>
#include <memory>

namespace {
struct Entry {
    QString usage;
    TCliCommand::Run run;
};
// Made at the first call of Context(), so a command that never asks for it, such as send or tags,
// does not read the settings.
std::unique_ptr<quorvel::context::TAppContext> gContext;

// A static inside the function, because the TCliCommand objects register from other source files
// before main, in no fixed order; a plain global map might not be constructed yet. The map also
// lists the commands by name.
std::map<QString, Entry>& registry() {
    static std::map<QString, Entry> r;
    return r;
}

int usage() {
    cli::Err(QStringLiteral("usage: quorvelctl COMMAND [ARGS...]\n\ncommands:"));
    for (const auto& [name, e] : registry())
        cli::Err(QStringLiteral("  ") + e.usage);
    return 2;
}
} // namespace

// Registering a name again replaces the earlier entry.
TCliCommand::TCliCommand(const char* fName, const char* fUsage, Run fRun) {
    registry()[QString::fromUtf8(fName)] = {QString::fromUtf8(fUsage), std::move(fRun)};
}

namespace cli {
void Out(const QString& fText) {
    std::fputs(fText.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
void Err(const QString& fText) {
    std::fputs(fText.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}
quorvel::context::TAppContext& Context() {
    if (!gContext)
        gContext = std::make_unique<quorvel::context::TAppContext>(quorvel::context::TAppContext::TKind::Tool);
    return *gContext;
}
QString Usage(const char* fName) {
    const auto it = registry().find(QString::fromUtf8(fName));
    return it == registry().end() ? QString() : QStringLiteral("usage: quorvelctl ") + it->second.usage;
}
// Gives the exit code 2, so a command can return this call directly.
int BadUsage(const char* fName, const QString& fWhy) {
    if (!fWhy.isEmpty())
        Err(QStringLiteral("quorvelctl %1: %2").arg(QString::fromUtf8(fName), fWhy));
    Err(Usage(fName));
    return 2;
}
// A lone "-" is an ordinary argument; "-5" counts as an option.
bool IsOption(const QString& fArg) {
    return fArg.size() > 1 && fArg.startsWith(QLatin1Char('-'));
}
} // namespace cli

int main(int argc, char** argv) {
    quorvel::PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(quorvel::kAppName));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"))
        return usage();
    const QString name = args.takeFirst();
    const auto it = registry().find(name);
    if (it == registry().end()) {
        cli::Err(QStringLiteral("quorvelctl: unknown command \"%1\"").arg(name));
        return usage();
    }
    // Handled here for every command, wherever the word stands, so no command sees --help or -h.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        cli::Out(QStringLiteral("usage: quorvelctl ") + it->second.usage);
        return 0;
    }
    // Declared in main so that it outlives both the command and the closing of the context.
    TMyLogDebug trace(quorvel::StateFolder() + QStringLiteral("quorvelctl-Debug.txt"));
    quorvel::InstallDebugTrace(&trace);
    const int rc = it->second.run(args);
    // Closed by hand while the application object and the trace still exist; left to itself, the
    // global would be destroyed after both.
    gContext.reset();
    return rc;
}
