// The SQL text helpers: tokenizer, parameter scanner and script splitter, as tables of
// good and bad inputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dbaccess/parameter_scanner.h"
#include "app/dbaccess/script_splitter.h"
#include "app/dbaccess/sql_lines.h"
#include "app/dbaccess/sql_tokens.h"
#include "platform/rtl/exceptions.h"

using velmo::db::ScanParameters;
using velmo::db::SplitSqlScript;
using velmo::db::SqlTokenKind;
using velmo::db::TokenizeSql;

namespace {

// Renders each scanned name as "<name>", one literal per entry of names. A name repeated in the
// text therefore shows the same literal at every place.
std::string Rendered(const velmo::db::ScannedSql& s) {
    std::vector<std::string> literals;
    for (const auto& name : s.names)
        literals.push_back("<" + name + ">");
    return s.Render(literals);
}

}  // namespace

// The tokens must cover the text without gaps or overlap. This holds even for an unterminated
// quote or comment, doubled backquotes and an embedded NUL byte, which the 8-character string
// keeps.
TEST(SqlTokens, JoiningTheTokensGivesTheTextBack) {
    const std::string texts[] = {
        "SELECT * FROM kvrtm WHERE Cins='a;b' -- c\n AND x=\"q\\\"\" /* c2 */ #e",
        "'unterminated",
        "/* open",
        "a``b`c``d`",
        "x = 'it''s'",
        std::string("nul\0byte", 8),
    };
    for (const auto& text : texts) {
        std::string joined;
        for (const auto& tok : TokenizeSql(text))
            joined += tok.in(text);
        EXPECT_EQ(joined, text);
    }
}

// In this text the backslash keeps the single quote from closing. The "--" comment stops before
// the newline, which becomes its own Whitespace token. "12.5" is a single Number token, and a
// backquoted name counts as Quoted.
TEST(SqlTokens, KindsOfAMixedText) {
    const std::string text = "a1 'x\\'y' -- c\n12.5;`q`/*z*/";
    std::vector<std::pair<SqlTokenKind, std::string>> got;
    for (const auto& tok : TokenizeSql(text))
        got.emplace_back(tok.kind, std::string(tok.in(text)));
    const std::vector<std::pair<SqlTokenKind, std::string>> want = {
        {SqlTokenKind::Word, "a1"},       {SqlTokenKind::Whitespace, " "}, {SqlTokenKind::Quoted, "'x\\'y'"},
        {SqlTokenKind::Whitespace, " "},  {SqlTokenKind::Comment, "-- c"}, {SqlTokenKind::Whitespace, "\n"},
        {SqlTokenKind::Number, "12.5"},   {SqlTokenKind::Symbol, ";"},     {SqlTokenKind::Quoted, "`q`"},
        {SqlTokenKind::Comment, "/*z*/"},
    };
    EXPECT_EQ(got, want);
}

// Each case holds the input, its expected rendering with "<name>" in place of each parameter, and
// the expected names in the order first seen.
struct ScanCase {
    const char* text;
    const char* rendered;
    std::vector<std::string> names;
};

class ParameterScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ParameterScan, FindsNamesAndRewritesText) {
    const auto& c = GetParam();
    const auto scanned = ScanParameters(c.text);
    EXPECT_EQ(scanned.names, c.names);
    EXPECT_EQ(Rendered(scanned), c.rendered);
}

// In these cases "::" renders as one colon with no parameter, and ":=" is left alone. Colons
// inside quotes or comments are not parameters. Names that differ only in case merge under their
// first spelling. A name may be quoted with ' or ". Once the text has a parameter, comments are
// dropped and white space outside quotes collapses.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterScan,
    ::testing::Values(
        // No colon: the text goes unchanged, line breaks and comments included.
        ScanCase{"SELECT *\n  FROM kvrtm -- all", "SELECT *\n  FROM kvrtm -- all", {}},
        ScanCase{"SELECT '10:30' AS t, :FTar1 AS d", "SELECT '10:30' AS t, <FTar1> AS d", {"FTar1"}},
        ScanCase{"SELECT a::b", "SELECT a:b", {}}, ScanCase{"SET @x := 5", "SET @x := 5", {}},
        ScanCase{"WHERE a=:P1 AND b=:p1 OR c=:P2", "WHERE a=<P1> AND b=<P1> OR c=<P2>", {"P1", "P2"}},
        ScanCase{"WHERE a=:'odd name' AND b=:\"x\"", "WHERE a=<odd name> AND b=<x>", {"odd name", "x"}},
        ScanCase{"SELECT `a:b`, \"c:d\" FROM t WHERE x=:v", "SELECT `a:b`, \"c:d\" FROM t WHERE x=<v>", {"v"}},
        // White space collapses between tokens only; a quoted string keeps every byte.
        ScanCase{"SELECT  'a   b\n c'\n\tFROM   t WHERE k = :k  ", "SELECT 'a   b\n c' FROM t WHERE k = <k>", {"k"}},
        ScanCase{"SELECT 1 -- :notparam\nFROM t WHERE a=:a", "SELECT 1 FROM t WHERE a=<a>", {"a"}},
        ScanCase{"SELECT a/* :no */FROM t WHERE b=:b", "SELECT a FROM t WHERE b=<b>", {"b"}},
        ScanCase{"SELECT 'it''s: \\'x\\'' , :q", "SELECT 'it''s: \\'x\\'' , <q>", {"q"}},
        ScanCase{"VALUES(:a,:b)", "VALUES(<a>,<b>)", {"a", "b"}}, ScanCase{":a :b", "<a> <b>", {"a", "b"}},
        ScanCase{"x # :c\n= :Ş", "x = <Ş>", {"Ş"}}));

// Each of these texts puts a colon before something that is not a name: a blank, a digit, the end
// of the text, a parenthesis, a backquoted name or a newline. Every one must raise exactly this
// message.
TEST(ParameterScanErrors, ColonFollowedByNoNameFails) {
    const char* bad[] = {"SELECT : x", "SELECT 12:30", "WHERE a=:", "WHERE a=:)", "WHERE a=:`b`", "a=:\n"};
    for (const char* text : bad) {
        try {
            ScanParameters(text);
            ADD_FAILURE() << "no error for " << text;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, "Incorrect token followed by \":\"") << text;
        }
    }
}

// Each case holds a script and the statements it should split into, trimmed and without their
// delimiters.
struct SplitCase {
    const char* script;
    std::vector<std::string> statements;
};

class ScriptSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ScriptSplit, CutsAtDelimitersOutsideQuotesAndComments) {
    EXPECT_EQ(SplitSqlScript(GetParam().script), GetParam().statements);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptSplit,
    ::testing::Values(
        SplitCase{"DELETE FROM a;\nINSERT INTO a VALUES(1)", {"DELETE FROM a", "INSERT INTO a VALUES(1)"}},
        SplitCase{"DELETE FROM a;\nINSERT INTO a VALUES(1);\n", {"DELETE FROM a", "INSERT INTO a VALUES(1)"}},
        SplitCase{"A ;; ; B", {"A", "B"}},
        SplitCase{"INSERT INTO t VALUES('x;y');UPDATE t SET c=\"a;\"",
                  {"INSERT INTO t VALUES('x;y')", "UPDATE t SET c=\"a;\""}},
        SplitCase{"A -- no; split\n;B /* ; */ C;", {"A -- no; split", "B /* ; */ C"}},
        SplitCase{"A # x;y\n; B", {"A # x;y", "B"}}, SplitCase{"  \n\t ", {}},
        SplitCase{"A;\n-- trailing note\n", {"A"}},
        SplitCase{"INSERT INTO t VALUES('it''s;', 'back\\';slash');C",
                  {"INSERT INTO t VALUES('it''s;', 'back\\';slash')", "C"}},
        SplitCase{
            "ALTER TABLE kvrtm ADD tvk_a smallint(4) NULL DEFAULT '0' ;\nALTER TABLE kvrtm ADD tvk_b smallint(4) NULL DEFAULT '0' ;",
            {"ALTER TABLE kvrtm ADD tvk_a smallint(4) NULL DEFAULT '0'",
             "ALTER TABLE kvrtm ADD tvk_b smallint(4) NULL DEFAULT '0'"}},
        // Two dashes open a comment only before a blank or a control character, as the server
        // reads them: "5--1" is six.
        SplitCase{"SELECT 1;--x;\nSELECT 2;", {"SELECT 1", "--x", "SELECT 2"}},
        SplitCase{"SELECT 5--1;SELECT 2", {"SELECT 5--1", "SELECT 2"}}, SplitCase{"A --- x;y\n;B", {"A --- x;y", "B"}},
        SplitCase{"A --\tx;y\n;B", {"A --\tx;y", "B"}}, SplitCase{"A --\x01x;y\n;B", {"A --\x01x;y", "B"}},
        SplitCase{"A --\x7fx;y\n;B", {"A --\x7fx;y", "B"}},
        SplitCase{"A --\xc2\xa0x;y\n;B", {"A --\xc2\xa0x;y", "B"}},     // a no-break space
        SplitCase{"A --\xc2\x85x;y\n;B", {"A --\xc2\x85x", "y", "B"}},  // a character, no blank
        SplitCase{"A;--", {"A"}},
        // A "/*" never closed runs to the end of the script: it goes to the server, which
        // refuses it, with every statement inside it; a closed one is still no statement.
        SplitCase{"select 1;/* x ; select 2;", {"select 1", "/* x ; select 2;"}},
        SplitCase{"select 1;/*", {"select 1", "/*"}}, SplitCase{"select 1; /*/ ", {"select 1", "/*/ "}},
        SplitCase{"select 1 /* x ; select 2;", {"select 1 /* x ; select 2;"}},
        SplitCase{"/* a */ ; -- b\n; /**/ ; /*/*/ ; select 1", {"select 1"}}));

// A custom delimiter splits only where a token ends. So "GOODS", "a$$b" and a quoted '$$' do not
// split, while a standalone GO word and "//" right after a digit do.
TEST(ScriptSplitDelimiters, ADelimiterCountsOnlyWhereATokenEnds) {
    struct Case {
        const char* script;
        const char* delimiter;
        std::vector<std::string> statements;
    };
    const std::vector<Case> cases = {
        {"SELECT GOODS FROM t GO SELECT 2", "GO", {"SELECT GOODS FROM t", "SELECT 2"}},
        {"SELECT GO FROM t GO", "GO", {"SELECT", "FROM t"}},
        {"SELECT 1 $$ SELECT '$$' $$", "$$", {"SELECT 1", "SELECT '$$'"}},
        {"SELECT a$$b FROM t $$ SELECT 2", "$$", {"SELECT a$$b FROM t", "SELECT 2"}},
        {"SELECT 1//SELECT 2", "//", {"SELECT 1", "SELECT 2"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitSqlScript(c.script, c.delimiter), c.statements) << c.script;
}

// Text() fed back through SetText must give the same lines. This includes lines that are empty,
// lines ending in "\r", a trailing empty line and an empty list. It must also give the same text
// back.
TEST(SqlLines, SettingTheTextItGaveKeepsEveryLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"SELECT 1", ""}, {"SELECT 1\r"}, {"a\r", "b\r", ""}, {"", "", "x"}, {"one"}, {},
    };
    for (const auto& lines : cases) {
        TDbSqlLines sql;
        for (const auto& line : lines)
            sql.Add(line);
        TDbSqlLines copy;
        copy.SetText(sql.Text());
        EXPECT_EQ(std::vector<std::string>(copy.begin(), copy.end()), lines) << sql.Text();
        EXPECT_EQ(copy.Text(), sql.Text());
    }
    // A CRLF text reads as two lines, and Text() gives the same CRLF text back.
    TDbSqlLines crlf;
    crlf.SetText("SELECT *\r\nFROM kvrtf");
    EXPECT_EQ(crlf.Count(), 2);
    EXPECT_EQ(crlf.Text(), "SELECT *\r\nFROM kvrtf");
}
