// What one user's work on one document costs in a firm of a real year's size: on a firm whose
// kvrtm holds 10,000, 100,000 and 1,000,000 lines of other documents, the invoice window's open
// by type and number, its "Kaydet" and its delete of a 10-line and of a 1,000-line purchase
// invoice, and the batch re-costing of 200 production documents, each measured side by side in
// the same run on three sides:
// - the program on the firm's InnoDB tables;
// - a plain Connector/C peer sending the statements the program needs, no more and no fewer, on a
//   firm of the same rows whose line table has its (FatNo, Ftp) key whatever the program's
//   schema holds (the document's lock, the read of the stored document that the lost-update
//   check compares, the reads that fill the window with the euro rate of the document's date,
//   the save's deletes and inserts in one transaction, the read-back, the release, and after a
//   delete the euro rate of today that the emptied window prices with; the re-costing's
//   document list, each document's lock, lines and its products' histories, its updates in one
//   transaction); its save sends the lines in one multi-row INSERT;
// - the program on a firm of the same rows on MyISAM tables, as every firm had them before.
// A save or a delete follows the user's open of the document on each side, untimed.
// Counters: ms_innodb, ms_peer, ms_myisam (medians over rounds, the sides taking turns at going
// first: five rounds of the median of five runs for a 10-line document, three rounds of one run
// for a 1,000-line one and one for the re-costing, whose repetitions give its median) and the
// per-round ratios x_peer (InnoDB over the peer; goal within 1.5) and x_myisam (InnoDB over
// MyISAM; goal at most 1); the statements each side sent. Above 10,000 lines x_over_10000 is
// InnoDB's time over its time at 10,000 lines in the same repetition of the same run: whether
// the work grows with the table (goal at most 1.5 for the open, save and delete, where a read of
// the whole table would make it nearer 10 or 100; the re-costing reads each product's whole
// history, which does grow), and x_peer_over_10000 the same for the peer.
#include <benchmark/benchmark.h>

#include "bench/invoicing/firm_year.h"
#include "bench/invoicing/raw_rows.h"
#include "bench/invoicing/window_bench.h"

#include <mysql.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ado_fat.h"
#include "invoicing/ev_bilgi.h"
#include "invoicing/fat_gir.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "production/imalat_guncelle.h"

namespace {

using windowbench::FirmYear;

constexpr int kProductionDocuments = 200;
constexpr int kConsumedPerDocument = 5;
constexpr int kMadePerDocument = 5;

std::string InvoiceNumber(int lines) { return "B-" + std::to_string(lines); }

std::string ProductionNumber(int n) {
    char number[16];
    std::snprintf(number, sizeof number, "IM-%04d", n);
    return number;
}

std::string ConsumedCode(int document, int line) {
    char code[16];
    std::snprintf(code, sizeof code, "P%04d", (document + line * 41) % 200);
    return code;
}

// 200 production documents (Ftp 17) of five consumed lines (Ftp 7) of goods the year's other
// documents bought and sold, and five made ones (Ftp 1), dated in the year's last quarter.
void StoreProductionDocuments(FirmYear& firm) {
    firm.db.Execute(
        "INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,Dvz,DvKur) SELECT CONCAT('IM-', LPAD(seq,4,'0')), 17, "
        "'2014-10-01' + INTERVAL (seq DIV 10) DAY, 'Imalat', 'TL', 1 FROM seq_0_to_199");
    firm.db.Execute(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk,DvKur) "
        "SELECT CONCAT('P', LPAD((seq DIV 5 + seq % 5 * 41) % 200,4,'0')), "
        "'2014-10-01' + INTERVAL (seq DIV 50) DAY, 7, CONCAT('IM-', LPAD(seq DIV 5,4,'0')), "
        "1001 + seq % 5, 0, 'TL', 2, 1, 'Imalat', 0, 1 FROM seq_0_to_999");
    firm.db.Execute(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk,DvKur) "
        "SELECT CONCAT('O', LPAD(seq,4,'0')), '2014-10-01' + INTERVAL (seq DIV 50) DAY, 1, "
        "CONCAT('IM-', LPAD(seq DIV 5,4,'0')), 1 + seq % 5, 0, 'TL', 1, 1, 'Imalat', 0, 1 "
        "FROM seq_0_to_999");
}

// ---------------------------------------------------------------- the peer

class Peer {
public:
    explicit Peer(FirmYear& firm) : link_(firm.raw.get()) {}

    // Rows of one query, every value converted as a reader of it would; gives the row count.
    long Fetch(const std::string& sql) {
        Send(sql);
        MYSQL_RES* result = mysql_store_result(link_);
        if (!result) throw std::runtime_error("peer: no rows for " + sql.substr(0, 80));
        return ReadEveryCellAndFree(result);
    }

    // Rows of one query kept as texts.
    std::vector<std::vector<std::string>> Texts(const std::string& sql) {
        Send(sql);
        MYSQL_RES* result = mysql_store_result(link_);
        std::vector<std::vector<std::string>> rows;
        const unsigned columns = mysql_num_fields(result);
        while (MYSQL_ROW cells = mysql_fetch_row(result)) {
            std::vector<std::string> row;
            for (unsigned c = 0; c < columns; ++c)
                row.emplace_back(cells[c] ? cells[c] : "");
            rows.push_back(std::move(row));
        }
        mysql_free_result(result);
        return rows;
    }

    void Send(const std::string& sql) {
        ++statements;
        if (mysql_real_query(link_, sql.data(), sql.size()) != 0)
            throw std::runtime_error("peer: " + std::string(mysql_error(link_)) + " in " + sql.substr(0, 80));
    }

    long statements = 0;

private:
    MYSQL* link_;
};

// The lock name expression the windows use for a document of type `ftp`.
std::string LockName(int ftp, const std::string& number) {
    return "CONCAT('velmo.doc.', " + std::to_string(ftp) +
           ", '.', MD5(CONCAT(IFNULL(DATABASE(), ''), 0x00, WEIGHT_STRING(TRIM(TRAILING ' ' FROM CONVERT('" + number +
           "' USING latin5)) COLLATE latin5_turkish_ci))))";
}

const char* const kHeaderColumns =
    "Fatura,Ftp,Tarih,Firma,Irsaliye,Dipnot1,Dipnot2,Ilgi,Y,K,Dvz,DvKur,Referans,Dipnot3,Dipnot4,tvk_a,tvk_b";
const char* const kLineColumns =
    "Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk,Blg,Rf,Irsaliye,EkBilgi,Y,K,DvKur,tvk_a,tvk_b";

// The stored document as the lost-update check reads it.
void ReadStored(Peer& peer, const std::string& number) {
    peer.Fetch(std::string("SELECT ") + kHeaderColumns + " FROM kvrtn WHERE Fatura='" + number + "' AND Ftp=2");
    peer.Fetch(std::string("SELECT ") + kLineColumns + " FROM kvrtm WHERE FatNo='" + number + "' AND Ftp IN (2)");
}

// The peer's work and the program's open are kept out of line: scripts/firm_size_instructions.sh
// counts the instructions inside them.
[[gnu::noinline]] void RawOpen(Peer& peer, const std::string& number) {
    peer.Fetch("SELECT GET_LOCK(" + LockName(2, number) + ", 5000/1000) AS Taken");
    ReadStored(peer, number);
    peer.Fetch("select kvrtn.*, kvrtf.* from kvrtn left join kvrtf on kvrtf.karton=kvrtn.firma where kvrtn.fatura='" +
               number + "' and kvrtn.ftp=2");
    peer.Fetch("select MerkezSat from kvrte where Doviz='EUR' and Tarih='2014-03-05'");
    peer.Fetch("select kvrtm.*, kvrtl.* from kvrtm left join kvrtl on kvrtl.kodu=kvrtm.cins where kvrtm.fatno='" +
               number + "' and kvrtm.ftp=2 order by kvrtm.sr");
    peer.Send("DO RELEASE_LOCK(" + LockName(2, number) + ")");
}

// The values of each line as the save writes them, held as the window holds its lines.
struct InvoiceLine {
    std::string cins;
    int sr = 0;
    double kdv = 0, miktar = 0, fiyat = 0, isk = 0;
};

std::vector<InvoiceLine> LinesOf(Peer& peer, const std::string& number) {
    std::vector<InvoiceLine> lines;
    for (const auto& row : peer.Texts("SELECT Cins,Sr,Kdv,Miktar,Fiyat,isk FROM kvrtm WHERE FatNo='" + number +
                                      "' AND Ftp=2 ORDER BY Sr"))
        lines.push_back({row[0], std::atoi(row[1].c_str()), std::strtod(row[2].c_str(), nullptr),
                         std::strtod(row[3].c_str(), nullptr), std::strtod(row[4].c_str(), nullptr),
                         std::strtod(row[5].c_str(), nullptr)});
    return lines;
}

std::string Number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

[[gnu::noinline]] void RawSave(Peer& peer, const std::string& number, const std::vector<InvoiceLine>& lines) {
    peer.Fetch("SELECT GET_LOCK(" + LockName(2, number) + ", 5000/1000) AS Taken");
    ReadStored(peer, number);
    std::string insert =
        "insert into kvrtm(Cins, Tarih, Ftp, FatNo, Sr, Kdv, Dvz, Miktar, Fiyat, Firma, isk, EkBilgi, Y, K, "
        "DvKur,tvk_a,tvk_b) VALUES";
    for (const InvoiceLine& l : lines)
        insert += (l.sr > 1 ? ",('" : "('") + l.cins + "','2014-03-05 00:00:00',2,'" + number + "'," +
                  std::to_string(l.sr) + "," + Number(l.kdv) + ",'TL'," + Number(l.miktar) + "," + Number(l.fiyat) +
                  ",'" + windowbench::kBenchFirm + "'," + Number(l.isk) + ",'','',0,1,0,0)";
    peer.Send("START TRANSACTION");
    peer.Send("delete from kvrtn where Fatura='" + number + "' and Ftp=2");
    peer.Send(
        "insert into kvrtn(Fatura, Ftp, Tarih, Firma, Irsaliye, Dipnot1, Dipnot2, Ilgi, Y, K, Dvz, DvKur, "
        "Referans, Dipnot3, Dipnot4,tvk_a,tvk_b) VALUES('" +
        number + "',2,'2014-03-05 00:00:00','" + windowbench::kBenchFirm + "','','','','','',0,'TL',1,'','','',0,0)");
    peer.Send("delete from kvrtm where Fatno='" + number + "' and Ftp=2");
    peer.Send(insert);
    peer.Send("COMMIT");
    ReadStored(peer, number);
    peer.Send("DO RELEASE_LOCK(" + LockName(2, number) + ")");
}

// Today as the statements write a date.
std::string Today() {
    int y = 0, m = 0, d = 0;
    DecodeDate(Date(), y, m, d);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

[[gnu::noinline]] void RawDelete(Peer& peer, const std::string& number) {
    peer.Fetch("SELECT GET_LOCK(" + LockName(2, number) + ", 5000/1000) AS Taken");
    ReadStored(peer, number);
    peer.Send("START TRANSACTION");
    peer.Send("delete from kvrtm where Fatno='" + number + "' and Ftp=2");
    peer.Send("delete from kvrtn where Fatura='" + number + "' and Ftp=2");
    peer.Send("COMMIT");
    peer.Send("DO RELEASE_LOCK(" + LockName(2, number) + ")");
    // The emptied window is a new document, priced at today's rate.
    peer.Fetch("select MerkezSat from kvrte where Doviz='EUR' and Tarih='" + Today() + "'");
}

// The re-costing's statements: the document list; per document its lock, its lines, each
// consumed product's history, the updates of all ten lines in one transaction, the release.
[[gnu::noinline]] void RawRecost(Peer& peer) {
    peer.Fetch(
        "select Fatura from kvrtn where Ftp=17 and Tarih >='2014-01-01' and Tarih <='2014-12-31' "
        "order by Tarih, Fatura");
    for (int d = 0; d < kProductionDocuments; ++d) {
        const std::string number = ProductionNumber(d);
        peer.Fetch("SELECT GET_LOCK(" + LockName(17, number) + ", 5000/1000) AS Taken");
        // Cins 0, Ftp 2, Sr 4, Fiyat 8.
        const auto lines = peer.Texts(
            "select kvrtm.*, kvrtl.HesTipi, kvrtl.Simge from kvrtm right join kvrtl on kvrtl.Kodu=kvrtm.Cins where kvrtm.FatNo='" +
            number + "' and (kvrtm.Ftp=1 or kvrtm.Ftp=7) order by kvrtm.Ftp, kvrtm.Sr");
        for (int line = 0; line < kConsumedPerDocument; ++line)
            peer.Fetch("select * from kvrtm where Cins='" + ConsumedCode(d, line) +
                       "' and Tarih <='2014-12-31 00:00:00' and (FatNo !='" + number +
                       "' or (Ftp <> 1 and Ftp <> 7)) order by Tarih,Ftp");
        peer.Send("START TRANSACTION");
        for (const auto& l : lines)
            peer.Send("UPDATE kvrtm SET Fiyat=" + l[8] + " where Cins='" + l[0] + "' and FatNo='" + number +
                      "' and Ftp=" + l[2] + " and Sr=" + l[4]);
        peer.Send("COMMIT");
        peer.Send("DO RELEASE_LOCK(" + LockName(17, number) + ")");
    }
}

// ---------------------------------------------------------------- the program

using windowbench::Firms;

windowbench::FirmsBySize& AllFirms() {
    static windowbench::FirmsBySize firms;
    return firms;
}

// The firms of one size, each holding the two invoices and the production documents.
Firms& FirmsOf(int otherLines) {
    return AllFirms().Of(otherLines, true, [](FirmYear& firm) {
        firm.StoreInvoice(InvoiceNumber(10), 10);
        firm.StoreInvoice(InvoiceNumber(1000), 1000);
        StoreProductionDocuments(firm);
        if (!firm.error.empty()) throw std::runtime_error(firm.error);
    });
}

// Points the windows at `firm` (made the first time); the first statement connects, before
// anything is timed, and the link learns the document tables' columns as a user's link does at
// its first document: the sides take turns on one link, which a user's day does not.
void UseFirm(FirmYear& firm) {
    if (!FatGir) {
        DM = new TDM(Application);
        Ev_Sec = new TEv_Sec(Application);
        FatGir = new TFatGir(Application);
        ImGuncel = new TImGuncel(Application);
    }
    if (DM->ADOC1->Database == firm.db.Name() && DM->ADOC1->Connected()) return;
    const auto& s = firm.db.Settings();
    DM->ADOC1->SetConnected(false);
    DM->ADOC1->HostName = s.host;
    DM->ADOC1->Port = s.port;
    DM->ADOC1->User = s.user;
    DM->ADOC1->Password = s.password;
    DM->ADOC1->Database = firm.db.Name();
    DM->ADOC1->SetConnected(true);
    for (const char* table : {"kvrtn", "kvrtm"})
        DM->ADOC1->TableMetadata(firm.db.Name() + "." + table);
    FatGir->FormShow(nullptr);
    ImGuncel->FormShow(nullptr);
}

// Boxes the program shows while it is measured: the delete's question is answered Evet, every
// notice OK; a box that is neither of the expected ones is kept, and the benchmark says so.
class Boxes {
public:
    Boxes()
        : previous_(SetMessageBoxHook([this](const MessageBoxRequest& box) {
              if (box.text != "Kayıt işlemi tamamlandı !" && box.text != "Bu Evrak kayıtlardan silinsin mi ?" &&
                  box.text != "Evrak Silme işlemi tamamlandı !" && unexpected.empty())
                  unexpected = box.text;
              return (box.flags & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
          })) {}
    ~Boxes() { SetMessageBoxHook(previous_); }
    Boxes(const Boxes&) = delete;
    Boxes& operator=(const Boxes&) = delete;

    std::string unexpected;

private:
    MessageBoxHook previous_;
};

// The user's open: the type and number dialog answered "Alış" and `number`.
[[gnu::noinline]] void OpenByTypeAndNumber(const std::string& number) {
    SetModalShowHook([number](TForm& form) {
        if (auto* dialog = dynamic_cast<TEv_Sec*>(&form)) {
            dialog->Ev_No->SetText(number);
            dialog->E_Tipi->SetItemIndex(0);
            dialog->SetModalResult(mrOk);
        }
    });
    FatGir->LabFTNDblClick(nullptr);
    SetModalShowHook(nullptr);
}

void Recost() {
    ImGuncel->Memo1->Clear();
    ImGuncel->BatchError = 0;
    ImGuncel->TarihA->SetDate(EncodeDate(2014, 1, 1));
    ImGuncel->TarihB->SetDate(EncodeDate(2014, 12, 31));
    ImGuncel->But_YapClick(nullptr);
    if (ImGuncel->BatchError != 0)
        throw std::runtime_error("the re-costing stopped: " + std::to_string(ImGuncel->BatchError));
}

// ---------------------------------------------------------------- measuring

enum Side { kPeer, kInnoDB, kMyISAM };

// One operation: what goes before each timed run (untimed: the user's open of the document
// that is then saved or deleted, on each side), the timed work of the program and of the peer,
// and what goes after each run (untimed, every side).
struct Operation {
    std::function<void()> prepare = [] {};
    std::function<void(Peer&)> peerPrepare = [](Peer&) {};
    std::function<void()> program;
    std::function<void(Peer&)> peer;
    std::function<void(FirmYear&)> after = [](FirmYear&) {};
    int runs = 1;
    int rounds = 3;
    std::string name;  // the benchmark and its lines, for the turns of the sides
};

// A 10-line document's work takes a millisecond or two, which a busy machine's scheduling can
// double now and then: more rounds and runs of it, whose medians that does not move.
void SetRounds(Operation& op, int lines) {
    op.runs = lines > 100 ? 1 : 5;
    op.rounds = lines > 100 ? 3 : 5;
}

double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Measure(benchmark::State& state, int otherLines, const Operation& op) {
    Firms& firms = FirmsOf(otherLines);
    Peer peer(*firms.peer);
    Boxes boxes;
    long programStatements = 0;
    long peerStatements = 0;
    const auto runSide = [&](Side side) {
        FirmYear& firm = side == kMyISAM ? *firms.myisam : side == kPeer ? *firms.peer : *firms.innodb;
        std::vector<double> seconds;
        for (int run = 0; run < op.runs; ++run) {
            if (side == kPeer) {
                op.peerPrepare(peer);
                peer.statements = 0;
                seconds.push_back(windowbench::Seconds([&] { op.peer(peer); }));
                peerStatements = peer.statements;
            } else {
                UseFirm(firm);
                op.prepare();
                long sent = 0;
                DM->ADOC1->OnStatement = [&sent](const std::string&) { ++sent; };
                seconds.push_back(windowbench::Seconds(op.program));
                DM->ADOC1->OnStatement = nullptr;
                programStatements = sent;
            }
            op.after(firm);
        }
        return MedianOf(seconds);
    };
    std::array<std::vector<double>, 3> ms;
    std::vector<double> xPeer;
    std::vector<double> xMyisam;
    // Which side goes first turns from one round to the next, and from one repetition to the next.
    static std::map<std::pair<std::string, int>, int> repetitions;
    const int repetition = repetitions[{op.name, otherLines}]++;
    for (auto _ : state) {
        for (int round = 0; round < op.rounds; ++round) {
            std::array<double, 3> t{};
            for (int i = 0; i < 3; ++i) {
                const auto side = static_cast<Side>((i + round + repetition) % 3);
                t[side] = runSide(side);
            }
            for (int side = 0; side < 3; ++side)
                ms[static_cast<size_t>(side)].push_back(t[static_cast<size_t>(side)] * 1e3);
            xPeer.push_back(t[kInnoDB] / t[kPeer]);
            xMyisam.push_back(t[kInnoDB] / t[kMyISAM]);
        }
    }
    if (!boxes.unexpected.empty()) {
        state.SkipWithError(("the program showed: " + boxes.unexpected).c_str());
        return;
    }
    state.counters["ms_peer"] = MedianOf(ms[kPeer]);
    state.counters["ms_innodb"] = MedianOf(ms[kInnoDB]);
    state.counters["ms_myisam"] = MedianOf(ms[kMyISAM]);
    state.counters["x_peer"] = MedianOf(xPeer);
    state.counters["x_myisam"] = MedianOf(xMyisam);
    // The same benchmark on the firm of 10,000 lines ran before this one in the same run, its
    // repetitions in the same order: InnoDB's time here over its time there.
    // The peer's growth beside it is the server's share: a document's lines lie among more of
    // the table's pages.
    static std::map<std::string, std::vector<std::array<double, 2>>> atTenThousand;
    if (otherLines == 10000) atTenThousand[op.name].push_back({MedianOf(ms[kInnoDB]), MedianOf(ms[kPeer])});
    const auto& before = atTenThousand[op.name];
    const auto index = static_cast<size_t>(repetition);
    if (otherLines > 10000 && index < before.size()) {
        state.counters["x_over_10000"] = MedianOf(ms[kInnoDB]) / before[index][0];
        state.counters["x_peer_over_10000"] = MedianOf(ms[kPeer]) / before[index][1];
    }
    state.counters["statements_program"] = static_cast<double>(programStatements);
    state.counters["statements_peer"] = static_cast<double>(peerStatements);
}

// Wraps a measurement so that a failing statement or fixture skips the benchmark with its reason.
template <class F>
void Guarded(benchmark::State& state, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Args: lines of the document, lines of other documents in kvrtm.
void BM_InvoiceOpen(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const std::string number = InvoiceNumber(lines);
    Operation op;
    op.name = "open " + number;
    op.program = [number] { OpenByTypeAndNumber(number); };
    op.peer = [number](Peer& peer) { RawOpen(peer, number); };
    SetRounds(op, lines);
    Guarded(state, [&] { Measure(state, static_cast<int>(state.range(1)), op); });
}

void BM_InvoiceSave(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const std::string number = InvoiceNumber(lines);
    Guarded(state, [&] {
        Firms& firms = FirmsOf(static_cast<int>(state.range(1)));
        Peer reader(*firms.peer);
        const std::vector<InvoiceLine> stored = LinesOf(reader, number);
        Operation op;
        op.name = "save " + number;
        op.prepare = [number] { OpenByTypeAndNumber(number); };
        op.peerPrepare = [number](Peer& peer) { RawOpen(peer, number); };
        op.program = [] { FatGir->But_KaydetClick(nullptr); };
        op.peer = [number, &stored](Peer& peer) { RawSave(peer, number, stored); };
        SetRounds(op, lines);
        Measure(state, static_cast<int>(state.range(1)), op);
    });
}

void BM_InvoiceDelete(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const std::string number = InvoiceNumber(lines);
    Operation op;
    op.name = "delete " + number;
    op.prepare = [number] { OpenByTypeAndNumber(number); };
    op.peerPrepare = [number](Peer& peer) { RawOpen(peer, number); };
    op.program = [] { FatGir->But_SilClick(nullptr); };
    op.peer = [number](Peer& peer) { RawDelete(peer, number); };
    op.after = [number, lines](FirmYear& firm) { firm.StoreInvoice(number, lines); };
    SetRounds(op, lines);
    Guarded(state, [&] { Measure(state, static_cast<int>(state.range(1)), op); });
}

// Args: lines of other documents in kvrtm. One round per repetition: a run takes a second.
void BM_Recost200(benchmark::State& state) {
    Guarded(state, [&] {
        Firms& firms = FirmsOf(static_cast<int>(state.range(0)));
        // The first run settles the prices; the measured runs write the same ones again.
        UseFirm(*firms.innodb);
        Recost();
        UseFirm(*firms.myisam);
        Recost();
        Operation op;
        op.name = "recost";
        op.program = Recost;
        op.peer = RawRecost;
        op.rounds = 1;
        Measure(state, static_cast<int>(state.range(0)), op);
    });
}

}  // namespace

BENCHMARK(BM_InvoiceOpen)
    ->ArgsProduct({{10, 1000}, {10000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_InvoiceSave)
    ->ArgsProduct({{10, 1000}, {10000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_InvoiceDelete)
    ->ArgsProduct({{10, 1000}, {10000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Recost200)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return windowbench::RunWindowBenchmarks(argc, argv); }
