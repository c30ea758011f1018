// Scanning SQL text: named parameters and the rewriting of a SELECT.
#include "DBDriver.h"
#include "DBTypes.h"

#include <gtest/gtest.h>

using namespace quorvel::db;

// Each case pairs a statement with the text, names and slots expected from parsing it. Colons
// inside string literals, quoted or bracketed identifiers and comments must stay untouched, as
// must the double colon of a cast.
TEST(SqlText, NamedParametersBecomePositional) {
    struct {
        const char* In;
        const char* Out;
        // Each name is listed once, in order of first appearance and with its first spelling. Case
        // does not distinguish names, so :X and :x yield the single entry X.
        QStringList Names;
        // One entry for each question mark, holding the index of its name in Names. For :X, :x, :Y
        // this gives 0, 0, 1, so one value set for X fills two positions.
        std::vector<int> Slots;
    } cases[] = {
        {"SELECT * FROM T WHERE A = :a AND B = :b",
         "SELECT * FROM T WHERE A = ? AND B = ?",
         {"a", "b"},
         {0, 1}},
        {"UPDATE T SET A = :X, B = :x WHERE C = :Y",
         "UPDATE T SET A = ?, B = ? WHERE C = ?",
         {"X", "Y"},
         {0, 0, 1}},
        {"SELECT ':x', \"COL:y\" FROM T WHERE A = :z",
         "SELECT ':x', \"COL:y\" FROM T WHERE A = ?",
         {"z"},
         {0}},
        {"SELECT 'it''s :no' FROM T -- :c\nWHERE A=:p /* :d */",
         "SELECT 'it''s :no' FROM T -- :c\nWHERE A=? /* :d */",
         {"p"},
         {0}},
        {"SELECT [x:y] FROM T WHERE A=:P1_$", "SELECT [x:y] FROM T WHERE A=?", {"P1_$"}, {0}},
        {"SELECT a::int, ':' || :v FROM T", "SELECT a::int, ':' || ? FROM T", {"v"}, {0}},
        // DDL carries procedure variables, not parameters.
        {"CREATE OR ALTER PROCEDURE P (E VARCHAR(70)) AS BEGIN POST_EVENT :E; END",
         "CREATE OR ALTER PROCEDURE P (E VARCHAR(70)) AS BEGIN POST_EVENT :E; END",
         {},
         {}},
        // A block takes values in its parameter list; its body's ":name" are its variables.
        {"execute block (K VARCHAR(9) = :K, M INT = :m) as declare P int; begin P = CAST(:K AS INT); "
         "insert into T values (:P); end",
         "execute block (K VARCHAR(9) = ?, M INT = ?) as declare P int; begin P = CAST(:K AS INT); "
         "insert into T values (:P); end",
         {"K", "m"},
         {0, 1}},
    };
    for (const auto& c : cases) {
        const TParsedSQL p = ParseNamedParameters(QString::fromUtf8(c.In));
        // Comparing the whole text also catches a changed quote, comment or line break, not just a
        // missed parameter.
        EXPECT_EQ(p.Positional, QString::fromUtf8(c.Out)) << c.In;
        EXPECT_EQ(p.Names, c.Names) << c.In;
        EXPECT_EQ(p.Slots, c.Slots) << c.In;
    }
}

TEST(SqlText, RewritingWhereAndOrderBy) {
    struct {
        const char* Base;
        // An empty condition leaves the WHERE clause as it was. Otherwise an existing clause and
        // the new one are each put in parentheses and joined with AND, so an OR inside either
        // cannot change the meaning of the other.
        const char* Cond;
        // When false, the present ORDER BY is kept. When true it is replaced, and an empty Order
        // then removes it altogether.
        bool SetOrder;
        // Columns may be separated by semicolons, which become commas: "D;E DESC" gives "D,E
        // DESC".
        const char* Order;
        // New clauses go before whatever must stay behind them, such as GROUP BY, ROWS or a final
        // semicolon. Keywords inside a subquery or a string literal do not count as clauses of the
        // outer statement.
        const char* Out;
    } cases[] = {
        {"SELECT * FROM T", "A = 1", false, "", "SELECT * FROM T WHERE A = 1"},
        {"SELECT * FROM T WHERE B = 2 ORDER BY C", "A = 1", false, "",
         "SELECT * FROM T WHERE (B = 2) AND (A = 1) ORDER BY C"},
        {"SELECT * FROM T WHERE B = 2 ORDER BY C", "", true, "D;E DESC",
         "SELECT * FROM T WHERE B = 2 ORDER BY D,E DESC"},
        {"SELECT * FROM T ORDER BY C", "", true, "", "SELECT * FROM T"},
        {"SELECT A, COUNT(*) FROM T WHERE X IN (SELECT Y FROM U WHERE Z = 1 ORDER BY Y) GROUP BY A", "A > 0",
         true, "A",
         "SELECT A, COUNT(*) FROM T WHERE (X IN (SELECT Y FROM U WHERE Z = 1 ORDER BY Y)) AND (A > 0) GROUP "
         "BY A ORDER BY A"},
        {"SELECT * FROM T WHERE N = 'where x order by y' ROWS 10", "A = 1", true, "B",
         "SELECT * FROM T WHERE (N = 'where x order by y') AND (A = 1) ORDER BY B ROWS 10"},
        {"SELECT FIRST 5 * FROM T;", "A = 1", false, "", "SELECT FIRST 5 * FROM T WHERE A = 1;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RewriteSelect(QString::fromUtf8(c.Base), QString::fromUtf8(c.Cond), c.SetOrder,
                                QString::fromUtf8(c.Order)),
                  QString::fromUtf8(c.Out))
            << c.Base;
    // The result starts after the keywords, keeps the directions and stops before ROWS.
    EXPECT_EQ(OrderByOf(QStringLiteral("SELECT * FROM T ORDER BY A, B DESC ROWS 5")),
              QStringLiteral("A, B DESC"));
    // The only ORDER BY here belongs to the subquery, so the outer statement has none and the
    // result is empty.
    EXPECT_EQ(OrderByOf(QStringLiteral("SELECT * FROM T WHERE X = (SELECT Y FROM U ORDER BY Y)")), QString());
}

TEST(SqlText, QuotingAndIdentifiers) {
    // Every quote is doubled without regard to its neighbours: the single one becomes two and the
    // pair becomes four, so text that was already escaped gets escaped again.
    EXPECT_EQ(SQLQuote(QStringLiteral("a'b''c")), QStringLiteral("'a''b''''c'"));
    // A null string gives an empty SQL literal, not the keyword NULL.
    EXPECT_EQ(SQLQuote(QString()), QStringLiteral("''"));
    EXPECT_EQ(SQLQuoteIdentifier(QStringLiteral("A\"B")), QStringLiteral("\"A\"\"B\""));
    // Letters of either case or an underscore may come first, and a dollar sign is accepted
    // further on.
    for (const char* ok : {"TITLES", "GEN_TITLES_ID", "rdb$relations", "_x1"})
        EXPECT_TRUE(IsPlainIdentifier(QString::fromUtf8(ok))) << ok;
    // Rejected are an empty name, a leading digit, a space, a semicolon, a quote and a letter
    // outside ASCII.
    for (const char* bad : {"", "1A", "A B", "A;DROP", "A'", "é"})
        EXPECT_FALSE(IsPlainIdentifier(QString::fromUtf8(bad))) << bad;
}
