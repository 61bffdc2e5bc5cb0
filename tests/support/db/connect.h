// Points a TDbConnection at a test database, as the program's data module would point its
// connection at a firm-period database (latin5 codepage).
#pragma once

#include "app/dbaccess/connection.h"
#include "tests/support/db/private_server.h"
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

// Points a TDbConnection at a test's own server, with the account dbserver.sh makes and no
// database selected.
inline void PointAt(TDbConnection& connection, const PrivateServer& server) {
    connection.SetConnected(false);
    connection.HostName = "127.0.0.1";
    connection.Port = server.Port();
    connection.User = "velmo";
    connection.Password = "mk38tv05";
    connection.Database.clear();
    connection.Properties = {"codepage=latin5"};
}

}  // namespace velmo::testdb
