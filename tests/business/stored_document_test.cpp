// What a window knows of its stored document against the test server: which changes between two
// reads make another document (every column, byte for byte, floating columns exactly) and which
// do not (the rows' order, a column added or dropped, other documents' rows), and the question a
// save or delete asks when another user changed the document.
#include <gtest/gtest.h>
#include <mysql.h>

#include <string>
#include <vector>

#include "app/dbaccess/connection.h"
#include "business/document_save.h"
#include "business/stored_document.h"
#include "platform/ui/dialogs.h"
#include "tests/business/second_user.h"
#include "tests/support/db/test_database.h"
#include "tests/support/ui/dialog_scripts.h"

namespace {

using velmo::testdb::TestDatabase;

const char* const kQuestion = "Bu evrak siz açtıktan sonra başka bir yerde değiştirildi. Yine de kaydedilsin mi ?";

class StoredDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The columns of each kind the document tables hold, and a FLOAT, as a database made
        // by an older program may have.
        db_.Execute(
            "CREATE TABLE kvrtn (Fatura char(16) NOT NULL, Ftp int NOT NULL, Tarih datetime NULL, "
            "Irsaliye char(52) NULL, Dipnot1 char(52) NULL, DvKur decimal(12,4) NULL, "
            "PRIMARY KEY (Fatura, Ftp)) DEFAULT CHARSET=latin5");
        db_.Execute(
            "CREATE TABLE kvrtm (Cins char(25) NOT NULL, Ftp int NOT NULL, FatNo char(14) NOT NULL, "
            "Sr int NOT NULL, Miktar decimal(18,4) NULL, Fiyat float NULL, EkBilgi char(40) NULL, "
            "PRIMARY KEY (Cins, Ftp, FatNo, Sr)) DEFAULT CHARSET=latin5");
    }

    void StoreDocument() {
        db_.Execute("DELETE FROM kvrtn");
        db_.Execute("DELETE FROM kvrtm");
        db_.Execute("INSERT INTO kvrtn VALUES ('F-1', 17, '2014-03-05', 'İrs', NULL, 1)");
        db_.Execute(
            "INSERT INTO kvrtm VALUES ('A', 7, 'F-1', 1001, 2, 0.1234567, 'ab'), "
            "('B', 1, 'F-1', 1, 2, 0.5, ''), ('C', 7, 'F-2', 1001, 1, 1, NULL), ('D', 2, 'F-1', 1, 1, 1, NULL)");
    }

    // The statements of a text, split at "; ".
    static std::vector<std::string> Statements(const std::string& text) {
        std::vector<std::string> statements;
        size_t from = 0;
        for (size_t at; (at = text.find("; ", from)) != std::string::npos; from = at + 2)
            statements.push_back(text.substr(from, at - from));
        statements.push_back(text.substr(from));
        return statements;
    }

    StoredDocument Read(const DocumentRows& which = kProduction) { return StoredDocument::Read(link_.get(), which); }

    static inline const DocumentRows kProduction{17, {7, 1}, "F-1"};

    TestDatabase db_;
    std::unique_ptr<TDbConnection> link_ = locktest::OpenLink(
        {db_.Settings().host, db_.Settings().port, db_.Settings().user, db_.Settings().password}, db_.Name());
};

TEST_F(StoredDocumentTest, ADocumentIsItsRowsEveryColumnExactly) {
    const struct {
        const char* change;
        bool same;
    } cases[] = {
        {"DO 0", true},
        // Rows written again in another order.
        {"DELETE FROM kvrtm WHERE FatNo='F-1'; INSERT INTO kvrtm VALUES ('D', 2, 'F-1', 1, 1, 1, NULL), "
         "('B', 1, 'F-1', 1, 2, 0.5, ''), ('A', 7, 'F-1', 1001, 2, 0.1234567, 'ab')",
         true},
        // Another document's lines, and lines of a type that is not this document's.
        {"INSERT INTO kvrtm VALUES ('E', 7, 'F-2', 1002, 1, 1, NULL), ('E', 2, 'F-1', 2, 1, 1, NULL)", true},
        {"INSERT INTO kvrtn VALUES ('F-1', 2, NULL, NULL, NULL, NULL)", true},
        // A column added (a firm database brought up to date) or dropped meanwhile.
        {"ALTER TABLE kvrtm ADD tvk_a smallint(4) NULL DEFAULT '0'", true},
        {"ALTER TABLE kvrtn DROP COLUMN Dipnot1", true},
        // A FLOAT whose own text (six digits) reads as before.
        {"UPDATE kvrtm SET Fiyat=0.1234568 WHERE Cins='A'", false},
        {"UPDATE kvrtn SET Dipnot1='' WHERE Fatura='F-1'", false},
        {"UPDATE kvrtm SET EkBilgi=NULL WHERE Cins='B'", false},
        // Equal to the collation, another text to the user.
        {"UPDATE kvrtn SET Irsaliye='irs' WHERE Fatura='F-1'", false},
        // One cell's bytes moved to its neighbour.
        {"UPDATE kvrtm SET EkBilgi='a', Cins='Ab' WHERE Cins='A'", false},
        {"UPDATE kvrtm SET Miktar=2.0001 WHERE Cins='B'", false},
        {"UPDATE kvrtn SET Tarih='2014-03-06' WHERE Fatura='F-1'", false},
        {"INSERT INTO kvrtm VALUES ('E', 1, 'F-1', 2, 1, 1, NULL)", false},
        {"DELETE FROM kvrtm WHERE Cins='B'", false},
        {"DELETE FROM kvrtn WHERE Fatura='F-1'", false},
        // Two equal lines where there was one.
        {"ALTER TABLE kvrtm DROP PRIMARY KEY; INSERT INTO kvrtm VALUES ('B', 1, 'F-1', 1, 2, 0.5, '')", false},
    };
    for (const auto& c : cases) {
        StoreDocument();
        const StoredDocument opened = Read();
        for (const std::string& statement : Statements(c.change))
            db_.Execute(statement);
        EXPECT_EQ(opened.SameAs(Read()), c.same) << c.change;
        // The next case starts from the tables as they were, made anew as a firm's tables
        // brought up to date are, after which the link learns their columns again.
        db_.Execute("DROP TABLE kvrtn, kvrtm");
        SetUp();
        link_->ForgetTableMetadata();
    }
}

TEST_F(StoredDocumentTest, AWindowThatOpenedNothingOfTheNumberKnowsOnlyThatNothingIsStored) {
    const StoredDocument none;
    const StoredDocument nothingYet = Read();
    const StoredDocument anotherNumber = Read({17, {7, 1}, "F-2"});
    EXPECT_TRUE(nothingYet.NothingStored());
    for (const StoredDocument* opened : {&none, &nothingYet, &anotherNumber})
        EXPECT_TRUE(opened->SameAs(Read()));

    StoreDocument();
    const StoredDocument stored = Read();
    EXPECT_FALSE(stored.NothingStored());
    for (const StoredDocument* opened : {&none, &nothingYet, &anotherNumber})
        EXPECT_FALSE(opened->SameAs(stored));
    // The window's own delete: what it knows then is that nothing is stored.
    db_.Execute("DELETE FROM kvrtm WHERE FatNo='F-1'");
    db_.Execute("DELETE FROM kvrtn WHERE Fatura='F-1'");
    EXPECT_TRUE(StoredDocument::Nothing(kProduction).SameAs(Read()));
    EXPECT_FALSE(stored.SameAs(Read()));
}

TEST_F(StoredDocumentTest, AChangedDocumentIsWrittenOnlyWhenTheUserSaysYes) {
    StoreDocument();
    const StoredDocument opened = Read();
    uitest::ScriptedMessageBoxes boxes;
    EXPECT_TRUE(StoredDocumentUnchangedOrConfirmed(link_.get(), opened, kProduction));
    EXPECT_EQ(boxes.Count(), 0);

    db_.Execute("UPDATE kvrtn SET Irsaliye='B' WHERE Fatura='F-1'");
    boxes.Answer(IDNO);
    boxes.Answer(IDYES);
    EXPECT_FALSE(StoredDocumentUnchangedOrConfirmed(link_.get(), opened, kProduction));
    EXPECT_TRUE(StoredDocumentUnchangedOrConfirmed(link_.get(), opened, kProduction));
    ASSERT_EQ(boxes.Count(), 2);
    for (const MessageBoxRequest& box : boxes.Shown()) {
        EXPECT_EQ(box.text, kQuestion);
        EXPECT_EQ(box.caption, kDocumentWarning);
        EXPECT_EQ(box.flags & MB_TYPEMASK, static_cast<unsigned>(MB_YESNO));
    }
}

// The statements the server received on the link while `work` ran, less the one that asks.
template <class Work>
long StatementsSentBy(TDbConnection& link, Work&& work) {
    const auto questions = [&link] {
        const velmo::db::DbResultPtr result = link.OpenResult("SHOW SESSION STATUS LIKE 'Questions'");
        MYSQL_ROW row = mysql_fetch_row(result.get());
        return std::stol(row[1]);
    };
    const long before = questions();
    work();
    return questions() - before - 1;
}

// A document's read sends one statement per table once the link knows the table's columns; it
// learns them again on a link opened again, after the firm's tables were brought up to date, and
// when a column it read is gone.
TEST_F(StoredDocumentTest, TheColumnsAreLearntOncePerLinkAndAgainWhenTheTablesMayHaveChanged) {
    StoreDocument();
    const StoredDocument first = Read();
    EXPECT_EQ(StatementsSentBy(*link_, [&] { EXPECT_TRUE(first.SameAs(Read())); }), 2);
    EXPECT_EQ(StatementsSentBy(*link_, [&] { EXPECT_TRUE(first.SameAs(Read())); }), 2);

    const auto learntAgain = [&](const char* after) {
        std::vector<std::string> reads;
        link_->OnStatement = [&reads](const std::string& sql) {
            if (sql.rfind("SELECT", 0) == 0) reads.push_back(sql);
        };
        const long sent = StatementsSentBy(*link_, [&] { EXPECT_TRUE(first.SameAs(Read())) << after; });
        link_->OnStatement = nullptr;
        // The layer's questions about the tables are not reported: the reads of the rows are.
        EXPECT_EQ(reads.size(), 2u) << after;
        EXPECT_GT(sent, 2) << after;
        EXPECT_EQ(StatementsSentBy(*link_, [&] { Read(); }), 2) << after;
    };
    link_->SetConnected(false);
    link_->SetConnected(true);
    learntAgain("a link opened again");
    link_->ForgetTableMetadata();
    learntAgain("the tables brought up to date");

    // A column the link read dropped by another link: the read learns the columns again.
    db_.Execute("ALTER TABLE kvrtm DROP COLUMN EkBilgi");
    EXPECT_TRUE(first.SameAs(Read()));
    db_.Execute("UPDATE kvrtm SET Miktar=3 WHERE Cins='A'");
    EXPECT_FALSE(first.SameAs(Read()));
}

}  // namespace
