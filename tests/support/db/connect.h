// Points a TDbConnection at a test database, as the program's data module would point its
// connection at a firm-period database (latin5 codepage).
#pragma once

#include "app/dbaccess/connection.h"
#include "tests/support/db/test_database.h"

namespace velmo::testdb {

inline void PointAt(TDbConnection& connection, const TestDatabase& database) {
    const ServerSettings& s = database.Settings();
    connection.SetConnected(false);
    connection.HostName = s.host;
    connection.Port = s.port;
    connection.User = s.user;
    connection.Password = s.password;
    connection.Database = database.Name();
    connection.Properties = {"codepage=latin5"};
}

}  // namespace velmo::testdb
