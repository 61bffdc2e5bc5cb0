// The document lock against the test server, with two links as two users of one firm would
// have: which numbers share a lock, how long a refused user waits, a link taking its own lock
// again, the release on every path, and the server's NULL answer.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "business/document_lock.h"
#include "business/document_save.h"
#include "tests/business/second_user.h"
#include "tests/support/db/test_database.h"
#include "tests/support/ui/dialog_scripts.h"

namespace {

using velmo::testdb::TestDatabase;

class DocumentLockTest : public ::testing::Test {
protected:
    std::unique_ptr<TDbConnection> Link(const std::string& database = "") {
        const auto& s = db_.Settings();
        return locktest::OpenLink({s.host, s.port, s.user, s.password}, database.empty() ? db_.Name() : database);
    }

    // Whether `second` finds the lock that `first` holds taken.
    bool Shared(int ftpA, const std::string& a, int ftpB, const std::string& b, const std::string& databaseB = "") {
        const DocumentLock held(one_.get(), ftpA, a, 0);
        EXPECT_TRUE(held.Held());
        auto other = databaseB.empty() ? nullptr : Link(databaseB);
        const DocumentLock tried(other ? other.get() : two_.get(), ftpB, b, 0);
        return !tried.Held();
    }

    TestDatabase db_;
    std::unique_ptr<TDbConnection> one_ = Link();
    std::unique_ptr<TDbConnection> two_ = Link();
};

// A lock is shared exactly when the deletes of one save would reach the other's stored rows:
// the server's own comparison of the number column decides.
TEST_F(DocumentLockTest, NumbersShareALockExactlyWhenTheServerTakesThemForOneDocument) {
    db_.Execute("CREATE TABLE n (Fatura char(14)) ENGINE=MyISAM DEFAULT CHARSET=latin5");
    const struct {
        std::string a, b;
    } cases[] = {
        {"F-100", "F-100"},   {"F-100", "f-100"}, {"F-100", "F-100  "}, {"F-100", " F-100"},
        {"F-100", "F-101"},   {"şiş", "ŞİŞ"},     {"ıi", "II"},         {"ıi", "Iİ"},
        {"O'N\\1", "o'n\\1"}, {"O'N\\1", "O'N1"}, {"ç-1", "c-1"},       {"A%", "A_"},
    };
    for (const auto& c : cases) {
        db_.Execute("DELETE FROM n");
        db_.Execute("INSERT INTO n VALUES ('" + one_->EscapeString(c.a) + "')");
        const bool oneDocument = db_.Scalar("SELECT COUNT(*) FROM n WHERE Fatura='" + one_->EscapeString(c.b) + "'") ==
                                 "1";
        EXPECT_EQ(Shared(5, c.a, 5, c.b), oneDocument) << c.a << " / " << c.b;
    }
}

TEST_F(DocumentLockTest, AnotherTypeOrAnotherFirmIsAnotherDocument) {
    EXPECT_FALSE(Shared(5, "F-1", 2, "F-1"));
    EXPECT_FALSE(Shared(17, "F-1", 9, "F-1"));
    EXPECT_FALSE(Shared(5, "F-1", 5, "F-1", db_.CreateExtraDatabase()));
    EXPECT_TRUE(Shared(17, "F-1", 17, "F-1"));
}

TEST_F(DocumentLockTest, TheNameStaysWithinTheServersLimitWhateverTheNumber) {
    for (const std::string& number :
         {std::string(""), std::string(200, 'x'), std::string("ş") + std::string(100, 'y'), std::string("'\\\"%;--")}) {
        const int length = std::stoi(
            db_.Scalar("SELECT CHAR_LENGTH(" + DocumentLockNameSql(one_.get(), 5, number) + ")"));
        EXPECT_GT(length, 0);
        EXPECT_LE(length, 64) << number;
        EXPECT_TRUE(Shared(5, number, 5, number)) << number;
    }
    // Two long numbers that differ only at their end are two documents.
    EXPECT_FALSE(Shared(5, std::string(100, 'x') + "1", 5, std::string(100, 'x') + "2"));
}

TEST_F(DocumentLockTest, ARefusedUserWaitsTheGivenTimeAndNoLonger) {
    const DocumentLock held(one_.get(), 5, "F-1");
    const auto start = std::chrono::steady_clock::now();
    const DocumentLock tried(two_.get(), 5, "F-1", 0.4);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(tried.Held());
    EXPECT_GE(waited, 0.35);
    EXPECT_LT(waited, 3.0);
}

TEST_F(DocumentLockTest, AWaitingUserGetsTheLockWhenTheOtherLetsItGo) {
    auto held = std::make_unique<DocumentLock>(one_.get(), 5, "F-1");
    auto waiter = std::async(std::launch::async, [this] { return DocumentLock(two_.get(), 5, "F-1", 10).Held(); });
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    held.reset();
    EXPECT_TRUE(waiter.get());
}

TEST_F(DocumentLockTest, ALinkTakesItsOwnLockAgainAndEachTakeIsReleasedOnce) {
    {
        const DocumentLock outer(one_.get(), 5, "F-1", 0);
        {
            const DocumentLock inner(one_.get(), 5, "F-1", 0);
            EXPECT_TRUE(inner.Held());
        }
        // The inner release left the outer take in place.
        EXPECT_FALSE(DocumentLock(two_.get(), 5, "F-1", 0).Held());
    }
    EXPECT_TRUE(DocumentLock(two_.get(), 5, "F-1", 0).Held());
}

TEST_F(DocumentLockTest, TheLockIsReleasedWhenTheWorkUnderItRaisesAndByRelease) {
    EXPECT_THROW(
        {
            const DocumentLock lock(one_.get(), 5, "F-1");
            throw std::runtime_error("statement failed");
        },
        std::runtime_error);
    EXPECT_TRUE(DocumentLock(two_.get(), 5, "F-1", 0).Held());

    DocumentLock lock(one_.get(), 5, "F-2");
    lock.Release();
    EXPECT_FALSE(lock.Held());
    EXPECT_TRUE(DocumentLock(two_.get(), 5, "F-2", 0).Held());
    lock.Release();  // once only: a second call sends nothing
}

TEST_F(DocumentLockTest, ALockThatWentWithItsLinkIsNotReleasedOnTheNextLink) {
    DocumentLock lock(one_.get(), 5, "F-1");
    ASSERT_TRUE(lock.Held());
    one_->SetConnected(false);
    one_->SetConnected(true);
    std::vector<std::string> sent;
    one_->OnStatement = [&](const std::string& sql) { sent.push_back(sql); };
    // The server ends the closed session (and frees its locks) a moment after the client has
    // gone, so the other user may wait briefly.
    const DocumentLock others(two_.get(), 5, "F-1", 5);
    EXPECT_TRUE(others.Held());
    lock.Release();
    EXPECT_TRUE(sent.empty());
}

// The server answers NULL when it could not take the lock (here the wait was killed): that is
// no lock, and nothing is released that another holds.
TEST_F(DocumentLockTest, ANullAnswerIsNoLock) {
    const DocumentLock held(one_.get(), 5, "F-1");
    auto probe = Link();
    std::string waiterId;
    auto waiter = std::async(std::launch::async, [this] { return DocumentLock(two_.get(), 5, "F-1", 20).Held(); });
    // Kill the waiting statement once the server shows it.
    for (int i = 0; i < 100 && waiterId.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        waiterId = db_.Scalar(
            "SELECT ID FROM information_schema.PROCESSLIST WHERE INFO LIKE 'SELECT GET_LOCK(%' "
            "AND TIME < 30 AND DB='" +
            db_.Name() + "'");
    }
    ASSERT_FALSE(waiterId.empty());
    db_.Execute("KILL QUERY " + waiterId);
    EXPECT_FALSE(waiter.get());
    EXPECT_FALSE(DocumentLock(probe.get(), 5, "F-1", 0).Held());
}

TEST_F(DocumentLockTest, ARefusalSaysWhatWasNotDone) {
    const DocumentLock held(one_.get(), 5, "F-1");
    uitest::ScriptedMessageBoxes boxes;
    const DocumentLock tried(two_.get(), 5, "F-1", 0);
    EXPECT_TRUE(held.HeldOrRefuse(DocumentAction::Save));
    for (const DocumentAction action : {DocumentAction::Save, DocumentAction::Delete, DocumentAction::Open})
        EXPECT_FALSE(tried.HeldOrRefuse(action));
    EXPECT_EQ(
        boxes.Texts(),
        (std::vector<std::string>{
            "Bu evrak başka bir yerde kaydediliyor veya siliniyor; Kayıt yapılamadı, biraz sonra yeniden deneyin !",
            "Bu evrak başka bir yerde kaydediliyor veya siliniyor; Evrak Silme yapılamadı, biraz sonra yeniden "
            "deneyin !",
            "Bu evrak başka bir yerde kaydediliyor veya siliniyor; Evrak açılamadı, biraz sonra yeniden deneyin !"}));
    EXPECT_EQ(boxes.Captions(), std::vector<std::string>(3, kDocumentWarning));
}

}  // namespace
