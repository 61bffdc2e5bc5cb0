// A DECIMAL(32,10) column on the test server keeps every digit of an FMTBcd value, both ways:
// through a parameter and through a table's post of a persistent FMTBcd field.
#include <string>
#include <vector>

#include "platform/data/vectordataset.h"
#include "platform/rtl/locale.h"
#include "tests/dbaccess/db_test.h"

using dbtest::DbTest;

namespace {

class WideDecimals : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Db().Execute("CREATE TABLE genis (Id INT NOT NULL PRIMARY KEY, Tutar DECIMAL(32,10) NULL)");
    }
    // The server's own text of the column for a row.
    std::string Stored(int id) { return Db().Scalar("SELECT Tutar FROM genis WHERE Id = " + std::to_string(id)); }
};

// Values of more digits than a double holds, with the server's text of each.
const std::vector<std::pair<std::string, std::string>> kValues = {
    {"1234567890123456789,0123456789", "1234567890123456789.0123456789"},
    {"-1234567890123456789,0123456788", "-1234567890123456789.0123456788"},
    {"9999999999999999999999,9999999999", "9999999999999999999999.9999999999"},
    {"0,0000000001", "0.0000000001"},
    {"-42", "-42.0000000000"},
};

TEST_F(WideDecimals, AParameterCarriesEveryDigit) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    auto* source = new TVectorDataSet(owner_.get());
    source->FieldDefs.Add("Deger", ftFMTBcd, 10)->Precision = 32;
    source->Open();
    int id = 0;
    for (const auto& [text, server] : kValues) {
        source->Append();
        source->FieldByName("Deger")->SetAsString(text);
        auto* q = Make<TDbQuery>("QYaz");
        q->SQL.SetText("INSERT INTO genis (Id, Tutar) VALUES (:Id, :Tutar)");
        q->ParamByName("Id")->SetAsInteger(++id);
        // The field's variant, as a form copies a field into a parameter.
        q->ParamByName("Tutar")->DataType = ftFMTBcd;
        q->ParamByName("Tutar")->SetValue(source->FieldByName("Deger")->AsVariant());
        q->ExecSQL();
        EXPECT_EQ(Stored(id), server) << text;
        source->Cancel();
    }
}

TEST_F(WideDecimals, ATablePostCarriesEveryDigitBothWays) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    auto* t = Table("genis", "TableGenis");
    auto* amount = new TFMTBCDField(owner_.get());
    amount->SetFieldName("Tutar");
    amount->SetSize(10);
    amount->Precision = 32;
    amount->SetDataSet(t);
    auto* key = new TIntegerField(owner_.get());
    key->SetFieldName("Id");
    key->SetDataSet(t);
    t->Open();
    int id = 0;
    for (const auto& [text, server] : kValues) {
        t->Append();
        key->SetAsInteger(++id);
        amount->SetAsString(text);
        t->Post();
        EXPECT_EQ(Stored(id), server) << text;
    }
    // Read back from the server's text, and changed by the key.
    t->Close();
    t->Open();
    id = 0;
    for (const auto& [text, server] : kValues) {
        ASSERT_TRUE(t->Locate("Id", Variant(++id), {}));
        EXPECT_EQ(amount->AsString(), text);
    }
    ASSERT_TRUE(t->Locate("Id", Variant(1), {}));
    t->Edit();
    amount->SetAsString("1234567890123456789,0123456790");
    t->Post();
    EXPECT_EQ(Stored(1), "1234567890123456789.0123456790");
    EXPECT_EQ(Stored(2), "-1234567890123456789.0123456788");
}

}  // namespace
