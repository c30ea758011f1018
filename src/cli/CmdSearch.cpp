// quorvelctl search [--library FILE] TEXT...: the titles the free-text filter
// finds (every word a word prefix, all words required).
#include "CliCommand.h"

#include "AppContext.h"
#include "LibrarySession.h"
#include "TitlePrinter.h"

// Gives 0 when at least one title was printed, 1 when none matched or the library did not open,
// and 2 for bad usage, so scripts can test for a match.
static TCliCommand gSearch("search", "search [--library FILE] TEXT...  titles matching every word",
                           [](const QStringList& fArgs) -> int {
                               QString library;
                               QStringList words;
                               for (int i = 0; i < fArgs.size(); ++i) {
                                   if (fArgs.at(i) == QLatin1String("--library") && i + 1 < fArgs.size())
                                       library = fArgs.at(++i);
                                   else if (cli::IsOption(fArgs.at(i)))
                                       return cli::BadUsage(
                                           "search", QStringLiteral("unknown option %1").arg(fArgs.at(i)));
                                   else
                                       words << fArgs.at(i);
                               }
                               // The words are joined again with blanks, so quotes on the command
                               // line do not make a phrase: bach "cello suite" filters as bach
                               // cello suite. Trimming lets an argument of blanks alone count as
                               // no text.
                               const QString text = words.join(QLatin1Char(' ')).trimmed();
                               if (text.isEmpty())
                                   return cli::BadUsage("search");
                               TLibrarySession& session = cli::Context().Library();
                               QString error;
                               // Reading only: a mistyped library is reported, never created.
                               if (!session.Open(library, &error, false)) {
                                   cli::Err(error);
                                   return 1;
                               }
                               // PrintTitles is handed the manager rather than a list of titles,
                               // so the filter has to stay on until the printing is done and is
                               // switched off only afterwards.
                               session.Manager()->FilterLibrary(text);
                               const int n = quorvel::library::PrintTitles(*session.Manager(), cli::Out);
                               session.Manager()->SetFilteringMode(false);
                               return n > 0 ? 0 : 1;
                           });
