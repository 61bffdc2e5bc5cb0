// Throwaway test databases on the test server.
#include "tests/support/db/test_database.h"

#include <mysql.h>

#include <cstdlib>
#include <random>
#include <stdexcept>

namespace velmo::testdb {
namespace {

// Four characters are drawn from the 36 letters and digits (range 0..35 leaves out the terminating
// NUL), by a generator seeded once per process from random_device.
std::string RandomCode() {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, 35);
    std::string code;
    for (int i = 0; i < 4; ++i)
        code += alphabet[pick(generator)];
    return code;
}

[[noreturn]] void Fail(st_mysql* link, const std::string& what) {
    // The client library's message and error number are appended to the given text.
    throw std::runtime_error(what + ": " + mysql_error(link) + " (" + std::to_string(mysql_errno(link)) + ")");
}

}  // namespace

ServerSettings RequireServerSettings() {
    std::string missing;
    // Each missing variable is appended to `missing` with a comma between names, so one error
    // lists all of them; a missing one reads as "".
    auto read = [&missing](const char* name) {
        const char* value = std::getenv(name);
        if (!value) {
            missing += missing.empty() ? "" : ", ";
            missing += name;
            return std::string();
        }
        return std::string(value);
    };
    ServerSettings s;
    s.host = read("VELMO_TEST_DB_HOST");
    const std::string port = read("VELMO_TEST_DB_PORT");
    s.user = read("VELMO_TEST_DB_USER");
    s.password = read("VELMO_TEST_DB_PASSWORD");
    if (!missing.empty())
        throw std::runtime_error("This test needs the MariaDB test server, but " + missing +
                                 " is not set (run it through scripts/test.sh, or start scripts/dbserver.sh "
                                 "and eval its env output)");
    // atoi turns port text that is not a number into 0.
    s.port = std::atoi(port.c_str());
    return s;
}

TestDatabase::TestDatabase() : settings_(RequireServerSettings()) {
    link_ = mysql_init(nullptr);
    if (!link_) throw std::runtime_error("mysql_init failed");
    // The link speaks utf8mb4 while the databases it creates are latin5, so the server converts
    // between them.
    mysql_options(link_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(link_, settings_.host.c_str(), settings_.user.c_str(), settings_.password.c_str(), nullptr,
                            static_cast<unsigned>(settings_.port), nullptr, 0)) {
        // The message is copied before mysql_close releases the handle it belongs to.
        const std::string message = mysql_error(link_);
        mysql_close(link_);
        link_ = nullptr;
        throw std::runtime_error("Cannot reach the test server at " + settings_.host + ":" +
                                 std::to_string(settings_.port) + ": " + message);
    }
    name_ = CreateUniqueDatabase();
    // Selecting the new database lets Execute and Query use unqualified table names.
    if (mysql_select_db(link_, name_.c_str()) != 0) Fail(link_, "USE " + name_);
}

TestDatabase::~TestDatabase() {
    if (!link_) return;
    // Extra databases are dropped first, then the main one; results are not checked, so cleanup
    // never throws.
    for (const auto& db : extra_) {
        const std::string sql = "DROP DATABASE IF EXISTS `" + db + "`";
        mysql_query(link_, sql.c_str());
    }
    const std::string sql = "DROP DATABASE IF EXISTS `" + name_ + "`";
    mysql_query(link_, sql.c_str());
    mysql_close(link_);
}

std::string TestDatabase::CreateUniqueDatabase() {
    // A random name may collide with an existing database, so up to 20 names are tried; any other
    // error aborts at once.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::string name = "kvrtd2099" + RandomCode();
        const std::string sql = "CREATE DATABASE `" + name + "` DEFAULT CHARACTER SET latin5";
        if (mysql_query(link_, sql.c_str()) == 0) return name;
        if (mysql_errno(link_) != 1007) Fail(link_, sql);  // 1007: the database exists already
    }
    throw std::runtime_error("no free test database name after 20 tries");
}

std::string TestDatabase::CreateExtraDatabase() {
    std::string name = CreateUniqueDatabase();
    extra_.push_back(name);
    return name;
}

void TestDatabase::Execute(const std::string& sql) {
    if (mysql_real_query(link_, sql.data(), sql.size()) != 0) Fail(link_, sql);
    // Statements that return rows are accepted too: the result is fetched and freed so that the
    // link is ready for the next query.
    if (MYSQL_RES* result = mysql_store_result(link_)) mysql_free_result(result);
}

std::vector<Row> TestDatabase::Query(const std::string& sql) {
    if (mysql_real_query(link_, sql.data(), sql.size()) != 0) Fail(link_, sql);
    MYSQL_RES* result = mysql_store_result(link_);
    // A statement without a result set, such as an INSERT, makes Query throw.
    if (!result) Fail(link_, "no result for " + sql);
    std::vector<Row> rows;
    const unsigned n = mysql_num_fields(result);
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        Row values;
        // Values are copied with their lengths, so embedded NUL bytes survive, and SQL NULL
        // becomes nullopt.
        for (unsigned i = 0; i < n; ++i) {
            if (row[i])
                values.emplace_back(std::string(row[i], lengths[i]));
            else
                values.emplace_back(std::nullopt);
        }
        rows.push_back(std::move(values));
    }
    mysql_free_result(result);
    return rows;
}

std::string TestDatabase::Scalar(const std::string& sql) {
    const auto rows = Query(sql);
    // No row, no column and NULL all give "", so this call cannot tell a NULL from an empty
    // string.
    if (rows.empty() || rows[0].empty() || !rows[0][0]) return {};
    return *rows[0][0];
}

}  // namespace velmo::testdb
