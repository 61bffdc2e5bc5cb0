// Saves and deletes are all or nothing: a second copy of the program killed between two
// statements of its save or delete, the server killed part way, the window's link killed part
// way; each leaves the stored document whole as it was, and the next save stores the new one
// whole. A database whose tables are MyISAM, as older ones are, still saves.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <mysql.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/ado_fat.h"
#include "app/deknoku.h"
#include "app/firm_schema.h"
#include "business/document_lock.h"
#include "business/document_store.h"
#include "invoicing/ev_bilgi.h"
#include "invoicing/fat_gir.h"
#include "production/maliyet_gir.h"
#include "platform/ui/forms.h"
#include "program/fat_main.h"
#include "tests/app/app_session.h"
#include "tests/app/logged_in_firm.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"
#include "tests/support/db/private_server.h"

namespace {

using Rows = std::vector<std::vector<std::optional<std::string>>>;

enum class Window { Invoice, CostTransfer };
enum class Work { Save, Delete };

const char* const kNumber = "F-1";
const char* const kSaved = "Kayıt işlemi tamamlandı !";
const char* const kDeleted = "Evrak Silme işlemi tamamlandı !";

int FtpOf(Window w) { return w == Window::Invoice ? 2 : 9; }
std::string WindowName(Window w) { return w == Window::Invoice ? "Invoice" : "CostTransfer"; }

// The user's work in the window: the stored document opened, its note and every line's
// quantity changed, then saved; or the document opened and deleted. `boxes` answers the
// question of the delete.
// Every line's quantity becomes 2. A post recounts the totals, which walks the lines: each line
// is reached afresh.
void DoubleQuantities(TDataSet& lines, TField& quantity) {
    const int count = lines.RecordCount();
    for (int i = 0; i < count; ++i) {
        lines.First();
        lines.MoveBy(i);
        lines.Edit();
        quantity.SetAsFloat(2);
        lines.Post();
    }
}

void DoWork(Window window, Work work) {
    uitest::ModalDriver driver;
    driver.On<TEv_Sec>([](TEv_Sec& d) {
        d.Ev_No->SetText(kNumber);
        d.E_Tipi->SetItemIndex(0);  // "Alış"
        uitest::Press(*d.ButOk);
    });
    driver.On<TEvrak_No>([](TEvrak_No& d) {
        d.Ev_No->SetText(kNumber);
        uitest::Press(*d.ButOk);
    });
    auto edit = [work](TLabel& choose, TEdit& note, TDataSet& lines, TField& quantity, TBitBtn& save, TBitBtn& erase) {
        uitest::DoubleClickControl(choose);
        if (work == Work::Delete) {
            uitest::Press(erase);
            return;
        }
        note.SetText("NEW");
        DoubleQuantities(lines, quantity);
        uitest::Press(save);
    };
    if (window == Window::Invoice) {
        driver.On<TFatGir>([&](TFatGir& w) {
            edit(*w.LabFTN, *w.Izh1, *w.MTb, *w.MTbMiktar, *w.But_Kaydet, *w.But_Sil);
            uitest::CloseBox(w);
        });
        Main->ButFatGir->Click();
    } else {
        driver.On<TMaliyetGir>([&](TMaliyetGir& w) {
            edit(*w.LabFTN, *w.Izh1, *w.MTb, *w.MTbMiktar, *w.But_Kaydet, *w.But_Sil);
            uitest::CloseBox(w);
        });
        Main->ButMaliyet->Click();
    }
}

// The invoice window opened on the stored document, its note and quantities changed; then `work`
// with the window, which is closed after it.
void WithChangedInvoice(const std::function<void(TFatGir&)>& work) {
    uitest::ModalDriver driver;
    driver.On<TEv_Sec>([](TEv_Sec& d) {
        d.Ev_No->SetText(kNumber);
        d.E_Tipi->SetItemIndex(0);  // "Alış"
        uitest::Press(*d.ButOk);
    });
    driver.On<TFatGir>([&](TFatGir& w) {
        uitest::DoubleClickControl(*w.LabFTN);
        w.Izh1->SetText("NEW");
        DoubleQuantities(*w.MTb, *w.MTbMiktar);
        work(w);
        uitest::CloseBox(w);
    });
    Main->ButFatGir->Click();
}

// The changed invoice saved; `betweenSaves` runs once that save has ended, then the same changes
// are saved again.
void SaveInvoiceTwice(const std::function<void(TFatGir&)>& betweenSaves) {
    WithChangedInvoice([&](TFatGir& w) {
        uitest::Press(*w.But_Kaydet);
        betweenSaves(w);
        uitest::Press(*w.But_Kaydet);
    });
}

// The changed invoice: `beforeSave` runs, then "Kaydet" is pressed once.
void SaveInvoiceOnce(const std::function<void()>& beforeSave) {
    WithChangedInvoice([&](TFatGir& w) {
        beforeSave();
        uitest::Press(*w.But_Kaydet);
    });
}

// What a save says when it fails before its COMMIT went in, after the server's or client's words:
// on InnoDB tables nothing of it is stored.
const char* const kLostMidSave =
    "\nKayıt tamamlanamadı: sunucu bağlantısı kayıt sırasında koptu; hiçbir şey kaydedilmedi, kayıtlı evrak "
    "olduğu gibi duruyor. Evrakı yeniden kaydedin !";
const char* const kLostAtCommit =
    "\nKayıt tamamlanamadı: sunucu bağlantısı kaydın son adımında koptu; yeniden bağlanıp bakıldı, evrak "
    "kaydedilmemiş ve kayıtlı evrak olduğu gibi duruyor. Evrakı yeniden kaydedin !";

const char* const kQuestion = "Bu evrak siz açtıktan sonra başka bir yerde değiştirildi. Yine de kaydedilsin mi ?";

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Stops the program dead before statement `killAt` of its save or delete (counted from its first
// delete, 0 being that delete): what a power cut or a killed process leaves.
void KillBeforeStatement(int killAt) {
    auto seen = std::make_shared<int>(-1);
    DM->ADOC1->OnStatement = [seen, killAt](const std::string& sql) {
        if (*seen < 0 && sql.rfind("delete from", 0) != 0) return;
        if (++*seen == killAt) std::raise(SIGKILL);
    };
}

struct KillPoint {
    Window window;
    Work work;
    int killAt;
    const char* name;
};

void PrintTo(const KillPoint& k, std::ostream* os) { *os << WindowName(k.window) << k.name; }

// A firm with document F-1 stored whole: its header and ten lines.
class StoredDocument : public apptest::LoggedInFirmTest {
protected:
    void StoreOld(Window window) {
        window_ = window;
        const std::string ftp = std::to_string(FtpOf(window));
        const std::string firm = window == Window::Invoice ? "120.01" : "Maliyet";
        link_->Exec("INSERT INTO kvrtf(ADI,KARTON) VALUES ('Çelik Ticaret','120.01')");
        std::string products, lines;
        for (int i = 1; i <= 10; ++i) {
            char code[8];
            std::snprintf(code, sizeof code, "P%02d", i);
            // Services: no stock check stands between them and a save.
            products += std::string(i > 1 ? "," : "") + "('" + code + "','Hizmet','AD',4,18,1,'TL')";
            lines += std::string(i > 1 ? "," : "") + "('" + code + "','2014-03-05'," + ftp + ",'F-1'," +
                     std::to_string(i) + ",18,'TL',1,10,'" + firm + "',0,1)";
        }
        link_->Exec("INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi,KDV,Fiyat,Lira) VALUES " + products);
        link_->Exec("INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,Irsaliye,Dvz,DvKur) VALUES ('F-1'," + ftp +
                    ",'2014-03-05','" + firm + "','OLD','TL',1)");
        link_->Exec("INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk,DvKur) VALUES " + lines);
        old_ = Stored();
        ASSERT_EQ(old_.size(), 11u);
    }

    // The header row and then every line row of F-1, every column.
    Rows Stored() { return StoredThrough(*link_); }
    Rows StoredThrough(ServerLink& link) {
        const std::string ftp = std::to_string(FtpOf(window_));
        Rows rows = link.Rows("SELECT * FROM kvrtn WHERE Fatura='F-1' AND Ftp=" + ftp);
        for (auto& row : link.Rows("SELECT * FROM kvrtm WHERE FatNo='F-1' AND Ftp=" + ftp + " ORDER BY Sr"))
            rows.push_back(row);
        return rows;
    }

    // The new document as the window's save writes it: the note NEW, every quantity 2, the rest
    // as before.
    void ExpectNewWhole(const Rows& stored) {
        ASSERT_EQ(stored.size(), 11u);
        const Rows header = link_->Rows("SELECT Irsaliye FROM kvrtn WHERE Fatura='F-1' AND Ftp=" +
                                        std::to_string(FtpOf(window_)));
        ASSERT_EQ(header.size(), 1u);
        EXPECT_EQ(header[0][0].value_or(""), "NEW");
        const Rows lines = link_->Rows("SELECT Sr,Cins,Miktar FROM kvrtm WHERE FatNo='F-1' AND Ftp=" +
                                       std::to_string(FtpOf(window_)) + " ORDER BY Sr");
        ASSERT_EQ(lines.size(), 10u);
        for (int i = 0; i < 10; ++i) {
            char code[8];
            std::snprintf(code, sizeof code, "P%02d", i + 1);
            EXPECT_EQ(lines[i], (std::vector<std::optional<std::string>>{std::to_string(i + 1), code, "2.0000"}));
        }
    }

    Window window_ = Window::Invoice;
    Rows old_;
};

// ---------------------------------------------------------------- a second copy, killed

struct JobResult {
    bool killed = false;
    int exitCode = -1;
    std::string output;
};

class SecondCopyKilled : public StoredDocument, public ::testing::WithParamInterface<KillPoint> {
protected:
    // Runs this program as a second copy doing `work` in the window, killed before statement
    // `killAt` (never when it is negative).
    JobResult RunSecondCopy(Window window, Work work, int killAt) {
        const std::string job = std::to_string(static_cast<int>(window)) + " " +
                                std::to_string(static_cast<int>(work)) + " " + std::to_string(killAt) + " " +
                                firm_.period + " " + firm_.code;
        const std::string command = "VELMO_SECOND_USER_JOB='" + job + "' exec /proc/" + std::to_string(getpid()) +
                                    "/exe 2>&1";
        JobResult result;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            ADD_FAILURE() << "cannot start the second copy";
            return result;
        }
        std::array<char, 512> buffer;
        while (std::fgets(buffer.data(), buffer.size(), pipe))
            result.output += buffer.data();
        const int status = pclose(pipe);
        result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    // The second copy killed at `k` leaves the stored document as it was; a second copy let
    // run stores the new one whole (or deletes it).
    void KillThenRunWhole(const KillPoint& k);
};

TEST_P(SecondCopyKilled, LeavesThePreviousDocumentWholeAndTheNextRunStoresTheNewOneWhole) {
    const KillPoint k = GetParam();
    StoreOld(k.window);
    ASSERT_FALSE(HasFatalFailure());
    KillThenRunWhole(k);
}

void SecondCopyKilled::KillThenRunWhole(const KillPoint& k) {
    const JobResult killed = RunSecondCopy(k.window, k.work, k.killAt);
    ASSERT_TRUE(killed.killed) << "the second copy was not stopped at statement " << k.killAt << ": " << killed.output;
    EXPECT_EQ(Stored(), old_);

    const JobResult whole = RunSecondCopy(k.window, k.work, -1);
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    if (k.work == Work::Save) {
        EXPECT_NE(whole.output.find(kSaved), std::string::npos) << whole.output;
        ExpectNewWhole(Stored());
    } else {
        EXPECT_NE(whole.output.find(kDeleted), std::string::npos) << whole.output;
        EXPECT_EQ(Stored(), Rows{});
    }
}

// Statements of the save: the header's delete (0), its insert (1), the lines' delete (2), the
// ten lines' insert (3), the read of what it stored (4 and 5), then the commit (6). The delete:
// the lines' delete, the header's, the commit.
INSTANTIATE_TEST_SUITE_P(
    KillPoints, SecondCopyKilled,
    ::testing::Values(KillPoint{Window::Invoice, Work::Save, 1, "SaveAfterTheFirstDelete"},
                      KillPoint{Window::Invoice, Work::Save, 3, "SaveAfterTheHeader"},
                      KillPoint{Window::Invoice, Work::Save, 4, "SaveAfterTheLines"},
                      KillPoint{Window::Invoice, Work::Save, 6, "SaveAtTheCommit"},
                      KillPoint{Window::Invoice, Work::Delete, 1, "DeleteAfterTheFirstDelete"},
                      KillPoint{Window::CostTransfer, Work::Save, 1, "SaveAfterTheFirstDelete"},
                      KillPoint{Window::CostTransfer, Work::Save, 4, "SaveAfterTheLines"},
                      KillPoint{Window::CostTransfer, Work::Delete, 1, "DeleteAfterTheFirstDelete"}),
    [](const ::testing::TestParamInfo<KillPoint>& info) { return WindowName(info.param.window) + info.param.name; });

// ---------------------------------------------------------------- the window's link killed

// Ends the window's connection from the test's link; returns once the server let it go.
void KillWindowLink(ServerLink& link) {
    const std::string id = std::to_string(mysql_thread_id(DM->ADOC1->Handle()));
    link.Exec("KILL CONNECTION " + id);
    for (int i = 0; i < 200; ++i) {
        if (link.Scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" + id) == "0") return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the server kept connection " << id;
}

class LinkKilledPartWay : public StoredDocument, public ::testing::WithParamInterface<int> {};

// Another link kills the window's connection before statement k of its save: the save fails
// with the window's message, the stored document stays whole, and "&Kaydet" pressed again in
// the same window stores the new one whole.
TEST_P(LinkKilledPartWay, TheSaveFailsAndSaysSoAndTheNextSaveStoresTheNewOneWhole) {
    StoreOld(Window::Invoice);
    ASSERT_FALSE(HasFatalFailure());
    uitest::ScriptedMessageBoxes boxes;
    std::vector<std::string> textsAfterFailure;
    Rows storedAfterFailure;
    const int killAt = GetParam();
    int seen = -1;
    DM->ADOC1->OnStatement = [&](const std::string& sql) {
        if (seen < 0 && sql.rfind("delete from", 0) != 0) return;
        if (++seen == killAt) KillWindowLink(*link_);
    };
    SaveInvoiceTwice([&](TFatGir&) {
        textsAfterFailure = boxes.Texts();
        storedAfterFailure = Stored();
        DM->ADOC1->OnStatement = nullptr;
        boxes.Clear();
    });
    DM->ADOC1->OnStatement = nullptr;
    ASSERT_EQ(textsAfterFailure.size(), 1u);
    // The client's words first, then in Turkish that nothing was stored.
    EXPECT_EQ(textsAfterFailure[0].rfind("SQL Error: ", 0), 0u) << textsAfterFailure[0];
    EXPECT_TRUE(EndsWith(textsAfterFailure[0], killAt == 6 ? kLostAtCommit : kLostMidSave)) << textsAfterFailure[0];
    EXPECT_EQ(std::count(textsAfterFailure[0].begin(), textsAfterFailure[0].end(), '\n'), 1) << textsAfterFailure[0];
    EXPECT_EQ(storedAfterFailure, old_);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kSaved});
    ExpectNewWhole(Stored());
}

// A line table whose move to InnoDB failed at login keeps no transactions: a save whose link is
// killed after its header went in may have left the stored document incomplete, and says so.
TEST_F(StoredDocument, OnALineTableThatKeepsNoTransactionsALostLinkSaysTheDocumentMayBeIncomplete) {
    link_->Exec("ALTER TABLE kvrtm ENGINE=MyISAM");
    StoreOld(Window::Invoice);
    ASSERT_FALSE(HasFatalFailure());
    uitest::ScriptedMessageBoxes boxes;
    int seen = -1;
    DM->ADOC1->OnStatement = [&](const std::string& sql) {
        if (seen < 0 && sql.rfind("delete from", 0) != 0) return;
        if (++seen == 3) KillWindowLink(*link_);  // the header is in, the old lines are gone
    };
    std::vector<std::string> textsAfterFailure;
    SaveInvoiceTwice([&](TFatGir&) {
        textsAfterFailure = boxes.Texts();
        DM->ADOC1->OnStatement = nullptr;
        boxes.Clear();
    });
    DM->ADOC1->OnStatement = nullptr;
    ASSERT_EQ(textsAfterFailure.size(), 1u);
    EXPECT_TRUE(EndsWith(textsAfterFailure[0],
                         "\nKayıt tamamlanamadı: sunucu bağlantısı kayıt sırasında koptu; kayıtlı evrak eksik "
                         "kalmış olabilir, evrakı yeniden kaydedin !"))
        << textsAfterFailure[0];
    // What is stored now is neither what the window opened nor what it wrote: the next save asks
    // before it replaces it (answered Evet here), and stores the new document whole.
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{kQuestion, kSaved}));
    ExpectNewWhole(Stored());
}

// The window's link is killed between the save's lock and its read of the stored document (a
// server restart at that moment): the lock died with the link, so the save connects again, takes
// the lock anew and goes on under it; the user sees the save go through.
TEST_F(StoredDocument, ALinkLostBetweenTheLockAndTheReadIsOpenedAgainAndTheSaveGoesOnUnderTheLock) {
    StoreOld(Window::Invoice);
    ASSERT_FALSE(HasFatalFailure());
    const std::string lockName = DocumentLockNameSql(DM->ADOC1, 2, kNumber);
    uitest::ScriptedMessageBoxes boxes;
    int kills = 0;
    bool locked = false;
    std::vector<std::string> othersTakeAtFirstWrite;
    SaveInvoiceOnce([&] {
        DM->ADOC1->OnStatement = [&](const std::string& sql) {
            // The statement after the lock is the read of the stored document.
            if (kills == 0 && locked) {
                ++kills;
                KillWindowLink(*link_);
            }
            if (sql.find("GET_LOCK(") != std::string::npos) locked = true;
            if (othersTakeAtFirstWrite.empty() && sql.rfind("delete from", 0) == 0) {
                othersTakeAtFirstWrite.push_back(link_->Scalar("SELECT GET_LOCK(" + lockName + ", 0)"));
                link_->Exec("DO RELEASE_LOCK(" + lockName + ")");
            }
        };
    });
    DM->ADOC1->OnStatement = nullptr;
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kSaved});
    // Another user could not take the document's lock while the save wrote.
    EXPECT_EQ(othersTakeAtFirstWrite, std::vector<std::string>{"0"});
    ExpectNewWhole(Stored());
}

// The kill before the commit (6) leaves a COMMIT that meets a dropped link: the save reads the
// stored document again on a new link, finds the previous one and says nothing was written.
INSTANTIATE_TEST_SUITE_P(Statements, LinkKilledPartWay, ::testing::Values(1, 3, 4, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "BeforeStatement" + std::to_string(info.param);
                         });

// ---------------------------------------------------------------- an older MyISAM database

// A database made before the tables were InnoDB keeps working: the save runs statement by
// statement and stores the whole document.
TEST_F(StoredDocument, ADatabaseOfMyIsamTablesStillSavesAndDeletes) {
    for (const char* table : {"kvrtn", "kvrtm", "kvrtl", "kvrtf"})
        link_->Exec(std::string("ALTER TABLE ") + table + " ENGINE=MyISAM");
    StoreOld(Window::Invoice);
    ASSERT_FALSE(HasFatalFailure());
    uitest::ScriptedMessageBoxes boxes;
    DoWork(Window::Invoice, Work::Save);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kSaved});
    ExpectNewWhole(Stored());
    boxes.Clear();
    DoWork(Window::Invoice, Work::Delete);
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Bu Evrak kayıtlardan silinsin mi ?", kDeleted}));
    EXPECT_EQ(Stored(), Rows{});
}

// ---------------------------------------------------------------- an older MyISAM database moved at login

// A firm made before InnoDB, its documents on MyISAM tables without the line table's second
// key: the login moves it to InnoDB without losing a row, and from then on a copy killed part
// way through a save or delete leaves the previous document whole.
class MovedToInnoDbAtLogin : public SecondCopyKilled {};

TEST_P(MovedToInnoDbAtLogin, AKilledCopyLeavesThePreviousDocumentWhole) {
    const KillPoint k = GetParam();
    for (const std::string& table : FirmTableNames())
        link_->Exec("ALTER TABLE " + table + " ENGINE=MyISAM");
    link_->Exec("ALTER TABLE kvrtm DROP KEY FatNoFtp");
    StoreOld(k.window);
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_EQ(apptest::LoginThroughDialog("admin", "1234", firm_.period, firm_.code), 1);
    EXPECT_EQ(link_->Scalar("SELECT GROUP_CONCAT(DISTINCT ENGINE) FROM INFORMATION_SCHEMA.TABLES "
                            "WHERE TABLE_SCHEMA=DATABASE()"),
              "InnoDB");
    EXPECT_EQ(link_->Scalar("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM "
                            "INFORMATION_SCHEMA.STATISTICS WHERE TABLE_SCHEMA=DATABASE() AND "
                            "TABLE_NAME='kvrtm' AND INDEX_NAME='FatNoFtp'"),
              "FatNo,Ftp");
    EXPECT_EQ(Stored(), old_);
    KillThenRunWhole(k);
}

INSTANTIATE_TEST_SUITE_P(KillPoints, MovedToInnoDbAtLogin,
                         ::testing::Values(KillPoint{Window::Invoice, Work::Save, 4, "SaveAfterTheLines"},
                                           KillPoint{Window::Invoice, Work::Delete, 1, "DeleteAfterTheFirstDelete"},
                                           KillPoint{Window::CostTransfer, Work::Save, 4, "SaveAfterTheLines"}),
                         [](const ::testing::TestParamInfo<KillPoint>& info) {
                             return WindowName(info.param.window) + info.param.name;
                         });

// ---------------------------------------------------------------- the server killed


// The suite's server address swapped for the private server's while the test runs.
class ServerEnvironment {
public:
    explicit ServerEnvironment(int port) {
        const char* old = std::getenv("VELMO_TEST_DB_PORT");
        oldPort_ = old ? old : "";
        setenv("VELMO_TEST_DB_PORT", std::to_string(port).c_str(), 1);
        setenv("VELMO_TEST_DB_HOST", "127.0.0.1", 1);
        const char* user = std::getenv("VELMO_TEST_DB_USER");
        const char* password = std::getenv("VELMO_TEST_DB_PASSWORD");
        oldUser_ = user ? user : "";
        oldPassword_ = password ? password : "";
        setenv("VELMO_TEST_DB_USER", "velmo", 1);
        setenv("VELMO_TEST_DB_PASSWORD", "mk38tv05", 1);
    }
    ~ServerEnvironment() {
        setenv("VELMO_TEST_DB_PORT", oldPort_.c_str(), 1);
        setenv("VELMO_TEST_DB_USER", oldUser_.c_str(), 1);
        setenv("VELMO_TEST_DB_PASSWORD", oldPassword_.c_str(), 1);
    }

private:
    std::string oldPort_, oldUser_, oldPassword_;
};

class ServerKilledMidSave : public StoredDocument {
protected:
    void SetUp() override {
        server_ = std::make_unique<PrivateServer>();
        environment_ = std::make_unique<ServerEnvironment>(server_->Port());
        StoredDocument::SetUp();
    }
    void TearDown() override {
        StoredDocument::TearDown();
        dropper_.reset();
        link_.reset();
        environment_.reset();
        server_.reset();
    }
    std::unique_ptr<PrivateServer> server_;
    std::unique_ptr<ServerEnvironment> environment_;
};

TEST_F(ServerKilledMidSave, TheRestartedServerHoldsThePreviousDocumentWholeAndTheNextSaveStoresTheNewOne) {
    StoreOld(Window::Invoice);
    ASSERT_FALSE(HasFatalFailure());
    uitest::ScriptedMessageBoxes boxes;
    std::vector<std::string> textsAfterFailure;
    Rows storedAfterRestart;
    std::vector<std::string> checks;
    int seen = -1;
    DM->ADOC1->OnStatement = [&](const std::string& sql) {
        if (seen < 0 && sql.rfind("delete from", 0) != 0) return;
        if (++seen == 4)  // the header and the lines are in
            server_->Kill();
    };
    SaveInvoiceTwice([&](TFatGir&) {
        DM->ADOC1->OnStatement = nullptr;
        textsAfterFailure = boxes.Texts();
        boxes.Clear();
        server_->Start();
        link_ = std::make_unique<ServerLink>(apptest::Server(), firm_.database);
        storedAfterRestart = Stored();
        for (const char* table : {"kvrtn", "kvrtm"})
            for (const auto& row : link_->Rows(std::string("CHECK TABLE ") + table))
                checks.push_back(row[3].value_or(""));
    });
    DM->ADOC1->OnStatement = nullptr;
    ASSERT_EQ(textsAfterFailure.size(), 1u);
    // The tables keep transactions: the user is told that nothing was stored, not that the
    // stored document may be incomplete.
    EXPECT_TRUE(EndsWith(textsAfterFailure[0], kLostMidSave)) << textsAfterFailure[0];
    EXPECT_EQ(storedAfterRestart, old_);
    EXPECT_EQ(checks, (std::vector<std::string>{"OK", "OK"}));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kSaved});
    ExpectNewWhole(Stored());
}

// ---------------------------------------------------------------- the reply of the commit lost


struct LostReply {
    const char* name;
    bool anotherUserSavesMeanwhile;
    bool reconnectRefused = false;  // the link cannot be opened again until the next save
};

class CommitReplyLost : public StoredDocument, public ::testing::WithParamInterface<LostReply> {};

// The server carried out the save's COMMIT and the link dropped before its answer came. The
// window connects again and reads the stored document under the lock: its own save is taken as
// saved (and the next "Kaydet" asks nothing); another user's save that came in between is not
// taken for its own, and the next "Kaydet" asks before overwriting it.
TEST_P(CommitReplyLost, TheStoredDocumentReadAgainTellsWhatHappened) {
    const LostReply c = GetParam();
    StoreOld(Window::Invoice);
    ASSERT_FALSE(HasFatalFailure());
    uitest::ScriptedMessageBoxes boxes;
    std::vector<std::string> textsAfterFirst;
    Rows storedAfterFirst;
    bool lost = false;
    const std::string password = DM->ADOC1->Password;
    DM->ADOC1->LoseReplyOf = [&](const std::string& sql) {
        if (lost || sql != "COMMIT") return false;
        lost = true;
        KillWindowLink(*link_);
        if (c.anotherUserSavesMeanwhile) link_->Exec("UPDATE kvrtn SET Dipnot1='OTHER' WHERE Fatura='F-1' AND Ftp=2");
        if (c.reconnectRefused) DM->ADOC1->Password = password + "-refused";
        return true;
    };
    SaveInvoiceTwice([&](TFatGir&) {
        textsAfterFirst = boxes.Texts();
        storedAfterFirst = Stored();
        boxes.Clear();
        DM->ADOC1->Password = password;
    });
    DM->ADOC1->LoseReplyOf = nullptr;
    ASSERT_TRUE(lost);
    ASSERT_EQ(textsAfterFirst.size(), 1u);
    ASSERT_EQ(storedAfterFirst.size(), 11u);
    EXPECT_EQ(storedAfterFirst[0][4], "NEW");  // Irsaliye: the save went in
    if (c.anotherUserSavesMeanwhile) {
        EXPECT_NE(textsAfterFirst[0].find("Kayıt tamamlanamadı: sunucu bağlantısı kaydın son adımında koptu; yeniden "
                                          "bağlanıp bakıldı, kayıtlı evrak bu arada başka bir yerde değiştirilmiş."),
                  std::string::npos)
            << textsAfterFirst[0];
        EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{kQuestion, kSaved}));
    } else if (c.reconnectRefused) {
        EXPECT_TRUE(EndsWith(textsAfterFirst[0],
                             "\nSunucu bağlantısı kaydın son adımında koptu ve yeniden kurulamadı: evrakın "
                             "kaydedilip kaydedilmediği anlaşılamadı. Bağlantı düzelince evrakı yeniden açıp "
                             "kontrol edin !"))
            << textsAfterFirst[0];
        // The stored document is what this window wrote: its next save asks nothing.
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kSaved});
    } else {
        EXPECT_EQ(textsAfterFirst[0],
                  "Sunucu bağlantısı kaydın son adımında koptu; yeniden bağlanıp bakıldı: evrak "
                  "eksiksiz kaydedilmiş.\nKayıt işlemi tamamlandı !");
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kSaved});
    }
    ExpectNewWhole(Stored());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, CommitReplyLost,
                         ::testing::Values(LostReply{"TheSaveWentIn", false},
                                           LostReply{"AnotherUserSavedMeanwhile", true},
                                           LostReply{"TheSaveWentInUnseen", false, true}),
                         [](const ::testing::TestParamInfo<LostReply>& info) { return info.param.name; });

// ---------------------------------------------------------------- another user's locks

struct HeldLock {
    const char* name;
    Work work;
    int releaseAtTry;           // 0: held until the save or delete gives up
    bool linksOwnWait = false;  // the wait the program sets on its link, not 1 s
};

class AnotherUsersLock : public StoredDocument, public ::testing::WithParamInterface<HeldLock> {};

// Another user's open transaction holds the document's header row. The window's transaction
// waits for it under the busy cursor and the server ends the wait (innodb_lock_wait_timeout, 1 s
// here but in one case, the link's own there): the save or delete runs again whole without a
// question, and goes through once the lock is let go; held to the end, the last try's failure is
// shown in Turkish and nothing is written.
TEST_P(AnotherUsersLock, TheTransactionRunsAgainAndGoesThroughOrSaysNothingWasWritten) {
    const HeldLock c = GetParam();
    StoreOld(Window::Invoice);
    ASSERT_FALSE(HasFatalFailure());
    if (!c.linksOwnWait) DM->ADOC1->ExecuteStatement("SET SESSION innodb_lock_wait_timeout=1");
    link_->Exec("START TRANSACTION");
    link_->Exec("SELECT * FROM kvrtn WHERE Fatura='F-1' AND Ftp=2 FOR UPDATE");
    int tries = 0;
    bool held = true;
    std::vector<TCursor> cursorAtTries;
    DM->ADOC1->OnStatement = [&](const std::string& sql) {
        if (sql != "START TRANSACTION") return;
        cursorAtTries.push_back(Screen->Cursor());
        if (++tries == c.releaseAtTry) {
            link_->Exec("COMMIT");
            held = false;
        }
    };
    uitest::ScriptedMessageBoxes boxes;
    DoWork(Window::Invoice, c.work);
    DM->ADOC1->OnStatement = nullptr;
    if (held) link_->Exec("ROLLBACK");
    // The window shows it is busy while it waits, and not once it has told the user.
    EXPECT_EQ(cursorAtTries, std::vector<TCursor>(cursorAtTries.size(), crHourGlass));
    EXPECT_EQ(Screen->Cursor(), crDefault);
    const std::vector<std::string> texts = boxes.Texts();
    if (c.releaseAtTry) {
        EXPECT_EQ(tries, c.releaseAtTry);
        if (c.work == Work::Save) {
            EXPECT_EQ(texts, std::vector<std::string>{kSaved});
            ExpectNewWhole(Stored());
        } else {
            EXPECT_EQ(texts, (std::vector<std::string>{"Bu Evrak kayıtlardan silinsin mi ?", kDeleted}));
            EXPECT_EQ(Stored(), Rows{});
        }
        return;
    }
    // Run again a few times, not given up at the first.
    EXPECT_GT(tries, 1);
    EXPECT_EQ(tries, kTransactionTries);
    const std::string told =
        c.work == Work::Save ? "\nKayıt yapılamadı: evrak, aynı anda çalışan başka kullanıcıların işlemleriyle "
                               "birkaç kez çakıştı. Hiçbir şey kaydedilmedi, kayıtlı evrak olduğu gibi duruyor; "
                               "biraz sonra yeniden kaydedin !"
                             : "\nEvrak Silme yapılamadı: evrak, aynı anda çalışan başka kullanıcıların "
                               "işlemleriyle birkaç kez çakıştı. Hiçbir şey silinmedi; biraz sonra yeniden deneyin !";
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find(told), std::string::npos) << texts.back();
    EXPECT_EQ(texts.back().rfind("SQL Error: Lock wait timeout exceeded", 0), 0u) << texts.back();
    EXPECT_EQ(texts.size(), c.work == Work::Save ? 1u : 2u);
    EXPECT_EQ(Stored(), old_);
}

INSTANTIATE_TEST_SUITE_P(Works, AnotherUsersLock,
                         ::testing::Values(HeldLock{"SaveLetGoAtTheSecondTry", Work::Save, 2},
                                           HeldLock{"SaveHeldToTheEnd", Work::Save, 0},
                                           // Five tries of the link's few seconds each: given up
                                           // in about half a minute, not after minutes.
                                           HeldLock{"SaveHeldToTheEndAtTheLinksOwnWait", Work::Save, 0, true},
                                           HeldLock{"DeleteLetGoAtTheSecondTry", Work::Delete, 2},
                                           HeldLock{"DeleteHeldToTheEnd", Work::Delete, 0}),
                         [](const ::testing::TestParamInfo<HeldLock>& info) { return info.param.name; });

// ---------------------------------------------------------------- two copies side by side

// Two copies of the program, each saving its own document of neighbouring numbers again and
// again for a few seconds on the firm's InnoDB tables, see every save go through.
TEST_F(StoredDocument, TwoCopiesSavingNeighbouringNumbersSideBySideSeeNoFailure) {
    StoreOld(Window::Invoice);
    ASSERT_FALSE(HasFatalFailure());
    for (const char* number : {"D2-4", "D3-1"}) {
        std::string lines;
        for (int i = 1; i <= 10; ++i) {
            char code[8];
            std::snprintf(code, sizeof code, "P%02d", i);
            lines += std::string(i > 1 ? "," : "") + "('" + code + "','2014-03-05',2,'" + number + "'," +
                     std::to_string(i) + ",18,'TL',1,10,'120.01',0,1)";
        }
        link_->Exec(std::string("INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,Irsaliye,Dvz,DvKur) VALUES ('") + number +
                    "',2,'2014-03-05','120.01','OLD','TL',1)");
        link_->Exec("INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk,DvKur) VALUES " + lines);
    }
    // Without the key on (FatNo, Ftp), as a firm made before it was added: each save's deletes
    // read the whole line table, the harshest case for two users' locks.
    link_->Exec("ALTER TABLE kvrtm DROP KEY FatNoFtp");
    std::vector<FILE*> copies;
    for (const char* number : {"D2-4", "D3-1"}) {
        const std::string job = "0 2 4 " + firm_.period + " " + firm_.code + " " + number;
        const std::string command = "VELMO_SECOND_USER_JOB='" + job + "' exec /proc/" + std::to_string(getpid()) +
                                    "/exe 2>&1";
        copies.push_back(popen(command.c_str(), "r"));
        ASSERT_NE(copies.back(), nullptr);
    }
    for (FILE* copy : copies) {
        std::string output;
        std::array<char, 512> buffer;
        while (std::fgets(buffer.data(), buffer.size(), copy))
            output += buffer.data();
        const int status = pclose(copy);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        int saves = -1, failures = -1;
        const auto at = output.find("saves ");
        ASSERT_NE(at, std::string::npos) << output;
        std::istringstream(output.substr(at + 6)) >> saves;
        const auto f = output.find("failures ");
        ASSERT_NE(f, std::string::npos) << output;
        std::istringstream(output.substr(f + 9)) >> failures;
        EXPECT_GT(saves, 10) << output;
        EXPECT_EQ(failures, 0) << output;
    }
    for (const char* number : {"D2-4", "D3-1"})
        EXPECT_EQ(link_->Scalar(std::string("SELECT COUNT(*) FROM kvrtm WHERE FatNo='") + number + "'"), "10");
}

// The second copy's work for the side-by-side test: the invoice `number` opened, its note
// changed and saved again and again for `seconds`; the count of saves and of failures printed.
int SaveRepeatedly(const std::string& number, int seconds) {
    uitest::ModalDriver driver;
    driver.On<TEv_Sec>([&](TEv_Sec& d) {
        d.Ev_No->SetText(number);
        d.E_Tipi->SetItemIndex(0);  // "Alış"
        uitest::Press(*d.ButOk);
    });
    int saves = 0, failures = 0;
    driver.On<TFatGir>([&](TFatGir& w) {
        uitest::DoubleClickControl(*w.LabFTN);
        uitest::ScriptedMessageBoxes boxes;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
            w.Izh1->SetText("R" + std::to_string(i));
            boxes.Clear();
            uitest::Press(*w.But_Kaydet);
            if (boxes.Texts() == std::vector<std::string>{kSaved}) {
                ++saves;
            } else {
                ++failures;
                for (const std::string& text : boxes.Texts())
                    std::cout << "shown: " << text << "\n";
            }
        }
        uitest::CloseBox(w);
    });
    Main->ButFatGir->Click();
    std::cout << "saves " << saves << " failures " << failures << std::endl;
    return 0;
}

}  // namespace

// The second copy: logs in to the firm, does its work in the window, writes the boxes it was
// shown on stdout and ends with 0 (or is killed part way).
int RunSecondUserJob(const std::string& job) {
    std::istringstream in(job);
    int window = 0, work = 0, killAt = -1;
    std::string period, code;
    std::string number;
    in >> window >> work >> killAt >> period >> code >> number;
    apptest::EnsureProgramStarted();
    apptest::UseTestServer();
    if (apptest::LoginThroughDialog("admin", "1234", period, code) != 1) {
        std::cout << "login failed" << std::endl;
        return 3;
    }
    // Work 2: saves of one's own document for `killAt` seconds, side by side with another copy.
    if (work == 2) return SaveRepeatedly(number, killAt);
    uitest::ScriptedMessageBoxes boxes;
    if (killAt >= 0) KillBeforeStatement(killAt);
    DoWork(static_cast<Window>(window), static_cast<Work>(work));
    DM->ADOC1->OnStatement = nullptr;
    for (const std::string& text : boxes.Texts())
        std::cout << text << "\n";
    std::cout.flush();
    return 0;
}
