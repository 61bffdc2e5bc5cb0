// Client instructions of one post through TDbTable against a plain Connector/C loop that
// sends the same INSERT texts; run under callgrind by scripts/post_instructions.sh.
//
// Method: `post_instructions dataset|raw|raw-fixed N` makes a throwaway database with a 20-column
// document-line table, opens it (the dataset) or a plain link (the loop), posts one row to
// warm up (the table's keys and defaults are asked once per link), checks that the loop's
// statement is byte for byte the one the dataset sent, then posts N rows inside
// DatasetPosts or RawPosts. callgrind counts only this process, so the server's work is
// not in the figure; collecting only inside those two functions (--toggle-collect) leaves
// out the set-up, and their count divided by N is the client work of one post.
//
// The dataset side is written as the windows write it: Append, FieldByName(...)->SetAs...,
// Post. The loop builds its statement into one reused string, escapes both texts on the
// link with mysql_real_escape_string, writes the numbers itself (std::to_chars) and sends
// the text with mysql_real_query. `raw-fixed` is the same loop with the two amounts written
// as fixed texts: a stricter peer that leaves out the formatting of doubles, a third of
// the loop's work. `dataset-edit N` and `raw-edit N` do the same for edits of N stored rows
// (Edit, one amount, Post, Next against the same UPDATE texts), counted in DatasetEdits and
// RawEdits.
#include <mysql.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/dbaccess/connection.h"
#include "app/dbaccess/datasets.h"
#include "platform/rtl/datetime.h"
#include "tests/support/db/connect.h"
#include "tests/support/db/test_database.h"

namespace {

const char* const LinesTable =
    "CREATE TABLE posts(Cins char(25) NOT NULL, Tarih datetime NOT NULL, Ftp int NOT NULL, FatNo char(14) NOT NULL, "
    "Sr int NOT NULL, Kdv decimal(4,2) NULL, Dvz char(3) NULL, Miktar decimal(18,4) NULL, Fiyat decimal(14,6) NULL, "
    "Firma char(12) NULL, isk decimal(10,4) NULL, Blg char(10) NULL, Rf decimal(18, 0) NULL, Irsaliye char(10) NULL, "
    "EkBilgi char(40) NULL, Y char(1) NULL, K char(1) NULL, DvKur decimal(12,4) NULL, "
    "tvk_a smallint(4) NULL DEFAULT '0', tvk_b smallint(4) NULL DEFAULT '0', PRIMARY KEY (Cins,Tarih,Ftp,FatNo,Sr)"
    ")ENGINE=MyISAM DEFAULT CHARSET=latin5";

// The row values of post i.
std::string CodeOf(int i) { return "D" + std::to_string(i); }
const char* const Document = "F'1";  // a quote, so that the escaping has work to do
constexpr double Amount = 2.5;
constexpr double Price = 10.25;

__attribute__((noinline)) void DatasetPosts(TDbTable* t, int first, int n) {
    for (int i = first; i < first + n; ++i) {
        t->Append();
        t->FieldByName("Cins")->SetAsString(CodeOf(i));
        t->FieldByName("Tarih")->SetAsDateTime(EncodeDate(2014, 3, 5));
        t->FieldByName("Ftp")->SetAsInteger(5);
        t->FieldByName("FatNo")->SetAsString(Document);
        t->FieldByName("Sr")->SetAsInteger(i % 1000);
        t->FieldByName("Miktar")->SetAsFloat(Amount);
        t->FieldByName("Fiyat")->SetAsFloat(Price);
        t->Post();
    }
}

void AppendEscaped(MYSQL* m, std::string& out, const std::string& text) {
    const std::size_t at = out.size();
    out.resize(at + text.size() * 2 + 1);
    const unsigned long n = mysql_real_escape_string(m, out.data() + at, text.data(), text.size());
    out.resize(at + n);
}

template <class T>
void AppendNumber(std::string& out, T value) {
    char buf[32];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

void AppendTwoDigits(std::string& out, int v) {
    out += static_cast<char>('0' + v / 10);
    out += static_cast<char>('0' + v % 10);
}

// The statement of post i, as the dataset writes it: every column of the table, the empty
// ones as NULL and the two with a server default as that default.
template <bool FormatAmounts>
void BuildInsert(MYSQL* m, std::string& sql, int i) {
    sql.assign(
        "INSERT INTO posts (Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk,Blg,Rf,Irsaliye,EkBilgi,"
        "Y,K,DvKur,tvk_a,tvk_b) VALUES ('");
    AppendEscaped(m, sql, CodeOf(i));
    sql += "','";
    AppendNumber(sql, 2014);
    sql += '-';
    AppendTwoDigits(sql, 3);
    sql += '-';
    AppendTwoDigits(sql, 5);
    sql += " 00:00:00',";
    AppendNumber(sql, 5);
    sql += ",'";
    AppendEscaped(m, sql, Document);
    sql += "',";
    AppendNumber(sql, i % 1000);
    sql += ",NULL,NULL,";
    if constexpr (FormatAmounts) {
        AppendNumber(sql, Amount);
        sql += ',';
        AppendNumber(sql, Price);
    } else {
        sql += "2.5,10.25";
    }
    sql += ",NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,";
    AppendNumber(sql, 0);
    sql += ',';
    AppendNumber(sql, 0);
    sql += ')';
}

template <bool FormatAmounts>
__attribute__((noinline)) void RawPosts(MYSQL* m, int first, int n) {
    std::string sql;
    sql.reserve(512);
    for (int i = first; i < first + n; ++i) {
        BuildInsert<FormatAmounts>(m, sql, i);
        if (mysql_real_query(m, sql.data(), sql.size()) != 0) throw std::runtime_error(mysql_error(m));
        if (mysql_affected_rows(m) != 1) throw std::runtime_error("the INSERT stored no row");
    }
}

// The edit of row i, as the dataset writes it: the changed column, the row found by its key.
void BuildUpdate(MYSQL* m, std::string& sql, int i, double amount) {
    sql.assign("UPDATE posts SET Miktar=");
    AppendNumber(sql, amount);
    sql += " WHERE Cins='";
    AppendEscaped(m, sql, CodeOf(i));
    sql += "' AND Tarih='2014-03-05 00:00:00' AND Ftp=5 AND FatNo='";
    AppendEscaped(m, sql, Document);
    sql += "' AND Sr=";
    AppendNumber(sql, i % 1000);
}

// Edit, one field, Post, Next over the rows from the current one on.
__attribute__((noinline)) void DatasetEdits(TDbTable* t, int n, double amount) {
    for (int i = 0; i < n; ++i) {
        t->Edit();
        t->FieldByName("Miktar")->SetAsFloat(amount);
        t->Post();
        t->Next();
    }
}

__attribute__((noinline)) void RawEdits(MYSQL* m, int first, int n, double amount) {
    std::string sql;
    sql.reserve(512);
    for (int i = first; i < first + n; ++i) {
        BuildUpdate(m, sql, i, amount);
        if (mysql_real_query(m, sql.data(), sql.size()) != 0) throw std::runtime_error(mysql_error(m));
        if (mysql_affected_rows(m) != 1) throw std::runtime_error("the UPDATE found no row");
    }
}

// Edits of rows 1..n: the table is filled and read anew first (outside the counted part),
// then one warm-up edit each way proves that both send the same text.
int RunEdits(const std::string& side, int n, velmo::testdb::TestDatabase& db, MYSQL* m, TDbConnection* conn,
             TDbTable* t) {
    DatasetPosts(t, 1, n);
    t->Close();
    t->Open();
    std::string sent;
    conn->OnStatement = [&sent](const std::string& sql) { sent = sql; };
    DatasetEdits(t, 1, 3.75);
    conn->OnStatement = nullptr;
    std::string expected;
    BuildUpdate(m, expected, 1, 3.75);
    if (sent != expected) {
        std::fprintf(stderr, "the loop's statement differs from the dataset's:\n%s\n%s\n", sent.c_str(),
                     expected.c_str());
        return 1;
    }
    RawEdits(m, 1, 1, 3.75);
    t->First();
    if (side == "dataset-edit")
        DatasetEdits(t, n, 4.5);
    else
        RawEdits(m, 1, n, 4.5);
    const std::string edited = db.Scalar("SELECT COUNT(*) FROM posts WHERE Miktar=4.5");
    if (edited != std::to_string(n)) {
        std::fprintf(stderr, "%s rows edited, %d expected\n", edited.c_str(), n);
        return 1;
    }
    return 0;
}

int Run(const std::string& side, int n) {
    velmo::testdb::TestDatabase db;
    db.Execute(LinesTable);
    const auto& s = db.Settings();

    MYSQL* m = mysql_init(nullptr);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "latin5");
    if (!mysql_real_connect(m, s.host.c_str(), s.user.c_str(), s.password.c_str(), db.Name().c_str(),
                            static_cast<unsigned>(s.port), nullptr, CLIENT_FOUND_ROWS))
        throw std::runtime_error(mysql_error(m));

    auto owner = std::make_unique<TComponent>(nullptr);
    auto* conn = new TDbConnection(owner.get());
    velmo::testdb::PointAt(*conn, db);
    auto* t = new TDbTable(owner.get());
    t->SetConnection(conn);
    t->SetTableName("posts");
    t->Open();

    // One warm-up post each way, and the proof that both send the same text.
    std::string sent;
    conn->OnStatement = [&sent](const std::string& sql) { sent = sql; };
    DatasetPosts(t, 0, 1);
    conn->OnStatement = nullptr;
    std::string expected, fixed;
    BuildInsert<true>(m, expected, 0);
    BuildInsert<false>(m, fixed, 0);
    if (sent != expected || sent != fixed) {
        std::fprintf(stderr, "the loop's statement differs from the dataset's:\n%s\n%s\n", sent.c_str(),
                     expected.c_str());
        return 1;
    }
    db.Execute("DELETE FROM posts");
    RawPosts<true>(m, 0, 1);
    db.Execute("DELETE FROM posts");
    RawPosts<false>(m, 0, 1);
    db.Execute("DELETE FROM posts");

    if (side == "dataset-edit" || side == "raw-edit") {
        const int failed = RunEdits(side, n, db, m, conn, t);
        t->Close();
        mysql_close(m);
        return failed;
    }
    if (side == "dataset")
        DatasetPosts(t, 1, n);
    else if (side == "raw")
        RawPosts<true>(m, 1, n);
    else
        RawPosts<false>(m, 1, n);

    const std::string stored = db.Scalar("SELECT COUNT(*) FROM posts");
    if (stored != std::to_string(n)) {
        std::fprintf(stderr, "%s rows stored, %d expected\n", stored.c_str(), n);
        return 1;
    }
    t->Close();
    mysql_close(m);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string side = argc == 3 ? argv[1] : "";
    if (side != "dataset" && side != "raw" && side != "raw-fixed" && side != "dataset-edit" && side != "raw-edit") {
        std::fprintf(stderr, "usage: %s dataset|raw|raw-fixed|dataset-edit|raw-edit N\n", argv[0]);
        return 2;
    }
    try {
        return Run(side, std::atoi(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
