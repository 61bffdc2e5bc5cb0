// A plain Connector/C link for the app tests to look at the server from the outside (what
// databases, tables and rows the windows left), independent of the program's own layer.
#pragma once

#include <mysql.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TestServerAddress {
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
};

// Reads VELMO_TEST_DB_HOST, _PORT, _USER and _PASSWORD; a missing one is a test failure
// (ADD_FAILURE) and an empty result, never a silent skip.
std::optional<TestServerAddress> TestServerFromEnvironment();

class ServerLink {
public:
    explicit ServerLink(const TestServerAddress& address, const std::string& database = "");
    bool ok() const { return handle_ != nullptr; }
    // Runs a statement; throws std::runtime_error with the server's message on failure.
    void Exec(const std::string& sql);
    // Every row of a query, NULL cells as std::nullopt.
    std::vector<std::vector<std::optional<std::string>>> Rows(const std::string& sql);
    // The first cell of the first row ("" when there is none or it is NULL).
    std::string Scalar(const std::string& sql);
    bool DatabaseExists(const std::string& name);

private:
    std::unique_ptr<MYSQL, void (*)(MYSQL*)> handle_{nullptr, mysql_close};
};

// A database name of the test period 2099 with a random four-letter code, and the code.
struct ScratchFirm {
    std::string period = "2099";
    std::string code;
    std::string database;
};
ScratchFirm NewScratchFirm();

// Drops the named databases when it goes out of scope, even when the test failed.
class DatabaseDropper {
public:
    explicit DatabaseDropper(TestServerAddress address) : address_(std::move(address)) {}
    ~DatabaseDropper();
    void Add(const std::string& database) { names_.push_back(database); }

private:
    TestServerAddress address_;
    std::vector<std::string> names_;
};
