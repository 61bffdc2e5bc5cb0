// The database test fixture: the server settings from VELMO_TEST_DB_*, and a throwaway
// database (period 2099 and a random code) that is created for a test and dropped after it.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct st_mysql;

namespace velmo::testdb {

struct ServerSettings {
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
};

// Reads VELMO_TEST_DB_HOST, _PORT, _USER and _PASSWORD. Throws std::runtime_error naming
// every missing one: a test that needs the server fails loudly, it never skips.
ServerSettings RequireServerSettings();

using Row = std::vector<std::optional<std::string>>;

// A database named "kvrtd2099" + a random four-character code, created (latin5, as the
// program's databases are) when the object is made and dropped when it goes, also when
// the test failed. Its own link to the server speaks UTF-8, so test text can be written
// as it reads; HEX(column) shows the bytes a latin5 table stores.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& Name() const { return name_; }
    const ServerSettings& Settings() const { return settings_; }

    // Runs statements (UTF-8) in this database on the fixture's own link; throws
    // std::runtime_error with the server's message when one fails.
    void Execute(const std::string& sql);
    // Every row of a query, NULL as nullopt, text in UTF-8.
    std::vector<Row> Query(const std::string& sql);
    // The first column of the first row ("" for NULL or no row).
    std::string Scalar(const std::string& sql);

    // A further database with the same kind of name, dropped with this object.
    std::string CreateExtraDatabase();

private:
    std::string CreateUniqueDatabase();
    ServerSettings settings_;
    st_mysql* link_ = nullptr;
    std::string name_;
    std::vector<std::string> extra_;
};

}  // namespace velmo::testdb
