// Two users on one document, for each document window: a second link holding the document's
// lock, a second user saving or deleting at the first line the window's save writes, the
// window saving, deleting or opening while a second user (a thread, or a process of its own)
// is half way through its save, and the window's own hold of the lock, from its first
// statement to the box that ends its work. A stored document is compared as its first note and its line
// codes, "note: code,code", "" when nothing is stored: a mix of two users' saves, or lines
// without their header, shows there at once. Also: a second user's save or delete between the
// window's open and its own save or delete, which the window asks about before it overwrites
// it; and an open that fails because the window's link was killed.
#pragma once

#include <gtest/gtest.h>

#include <mysql.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/ado_fat.h"
#include "business/document_lock.h"
#include "business/document_save.h"
#include "platform/ui/dialogs.h"
#include "tests/app/app_session.h"
#include "tests/app/logged_in_firm.h"
#include "tests/app/server_link.h"
#include "tests/business/second_user.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace locktest {

inline const char* const kSaveRefused =
    "Bu evrak başka bir yerde kaydediliyor veya siliniyor; Kayıt yapılamadı, biraz sonra yeniden deneyin !";
inline const char* const kDeleteRefused =
    "Bu evrak başka bir yerde kaydediliyor veya siliniyor; Evrak Silme yapılamadı, biraz sonra yeniden deneyin !";
inline const char* const kChangedSinceOpened =
    "Bu evrak siz açtıktan sonra başka bir yerde değiştirildi. Yine de kaydedilsin mi ?";
inline const char* const kOpenRefused =
    "Bu evrak başka bir yerde kaydediliyor veya siliniyor; Evrak açılamadı, biraz sonra yeniden deneyin !";

// What a window's test tells the scenarios about driving that window.
struct WindowUse {
    int ftp = 0;                 // the header's type, whose lock the window takes
    std::vector<int> lineTypes;  // the types of its lines
    std::string number;
    // Shows the window from the main window, runs the steps in it and closes it.
    std::function<void(const std::function<void()>&)> run;
    // Opens `number` in the window from elsewhere (the pending document), runs the steps, closes it.
    std::function<void(const std::function<void()>&)> runFromElsewhere;
    std::function<void()> choose;                          // the user picks `number` in the window's dialog
    std::function<void(const std::string&)> chooseNumber;  // ... or another number
    // What a user gives a new document before "&Kaydet": the firm (where the window has one)
    // and lines OLD-1 and OLD-2, picked as a user picks them.
    std::function<void()> fillNew;
    std::string saveRefusedWithoutNumber;          // the box of "&Kaydet" with no number chosen
    std::function<void(const std::string&)> note;  // types the first note
    std::function<void()> save;                    // "&Kaydet"
    std::function<void()> erase;                   // "Evrak &Sil" (the question answered Yes)
    std::function<std::string()> shown;            // what the window shows, as a stored document reads
    std::function<std::string()> numberShown;      // the number box
};

enum class Action { Save, Delete, Open, OpenFromElsewhere };

// How a window's save or delete ends.
enum class Outcome { Saved, SaveFailed, Deleted };

inline std::string ActionName(Action a) {
    switch (a) {
        case Action::Save: return "Save";
        case Action::Delete: return "Delete";
        case Action::Open: return "Open";
        case Action::OpenFromElsewhere: return "OpenFromElsewhere";
    }
    return "";
}

inline void PrintTo(Action a, std::ostream* out) { *out << ActionName(a); }

// Names of the parameterised cases.
inline std::string CaseName(const ::testing::TestParamInfo<Action>& info) { return ActionName(info.param); }
inline std::string OutcomeName(Outcome o) {
    return o == Outcome::Saved ? "Saved" : o == Outcome::SaveFailed ? "SaveFailed" : "Deleted";
}
inline void PrintTo(Outcome o, std::ostream* out) { *out << OutcomeName(o); }
inline std::string CaseName(const ::testing::TestParamInfo<Outcome>& info) { return OutcomeName(info.param); }
inline std::string CaseName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "SecondUserDeletes" : "SecondUserSaves";
}
inline std::string CaseName(const ::testing::TestParamInfo<std::tuple<Action, bool>>& info) {
    return ActionName(std::get<0>(info.param)) + (std::get<1>(info.param) ? "BesideAProcess" : "BesideAThread");
}

// A shown document with its line codes in alphabetical order: a window may list the lines in
// the order the server returns them, which a save in between changes.
inline std::string InCodeOrder(const std::string& shown) {
    const size_t colon = shown.find(": ");
    if (colon == std::string::npos) return shown;
    std::vector<std::string> codes;
    std::istringstream in(shown.substr(colon + 2));
    for (std::string code; std::getline(in, code, ',');)
        codes.push_back(code);
    std::sort(codes.begin(), codes.end());
    std::string text = shown.substr(0, colon + 2);
    for (size_t i = 0; i < codes.size(); ++i)
        text += (i ? "," : "") + codes[i];
    return text;
}

// What a second user does between the window's open and the window's save or delete.
enum class Meanwhile { Saves, Deletes };

inline void PrintTo(Meanwhile m, std::ostream* out) {
    *out << (m == Meanwhile::Saves ? "SecondUserSaves" : "SecondUserDeletes");
}

// How the window came to the open that fails: shown with nothing open, with another document
// open, or opened on the document from elsewhere.
enum class OpenRoad { NothingOpen, AnotherDocumentOpen, FromElsewhere };

inline std::string OpenRoadName(OpenRoad r) {
    return r == OpenRoad::NothingOpen           ? "NothingOpen"
           : r == OpenRoad::AnotherDocumentOpen ? "AnotherDocumentOpen"
                                                : "FromElsewhere";
}

inline void PrintTo(OpenRoad r, std::ostream* out) { *out << OpenRoadName(r); }

class TwoUsers {
public:
    TwoUsers(WindowUse use, ServerLink& link, std::string database)
        : use_(std::move(use)), link_(link), database_(std::move(database)) {
        const TestServerAddress s = apptest::Server();
        server_ = {s.host, s.port, s.user, s.password};
        // The lines' products are services: no stock check stands between them and a save.
        for (const char* code : {"OLD-1", "OLD-2", "B-1", "B-2"})
            link_.Exec(std::string("INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi,KDV,Fiyat,Lira) VALUES ('") + code +
                       "','Hizmet','AD',4,18,1,'TL')");
    }

    const ServerAddress& Server() const { return server_; }

    std::string Stored() {
        std::string types;
        for (int t : use_.lineTypes)
            types += (types.empty() ? "" : ",") + std::to_string(t);
        const std::string n = "'" + use_.number + "'";
        const auto headers = link_.Rows("SELECT Irsaliye FROM kvrtn WHERE Fatura=" + n +
                                        " AND Ftp=" + std::to_string(use_.ftp));
        const auto lines = link_.Rows("SELECT Cins FROM kvrtm WHERE FatNo=" + n + " AND Ftp IN (" + types +
                                      ") ORDER BY Ftp DESC, Sr");
        if (headers.empty() && lines.empty()) return "";
        std::string text;
        for (const auto& h : headers)
            text += (text.empty() ? "" : "+") + h[0].value_or("NULL");
        text += ":";
        for (size_t i = 0; i < lines.size(); ++i)
            text += (i ? "," : " ") + lines[i][0].value_or("NULL");
        return text;
    }

    // The document as an earlier save left it: "OLD: OLD-1,OLD-2".
    void StoreOld() {
        auto link = OpenLink(server_, database_);
        ASSERT_TRUE(SaveUnderLock(*link, use_.ftp, use_.number, "OLD"));
        ASSERT_EQ(Stored(), "OLD: OLD-1,OLD-2");
    }

    // Every stored row of every document, every column.
    std::vector<std::vector<std::optional<std::string>>> AllRows() {
        auto rows = link_.Rows("SELECT * FROM kvrtn ORDER BY Fatura, Ftp");
        for (auto& row : link_.Rows("SELECT * FROM kvrtm ORDER BY FatNo, Ftp, Sr, Cins"))
            rows.push_back(std::move(row));
        return rows;
    }

    // The window's link is killed from another link (the server has let it go on return).
    void KillWindowLink() {
        ASSERT_NE(DM->ADOC1->Handle(), nullptr);
        const std::string id = std::to_string(mysql_thread_id(DM->ADOC1->Handle()));
        link_.Exec("KILL CONNECTION " + id);
        for (int i = 0; i < 200; ++i) {
            if (link_.Scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" + id) == "0") return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << "the server kept connection " << id;
    }

    // The window's link drops between the document's lock and the first read of it, as the window
    // opens a stored document (F-1) picked by the user with another document (F-2) open in the
    // window or with nothing, or given to the window from elsewhere (a drop before the lock is
    // mended by the lock's read connecting again; after it, the lock is gone with the link): the
    // open fails and says so in Turkish, and the window is left as a refused open leaves it, so
    // that a firm picked, lines added and "&Kaydet" write nothing over either document.
    void OpenFailsWithTheLinkGone(OpenRoad road) {
        const bool anotherOpenBefore = road == OpenRoad::AnotherDocumentOpen;
        StoreOld();
        {
            auto other = OpenLink(server_, database_);
            ASSERT_TRUE(SaveUnderLock(*other, use_.ftp, "F-2", "B"));
        }
        const auto before = AllRows();
        uitest::ScriptedMessageBoxes boxes;
        std::string shownBefore, shownAfter, numberAfter;
        auto afterTheOpen = [&] {
            shownAfter = use_.shown();
            numberAfter = use_.numberShown();
            use_.fillNew();
            use_.save();
        };
        bool killed = false;
        bool locked = false;
        // The first read after the document's lock is taken is the read of the stored document.
        auto killAtTheFirstRead = [&] {
            DM->ADOC1->OnStatement = [&](const std::string& sql) {
                if (!killed && locked) {
                    killed = true;
                    KillWindowLink();
                }
                if (sql.find("GET_LOCK(") != std::string::npos) locked = true;
            };
        };
        if (road == OpenRoad::FromElsewhere) {
            killAtTheFirstRead();
            use_.runFromElsewhere(afterTheOpen);
        } else {
            use_.run([&] {
                if (anotherOpenBefore) {
                    use_.chooseNumber("F-2");
                    shownBefore = InCodeOrder(use_.shown());
                }
                killAtTheFirstRead();
                use_.choose();
                afterTheOpen();
            });
        }
        DM->ADOC1->OnStatement = nullptr;
        EXPECT_TRUE(killed);
        if (anotherOpenBefore) {
            EXPECT_EQ(shownBefore, "B: B-1,B-2");
        }
        EXPECT_EQ(shownAfter, ": ");
        EXPECT_EQ(numberAfter, "");
        const std::vector<std::string> texts = boxes.Texts();
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts.front().rfind("SQL Error: ", 0), 0u) << texts.front();
        const std::string advice = std::string("\n") + kLostLinkAdvice;
        EXPECT_EQ(texts.front().substr(texts.front().size() - std::min(texts.front().size(), advice.size())), advice);
        EXPECT_EQ(texts.back(), use_.saveRefusedWithoutNumber);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("Kayıt işlemi tamamlandı !")), 0);
        EXPECT_EQ(AllRows(), before);
    }

    // The second user (a process of its own) saves or deletes the document the window has open;
    // the window's save or delete then asks before it overwrites that: Hayır writes nothing and
    // keeps what the window shows, Evet writes the window's document (or deletes it).
    void ChangedSinceOpened(Action action, Meanwhile meanwhile, bool yes) {
        StoreOld();
        uitest::ScriptedMessageBoxes boxes;
        if (action == Action::Delete) boxes.Answer(IDYES);  // "Bu Evrak kayıtlardan silinsin mi ?"
        boxes.Answer(yes ? IDYES : IDNO);
        std::string shown, number, storedBetween;
        use_.run([&] {
            use_.choose();
            use_.note("mine");
            SecondUser(meanwhile);
            storedBetween = Stored();
            action == Action::Save ? use_.save() : use_.erase();
            shown = InCodeOrder(use_.shown());
            number = use_.numberShown();
        });
        const std::string second = meanwhile == Meanwhile::Saves ? "B: B-1,B-2" : "";
        EXPECT_EQ(storedBetween, second);
        std::vector<std::string> expected;
        if (action == Action::Delete) expected.push_back("Bu Evrak kayıtlardan silinsin mi ?");
        expected.push_back(kChangedSinceOpened);
        if (yes)
            expected.push_back(action == Action::Save ? "Kayıt işlemi tamamlandı !"
                                                      : "Evrak Silme işlemi tamamlandı !");
        ASSERT_EQ(boxes.Texts(), expected);
        const MessageBoxRequest& question = boxes.Shown()[action == Action::Delete ? 1 : 0];
        EXPECT_EQ(question.caption, kDocumentWarning);
        EXPECT_EQ(question.flags & MB_TYPEMASK, static_cast<unsigned>(MB_YESNO));
        if (!yes) {
            EXPECT_EQ(Stored(), second);
            EXPECT_EQ(shown, "mine: OLD-1,OLD-2");
            EXPECT_EQ(number, use_.number);
        } else {
            EXPECT_EQ(Stored(), action == Action::Save ? "mine: OLD-1,OLD-2" : "");
        }
    }

    // The window starts a new document under a number nothing is stored under; before its save
    // a second user stores a document of that number: the window asks.
    void WrittenMeanwhileUnderANewNumber(bool yes) {
        uitest::ScriptedMessageBoxes boxes;
        boxes.Answer(yes ? IDYES : IDNO);
        std::string shownAtOpen;
        use_.run([&] {
            use_.choose();
            shownAtOpen = use_.shown();
            use_.fillNew();
            use_.note("mine");
            SecondUser(Meanwhile::Saves);
            use_.save();
        });
        EXPECT_EQ(shownAtOpen, ": ");
        std::vector<std::string> expected{kChangedSinceOpened};
        if (yes) expected.push_back("Kayıt işlemi tamamlandı !");
        EXPECT_EQ(boxes.Texts(), expected);
        EXPECT_EQ(Stored(), yes ? "mine: OLD-1,OLD-2" : "B: B-1,B-2");
    }

    // A user alone is never asked: a stored document saved twice and then deleted, and a new
    // one saved twice, deleted and saved again.
    void AloneNeverAsked(bool newDocument) {
        if (!newDocument) StoreOld();
        uitest::ScriptedMessageBoxes boxes;
        std::vector<std::string> stored;
        use_.run([&] {
            use_.choose();
            if (newDocument) use_.fillNew();
            use_.note("first");
            use_.save();
            stored.push_back(Stored());
            use_.note("second");
            use_.save();
            stored.push_back(Stored());
            use_.erase();
            stored.push_back(Stored());
            if (newDocument) {
                use_.fillNew();
                use_.note("third");
                use_.save();
                stored.push_back(Stored());
            }
        });
        std::vector<std::string> expectedTexts{"Kayıt işlemi tamamlandı !", "Kayıt işlemi tamamlandı !",
                                               "Bu Evrak kayıtlardan silinsin mi ?", "Evrak Silme işlemi tamamlandı !"};
        std::vector<std::string> expectedStored{"first: OLD-1,OLD-2", "second: OLD-1,OLD-2", ""};
        if (newDocument) {
            expectedTexts.push_back("Kayıt işlemi tamamlandı !");
            expectedStored.push_back("third: OLD-1,OLD-2");
        }
        EXPECT_EQ(boxes.Texts(), expectedTexts);
        EXPECT_EQ(stored, expectedStored);
    }

    // Another user's link holds the document's lock while the window saves, deletes or opens:
    // the window says so and writes nothing; an open shows nothing and keeps no number.
    void HeldByAnother(Action action) {
        StoreOld();
        auto other = OpenLink(server_, database_);
        std::unique_ptr<DocumentLock> held;
        auto hold = [&] {
            held = std::make_unique<DocumentLock>(other.get(), use_.ftp, use_.number, 0);
            ASSERT_TRUE(held->Held());
        };
        uitest::ScriptedMessageBoxes boxes;
        std::string shownAfter, numberAfter, shownOnceFree;
        auto steps = [&] {
            if (action == Action::Save || action == Action::Delete) {
                use_.choose();
                use_.note("mine");
                hold();
                action == Action::Save ? use_.save() : use_.erase();
            } else if (action == Action::Open) {
                hold();
                use_.choose();
            }
            shownAfter = InCodeOrder(use_.shown());
            numberAfter = use_.numberShown();
            if (action == Action::Open) {
                held.reset();
                use_.choose();
                shownOnceFree = InCodeOrder(use_.shown());
            }
        };
        if (action == Action::OpenFromElsewhere) {
            hold();
            use_.runFromElsewhere(steps);
        } else {
            use_.run(steps);
        }
        held.reset();
        std::vector<std::string> expected;
        switch (action) {
            case Action::Save: expected = {kSaveRefused}; break;
            case Action::Delete: expected = {"Bu Evrak kayıtlardan silinsin mi ?", kDeleteRefused}; break;
            default: expected = {kOpenRefused}; break;
        }
        EXPECT_EQ(boxes.Texts(), expected);
        EXPECT_EQ(boxes.Captions(), std::vector<std::string>(expected.size(), kDocumentWarning));
        EXPECT_EQ(Stored(), "OLD: OLD-1,OLD-2");
        if (action == Action::Save || action == Action::Delete) {
            EXPECT_EQ(shownAfter, "mine: OLD-1,OLD-2");
            EXPECT_EQ(numberAfter, use_.number);
        } else {
            EXPECT_EQ(shownAfter, ": ");
            EXPECT_EQ(numberAfter, "");
        }
        if (action == Action::Open) {
            EXPECT_EQ(shownOnceFree, "OLD: OLD-1,OLD-2");
        }
    }

    // While the window's save writes its first line, a second user saves (or deletes) the same
    // document: the second user waits for the window's save and then does all of its own.
    void SecondUserAtTheFirstLine(bool secondDeletes) {
        StoreOld();
        std::unique_ptr<SecondUserThread> second;
        DM->ADOC1->OnStatement = [&](const std::string& sql) {
            if (second || sql.rfind("INSERT INTO kvrtm", 0) != 0) return;
            const int ftp = use_.ftp;
            const std::string number = use_.number;
            second = std::make_unique<SecondUserThread>(server_, database_, [=](TDbConnection& link) {
                return secondDeletes ? DeleteUnderLock(link, ftp, number) : SaveUnderLock(link, ftp, number, "B");
            });
            // Time enough for the second user to do all of its work, were it let in.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
        };
        uitest::ScriptedMessageBoxes boxes;
        use_.run([&] {
            use_.choose();
            use_.note("mine");
            use_.save();
        });
        DM->ADOC1->OnStatement = nullptr;
        ASSERT_TRUE(second);
        EXPECT_TRUE(second->Done());
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Kayıt işlemi tamamlandı !"});
        EXPECT_EQ(Stored(), secondDeletes ? "" : "B: B-1,B-2");
    }

    // A second user is half way through its save (header in, old lines gone, new lines not yet)
    // when the window saves, deletes or opens the document: the window waits for the second
    // user's save to end, then does all of its own, or shows the second user's whole document.
    void WindowDuringSecondUsersSave(Action action, bool secondInItsOwnProcess) {
        StoreOld();
        std::unique_ptr<SecondUserSave> second;
        auto startSecond = [&] {
            constexpr int kPauseMs = 1500;
            second = secondInItsOwnProcess
                         ? StartSaveInProcess(VELMO_DOCUMENT_LOCK_USER, database_, use_.ftp, use_.number, "B", kPauseMs)
                         : StartSaveInThread(server_, database_, use_.ftp, use_.number, "B", kPauseMs);
            ASSERT_TRUE(second->HeaderWritten());
        };
        uitest::ScriptedMessageBoxes boxes;
        std::string shown;
        use_.run([&] {
            if (action == Action::Open) {
                startSecond();
                use_.choose();
            } else {
                use_.choose();
                use_.note("mine");
                startSecond();
                action == Action::Save ? use_.save() : use_.erase();
            }
            shown = InCodeOrder(use_.shown());
        });
        ASSERT_TRUE(second);
        EXPECT_TRUE(second->Saved());
        // The second user's save came after the window's open: the window asks before it writes
        // over it, and the user answers Evet.
        switch (action) {
            case Action::Save:
                EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{kChangedSinceOpened, "Kayıt işlemi tamamlandı !"}));
                EXPECT_EQ(Stored(), "mine: OLD-1,OLD-2");
                break;
            case Action::Delete:
                EXPECT_EQ(boxes.Texts(),
                          (std::vector<std::string>{"Bu Evrak kayıtlardan silinsin mi ?", kChangedSinceOpened,
                                                    "Evrak Silme işlemi tamamlandı !"}));
                EXPECT_EQ(Stored(), "");
                break;
            default:
                EXPECT_TRUE(boxes.Texts().empty());
                EXPECT_EQ(shown, "B: B-1,B-2");
                EXPECT_EQ(Stored(), "B: B-1,B-2");
                break;
        }
    }

    // The window holds the document's lock while its statements run, and has let it go when it
    // shows how the save or delete ended, also when a statement failed: a second user is not
    // kept waiting on a box.
    void HeldOnlyWhileWriting(Outcome outcome) {
        StoreOld();
        if (outcome == Outcome::SaveFailed)
            link_.Exec(
                "CREATE TRIGGER refuse_old2 BEFORE INSERT ON kvrtm FOR EACH ROW "
                "IF NEW.Cins = 'OLD-2' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'satır reddedildi'; "
                "END IF");
        auto other = OpenLink(server_, database_);
        auto othersCanTakeIt = [&] { return DocumentLock(other.get(), use_.ftp, use_.number, 0).Held(); };
        const char* firstWrite = outcome == Outcome::Deleted ? "delete from" : "INSERT INTO kvrtm";
        std::vector<bool> takenWhileWriting;
        DM->ADOC1->OnStatement = [&](const std::string& sql) {
            if (takenWhileWriting.empty() && sql.rfind(firstWrite, 0) == 0)
                takenWhileWriting.push_back(othersCanTakeIt());
        };
        std::vector<std::string> texts;
        std::vector<bool> freeAtBox;
        const MessageBoxHook previous = SetMessageBoxHook([&](const MessageBoxRequest& box) {
            texts.push_back(box.text);
            freeAtBox.push_back(othersCanTakeIt());
            return (box.flags & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
        });
        use_.run([&] {
            use_.choose();
            use_.note("mine");
            outcome == Outcome::Deleted ? use_.erase() : use_.save();
        });
        SetMessageBoxHook(previous);
        DM->ADOC1->OnStatement = nullptr;
        if (outcome == Outcome::SaveFailed) link_.Exec("DROP TRIGGER refuse_old2");
        EXPECT_EQ(takenWhileWriting, std::vector<bool>{false});
        ASSERT_FALSE(texts.empty());
        switch (outcome) {
            case Outcome::Saved: EXPECT_EQ(texts.back(), "Kayıt işlemi tamamlandı !"); break;
            case Outcome::SaveFailed:
                // The firm's tables keep transactions: the refused line took the save back whole.
                EXPECT_NE(texts.back().find("\nKayıt tamamlanamadı: hiçbir şey kaydedilmedi, kayıtlı evrak olduğu "
                                            "gibi duruyor !"),
                          std::string::npos)
                    << texts.back();
                break;
            case Outcome::Deleted: EXPECT_EQ(texts.back(), "Evrak Silme işlemi tamamlandı !"); break;
        }
        EXPECT_TRUE(freeAtBox.back());
    }

private:
    // A second user, in a process of its own, saves the document as "B" or deletes it.
    void SecondUser(Meanwhile meanwhile) {
        if (meanwhile == Meanwhile::Saves) {
            const auto second = StartSaveInProcess(VELMO_DOCUMENT_LOCK_USER, database_, use_.ftp, use_.number, "B", 0);
            ASSERT_TRUE(second->Saved());
        } else {
            ASSERT_TRUE(DeleteInProcess(VELMO_DOCUMENT_LOCK_USER, database_, use_.ftp, use_.number));
        }
    }

    WindowUse use_;
    ServerLink& link_;
    std::string database_;
    ServerAddress server_;
};

// A logged-in firm whose document window is driven beside a second user: the set-up starts
// the window driver (StartWindows) and hands the window's use to TwoUsers; any box no step
// expected fails the test.
class TwoUsersWindowTest : public apptest::LoggedInFirmTest {
protected:
    void TearDown() override {
        users_.reset();
        LoggedInFirmTest::TearDown();
    }

    // Shows window W through `show` and runs `steps` in it, then closes it.
    template <class W>
    void InWindow(const std::function<void()>& steps, const std::function<void()>& show) {
        driver_->On<W>([&](W& w) {
            steps();
            uitest::CloseBox(w);
        });
        show();
    }

    std::unique_ptr<TwoUsers> users_;
};

}  // namespace locktest
