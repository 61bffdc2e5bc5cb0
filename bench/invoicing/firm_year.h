// A firm's year for the benchmarks that measure what the size of the line table costs: a
// throwaway firm database made by the new-firm statements, on InnoDB or on MyISAM tables,
// holding products, a firm card and a given number of lines of other documents, filled by
// INSERT ... SELECT on the server so that 100,000 lines take a second, not a minute.
#pragma once

#include <mysql.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/firm_schema.h"
#include "tests/support/db/test_database.h"

namespace windowbench {

// The firm card every benchmark document names.
inline constexpr const char* kBenchFirm = "120.01";

// One firm database and a raw Connector/C link to it that speaks latin5, as the program does.
class FirmYear {
public:
    // Every table of a new firm on `engine` ("InnoDB" as made, or "MyISAM" as an older firm
    // had them), with `otherLines` lines of other documents in kvrtm.
    FirmYear(const std::string& engine, int otherLines) : engine_(engine) {
        for (const std::string& table : FirmTableNames()) {
            std::string sql;
            for (const std::string& line : FirmTableCreateLines(table))
                sql += line + "\n";
            db.Execute(sql);
            if (engine != "InnoDB") db.Execute("ALTER TABLE " + table + " ENGINE=" + engine);
        }
        std::string layout;
        for (const std::string& line : LayoutRowInsertLines(kFirstLayoutType))
            layout += line;
        db.Execute(layout);
        db.Execute(std::string("INSERT INTO kvrtf(ADI,KARTON) VALUES ('Çelik Ticaret','") + kBenchFirm + "')");
        // 3,000 goods bought and sold, 1,000 made ones.
        db.Execute(
            "INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi,KDV,Fiyat,Lira) SELECT CONCAT('P', LPAD(seq,4,'0')), "
            "CONCAT('Ürün ', seq), 'AD', seq % 4, ELT(1 + seq % 3, 1, 8, 18), 10 + seq % 50, 'TL' "
            "FROM seq_0_to_2999");
        db.Execute(
            "INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi,KDV,Fiyat,Lira) SELECT CONCAT('O', LPAD(seq,4,'0')), "
            "CONCAT('Mamul ', seq), 'AD', 2, 18, 0, 'TL' FROM seq_0_to_999");
        if (otherLines > 0) StoreOtherDocuments(otherLines);

        const auto& s = db.Settings();
        raw.reset(mysql_init(nullptr));
        mysql_options(raw.get(), MYSQL_SET_CHARSET_NAME, "latin5");
        if (!mysql_real_connect(raw.get(), s.host.c_str(), s.user.c_str(), s.password.c_str(), db.Name().c_str(),
                                s.port, nullptr, CLIENT_FOUND_ROWS))
            error = mysql_error(raw.get());
    }

    FirmYear(const FirmYear&) = delete;
    FirmYear& operator=(const FirmYear&) = delete;

    const std::string& Engine() const { return engine_; }

    // The second key of the line table on (FatNo, Ftp), added where the firm's statements did
    // not make it: a peer that stands for what the work should cost has it whatever the
    // program's schema holds.
    void EnsureDocumentKey() {
        if (db.Query("SHOW INDEX FROM kvrtm WHERE Key_name='FatNoFtp'").empty())
            db.Execute("ALTER TABLE kvrtm ADD KEY FatNoFtp (FatNo,Ftp)");
    }

    // What the server has long known of a firm that has worked for a year: the key statistics
    // of its filled tables. Without it a table filled a moment ago is planned by the statistics
    // of an empty one until the server's own recount comes round, and a statement that names
    // one document may read the whole table or not from one run to the next.
    void SettleStatistics() { db.Execute("ANALYZE TABLE kvrtm, kvrtn, kvrtl"); }

    // Stores a purchase invoice (Ftp 2) of `lines` lines under `number`, dated 2014-03-05, with
    // every column as the invoice window's save writes it, so that the window's own save of it
    // unchanged writes the same rows and its check finds no other user's change.
    void StoreInvoice(const std::string& number, int lines) {
        db.Execute(
            "INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,Irsaliye,Dipnot1,Dipnot2,Ilgi,Y,K,Dvz,DvKur,Referans,"
            "Dipnot3,Dipnot4,tvk_a,tvk_b) VALUES ('" +
            number + "',2,'2014-03-05','" + kBenchFirm + "','','','','','','0','TL',1,'','','',0,0)");
        db.Execute(
            "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk,EkBilgi,Y,K,DvKur,tvk_a,"
            "tvk_b) SELECT " +
            LineValues(number) + " FROM seq_0_to_" + std::to_string(lines - 1));
    }

    // The columns of line seq+1 of a benchmark invoice, as a SELECT list over seq.
    static std::string LineValues(const std::string& number) {
        return "CONCAT('P', LPAD((seq * 7) % 3000,4,'0')), '2014-03-05', 2, '" + number +
               "', seq + 1, ELT(1 + seq % 3, 1, 8, 18), 'TL', 1 + seq % 9, 10 + seq % 50, '" + kBenchFirm +
               "', seq % 5, '', '', '0', 1, 0, 0";
    }

    velmo::testdb::TestDatabase db;
    std::unique_ptr<MYSQL, void (*)(MYSQL*)> raw{nullptr, mysql_close};
    std::string error;  // why the raw link did not connect, or empty

private:
    // The type of document `n`: the first 300 are purchases, which bring 1,000 of every product
    // in (3,000 lines, one of each), then purchases, sales, purchases, sales returns and waybills
    // in turn, so that no product's stock runs out and every moving-average cost is positive.
    // A product comes back every 300 documents, which the turn of five divides: the turn moves
    // on by one every 30,000 documents (100 of the product's lines, at most 900 of its 1,000
    // out), so that in a firm of 1,000,000 lines no product is sold and nothing else; below
    // 300,000 lines the types are those of the plain turn.
    static std::string TypeOf(const std::string& n) {
        return "IF(" + n + " < 300, 2, ELT(1 + ((" + n + ") + (" + n + ") DIV 30000) % 5, 2, 5, 2, 3, 6))";
    }

    // A year of documents of ten lines, numbered D0 to D(n/10 - 1), dated through the year;
    // their numbers fall between those of the benchmarks' own "D<process>-<n>" documents in the
    // number's order.
    void StoreOtherDocuments(int lines) {
        const std::string last = std::to_string(lines - 1);
        const std::string lastDocument = std::to_string(lines / 10 - 1);
        const std::string perDay = std::to_string(lines / 10 / 360 + 1);
        db.Execute(
            "INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,Irsaliye,Dipnot1,Dipnot2,Ilgi,Y,K,Dvz,DvKur,Referans,"
            "Dipnot3,Dipnot4,tvk_a,tvk_b) SELECT CONCAT('D', seq), " +
            TypeOf("seq") + ", '2014-01-01' + INTERVAL (seq DIV " + perDay + ") DAY, '" + kBenchFirm +
            "','','','','','','0','TL',1,'','','',0,0 FROM seq_0_to_" + lastDocument);
        db.Execute(
            "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk,EkBilgi,Y,K,DvKur,tvk_a,"
            "tvk_b) SELECT CONCAT('P', LPAD((seq * 13) % 3000,4,'0')), '2014-01-01' + INTERVAL (seq DIV 10 DIV " +
            perDay + ") DAY, " + TypeOf("seq DIV 10") +
            ", CONCAT('D', seq DIV 10), 1 + seq % 10, ELT(1 + seq % 3, 1, 8, 18), "
            "'TL', IF(seq DIV 10 < 300, 1000, 1 + seq % 9), 10 + seq % 50, '" +
            kBenchFirm + "', seq % 5, '', '', '0', 1, 0, 0 FROM seq_0_to_" + last);
    }

    std::string engine_;
};

// The firms of one size, holding the same rows: the program's on InnoDB and on MyISAM tables
// and, where asked for, a peer's on InnoDB with the line table's (FatNo, Ftp) key.
struct Firms {
    std::unique_ptr<FirmYear> innodb;
    std::unique_ptr<FirmYear> myisam;
    std::unique_ptr<FirmYear> peer;
};

// The firms a run measures, made once for all its repetitions, by the size of their line table.
class FirmsBySize {
public:
    // The firms of `otherLines` lines, made the first time: each filled further by `fill`, and,
    // when they hold lines, their statistics settled as a year's firm has them (a firm made today
    // is planned as the server finds it).
    Firms& Of(int otherLines, bool withPeer, const std::function<void(FirmYear&)>& fill = {}) {
        Firms& f = firms_[otherLines];
        if (f.innodb) return f;
        f.innodb = std::make_unique<FirmYear>("InnoDB", otherLines);
        f.myisam = std::make_unique<FirmYear>("MyISAM", otherLines);
        if (withPeer) {
            f.peer = std::make_unique<FirmYear>("InnoDB", otherLines);
            f.peer->EnsureDocumentKey();
        }
        for (FirmYear* firm : {f.innodb.get(), f.myisam.get(), f.peer.get()}) {
            if (!firm) continue;
            if (fill) fill(*firm);
            if (otherLines > 0) firm->SettleStatistics();
        }
        return f;
    }

    // Drops every firm's database (after the links working in them have gone).
    void Clear() { firms_.clear(); }

private:
    std::map<int, Firms> firms_;
};

}  // namespace windowbench
