// Two users on one document, for each document window: a second link holding the document's
// lock, a second user saving or deleting at the first line the window's save writes, the
// window saving, deleting or opening while a second user (a thread, or a process of its own)
// is half way through its save, and the window's own hold of the lock, from its first
// statement to the box that ends its work. A stored document is compared as its first note and its line
// codes, "note: code,code", "" when nothing is stored: a mix of two users' saves, or lines
// without their header, shows there at once.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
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
inline const char* const kOpenRefused =
    "Bu evrak başka bir yerde kaydediliyor veya siliniyor; Evrak açılamadı, biraz sonra yeniden deneyin !";

// What a window's test tells the scenarios about driving that window.
struct WindowUse {
    int ftp = 0;                // the header's type, whose lock the window takes
    std::vector<int> lineTypes; // the types of its lines
    std::string number;
    // Shows the window from the main window, runs the steps in it and closes it.
    std::function<void(const std::function<void()>&)> run;
    // Opens `number` in the window from elsewhere (the pending document), runs the steps, closes it.
    std::function<void(const std::function<void()>&)> runFromElsewhere;
    std::function<void()> choose;                  // the user picks `number` in the window's dialog
    std::function<void(const std::string&)> note;  // types the first note
    std::function<void()> save;                    // "&Kaydet"
    std::function<void()> erase;                   // "Evrak &Sil" (the question answered Yes)
    std::function<std::string()> shown;            // what the window shows, as a stored document reads
    std::function<std::string()> numberShown;     // the number box
};

enum class Action { Save, Delete, Open, OpenFromElsewhere };

// How a window's save or delete ends.
enum class Outcome { Saved, SaveFailed, Deleted };

inline std::string ActionName(Action a)
{
    switch (a) {
    case Action::Save: return "Save";
    case Action::Delete: return "Delete";
    case Action::Open: return "Open";
    case Action::OpenFromElsewhere: return "OpenFromElsewhere";
    }
    return "";
}

inline void PrintTo(Action a, std::ostream* out)
{
    *out << ActionName(a);
}

// Names of the parameterised cases.
inline std::string CaseName(const ::testing::TestParamInfo<Action>& info)
{
    return ActionName(info.param);
}
inline std::string OutcomeName(Outcome o)
{
    return o == Outcome::Saved ? "Saved" : o == Outcome::SaveFailed ? "SaveFailed" : "Deleted";
}
inline void PrintTo(Outcome o, std::ostream* out)
{
    *out << OutcomeName(o);
}
inline std::string CaseName(const ::testing::TestParamInfo<Outcome>& info)
{
    return OutcomeName(info.param);
}
inline std::string CaseName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "SecondUserDeletes" : "SecondUserSaves";
}
inline std::string CaseName(const ::testing::TestParamInfo<std::tuple<Action, bool>>& info)
{
    return ActionName(std::get<0>(info.param)) + (std::get<1>(info.param) ? "BesideAProcess" : "BesideAThread");
}

// A shown document with its line codes in alphabetical order: a window may list the lines in
// the order the server returns them, which a save in between changes.
inline std::string InCodeOrder(const std::string& shown)
{
    const size_t colon = shown.find(": ");
    if (colon == std::string::npos)
        return shown;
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

class TwoUsers {
public:
    TwoUsers(WindowUse use, ServerLink& link, std::string database)
        : use_(std::move(use)), link_(link), database_(std::move(database))
    {
        const TestServerAddress s = apptest::Server();
        server_ = {s.host, s.port, s.user, s.password};
        // The lines' products are services: no stock check stands between them and a save.
        for (const char* code : {"OLD-1", "OLD-2", "B-1", "B-2"})
            link_.Exec(std::string("INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi,KDV,Fiyat,Lira) VALUES ('") + code +
                       "','Hizmet','AD',4,18,1,'TL')");
    }

    const ServerAddress& Server() const { return server_; }

    std::string Stored()
    {
        std::string types;
        for (int t : use_.lineTypes)
            types += (types.empty() ? "" : ",") + std::to_string(t);
        const std::string n = "'" + use_.number + "'";
        const auto headers = link_.Rows("SELECT Irsaliye FROM kvrtn WHERE Fatura=" + n +
                                        " AND Ftp=" + std::to_string(use_.ftp));
        const auto lines = link_.Rows("SELECT Cins FROM kvrtm WHERE FatNo=" + n + " AND Ftp IN (" + types +
                                      ") ORDER BY Ftp DESC, Sr");
        if (headers.empty() && lines.empty())
            return "";
        std::string text;
        for (const auto& h : headers)
            text += (text.empty() ? "" : "+") + h[0].value_or("NULL");
        text += ":";
        for (size_t i = 0; i < lines.size(); ++i)
            text += (i ? "," : " ") + lines[i][0].value_or("NULL");
        return text;
    }

    // The document as an earlier save left it: "OLD: OLD-1,OLD-2".
    void StoreOld()
    {
        auto link = OpenLink(server_, database_);
        ASSERT_TRUE(SaveUnderLock(*link, use_.ftp, use_.number, "OLD"));
        ASSERT_EQ(Stored(), "OLD: OLD-1,OLD-2");
    }

    // Another user's link holds the document's lock while the window saves, deletes or opens:
    // the window says so and writes nothing; an open shows nothing and keeps no number.
    void HeldByAnother(Action action)
    {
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
    void SecondUserAtTheFirstLine(bool secondDeletes)
    {
        StoreOld();
        std::unique_ptr<SecondUserThread> second;
        DM->ADOC1->OnStatement = [&](const std::string& sql) {
            if (second || sql.rfind("insert into kvrtm", 0) != 0)
                return;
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
    void WindowDuringSecondUsersSave(Action action, bool secondInItsOwnProcess)
    {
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
        switch (action) {
        case Action::Save:
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Kayıt işlemi tamamlandı !"});
            EXPECT_EQ(Stored(), "mine: OLD-1,OLD-2");
            break;
        case Action::Delete:
            EXPECT_EQ(boxes.Texts(),
                      (std::vector<std::string>{"Bu Evrak kayıtlardan silinsin mi ?", "Evrak Silme işlemi tamamlandı !"}));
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
    void HeldOnlyWhileWriting(Outcome outcome)
    {
        StoreOld();
        if (outcome == Outcome::SaveFailed)
            link_.Exec("CREATE TRIGGER refuse_old2 BEFORE INSERT ON kvrtm FOR EACH ROW "
                       "IF NEW.Cins = 'OLD-2' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'satır reddedildi'; "
                       "END IF");
        auto other = OpenLink(server_, database_);
        auto othersCanTakeIt = [&] { return DocumentLock(other.get(), use_.ftp, use_.number, 0).Held(); };
        const char* firstWrite = outcome == Outcome::Deleted ? "delete from" : "insert into kvrtm";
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
        if (outcome == Outcome::SaveFailed)
            link_.Exec("DROP TRIGGER refuse_old2");
        EXPECT_EQ(takenWhileWriting, std::vector<bool>{false});
        ASSERT_FALSE(texts.empty());
        switch (outcome) {
        case Outcome::Saved: EXPECT_EQ(texts.back(), "Kayıt işlemi tamamlandı !"); break;
        case Outcome::SaveFailed:
            EXPECT_NE(texts.back().find("eksik kalmış olabilir"), std::string::npos) << texts.back();
            break;
        case Outcome::Deleted: EXPECT_EQ(texts.back(), "Evrak Silme işlemi tamamlandı !"); break;
        }
        EXPECT_TRUE(freeAtBox.back());
    }

private:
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
    void StartWindows()
    {
        unexpectedBoxes_ = std::make_unique<uitest::ScriptedMessageBoxes>();
        driver_ = std::make_unique<uitest::ModalDriver>();
    }

    void TearDown() override
    {
        if (unexpectedBoxes_)
            for (const MessageBoxRequest& box : unexpectedBoxes_->Shown())
                ADD_FAILURE() << "unexpected message box: " << box.text;
        users_.reset();
        driver_.reset();
        unexpectedBoxes_.reset();
        LoggedInFirmTest::TearDown();
    }

    // Shows window W through `show` and runs `steps` in it, then closes it.
    template <class W>
    void InWindow(const std::function<void()>& steps, const std::function<void()>& show)
    {
        driver_->On<W>([&](W& w) {
            steps();
            uitest::CloseBox(w);
        });
        show();
    }

    std::unique_ptr<uitest::ScriptedMessageBoxes> unexpectedBoxes_;
    std::unique_ptr<uitest::ModalDriver> driver_;
    std::unique_ptr<TwoUsers> users_;
};

}  // namespace locktest
