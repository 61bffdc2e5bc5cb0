// A test with its own database on the test server and a TDbConnection to it, plus the
// firm-period tables the tests use and a record of every statement the layer sent.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/dbaccess/connection.h"
#include "app/dbaccess/datasets.h"
#include "app/dbaccess/sql_processor.h"
#include "tests/support/db/connect.h"
#include "tests/support/db/test_database.h"

namespace dbtest {

// The document lines, the company record, the firm cards and the users, as a firm-period
// database holds them.
inline const char* const KvrtmTable =
    "CREATE TABLE kvrtm(\nCins char(25) NOT NULL,\nTarih datetime NOT NULL,\nFtp int NOT NULL,\n"
    "FatNo char(14) NOT NULL,\nSr int NOT NULL,\nKdv decimal(4,2) NULL,\nDvz char(3) NULL,\n"
    "Miktar decimal(18,4) NULL,\nFiyat decimal(14,6) NULL,\nFirma char(12) NULL,\nisk decimal(10,4) NULL,\n"
    "Blg char(10) NULL,\nRf decimal(18, 0) NULL,\nIrsaliye char(10) NULL,\nEkBilgi char(40) NULL,\n"
    "Y char(1) NULL,\nK char(1) NULL,\nDvKur decimal(12,4) NULL,\ntvk_a smallint(4) NULL DEFAULT '0',\n"
    "tvk_b smallint(4) NULL DEFAULT '0',\nPRIMARY KEY (Cins,Tarih,Ftp,FatNo,Sr)\n"
    ")ENGINE=MyISAM DEFAULT CHARSET=latin5;";
inline const char* const KvrtaTable =
    "CREATE TABLE kvrta(FIRMAADI char(40) NULL, ADRES1 char(40) NULL, SEHIR char(20) NULL, "
    "Tarih datetime NULL, KSTUT int NULL, KSMK int NULL, stokdvz char(4) NULL"
    ")ENGINE=MyISAM DEFAULT CHARSET=latin5;";
inline const char* const KvrtfTable =
    "CREATE TABLE kvrtf(ADI char(61) NOT NULL, KARTON char(12) NULL, ADRES1 char(61) NULL, "
    "SEHIR char(20) NULL, PRIMARY KEY (ADI), KEY (KARTON))ENGINE=MyISAM DEFAULT CHARSET=latin5;";
inline const char* const KvrtoTable =
    "CREATE TABLE kvrto(User_Name char(16) NOT NULL, User_Pass char(16) NULL, User_Works char(16) NULL, "
    "User_Account char(80) NULL, PRIMARY KEY (User_Name))ENGINE=MyISAM DEFAULT CHARSET=latin5;";

class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = std::make_unique<velmo::testdb::TestDatabase>();
        owner_ = std::make_unique<TComponent>(nullptr);
        conn_ = new TDbConnection(owner_.get());
        conn_->Name = "ADOC1";
        velmo::testdb::PointAt(*conn_, *db_);
        conn_->OnStatement = [this](const std::string& sql) { sent_.push_back(sql); };
    }

    void TearDown() override {
        owner_.reset();
        db_.reset();
    }

    template <class T>
    T* Make(const std::string& name) {
        auto* d = new T(owner_.get());
        d->Name = name;
        d->SetConnection(conn_);
        return d;
    }
    TDbTable* Table(const std::string& table, const std::string& name = "Table") {
        auto* t = Make<TDbTable>(name);
        t->SetTableName(table);
        return t;
    }
    TDbReadOnlyQuery* ReadQuery(const std::string& sql, const std::string& name = "QRap") {
        auto* q = Make<TDbReadOnlyQuery>(name);
        q->SQL.SetText(sql);
        return q;
    }
    // The statements sent since the last call.
    std::vector<std::string> TakeSent() {
        std::vector<std::string> out;
        out.swap(sent_);
        return out;
    }

    velmo::testdb::TestDatabase& Db() { return *db_; }

    std::unique_ptr<velmo::testdb::TestDatabase> db_;
    std::unique_ptr<TComponent> owner_;
    TDbConnection* conn_ = nullptr;
    std::vector<std::string> sent_;
};

// The message of the exception the statement raises ("" when it raises none).
template <class F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message;
    }
    return "";
}

}  // namespace dbtest
