// Posting and deleting rows of tables and updatable queries against the test server.
#include "tests/dbaccess/db_test.h"

#include "platform/rtl/locale.h"

using dbtest::DbTest;
using dbtest::ErrorOf;

class Saving : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Db().Execute(dbtest::KvrtfTable);
        // The doubled quote stores the name B's; later tests locate and delete that row to check
        // that statements built by the dataset escape the quote as \'.
        Db().Execute("INSERT INTO kvrtf (ADI, KARTON, SEHIR) VALUES ('A', '120', 'Van'), ('B''s', NULL, 'Muş')");
    }
};

// The table has a primary key on ADI, so the UPDATE's WHERE names only ADI. The SET clause lists
// just the changed columns, in table column order rather than the order they were set: KARTON
// comes first even though SEHIR was changed first.
TEST_F(Saving, EditOfAKeyedTableSendsOneUpdateByThePrimaryKey) {
    auto* t = Table("kvrtf", "Adr");
    t->Open();
    t->Edit();
    t->FieldByName("SEHIR")->SetAsString("Iğdır");
    t->FieldByName("KARTON")->SetAsString("O'Ne\\il");
    // Empties the log of sent statements so the expectation below sees only what Post sends.
    TakeSent();
    t->Post();
    // The backslash in the value is doubled and the quote becomes \', so the server stores the
    // text exactly as typed.
    EXPECT_EQ(TakeSent(),
              std::vector<std::string>{"UPDATE kvrtf SET KARTON='O\\'Ne\\\\il',SEHIR='Iğdır' WHERE ADI='A'"});
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(Db().Scalar("SELECT KARTON FROM kvrtf WHERE ADI='A'"), "O'Ne\\il");
    t->Close();
    // Closing and reopening reads the row back from the server, so the check below tests the
    // stored value rather than the dataset's cached copy.
    t->Open();
    EXPECT_EQ(t->FieldByName("KARTON")->AsString(), "O'Ne\\il");
}

TEST_F(Saving, EditThatChangedNothingSendsNothing) {
    auto* t = Table("kvrtf", "Adr");
    t->Open();
    t->Edit();
    // SEHIR already holds 'Van', so every field still equals what was read, and Post must return
    // to browse without sending an UPDATE.
    t->FieldByName("SEHIR")->SetAsString("Van");
    TakeSent();
    t->Post();
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(t->State(), dsBrowse);
}

TEST_F(Saving, InsertAndDeleteByKey) {
    auto* t = Table("kvrtf", "Adr");
    t->Open();
    t->Append();
    t->FieldByName("ADI")->SetAsString("C");
    t->FieldByName("SEHIR")->SetAsString("Ağrı");
    TakeSent();
    t->Post();
    // The INSERT names every column of the table in table order, with NULL for columns not set,
    // including ADRES1, which the fixture's insert never mentions.
    EXPECT_EQ(TakeSent(),
              std::vector<std::string>{"INSERT INTO kvrtf (ADI,KARTON,ADRES1,SEHIR) VALUES ('C',NULL,NULL,'Ağrı')"});
    EXPECT_EQ(t->RecordCount(), 3);
    // ASSERT stops the test if the row is not found, so Delete cannot remove whatever row happens
    // to be current.
    ASSERT_TRUE(t->Locate("ADI", Variant("B's"), {}));
    t->Delete();
    EXPECT_EQ(TakeSent(), std::vector<std::string>{"DELETE FROM kvrtf WHERE ADI='B\\'s'"});
    EXPECT_EQ(t->RecordCount(), 2);
    EXPECT_EQ(Db().Scalar("SELECT GROUP_CONCAT(ADI ORDER BY ADI) FROM kvrtf"), "A,C");
}

TEST_F(Saving, DuplicateKeySurfacesAndTheDatasetKeepsItsStateAndValues) {
    auto* t = Table("kvrtf", "Adr");
    t->Open();
    t->Append();
    t->FieldByName("ADI")->SetAsString("A");
    t->FieldByName("SEHIR")->SetAsString("Kars");
    try {
        // Key 'A' already exists from the fixture, so the server refuses the insert.
        t->Post();
        FAIL() << "a duplicate key was posted";
    } catch (const EDbSqlError& e) {
        // rfind with position 0 is a prefix test: only the start of the server message is pinned,
        // not the key name at its end.
        EXPECT_EQ(e.Message.rfind("SQL Error: Duplicate entry 'A' for key", 0), 0u) << e.Message;
        EXPECT_EQ(e.ErrorCode, 1062u);
    }
    // A failed post leaves the dataset in insert with the typed values, so the user can fix the
    // key and post again, as the lines below do.
    EXPECT_EQ(t->State(), dsInsert);
    EXPECT_EQ(t->FieldByName("ADI")->AsString(), "A");
    EXPECT_EQ(t->FieldByName("SEHIR")->AsString(), "Kars");
    t->FieldByName("ADI")->SetAsString("D");
    t->Post();
    EXPECT_EQ(Db().Scalar("SELECT SEHIR FROM kvrtf WHERE ADI='D'"), "Kars");
    // The refused insert did not overwrite the original 'A' row.
    EXPECT_EQ(Db().Scalar("SELECT SEHIR FROM kvrtf WHERE ADI='A'"), "Van");
}

// All three roads to the server are covered: a dataset post, ExecSQL and Open. Each must surface
// the server's message with the Turkish letters as typed.
TEST_F(Saving, ServerMessagesQuoteTurkishTextAsTyped) {
    Db().Execute("INSERT INTO kvrtf (ADI, SEHIR) VALUES ('Çelik', 'Iğdır')");
    auto* t = Table("kvrtf", "Adr");
    t->Open();
    t->Append();
    t->FieldByName("ADI")->SetAsString("Çelik");
    EXPECT_EQ(ErrorOf([&] { t->Post(); }), "SQL Error: Duplicate entry 'Çelik' for key 'PRIMARY'");
    // Cancel drops the refused append so the table leaves insert state.
    t->Cancel();
    auto* q = Make<TDbQuery>("DataAc");
    q->SQL.SetText("INSERT INTO kvrtf (ADI) VALUES ('Şahin'), ('Şahin')");
    EXPECT_EQ(ErrorOf([&] { q->ExecSQL(); }), "SQL Error: Duplicate entry 'Şahin' for key 'PRIMARY'");
    q->SQL.SetText("SELECT * FROM Şube");
    // The database name differs between runs, so the expected message is built from Db().Name().
    EXPECT_EQ(ErrorOf([&] { q->Open(); }), "SQL Error: Table '" + Db().Name() + ".Şube' doesn't exist");
}

// A character latin5 has no byte for would be stored as "?": the post is refused naming the
// field and the character, nothing is sent, and the row keeps its state and values. The
// Turkish Windows characters of 0x80..0x9F ("€") keep their bytes and come back as typed.
TEST_F(Saving, ATextLatin5CannotHoldIsRefusedBeforeAnythingIsSent) {
    // insert chooses Append or Edit. lacking is the character the refusal must name. For the
    // invalid byte \xff, which is not valid UTF-8, that character is U+FFFD.
    struct Case {
        bool insert;
        const char* field;
        const char* text;
        const char* lacking;
    };
    auto* t = Table("kvrtf", "Adr");
    for (const Case& c : {Case{true, "SEHIR", "Ωmega", "Ω"}, Case{false, "KARTON", "12€∑", "∑"},
                          Case{false, "ADRES1", "a\xff", "\uFFFD"}}) {
        // The whole table is read before each case so that the case can prove the refused post
        // left every server row unchanged.
        const auto before = Db().Query("SELECT * FROM kvrtf ORDER BY ADI");
        t->Open();
        if (c.insert) {
            t->Append();
            t->FieldByName("ADI")->SetAsString("Yeni");
        } else {
            // Edit works on the row current after Open, so the insert and edit cases exercise both
            // kinds of post.
            t->Edit();
        }
        t->FieldByName(c.field)->SetAsString(c.text);
        // Empties the log so the check after the refusal sees only what Post sent, which must be
        // nothing.
        TakeSent();
        EXPECT_EQ(ErrorOf([&] { t->Post(); }),
                  std::string(c.field) + " içindeki '" + c.lacking + "' karakteri kaydedilemez !");
        EXPECT_TRUE(TakeSent().empty()) << c.text;
        // The refusal keeps the row in the state it was in, so the user can correct the text.
        EXPECT_EQ(t->State(), c.insert ? dsInsert : dsEdit);
        // The rejected text stays in the field, unaltered by the refusal.
        EXPECT_EQ(t->FieldByName(c.field)->AsString(), c.text);
        // Cancel and then Close, so the next case's Open starts from a fresh read in browse state.
        t->Cancel();
        t->Close();
        EXPECT_EQ(Db().Query("SELECT * FROM kvrtf ORDER BY ADI"), before) << c.text;
    }
    t->Open();
    t->Edit();
    // Unlike ∑ above, both characters after 12 are accepted. The HEX check below pins the stored
    // bytes, so the round trip is tested byte by byte, not only as text.
    t->FieldByName("KARTON")->SetAsString("12€‰");
    t->Post();
    t->Close();
    t->Open();
    EXPECT_EQ(t->FieldByName("KARTON")->AsString(), "12€‰");
    EXPECT_EQ(Db().Scalar("SELECT HEX(KARTON) FROM kvrtf WHERE ADI='A'"), "31328089");
}

// A NUL would end a text early (a text field's buffer) or be stored where no one can type it
// (a parameter, a memo, a spliced text): every road to the server refuses it, naming the field
// where one is known, and sends nothing.
TEST_F(Saving, ATextWithANulIsRefusedOnEveryRoadAndNothingIsSent) {
    // The explicit length keeps the embedded NUL; a constructor from the literal alone would stop
    // at it, leaving "Ab".
    const std::string nul("Ab\0cd", 5);
    // This suffix is shared by every refusal. The prefix is the field's name, or "Metin" where no
    // field is known.
    const std::string refusal = " içindeki görünmeyen NUL (kodu 0) karakteri kaydedilemez !";
    // A text column gives the memo road; on kvrtf the text fields refuse at the setter instead.
    Db().Execute("CREATE TABLE notes (id int NOT NULL PRIMARY KEY, body text NULL) DEFAULT CHARSET=latin5");
    const auto before = Db().Query("SELECT * FROM kvrtf ORDER BY ADI");
    // Empties the log so the scan at the end covers every statement this test sends.
    TakeSent();

    auto* t = Table("kvrtf", "Adr");
    t->Open();
    t->Edit();
    // Each of the three ways to set a field refuses the NUL at once, before any post.
    EXPECT_EQ(ErrorOf([&] { t->FieldByName("SEHIR")->SetAsString(nul); }), "SEHIR" + refusal);
    EXPECT_EQ(ErrorOf([&] { t->FieldByName("SEHIR")->SetText(nul); }), "SEHIR" + refusal);
    EXPECT_EQ(ErrorOf([&] { t->FieldByName("SEHIR")->SetValue(Variant(nul)); }), "SEHIR" + refusal);
    // After the refusals the field still holds the value read from the server.
    EXPECT_EQ(t->FieldByName("SEHIR")->AsString(), "Van");
    t->Cancel();
    t->Close();

    auto* q = Make<TDbQuery>("DataAc");
    q->SQL.SetText("INSERT INTO kvrtf (ADI) VALUES (:AName)");
    // Setting the parameter is accepted; the refusal comes only when the statement is executed.
    q->ParamByName("AName")->SetAsString(nul);
    EXPECT_EQ(ErrorOf([&] { q->ExecSQL(); }), "Metin" + refusal);
    // EscapeString refuses both a NUL inside text and a string that is a lone NUL.
    EXPECT_EQ(ErrorOf([&] { conn_->EscapeString(nul); }), "Metin" + refusal);
    EXPECT_EQ(ErrorOf([&] { conn_->EscapeString(std::string(1, '\0')); }), "Metin" + refusal);

    auto* notes = Table("notes", "Notes");
    notes->Open();
    notes->Append();
    notes->FieldByName("id")->SetAsInteger(1);
    notes->FieldByName("body")->SetAsString(nul);
    // The setter accepted the NUL for this column, so the refusal happens at Post, and the row
    // stays in insert.
    EXPECT_EQ(ErrorOf([&] { notes->Post(); }), "body" + refusal);
    EXPECT_EQ(notes->State(), dsInsert);
    notes->Cancel();

    // Every statement sent is scanned for "Ab", the text before the NUL, so no cut-short value
    // reached the server by any road.
    for (const std::string& sql : TakeSent())
        EXPECT_EQ(sql.find("Ab"), std::string::npos) << sql;
    EXPECT_EQ(Db().Query("SELECT * FROM kvrtf ORDER BY ADI"), before);
    EXPECT_EQ(Db().Scalar("SELECT COUNT(*) FROM notes"), "0");
}

// The row is deleted through another path behind the dataset's back. The UPDATE then matches no
// row, and Post must raise instead of returning to browse.
TEST_F(Saving, UpdateOfARowThatIsGoneFailsInsteadOfReportingSuccess) {
    auto* t = Table("kvrtf", "Adr");
    t->Open();
    Db().Execute("DELETE FROM kvrtf WHERE ADI='A'");
    t->Edit();
    t->FieldByName("SEHIR")->SetAsString("Kars");
    EXPECT_EQ(ErrorOf([&] { t->Post(); }), "Row not found in kvrtf: it was changed or deleted by another user");
    // The failed post leaves the edit open; Cancel below returns to browse so that Delete can be
    // tried.
    EXPECT_EQ(t->State(), dsEdit);
    t->Cancel();
    EXPECT_EQ(ErrorOf([&] { t->Delete(); }), "Row not found in kvrtf: it was changed or deleted by another user");
}

// User_Name is required on kvrto. The message is prefixed with the dataset's name, and the count
// of 0 shows nothing reached the server.
TEST_F(DbTest, RequiredFieldWithoutValueIsRefused) {
    Db().Execute(dbtest::KvrtoTable);
    auto* t = Table("kvrto", "ZTPer");
    t->Open();
    t->Append();
    t->FieldByName("User_Pass")->SetAsString("x");
    EXPECT_EQ(ErrorOf([&] { t->Post(); }), "ZTPer: Field User_Name is required, but not supplied.");
    EXPECT_EQ(t->State(), dsInsert);
    EXPECT_EQ(Db().Scalar("SELECT COUNT(*) FROM kvrto"), "0");
}

TEST_F(DbTest, InsertedDocumentLineTakesTheColumnDefaults) {
    Db().Execute(dbtest::KvrtmTable);
    auto* t = Table("kvrtm", "TableFtr");
    t->Open();
    t->Append();
    t->FieldByName("Cins")->SetAsString("U1");
    // EncodeDate gives midnight, which matches the time part expected in the stored Tarih below.
    t->FieldByName("Tarih")->SetAsDateTime(EncodeDate(2014, 3, 5));
    t->FieldByName("Ftp")->SetAsInteger(0);
    // An empty FatNo is a value, not NULL, so the WHERE below compares FatNo=''.
    t->FieldByName("FatNo")->SetAsString("");
    t->FieldByName("Sr")->SetAsInteger(0);
    t->FieldByName("Miktar")->SetAsFloat(2.5);
    t->Post();
    // tvk_a and tvk_b were never set; after Post they hold the column defaults read back from the
    // server.
    EXPECT_EQ(t->FieldByName("tvk_a")->AsInteger(), 0);
    EXPECT_FALSE(t->FieldByName("tvk_b")->IsNull());
    EXPECT_EQ(Db().Scalar("SELECT CONCAT(tvk_a, '/', tvk_b, '/', Miktar, '/', Tarih) FROM kvrtm"),
              "0/0/2.5000/2014-03-05 00:00:00");
    // An edit of the key columns is found by the key as read.
    t->Edit();
    t->FieldByName("Sr")->SetAsInteger(7);
    TakeSent();
    t->Post();
    // The key spans five columns. The WHERE uses their values as read (Sr=0), while the SET
    // carries the new Sr=7.
    EXPECT_EQ(TakeSent(), std::vector<std::string>{
                              "UPDATE kvrtm SET Sr=7 WHERE Cins='U1' AND Tarih='2014-03-05 00:00:00' AND Ftp=0 AND "
                              "FatNo='' AND Sr=0"});
}

class CompanyRecord : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // CompanyRecord tests run on kvrta, which the tests below treat as keyless.
        Db().Execute(dbtest::KvrtaTable);
    }
};

TEST_F(CompanyRecord, KeylessRowIsUpdatedByAllItsColumns) {
    Db().Execute(
        "INSERT INTO kvrta (FIRMAADI, SEHIR, Tarih, KSTUT, KSMK, stokdvz) VALUES "
        "('Eski', 'Van', '2014-01-01 00:00:00', 2, 3, 'TL')");
    auto* t = Table("kvrta", "TableFirma");
    t->Open();
    t->Edit();
    t->FieldByName("FIRMAADI")->SetAsString("Yeni");
    TakeSent();
    t->Post();
    // With no key, the WHERE lists every column. ADRES1 is NULL, so it is compared with IS NULL,
    // and the two spaces after it are part of the expected text. The SET holds only the changed
    // column.
    EXPECT_EQ(TakeSent(), std::vector<std::string>{
                              "UPDATE kvrta SET FIRMAADI='Yeni' WHERE FIRMAADI='Eski' AND ADRES1 IS NULL  AND "
                              "SEHIR='Van' AND Tarih='2014-01-01 00:00:00' AND KSTUT=2 AND KSMK=3 AND stokdvz='TL'"});
    EXPECT_EQ(Db().Scalar("SELECT FIRMAADI FROM kvrta"), "Yeni");
}

TEST_F(CompanyRecord, KeylessRowWithAZeroDateIsStillFound) {
    Db().Execute("INSERT INTO kvrta (FIRMAADI, Tarih, KSTUT) VALUES ('Eski', '0000-00-00 00:00:00', 2)");
    auto* t = Table("kvrta", "TableFirma");
    t->Open();
    // A zero date is read as a null field, yet the row must still be found by its stored value.
    EXPECT_TRUE(t->FieldByName("Tarih")->IsNull());
    t->Edit();
    t->FieldByName("FIRMAADI")->SetAsString("Yeni");
    t->Post();
    // The server keeps the zero date after the update; the post did not rewrite it as NULL.
    EXPECT_EQ(Db().Scalar("SELECT CONCAT(FIRMAADI, '/', Tarih) FROM kvrta"), "Yeni/0000-00-00 00:00:00");
    // A second edit still finds it, and so does the delete.
    t->Edit();
    t->FieldByName("KSTUT")->SetAsInteger(4);
    t->Post();
    EXPECT_EQ(Db().Scalar("SELECT KSTUT FROM kvrta"), "4");
    // The delete must find the row by the same zero date.
    t->Delete();
    EXPECT_EQ(Db().Scalar("SELECT COUNT(*) FROM kvrta"), "0");
}

TEST_F(CompanyRecord, KeylessRowWithADateOfZeroMonthOrDayIsFoundByItsStoredText) {
    auto* t = Table("kvrta", "TableFirma");
    // Four dates with a zero day, a zero month, both, or all parts zero. Each is read as null and
    // must be matched by its stored text.
    for (const std::string stored :
         {"2014-03-00 00:00:00", "2014-00-05 00:00:00", "2014-00-00 00:00:00", "0000-00-00 00:00:00"}) {
        // The table is emptied and refilled for each case, then reopened, so each case reads
        // exactly one fresh row.
        Db().Execute("DELETE FROM kvrta");
        Db().Execute("INSERT INTO kvrta (FIRMAADI, Tarih, KSTUT) VALUES ('Eski', '" + stored + "', 2)");
        t->Close();
        t->Open();
        EXPECT_TRUE(t->FieldByName("Tarih")->IsNull()) << stored;
        t->Edit();
        t->FieldByName("FIRMAADI")->SetAsString("Yeni");
        // ErrorOf returns an empty string when nothing was thrown.
        EXPECT_EQ(ErrorOf([&] { t->Post(); }), "") << stored;
        EXPECT_EQ(Db().Scalar("SELECT CONCAT(FIRMAADI, '/', Tarih) FROM kvrta"), "Yeni/" + stored);
        // Still found after the edit, and by the delete.
        t->Edit();
        t->FieldByName("KSTUT")->SetAsInteger(4);
        EXPECT_EQ(ErrorOf([&] { t->Post(); }), "") << stored;
        EXPECT_EQ(Db().Scalar("SELECT KSTUT FROM kvrta"), "4");
        EXPECT_EQ(ErrorOf([&] { t->Delete(); }), "") << stored;
        EXPECT_EQ(Db().Scalar("SELECT COUNT(*) FROM kvrta"), "0");
    }
}

TEST_F(DbTest, KeylessFloatColumnIsMatchedAsTheServerStoresIt) {
    // The document number counter: one FLOAT column, no key.
    Db().Execute("CREATE TABLE kvrtq(SIRA float NULL)ENGINE=MyISAM DEFAULT CHARSET=latin5;");
    Db().Execute("INSERT INTO kvrtq(SIRA) VALUES(0.1)");
    auto* t = Table("kvrtq", "TSira");
    t->Open();
    EXPECT_DOUBLE_EQ(t->FieldByName("SIRA")->AsFloat(), 0.1);
    t->Edit();
    t->FieldByName("SIRA")->SetAsFloat(2.7);
    EXPECT_EQ(ErrorOf([&] { t->Post(); }), "");
    EXPECT_EQ(Db().Scalar("SELECT SIRA FROM kvrtq"), "2.7");
    // The value this dataset wrote is found again as the server rounded it.
    t->Edit();
    t->FieldByName("SIRA")->SetAsFloat(3);
    EXPECT_EQ(ErrorOf([&] { t->Post(); }), "");
    EXPECT_EQ(Db().Scalar("SELECT SIRA FROM kvrtq"), "3");
    // Reopening reloads the row, so Delete matches on the value read from the server.
    t->Close();
    t->Open();
    EXPECT_EQ(ErrorOf([&] { t->Delete(); }), "");
    EXPECT_EQ(Db().Scalar("SELECT COUNT(*) FROM kvrtq"), "0");
}

// A column named a.b must be back-quoted. Both a keyed and a keyless table are used, so the name
// appears in column lists, SET and WHERE.
TEST_F(DbTest, ColumnNamesWithADotAreQuotedInEveryStatement) {
    Db().Execute("CREATE TABLE dotted(id int NOT NULL, `a.b` int NULL, PRIMARY KEY (id))ENGINE=MyISAM");
    Db().Execute("CREATE TABLE dottedfree(`a.b` int NULL, c char(3) NULL)ENGINE=MyISAM");
    for (const std::string table : {"dotted", "dottedfree"}) {
        auto* t = Table(table, "T" + table);
        t->Open();
        t->Append();
        // Only the dotted table has the NOT NULL id key that must be filled.
        if (table == "dotted") t->FieldByName("id")->SetAsInteger(1);
        t->FieldByName("a.b")->SetAsInteger(5);
        EXPECT_EQ(ErrorOf([&] { t->Post(); }), "") << table;
        t->Edit();
        t->FieldByName("a.b")->SetAsInteger(6);
        EXPECT_EQ(ErrorOf([&] { t->Post(); }), "") << table;
        EXPECT_EQ(Db().Scalar("SELECT `a.b` FROM " + table), "6");
        EXPECT_EQ(ErrorOf([&] { t->Delete(); }), "") << table;
        EXPECT_EQ(Db().Scalar("SELECT COUNT(*) FROM " + table), "0");
    }
}

TEST_F(DbTest, RowsOfTwoTablesOrOfNoTableCannotBeSaved) {
    Db().Execute(dbtest::KvrtfTable);
    Db().Execute(dbtest::KvrtoTable);
    Db().Execute("INSERT INTO kvrtf (ADI) VALUES ('A')");
    Db().Execute("INSERT INTO kvrto (User_Name) VALUES ('u')");
    auto* q = Make<TDbQuery>("TKay");
    // A join over two tables can be read but not saved.
    q->SQL.SetText("SELECT f.ADI, o.User_Name FROM kvrtf f, kvrto o");
    q->Open();
    q->Edit();
    q->FieldByName("ADI")->SetAsString("B");
    EXPECT_EQ(ErrorOf([&] { q->Post(); }), "Cannot update a complex query with more then one table");
    q->Cancel();
    // A query with no table at all is refused with a different message.
    q->SQL.SetText("SELECT 1 AS one");
    q->Open();
    q->Edit();
    q->FieldByName("one")->SetAsInteger(2);
    EXPECT_EQ(ErrorOf([&] { q->Post(); }), "Cannot update this query type");
}

TEST_F(Saving, UpdatableQueryWritesThroughItsTable) {
    auto* q = Make<TDbQuery>("TKay");
    // Only ADI and SEHIR are selected. The update still goes to kvrtf by its primary key ADI.
    q->SQL.SetText("SELECT ADI, SEHIR FROM kvrtf WHERE ADI = :N");
    q->ParamByName("N")->SetValue(Variant("A"));
    q->Open();
    q->Edit();
    q->FieldByName("SEHIR")->SetAsString("Rize");
    TakeSent();
    q->Post();
    EXPECT_EQ(TakeSent(), std::vector<std::string>{"UPDATE kvrtf SET SEHIR='Rize' WHERE ADI='A'"});
}

// Record numbers start at 1. Insert puts the new row at the current position, so the row that was
// second moves to third.
TEST_F(Saving, InsertLandsBeforeTheCurrentRowAndRecordNumbersFollow) {
    auto* t = Table("kvrtf", "Adr");
    t->Open();
    ASSERT_EQ(t->RecordCount(), 2);
    t->SetRecNo(2);
    EXPECT_EQ(t->FieldByName("ADI")->AsString(), "B's");
    t->Insert();
    t->FieldByName("ADI")->SetAsString("Araya");
    t->Post();
    EXPECT_EQ(t->RecNo(), 2);
    EXPECT_EQ(t->FieldByName("ADI")->AsString(), "Araya");
    t->Next();
    EXPECT_EQ(t->FieldByName("ADI")->AsString(), "B's");
    EXPECT_EQ(t->RecNo(), 3);
    // With an order set, the posted row moves to its place and stays current.
    t->SetIndexFieldNames("ADI Desc");
    t->First();
    t->Edit();
    t->FieldByName("ADI")->SetAsString("0");
    t->Post();
    EXPECT_EQ(t->FieldByName("ADI")->AsString(), "0");
    EXPECT_EQ(t->RecNo(), 3);
}

// What a dataset learned about the table it saves to holds only while it reads that table
// over that link: reopened on another statement, another table or another database, the
// same object saves where it now reads, with that table's columns and defaults.
TEST_F(Saving, AReopenedDatasetSavesIntoTheTableItNowReads) {
    Db().Execute(dbtest::KvrtoTable);
    // The default is set so that each expected INSERT shows whether the defaults of the new target
    // table were read.
    Db().Execute("ALTER TABLE kvrto ALTER User_Works SET DEFAULT 'kasa'");
    auto postUser = [](TDataSet* d, const std::string& name) {
        d->Append();
        d->FieldByName("User_Name")->SetAsString(name);
        d->Post();
    };
    auto postFirm = [](TDataSet* d, const std::string& name) {
        d->Append();
        d->FieldByName("ADI")->SetAsString(name);
        d->Post();
    };

    // A query whose statement is changed to another table.
    auto* q = Make<TDbQuery>("TKay");
    q->SQL.SetText("SELECT * FROM kvrtf");
    q->Open();
    postFirm(q, "Q1");
    q->Close();
    q->SQL.SetText("SELECT User_Name, User_Works FROM kvrto");
    q->Open();
    TakeSent();
    postUser(q, "q2");
    // Only the columns the statement selects are inserted, and the default 'kasa' for User_Works
    // is filled in before sending.
    EXPECT_EQ(TakeSent(), std::vector<std::string>{"INSERT INTO kvrto (User_Name,User_Works) VALUES ('q2','kasa')"});
    EXPECT_EQ(q->FieldByName("User_Works")->AsString(), "kasa");

    // A table renamed while closed, and back.
    auto* t = Table("kvrtf", "Adr");
    t->Open();
    postFirm(t, "T1");
    t->SetTableName("kvrto");
    t->Open();
    TakeSent();
    postUser(t, "t2");
    // Reopened on kvrto, the table lists all four kvrto columns, with NULL for those it did not
    // set.
    EXPECT_EQ(TakeSent(),
              std::vector<std::string>{
                  "INSERT INTO kvrto (User_Name,User_Pass,User_Works,User_Account) VALUES ('t2',NULL,'kasa',NULL)"});
    t->SetTableName("kvrtf");
    t->Open();
    TakeSent();
    postFirm(t, "T3");
    EXPECT_EQ(TakeSent(),
              std::vector<std::string>{"INSERT INTO kvrtf (ADI,KARTON,ADRES1,SEHIR) VALUES ('T3',NULL,NULL,NULL)"});

    // Every row landed in the table its dataset was reading at the time.
    EXPECT_EQ(Db().Scalar("SELECT GROUP_CONCAT(ADI ORDER BY ADI) FROM kvrtf"), "A,B's,Q1,T1,T3");
    EXPECT_EQ(Db().Scalar("SELECT GROUP_CONCAT(CONCAT(User_Name, ':', User_Works) ORDER BY User_Name) FROM kvrto"),
              "q2:kasa,t2:kasa");

    // The same statement after a reconnection to another database whose table has a default.
    const std::string other = Db().CreateExtraDatabase();
    Db().Execute("CREATE TABLE `" + other +
                 "`.kvrtf (ADI char(61) NOT NULL PRIMARY KEY, KARTON char(12) DEFAULT 'öbür', "
                 "ADRES1 char(61), SEHIR char(20)) DEFAULT CHARSET=latin5");
    // The link is taken down before Database is changed. Open then reads the other database, and
    // the default 'öbür' comes from that database's table.
    conn_->SetConnected(false);
    conn_->Database = other;
    t->Open();
    TakeSent();
    postFirm(t, "O1");
    EXPECT_EQ(TakeSent(),
              std::vector<std::string>{"INSERT INTO kvrtf (ADI,KARTON,ADRES1,SEHIR) VALUES ('O1','öbür',NULL,NULL)"});
    EXPECT_EQ(t->FieldByName("KARTON")->AsString(), "öbür");
    EXPECT_EQ(Db().Scalar("SELECT KARTON FROM `" + other + "`.kvrtf WHERE ADI='O1'"), "öbür");
    // Nothing was written to the first database's kvrtf.
    EXPECT_EQ(Db().Scalar("SELECT COUNT(*) FROM kvrtf WHERE ADI='O1'"), "0");
}

// A dataset that refused to close while its link went down keeps its rows; the link it
// gets next knows nothing of what the old one learned about the table, and neither does
// the dataset: the next post reads the table's defaults anew.
TEST_F(Saving, APostAfterTheLinkWasRenewedUnderAnOpenDatasetReadsTheTableAnew) {
    auto* t = Table("kvrtf", "Adr");
    t->Open();
    t->Append();
    t->FieldByName("ADI")->SetAsString("C");
    t->Post();
    // The throwing BeforeClose keeps t open through the disconnect. It is reset afterwards so
    // later closes work.
    t->BeforeClose = [](TDataSet*) { throw EDatabaseError("stays open"); };
    conn_->SetConnected(false);
    ASSERT_TRUE(t->Active());
    t->BeforeClose = nullptr;
    // The default changes only after the link went down, so the next post can show 'sonra' only by
    // reading the table anew.
    Db().Execute("ALTER TABLE kvrtf ALTER KARTON SET DEFAULT 'sonra'");
    t->Append();
    t->FieldByName("ADI")->SetAsString("D");
    TakeSent();
    t->Post();
    const auto sent = TakeSent();
    // ASSERT guards back(), which is undefined on an empty vector.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "INSERT INTO kvrtf (ADI,KARTON,ADRES1,SEHIR) VALUES ('D','sonra',NULL,NULL)");
    EXPECT_EQ(t->FieldByName("KARTON")->AsString(), "sonra");
    EXPECT_EQ(Db().Scalar("SELECT KARTON FROM kvrtf WHERE ADI='D'"), "sonra");
    // Four rows: the two from the fixture plus C and D.
    EXPECT_EQ(t->RecordCount(), 4);
}

// What the link learnt of a table is kept while it stays open, and learnt again once the tables
// are said to have changed on it (as a firm's tables brought up to date at login): an open
// dataset's next post then writes the new default.
TEST_F(Saving, APostAfterTheTablesWereBroughtUpToDateReadsTheTableAnew) {
    auto* t = Table("kvrtf", "Adr");
    t->Open();
    // Returns KARTON after the post, which shows the default the post wrote back.
    const auto post = [t](const std::string& name) {
        t->Append();
        t->FieldByName("ADI")->SetAsString(name);
        t->Post();
        return t->FieldByName("KARTON")->AsString();
    };
    EXPECT_EQ(post("C"), "");
    const std::string table = conn_->Database + ".kvrtf";
    // Posting C made the link read kvrtf's columns; the list is cached under database.table.
    EXPECT_EQ(conn_->TableMetadata(table).columns, (std::vector<std::string>{"ADI", "KARTON", "ADRES1", "SEHIR"}));
    conn_->ExecuteStatement("ALTER TABLE kvrtf ALTER KARTON SET DEFAULT 'sonra', ADD Puan float NULL");
    // The ALTER through the same link does not refresh the cache: no default yet, and still four
    // columns.
    EXPECT_EQ(post("D"), "");
    EXPECT_EQ(conn_->TableMetadata(table).columns.size(), 4u);

    const auto generation = conn_->TableMetadataGeneration();
    // Forgetting the metadata changes the generation. The next post reads the table again, now
    // with the 'sonra' default and the Puan column.
    conn_->ForgetTableMetadata();
    EXPECT_NE(conn_->TableMetadataGeneration(), generation);
    EXPECT_EQ(post("E"), "sonra");
    EXPECT_EQ(Db().Scalar("SELECT KARTON FROM kvrtf WHERE ADI='E'"), "sonra");
    const velmo::db::TableInfo& info = conn_->TableMetadata(table);
    EXPECT_EQ(info.columns, (std::vector<std::string>{"ADI", "KARTON", "ADRES1", "SEHIR", "Puan"}));
    EXPECT_EQ(info.dataTypes, (std::vector<std::string>{"char", "char", "char", "char", "float"}));
}

// The counter column is learned once per open cursor; every post still reads back its own
// value, and a value given by hand is kept.
TEST_F(DbTest, EveryPostOfAnOpenTableReadsBackItsOwnCounter) {
    // Id is an AUTO_INCREMENT counter, and Durum defaults to 'A'; both must be read back into the
    // fields after each post.
    Db().Execute(
        "CREATE TABLE notes (Id int NOT NULL AUTO_INCREMENT PRIMARY KEY, Metin char(20) NULL, "
        "Durum char(1) NOT NULL DEFAULT 'A') ENGINE=MyISAM DEFAULT CHARSET=latin5");
    auto* t = Table("notes", "TableN");
    t->Open();
    struct Case {
        const char* text;
        int givenId;  // 0: left to the server
        int id;
    };
    // Ids 1 and 2 come from the server. 10 is given by hand and kept. The next id left to the
    // server is 11, following the hand-given value.
    for (const Case& c : {Case{"bir", 0, 1}, Case{"iki", 0, 2}, Case{"elle", 10, 10}, Case{"sonra", 0, 11}}) {
        t->Append();
        t->FieldByName("Metin")->SetAsString(c.text);
        // A givenId of 0 leaves Id unset, so the server assigns it.
        if (c.givenId) t->FieldByName("Id")->SetAsInteger(c.givenId);
        t->Post();
        EXPECT_EQ(t->FieldByName("Id")->AsInteger(), c.id) << c.text;
        EXPECT_EQ(t->FieldByName("Durum")->AsString(), "A") << c.text;
    }
    EXPECT_EQ(Db().Scalar("SELECT GROUP_CONCAT(CONCAT(Id, Metin, Durum) ORDER BY Id) FROM notes"),
              "1birA,2ikiA,10elleA,11sonraA");
    EXPECT_EQ(t->RecordCount(), 4);
}
