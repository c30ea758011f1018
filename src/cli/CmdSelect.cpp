// quorvelctl select [--library FILE] [--text WORDS] [--rating CODE]
// [--recent N] TAG=VALUE...: the titles of the panel selections TAG=VALUE
// (composer=Bach ...), narrowed by the free-text, rating or recently-added
// filter.
#include "CliCommand.h"

#include "AppContext.h"
#include "LibrarySession.h"
#include "TitlePrinter.h"

// Gives 2 for arguments that cannot be used, including a pair SelectByText refuses, 1 when the
// library does not open or no title is left, and 0 otherwise.
static TCliCommand gSelect(
    "select",
    "select [--library FILE] [--text WORDS] [--rating 0-5|All|No0|NULL] [--recent N] TAG=VALUE...  titles of "
    "panel selections",
    [](const QStringList& fArgs) -> int {
        QString library, text, rating;
        // 0 stands for no recently-added filter.
        int recent = 0;
        QStringList pairs;
        for (int i = 0; i < fArgs.size(); ++i) {
            const QString& a = fArgs.at(i);
            // False on the last argument, so an option without its value matches none of the value
            // branches and ends as an unknown option.
            const bool hasValue = i + 1 < fArgs.size();
            if (a == QLatin1String("--library") && hasValue)
                library = fArgs.at(++i);
            else if (a == QLatin1String("--text") && hasValue)
                text = fArgs.at(++i);
            else if (a == QLatin1String("--rating") && hasValue)
                rating = fArgs.at(++i);
            else if (a == QLatin1String("--recent") && hasValue)
                recent = fArgs.at(++i).toInt();
            else if (a.contains(QLatin1Char('=')) && !a.startsWith(QLatin1String("--")))
                pairs << a;
            else if (cli::IsOption(a))
                return cli::BadUsage("select", QStringLiteral("unknown option %1").arg(a));
            else
                return cli::BadUsage("select", QStringLiteral("unexpected argument %1").arg(a));
        }
        // Checked before the library is opened, and with case counting: "All" passes, "all" is
        // refused.
        static const QStringList codes = {"0", "1", "2", "3", "4", "5", "All", "No0", "NULL"};
        if (!rating.isEmpty() && !codes.contains(rating)) {
            cli::Err(
                QStringLiteral("quorvelctl select: rating is one of %1").arg(codes.join(QLatin1Char(' '))));
            return 2;
        }
        TLibrarySession& session = cli::Context().Library();
        QString error;
        // Reading only: a mistyped library is reported, never created.
        if (!session.Open(library, &error, false)) {
            cli::Err(error);
            return 1;
        }
        TLibManagerPlayer& man = *session.Manager();
        // The pairs are added one by one, so they must start from empty inputs.
        man.ClearInputs();
        for (const QString& p : pairs) {
            // The split is at the first equals sign, so title=a=b selects the value "a=b". Blanks
            // are trimmed from the tag but kept in the value.
            const qsizetype eq = p.indexOf(QLatin1Char('='));
            QString why;
            if (!quorvel::library::SelectByText(man, p.left(eq).trimmed(), p.mid(eq + 1), &why)) {
                cli::Err(QStringLiteral("quorvelctl select: %1").arg(why));
                return 2;
            }
        }
        // The two filters exclude each other: with --recent 50 --rating 5 the rating is not
        // applied.
        if (recent > 0)
            man.RequeryLastEntries(recent);
        else if (!rating.isEmpty())
            man.RequeryFromSearchFavorite(rating);
        if (!text.trimmed().isEmpty())
            man.SetSearchParametersNew2(text);
        // The last panel counts as the one just selected.
        man.PanelSelected(!man.Panels.isEmpty(), man.Panels.isEmpty() ? etTrackNumber : man.Panels.last());
        // Comes after the pairs, the filter, the text and the selected panel are set, the same
        // order ApplySelection keeps in the library worker.
        man.RequeryAllData();
        const int n = quorvel::library::PrintTitles(man, cli::Out);
        man.SetFilteringMode(false);
        return n > 0 ? 0 : 1;
    });
