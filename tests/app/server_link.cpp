// The app tests' own view of the server: a raw Connector/C link and scratch database names.
#include "tests/app/server_link.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <stdexcept>

// If any of the four variables is missing, this adds a failure and returns nullopt. A port that is
// not a number becomes 0 through atoi.
std::optional<TestServerAddress> TestServerFromEnvironment() {
    TestServerAddress a;
    const char* host = std::getenv("VELMO_TEST_DB_HOST");
    const char* port = std::getenv("VELMO_TEST_DB_PORT");
    const char* user = std::getenv("VELMO_TEST_DB_USER");
    const char* password = std::getenv("VELMO_TEST_DB_PASSWORD");
    if (!host || !port || !user || !password) {
        ADD_FAILURE() << "VELMO_TEST_DB_HOST, _PORT, _USER and _PASSWORD must name the test "
                         "server (scripts/test.sh sets them)";
        return std::nullopt;
    }
    a.host = host;
    a.port = std::atoi(port);
    a.user = user;
    a.password = password;
    return a;
}

// An empty database name connects with no default schema. If mysql_init fails, the handle stays
// null and ok() is false without any failure being added.
ServerLink::ServerLink(const TestServerAddress& address, const std::string& database) {
    MYSQL* h = mysql_init(nullptr);
    if (!h) return;
    if (!mysql_real_connect(h, address.host.c_str(), address.user.c_str(), address.password.c_str(),
                            database.empty() ? nullptr : database.c_str(), static_cast<unsigned>(address.port), nullptr,
                            0)) {
        ADD_FAILURE() << "cannot reach the test server: " << mysql_error(h);
        mysql_close(h);
        return;
    }
    // Texts cross the link as UTF-8 here, so a test compares them with the typed text.
    mysql_set_character_set(h, "utf8mb4");
    // The handle is stored only after a successful connect; from then on the unique_ptr owns it
    // and closes it with mysql_close.
    handle_.reset(h);
}

void ServerLink::Exec(const std::string& sql) {
    if (!handle_) throw std::runtime_error("no server link");
    if (mysql_query(handle_.get(), sql.c_str()) != 0) throw std::runtime_error(mysql_error(handle_.get()));
    // Any result set is read and freed, so the next query on this link is not blocked by an unread
    // result.
    if (MYSQL_RES* r = mysql_store_result(handle_.get())) mysql_free_result(r);
}

// Cells are copied using their lengths, not up to a terminator. A statement that returns no result
// set gives an empty vector.
std::vector<std::vector<std::optional<std::string>>> ServerLink::Rows(const std::string& sql) {
    if (!handle_) throw std::runtime_error("no server link");
    if (mysql_query(handle_.get(), sql.c_str()) != 0) throw std::runtime_error(mysql_error(handle_.get()));
    std::vector<std::vector<std::optional<std::string>>> rows;
    MYSQL_RES* r = mysql_store_result(handle_.get());
    if (!r) return rows;
    const unsigned n = mysql_num_fields(r);
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
        unsigned long* lengths = mysql_fetch_lengths(r);
        std::vector<std::optional<std::string>> cells;
        for (unsigned i = 0; i < n; ++i) {
            if (row[i])
                cells.emplace_back(std::string(row[i], lengths[i]));
            else
                cells.emplace_back(std::nullopt);
        }
        rows.push_back(std::move(cells));
    }
    mysql_free_result(r);
    return rows;
}

// Returns "" when there are no rows, no columns, or the first cell is NULL.
std::string ServerLink::Scalar(const std::string& sql) {
    auto rows = Rows(sql);
    if (rows.empty() || rows[0].empty() || !rows[0][0]) return "";
    return *rows[0][0];
}

bool ServerLink::DatabaseExists(const std::string& name) {
    // True when INFORMATION_SCHEMA lists a schema with exactly this name.
    return !Rows("SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME='" + name + "'").empty();
}

// The generator is static and seeded once, so repeated calls go on drawing codes. The code "qwer"
// gives the database "kvrtd2099qwer".
ScratchFirm NewScratchFirm() {
    static std::mt19937 rng{std::random_device{}()};
    std::uniform_int_distribution<int> letter(0, 25);
    ScratchFirm firm;
    for (int i = 0; i < 4; ++i)
        firm.code.push_back(static_cast<char>('a' + letter(rng)));
    firm.database = "kvrtd" + firm.period + firm.code;
    return firm;
}

// Opens a new link of its own. Every error is swallowed, so one failed drop, or a link that never
// connected (Exec then throws), does not stop the other drops or escape the destructor.
DatabaseDropper::~DatabaseDropper() {
    if (names_.empty()) return;
    ServerLink link(address_);
    for (const auto& name : names_) {
        try {
            link.Exec("DROP DATABASE IF EXISTS " + name);
        } catch (...) {
        }
    }
}
