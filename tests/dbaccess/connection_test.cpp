// The connection, parameters and the layer's messages against the test server.
#include "tests/dbaccess/db_test.h"

#include "platform/rtl/locale.h"

using dbtest::DbTest;
using dbtest::ErrorOf;

// Connecting sends exactly two SET statements, and reading the three session variables back shows
// the client, results and connection character sets all at latin5, so one setting covers both
// directions.
TEST_F(DbTest, ConnectingSetsTheCodepageOfTheLink) {
    conn_->SetConnected(true);
    EXPECT_TRUE(conn_->Connected());
    EXPECT_EQ(TakeSent(),
              (std::vector<std::string>{"SET CHARACTER SET latin5", "SET character_set_connection = latin5"}));
    auto* q = ReadQuery(
        "SELECT @@character_set_client AS c, @@character_set_results AS r, "
        "@@character_set_connection AS n");
    q->Open();
    EXPECT_EQ(q->FieldByName("c")->AsString(), "latin5");
    EXPECT_EQ(q->FieldByName("r")->AsString(), "latin5");
    EXPECT_EQ(q->FieldByName("n")->AsString(), "latin5");
}

// Creating a firm's database runs on a link with no database selected, where the server's
// default character set would otherwise read our literals and lose the Turkish letters.
TEST_F(DbTest, TurkishTextSurvivesWithNoDatabaseSelected) {
    Db().Execute("CREATE TABLE kvrta(FIRMAADI char(40) NULL) ENGINE=MyISAM DEFAULT CHARSET=latin5");
    // With Database cleared the link opens with no database selected, which is why the INSERT
    // below names its table with the database as a prefix.
    conn_->Database.clear();
    auto* q = Make<TDbQuery>("ZQ");
    q->SQL.SetText("INSERT INTO " + Db().Name() + ".kvrta(FIRMAADI) VALUES('ŞİŞLİ Işık Ğ')");
    q->ExecSQL();
    EXPECT_EQ(Db().Scalar("SELECT FIRMAADI FROM kvrta"), "ŞİŞLİ Işık Ğ");
    // Reading the text back could match even if both directions changed the letters the same way;
    // comparing HEX pins the bytes the latin5 column actually holds.
    EXPECT_EQ(Db().Scalar("SELECT HEX(FIRMAADI) FROM kvrta"), "DEDDDE4CDD2049FEFD6B20D0");
}

TEST_F(DbTest, WithoutACodepageNothingIsSentAndTextStillTravelsAsLatin5) {
    // Properties carries no codepage entry, so the only statement sent is the query itself, yet
    // the hex still shows one byte per letter: four letters give eight hex digits.
    conn_->Properties = {"other = x"};
    auto* q = ReadQuery("SELECT :P AS v, HEX(:P) AS h");
    q->ParamByName("P")->SetValue(Variant("Işık"));
    q->Open();
    EXPECT_EQ(TakeSent(), std::vector<std::string>{"SELECT 'Işık' AS v, HEX('Işık') AS h"});
    EXPECT_EQ(q->FieldByName("v")->AsString(), "Işık");
    EXPECT_EQ(q->FieldByName("h")->AsString(), "49FEFD6B");
}

TEST_F(DbTest, RefusedLoginRaisesSqlErrorAndStaysDisconnected) {
    conn_->Password = "not-the-password";
    try {
        conn_->SetConnected(true);
        FAIL() << "connected with a wrong password";
    } catch (const EDbSqlError& e) {
        // rfind at position 0 only matches at the start, so this checks a prefix and leaves the
        // rest of the server's text free.
        EXPECT_EQ(e.Message.rfind("SQL Error: Access denied for user", 0), 0u) << e.Message;
        EXPECT_EQ(e.ErrorCode, 1045u);
    }
    EXPECT_FALSE(conn_->Connected());
    conn_->Password = Db().Settings().password;
    // "localhost" is the TCP server at the port, as the stored settings mean it.
    conn_->HostName = "localhost";
    // The right password on the TCP host connects, so the earlier failure came from the password
    // alone.
    conn_->SetConnected(true);
    EXPECT_TRUE(conn_->Connected());
    conn_->SetConnected(false);
    conn_->Port = 1;  // nothing listens there
    try {
        conn_->SetConnected(true);
        FAIL() << "connected to a closed port";
    } catch (const EDbSqlError& e) {
        EXPECT_EQ(e.Message.rfind("SQL Error: Can't connect to server on '127.0.0.1'", 0), 0u) << e.Message;
        EXPECT_EQ(e.ErrorCode, 2002u);
    }
    EXPECT_FALSE(conn_->Connected());
}

TEST_F(DbTest, StatementFailuresCarryTheirMessages) {
    auto* q = Make<TDbQuery>("TKay");
    // Empty SQL fails before anything reaches the server, for Open and ExecSQL alike.
    EXPECT_EQ(ErrorOf([&] { q->Open(); }), "SQL Query is empty");
    EXPECT_EQ(ErrorOf([&] { q->ExecSQL(); }), "SQL Query is empty");
    q->SQL.SetText("SET @a = 1");
    // A statement with no result set cannot be opened, and the query stays inactive afterwards.
    EXPECT_EQ(ErrorOf([&] { q->Open(); }), "Can not open a Resultset");
    EXPECT_FALSE(q->Active());
    q->SQL.SetText("SELECT * FROM nosuch");
    try {
        q->Open();
        FAIL() << "opened a missing table";
    } catch (const EDbSqlError& e) {
        EXPECT_EQ(e.Message, "SQL Error: Table '" + Db().Name() + ".nosuch' doesn't exist");
        EXPECT_EQ(e.ErrorCode, 1146u);
    }
    EXPECT_FALSE(q->Active());
}

TEST_F(DbTest, ParametersArriveAsTheirLiterals) {
    // Under these settings a float reads back with a comma ("2,5") while the literal sent keeps a
    // dot, so the literal does not follow the locale.
    ScopedFormatSettings turkish(TurkishFormatSettings());
    auto* q = ReadQuery("SELECT :P AS v");
    struct Case {
        Variant value;
        TFieldType declared;
        std::string sent;
        std::string readBack;
    };
    const TDateTime day = EncodeDate(2014, 3, 5);
    // Quote and backslash are each escaped with a backslash; 0.00001 goes out as 1E-5; a date
    // declared ftDate sends only the day, an undeclared one adds 00:00:00; true goes out as 'Y'.
    const std::vector<Case> cases = {
        {Variant(2.5), ftUnknown, "SELECT 2.5 AS v", "2,5"},
        {Variant(0.00001), ftUnknown, "SELECT 1E-5 AS v", "1E-5"},
        {Variant("O'Ne\\il"), ftUnknown, "SELECT 'O\\'Ne\\\\il' AS v", "O'Ne\\il"},
        {Variant("ŞİŞLİ"), ftUnknown, "SELECT 'ŞİŞLİ' AS v", "ŞİŞLİ"},
        {Variant::FromDateTime(day), ftDate, "SELECT '2014-03-05' AS v", "2014-03-05"},
        {Variant::FromDateTime(day), ftUnknown, "SELECT '2014-03-05 00:00:00' AS v", "2014-03-05 00:00:00"},
        {Variant(true), ftUnknown, "SELECT 'Y' AS v", "Y"},
        {Variant(-17), ftUnknown, "SELECT -17 AS v", "-17"},
    };
    conn_->SetConnected(true);
    for (const auto& c : cases) {
        // A fresh parameter each time, so that no type stays from the case before.
        q->SQL.SetText("SELECT 1 AS v");
        q->SQL.SetText("SELECT :P AS v");
        // Lookup ignores case: "p" finds the parameter named P.
        if (c.declared != ftUnknown) q->ParamByName("p")->DataType = c.declared;
        q->ParamByName("P")->SetValue(c.value);
        // Clearing the sent log here leaves only what Open sends for the check below.
        TakeSent();
        q->Open();
        EXPECT_EQ(TakeSent(), std::vector<std::string>{c.sent});
        EXPECT_EQ(q->FieldByName("v")->AsString(), c.readBack) << c.sent;
    }
}

TEST_F(DbTest, ParameterNeverGivenAValueIsNull) {
    auto* q = ReadQuery("SELECT :Never AS v, 5 AS w");
    q->Open();
    // A parameter never given a value goes out as the NULL keyword, and its column reads as null.
    EXPECT_EQ(TakeSent().back(), "SELECT NULL AS v, 5 AS w");
    EXPECT_TRUE(q->FieldByName("v")->IsNull());
    EXPECT_EQ(q->FieldByName("w")->AsInteger(), 5);
}

TEST_F(DbTest, ParameterListFollowsTheText) {
    // The colon inside the quoted '10:30' does not start a parameter, so only FTar1 is listed.
    auto* q = ReadQuery("SELECT '10:30' AS t, :FTar1 AS d");
    ASSERT_EQ(q->Params.Count(), 1);
    EXPECT_EQ(q->Params[0]->Name, "FTar1");
    q->ParamByName("FTar1")->SetValue(Variant(7));
    // A name that stays keeps its value and type across a change of the text.
    q->SQL.SetText("SELECT :FTar1 AS d, :Other AS e");
    ASSERT_EQ(q->Params.Count(), 2);
    EXPECT_EQ(q->ParamByName("ftar1")->Value(), Variant(7));
    EXPECT_TRUE(q->ParamByName("Other")->IsNull());
    q->Open();
    EXPECT_EQ(q->FieldByName("d")->AsInteger(), 7);
    EXPECT_EQ(q->FieldByName("e")->IsNull(), true);
}

TEST_F(DbTest, ColonFollowedByABlankFailsWhenTheLineIsAdded) {
    auto* q = ReadQuery("SELECT 1");
    // The parameter check runs when Add changes the text, not at Open, so the error comes from Add
    // itself.
    EXPECT_EQ(ErrorOf([&] { q->SQL.Add("AS x WHERE a = : b"); }), "Incorrect token followed by \":\"");
}

TEST_F(DbTest, TwoColonsSendOneAndParamCheckOffSendsTheTextUnchanged) {
    auto* q = ReadQuery("SELECT CONCAT('a', ':') AS c, :V AS d FROM DUAL WHERE 1 = 1 -- :x");
    q->ParamByName("V")->SetValue(Variant("b"));
    q->Open();
    // With parameter checking on, the trailing "-- :x" comment is dropped from the text sent,
    // while the colon inside quotes stays.
    EXPECT_EQ(TakeSent().back(), "SELECT CONCAT('a', ':') AS c, 'b' AS d FROM DUAL WHERE 1 = 1");
    EXPECT_EQ(q->FieldByName("c")->AsString(), "a:");

    // Outside quotes "::" is how a colon reaches the server, as in an assignment.
    q->SQL.SetText("SELECT @n::=41 + 1 AS c, :V AS d");
    q->ParamByName("V")->SetValue(Variant("e"));
    q->Open();
    EXPECT_EQ(TakeSent().back(), "SELECT @n:=41 + 1 AS c, 'e' AS d");
    EXPECT_EQ(q->FieldByName("c")->AsInteger(), 42);
    EXPECT_EQ(q->FieldByName("d")->AsString(), "e");

    auto* raw = ReadQuery("SELECT 'x' AS c", "TableFts");
    // Turning the check off before SetText means the new text is not parsed, so the comment and
    // its colon reach the server unchanged.
    raw->SetParamCheck(false);
    raw->SQL.SetText("SELECT '12:30' AS c -- :comment stays\nFROM DUAL");
    raw->Open();
    EXPECT_EQ(TakeSent().back(), "SELECT '12:30' AS c -- :comment stays\nFROM DUAL");
    EXPECT_EQ(raw->FieldByName("c")->AsString(), "12:30");
}

TEST_F(DbTest, ExecSqlRunsAStatementWithoutRows) {
    Db().Execute(dbtest::KvrtfTable);
    auto* q = Make<TDbQuery>("DataAc");
    q->SQL.SetText("INSERT INTO kvrtf (ADI, KARTON) VALUES (:A, :K)");
    q->ParamByName("A")->SetValue(Variant("Deniz"));
    q->ParamByName("K")->SetValue(Variant("120.01"));
    // The second value is passed as a string, and the column reads back with the same digits.
    q->ExecSQL();
    // RowsAffected counts the one inserted row.
    EXPECT_EQ(q->RowsAffected(), 1u);
    EXPECT_EQ(Db().Scalar("SELECT KARTON FROM kvrtf WHERE ADI='Deniz'"), "120.01");
}
