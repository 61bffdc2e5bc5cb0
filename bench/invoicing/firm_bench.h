// The database the window benchmarks work in: a throwaway firm database with the tables they
// name, the data module's connection pointed at it, and a raw Connector/C link beside it for
// the peers.
#pragma once

#include <mysql.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "app/ado_fat.h"
#include "app/firm_schema.h"
#include "tests/support/db/test_database.h"

namespace windowbench {

class FirmBenchDatabase {
public:
    explicit FirmBenchDatabase(std::initializer_list<const char*> tables) {
        for (const char* table : tables) {
            std::string sql;
            for (const std::string& line : FirmTableCreateLines(table))
                sql += line + "\n";
            db.Execute(sql);
        }
        if (!DM) DM = new TDM(Application);
        const auto& s = db.Settings();
        DM->ADOC1->SetConnected(false);
        DM->ADOC1->HostName = s.host;
        DM->ADOC1->Port = s.port;
        DM->ADOC1->User = s.user;
        DM->ADOC1->Password = s.password;
        DM->ADOC1->Database = db.Name();

        raw.reset(mysql_init(nullptr));
        mysql_options(raw.get(), MYSQL_SET_CHARSET_NAME, "latin5");
        if (!mysql_real_connect(raw.get(), s.host.c_str(), s.user.c_str(), s.password.c_str(), db.Name().c_str(),
                                s.port, nullptr, 0))
            error = mysql_error(raw.get());
    }

    ~FirmBenchDatabase() { DM->ADOC1->SetConnected(false); }

    FirmBenchDatabase(const FirmBenchDatabase&) = delete;
    FirmBenchDatabase& operator=(const FirmBenchDatabase&) = delete;

    velmo::testdb::TestDatabase db;
    std::unique_ptr<MYSQL, void (*)(MYSQL*)> raw{nullptr, mysql_close};
    std::string error;  // why the raw link did not connect, or empty
};

}  // namespace windowbench
