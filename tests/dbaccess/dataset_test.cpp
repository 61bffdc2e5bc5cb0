// Reading datasets against the test server: column kinds, values as read, Turkish text,
// client-side order, Locate, filters, master rows, refresh and disconnecting.
#include "tests/dbaccess/db_test.h"

#include <algorithm>
#include <optional>
#include <random>

#include "platform/data/field.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"

using dbtest::DbTest;
using dbtest::ErrorOf;

namespace {

// Collects one field's text from every row the dataset yields, in its current order and filter. It
// starts with First and leaves the cursor at Eof, so a test that checks the current row must do so
// before calling it. An empty dataset gives an empty vector.
std::vector<std::string> Column(TDataSet* d, const std::string& field) {
    std::vector<std::string> values;
    d->First();
    while (!d->Eof()) {
        values.push_back(d->FieldByName(field)->AsString());
        d->Next();
    }
    return values;
}

}  // namespace

// Every test of this fixture starts from the same four kvrtf rows, after the base set-up has run.
// Two are in Van, which the filter tests count on, and Defne has a NULL KARTON, which sorts first
// in ascending order and reads as "".
class Firms : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Db().Execute(dbtest::KvrtfTable);
        Db().Execute(
            "INSERT INTO kvrtf (ADI, KARTON, SEHIR) VALUES ('Akın', 'Dere', 'Van'), "
            "('Bora', 'Cam', 'İzmir'), ('Cemil', 'Çelik', 'Van'), ('Defne', NULL, 'Muş')");
    }
};

// Compares the type of each listed kvrtm column, and its size where the table gives one, with what
// the open dataset reports. It then checks that the field definitions can be read on a closed
// table and that server statements such as SHOW COLUMNS open as ordinary rows.
TEST_F(DbTest, KindsOfTheDocumentLineColumns) {
    Db().Execute(dbtest::KvrtmTable);
    auto* t = Table("kvrtm", "TableFtr");
    t->Open();
    struct Case {
        const char* field;
        TFieldType type;
        int size;
    };
    const Case cases[] = {{"Cins", ftString, 25},  {"Tarih", ftDateTime, 0}, {"Ftp", ftInteger, 0},
                          {"Kdv", ftFloat, 0},     {"Rf", ftLargeint, 0},    {"tvk_a", ftSmallint, 0},
                          {"FatNo", ftString, 14}, {"Fiyat", ftFloat, 0}};
    for (const auto& c : cases) {
        TField* f = t->FieldByName(c.field);
        EXPECT_EQ(f->DataType(), c.type) << c.field;
        // A size of 0 in the table means the size is not checked for that field.
        if (c.size) {
            EXPECT_EQ(f->Size(), c.size) << c.field;
        }
    }
    // The open dataset makes a field for every column, since no persistent fields were declared.
    EXPECT_EQ(t->FieldCount(), 20);

    // The definitions can be asked for before opening.
    auto* closed = Table("kvrtm", "TableC");
    closed->FieldDefs.Update();
    ASSERT_EQ(closed->FieldDefs.Count(), 20);
    EXPECT_EQ(closed->FieldDefs[4]->Name, "Sr");
    EXPECT_EQ(closed->FieldDefs[4]->DataType, ftInteger);
    EXPECT_TRUE(closed->FieldDefs[4]->Required);
    EXPECT_FALSE(closed->FieldDefs[5]->Required);
    EXPECT_FALSE(closed->Active());

    // The server's own statements read as rows too: the upgrade check and the existence check.
    auto* show = ReadQuery("SHOW COLUMNS FROM kvrtm", "ZRQ");
    show->Open();
    // SHOW COLUMNS yields one row per column, so its count matches the 20 fields above. Its first
    // row names the first column.
    EXPECT_EQ(show->RecordCount(), 20);
    EXPECT_EQ(show->FieldByName("Field")->AsString(), "Cins");
    auto* schema = ReadQuery(
        "SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME ='" + Db().Name() + "'", "DataAc");
    schema->Open();
    EXPECT_EQ(schema->RecordCount(), 1);
    EXPECT_EQ(schema->FieldByName("SCHEMA_NAME")->AsString(), Db().Name());
}

// The Turkish format settings are active, yet every number and date is expected to read exactly.
// The values are therefore converted from the server's text without the locale's separators.
TEST_F(DbTest, ValuesAsReadWhateverTheLocale) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    Db().Execute(dbtest::KvrtmTable);
    Db().Execute(
        "INSERT INTO kvrtm (Cins, Tarih, Ftp, FatNo, Sr, Kdv, Miktar, Fiyat, Rf, tvk_a) VALUES "
        "('A', '0000-00-00 00:00:00', 5, '1', 1, 18.00, 1234.5678, 0.000125, 123456789012345678, 3), "
        "('B', '2014-03-05 14:07:09', 5, '1', 2, NULL, NULL, NULL, NULL, NULL)");
    auto* q = ReadQuery("SELECT * FROM kvrtm ORDER BY Sr");
    q->Open();
    // A zero datetime has no calendar value, so it reads as NULL rather than as a date.
    EXPECT_TRUE(q->FieldByName("Tarih")->IsNull());
    EXPECT_DOUBLE_EQ(q->FieldByName("Kdv")->AsFloat(), 18.0);
    EXPECT_DOUBLE_EQ(q->FieldByName("Miktar")->AsFloat(), 1234.5678);
    EXPECT_DOUBLE_EQ(q->FieldByName("Fiyat")->AsFloat(), 0.000125);
    EXPECT_EQ(q->FieldByName("Rf")->AsLargeInt(), 123456789012345678LL);
    EXPECT_EQ(q->FieldByName("tvk_a")->AsInteger(), 3);
    q->Next();
    EXPECT_DOUBLE_EQ(q->FieldByName("Tarih")->AsDateTime(), EncodeDateTime(2014, 3, 5, 14, 7, 9, 0));
    for (const char* f : {"Kdv", "Miktar", "Fiyat", "Rf", "tvk_a"})
        EXPECT_TRUE(q->FieldByName(f)->IsNull()) << f;
}

// Writes Turkish text once through a posted dataset row and once through a SQL script. HEX then
// checks the bytes the server actually stored, which a read-back alone would not catch if writing
// and reading were wrong in matching ways. Finally the text is read back through a LIKE parameter.
TEST_F(Firms, TurkishTextTravelsAsLatin5BothWays) {
    auto* t = Table("kvrtf", "Adr");
    t->Open();
    t->Append();
    t->FieldByName("ADI")->SetAsString("ŞİŞLİ Işık");
    t->FieldByName("SEHIR")->SetAsString("Iğdır");
    t->Post();
    auto* script = new TDbSQLProcessor(owner_.get());
    script->SetConnection(conn_);
    script->Script.Add("INSERT INTO kvrtf (ADI, SEHIR) VALUES ('ŞİŞLİ Işık 2', 'Çorum');");
    script->Execute();
    EXPECT_EQ(Db().Scalar("SELECT HEX(ADI) FROM kvrtf WHERE SEHIR LIKE 'I%'"), "DEDDDE4CDD2049FEFD6B");
    EXPECT_EQ(Db().Scalar("SELECT HEX(SEHIR) FROM kvrtf WHERE ADI LIKE '%2'"), "C76F72756D");
    auto* q = ReadQuery("SELECT ADI, SEHIR FROM kvrtf WHERE ADI LIKE :P ORDER BY ADI");
    q->ParamByName("P")->SetValue(Variant("ŞİŞLİ%"));
    q->Open();
    // Each Column call rewinds with First, so the two lists come from the same rows in the same
    // ADI order.
    EXPECT_EQ(Column(q, "ADI"), (std::vector<std::string>{"ŞİŞLİ Işık", "ŞİŞLİ Işık 2"}));
    EXPECT_EQ(Column(q, "SEHIR"), (std::vector<std::string>{"Iğdır", "Çorum"}));
}

TEST_F(Firms, IndexFieldNamesSortsInTurkishOrderWithoutAStatement) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    auto* t = Table("kvrtf", "TableFir");
    t->Open();
    t->Locate("ADI", Variant("Cemil"), {});
    TakeSent();
    t->SetIndexFieldNames("KARTON");
    EXPECT_TRUE(TakeSent().empty());
    // The name is stored in normal form with its direction spelled out.
    EXPECT_EQ(t->IndexFieldNames(), "KARTON Asc");
    EXPECT_EQ(t->FieldByName("ADI")->AsString(), "Cemil");  // the current row stays current
    // Defne's NULL comes first, then the Turkish order Cam < Çelik < Dere.
    EXPECT_EQ(Column(t, "KARTON"), (std::vector<std::string>{"", "Cam", "Çelik", "Dere"}));
    t->SetIndexFieldNames("[KARTON] desc; ADI");
    // Brackets are dropped, the direction is capitalised and the ';' separator becomes ','.
    EXPECT_EQ(t->IndexFieldNames(), "KARTON Desc,ADI Asc");
    EXPECT_EQ(Column(t, "KARTON"), (std::vector<std::string>{"Dere", "Çelik", "Cam", ""}));
    EXPECT_EQ(ErrorOf([&] { t->SetIndexFieldNames("NOPE"); }), "TableFir: Field 'NOPE' not found");
    EXPECT_EQ(t->IndexFieldNames(), "KARTON Desc,ADI Asc");
    t->SetIndexFieldNames("");
    EXPECT_EQ(TakeSent(), std::vector<std::string>{"SELECT * FROM kvrtf"});
}

// The case-blind prefix search rules rows out on the fetched latin5 bytes before decoding
// them: it must find exactly what the Turkish rule finds, letters above 0x7F, i/İ and ı/I,
// NULL cells and keys longer than the field included.
TEST_F(Firms, CaseBlindPrefixSearchFollowsTheTurkishRule) {
    // Adds six rows whose KARTON values start with Turkish capitals and small letters, so each key
    // in the cases below matches only under Turkish case folding.
    Db().Execute(
        "INSERT INTO kvrtf (ADI, KARTON, SEHIR) VALUES ('Ece', 'ŞEKER-1', 'x'), ('Filiz', 'şekerli', 'x'), "
        "('Gül', 'İNCİ', 'x'), ('Hale', 'INCE', 'x'), ('Işık', 'ığdır', 'x'), ('Jale', 'ölçü', 'x')");
    auto* t = Table("kvrtf", "TableFir");
    t->Open();
    struct Case {
        const char* key;
        const char* adi;  // the row found first, or "" for none
    };
    // For example, "i" finds Gül because İNCİ folds to a leading i, while "ı" finds Hale because
    // INCE folds to ı. "iğ" finds nothing, since ığdır starts with ı. "şeker" is expected to stop
    // at Ece, the row inserted before Filiz.
    const Case cases[] = {
        {"şeker", "Ece"}, {"ŞEKERL", "Filiz"}, {"şeker-2", ""},
        {"i", "Gül"},     {"İnc", "Gül"},      {"ı", "Hale"},
        {"INC", "Hale"},  {"IĞ", "Işık"},      {"iğ", ""},
        {"ÖLÇ", "Jale"},  {"öLçÜ", "Jale"},    {"ölçüm", ""},
        {"çel", "Cemil"}, {"q", ""},           {"ŞEKER-1-UZUN-BİR-KOD-ALANDAN-UZUN", ""},
    };
    for (const Case& c : cases) {
        // Each search starts from the first row, so one case's result does not move where the next
        // one begins.
        t->First();
        const bool found = t->Locate("KARTON", Variant(c.key), {loCaseInsensitive, loPartialKey});
        // An empty expected name means the search must fail.
        EXPECT_EQ(found, c.adi[0] != '\0') << c.key;
        if (found) {
            EXPECT_EQ(t->FieldByName("ADI")->AsString(), c.adi) << c.key;
        }
    }
}

// With the rows in ADI order, a case-sensitive search fails where the case-blind one succeeds. A
// failed Locate leaves the cursor on the row it was on.
TEST_F(Firms, LocateCaseInsensitivePartial) {
    auto* t = Table("kvrtf", "TableFir");
    t->SetIndexFieldNames("ADI");
    t->Open();
    EXPECT_TRUE(t->Locate("KARTON", Variant("çe"), {loCaseInsensitive, loPartialKey}));
    EXPECT_EQ(t->FieldByName("KARTON")->AsString(), "Çelik");
    EXPECT_FALSE(t->Locate("KARTON", Variant("çe"), {loPartialKey}));
    EXPECT_EQ(t->FieldByName("KARTON")->AsString(), "Çelik");  // not found: the cursor stays
    EXPECT_FALSE(t->Locate("KARTON", Variant("Ça"), {loPartialKey}));
    // An empty partial key matches any row, so the first row in ADI order, Akın, is found.
    EXPECT_TRUE(t->Locate("KARTON", Variant(""), {loCaseInsensitive, loPartialKey}));
    EXPECT_EQ(t->FieldByName("ADI")->AsString(), "Akın");
    EXPECT_TRUE(t->Locate("SEHIR;ADI", VarArrayOf({Variant("Van"), Variant("Cemil")}), {}));
    EXPECT_EQ(t->FieldByName("KARTON")->AsString(), "Çelik");
    EXPECT_EQ(ErrorOf([&] { t->Locate("SEHIR;ADI", Variant("Van"), {}); }), "Incorrect number of search field values");
    // Lookup reads another row without moving.
    EXPECT_EQ(t->Lookup("ADI", Variant("Bora"), "SEHIR"), Variant("İzmir"));
    EXPECT_EQ(t->FieldByName("KARTON")->AsString(), "Çelik");
}

// A posted row takes its place in the order set by IndexFieldNames; among equal keys an
// appended row goes last, an inserted one stays before the row it was inserted at, an edited
// one keeps its place as far as its equals allow; the cursor follows the posted row.
TEST_F(Firms, PostedRowsTakeTheirPlaceInTheOrder) {
    // The comments on each step trace the KARTON order. It starts as Defne(NULL), Bora(Cam),
    // Cemil(Çelik), Akın(Dere), and each post or edit is followed by a check that the cursor
    // stayed on the posted row.
    ScopedFormatSettings turkish(TurkishFormatSettings());
    auto* t = Table("kvrtf", "TableFir");
    t->Open();
    t->SetIndexFieldNames("KARTON");
    const auto post = [&](bool append, const char* adi, const char* karton) {
        if (append)
            t->Append();
        else
            t->Insert();
        t->FieldByName("ADI")->SetAsString(adi);
        t->FieldByName("KARTON")->SetAsString(karton);
        t->Post();
        EXPECT_EQ(t->FieldByName("ADI")->AsString(), adi);
    };
    const auto edit = [&](const char* adi, const char* karton) {
        ASSERT_TRUE(t->Locate("ADI", Variant(adi), {}));
        t->Edit();
        t->FieldByName("KARTON")->SetAsString(karton);
        t->Post();
        EXPECT_EQ(t->FieldByName("ADI")->AsString(), adi);
    };
    using Names = std::vector<std::string>;
    post(true, "X1", "Cam");
    EXPECT_EQ(Column(t, "ADI"), (Names{"Defne", "Bora", "X1", "Cemil", "Akın"}));
    // Insert places the new row at the current row, so positioning on X1 is what puts X2 just
    // before it.
    ASSERT_TRUE(t->Locate("ADI", Variant("X1"), {}));
    post(false, "X2", "Cam");
    EXPECT_EQ(Column(t, "ADI"), (Names{"Defne", "Bora", "X2", "X1", "Cemil", "Akın"}));
    post(false, "X3", "Zeytin");
    EXPECT_EQ(Column(t, "ADI"), (Names{"Defne", "Bora", "X2", "X1", "Cemil", "Akın", "X3"}));
    edit("Akın", "Cam");  // from the end into the run of equals: its last
    EXPECT_EQ(Column(t, "ADI"), (Names{"Defne", "Bora", "X2", "X1", "Akın", "Cemil", "X3"}));
    edit("X2", "Cam");  // unchanged key: stays
    EXPECT_EQ(Column(t, "ADI"), (Names{"Defne", "Bora", "X2", "X1", "Akın", "Cemil", "X3"}));
    edit("Bora", "Çay");  // forward past its equals, Turkish order: Cam < Çay < Çelik
    EXPECT_EQ(Column(t, "ADI"), (Names{"Defne", "X2", "X1", "Akın", "Bora", "Cemil", "X3"}));
    // The empty text sorts with the NULL at the front but after it, as the KARTON column shows.
    edit("X3", "");  // to the front, after the NULL
    EXPECT_EQ(Column(t, "KARTON"), (Names{"", "", "Cam", "Cam", "Cam", "Çay", "Çelik"}));
    // Under descending order the appended Cam joins its equals, which makes eight rows.
    t->SetIndexFieldNames("[KARTON] desc");
    post(true, "X4", "Cam");
    EXPECT_EQ(Column(t, "KARTON"), (Names{"Çelik", "Çay", "Cam", "Cam", "Cam", "Cam", "", ""}));
    EXPECT_EQ(t->RecordCount(), 8);
}

// The filter accepts only Van, which leaves Akın and Cemil.
TEST_F(Firms, RecordCountCountsOnlyTheRowsTheFilterAccepts) {
    auto* t = Table("kvrtf", "TblPer");
    t->SetOnFilterRecord([](TDataSet* d, bool& accept) { accept = d->FieldByName("SEHIR")->AsString() == "Van"; });
    t->SetFiltered(true);
    t->Open();
    EXPECT_EQ(t->RecordCount(), 2);
    EXPECT_EQ(Column(t, "ADI"), (std::vector<std::string>{"Akın", "Cemil"}));
    // A row that no longer passes after a post leaves at once.
    t->First();
    // Moving Akın to Muş makes the row fail the filter, so the post drops it and the cursor lands
    // on Cemil.
    t->Edit();
    t->FieldByName("SEHIR")->SetAsString("Muş");
    t->Post();
    EXPECT_EQ(t->RecordCount(), 1);
    EXPECT_EQ(t->FieldByName("ADI")->AsString(), "Cemil");
    t->SetFiltered(false);
    EXPECT_EQ(t->RecordCount(), 4);
}

// The master is sorted by ADI, so its first row is Akın, whose KARTON Dere picks U1 and U2 through
// Firma. Each master move re-restricts the detail to rows whose Firma equals the master's KARTON.
TEST_F(Firms, MasterRestrictionFollowsTheMastersRow) {
    Db().Execute(dbtest::KvrtmTable);
    Db().Execute(
        "INSERT INTO kvrtm (Cins, Tarih, Ftp, FatNo, Sr, Firma) VALUES "
        "('U1', '2014-01-01', 5, '1', 1, 'Dere'), ('U2', '2014-01-01', 5, '1', 2, 'Dere'), "
        "('U3', '2014-01-01', 5, '2', 1, 'Cam')");
    auto* master = Table("kvrtf", "Adr");
    master->SetIndexFieldNames("ADI");
    auto* source = new TDataSource(owner_.get());
    source->SetDataSet(master);
    auto* detail = Table("kvrtm", "TableFtr");
    detail->SetMasterSource(source);
    detail->SetMasterFields("KARTON");
    detail->SetLinkedFields("Firma");
    master->Open();
    detail->Open();
    EXPECT_EQ(Column(detail, "Cins"), (std::vector<std::string>{"U1", "U2"}));
    master->Next();  // Bora, Cam
    EXPECT_EQ(Column(detail, "Cins"), std::vector<std::string>{"U3"});
    // Defne's KARTON is NULL and matches no Firma, so the detail is empty.
    master->Last();  // Defne, no account code
    EXPECT_EQ(detail->RecordCount(), 0);
    // Without linked fields nothing is restricted.
    detail->SetLinkedFields("");
    EXPECT_EQ(detail->RecordCount(), 3);
    detail->Last();
    master->First();
    EXPECT_EQ(detail->FieldByName("Cins")->AsString(), "U3");  // an unrestricted detail stays where it was
}

// Adds one row on the server and changes another behind the open dataset. Refresh must re-read
// both and keep the cursor on Cemil by its key.
TEST_F(Firms, RefreshRereadsAndKeepsTheCurrentRow) {
    auto* t = Table("kvrtf", "Adr");
    t->SetIndexFieldNames("ADI");
    t->Open();
    ASSERT_TRUE(t->Locate("ADI", Variant("Cemil"), {}));
    Db().Execute("INSERT INTO kvrtf (ADI, KARTON) VALUES ('Aaron', 'X')");
    Db().Execute("UPDATE kvrtf SET SEHIR='Ağrı' WHERE ADI='Bora'");
    t->Refresh();
    EXPECT_EQ(t->FieldByName("ADI")->AsString(), "Cemil");
    EXPECT_EQ(t->RecordCount(), 5);
    // Aaron sorts before Akın, so the order is Aaron, Akın, Bora, Cemil and Cemil is now the
    // fourth row.
    EXPECT_EQ(t->RecNo(), 4);
    ASSERT_TRUE(t->Locate("ADI", Variant("Bora"), {}));
    EXPECT_EQ(t->FieldByName("SEHIR")->AsString(), "Ağrı");
}

// A table with ReadOnly set refuses Edit and Delete, and a read query refuses Append without any
// setting. Each error is prefixed with the dataset's name.
TEST_F(Firms, ReadOnlyDatasetsRefuseChanges) {
    auto* t = Table("kvrtf", "TableFir");
    t->ReadOnly = true;
    t->Open();
    EXPECT_EQ(ErrorOf([&] { t->Edit(); }), "TableFir: Cannot modify a read-only dataset");
    EXPECT_EQ(ErrorOf([&] { t->Delete(); }), "TableFir: Cannot modify a read-only dataset");
    auto* q = ReadQuery("SELECT * FROM kvrtf", "QRap");
    q->Open();
    EXPECT_EQ(ErrorOf([&] { q->Append(); }), "QRap: Cannot modify a read-only dataset");
}

// Declared fields are checked against the columns on open. A wrong type or an unknown name makes
// Open raise and leaves the dataset closed.
TEST_F(Firms, PersistentFieldsMustMatchTheirColumns) {
    auto* t = Table("kvrtf", "TableFir");
    auto* f = new TIntegerField(owner_.get());
    f->SetFieldName("KARTON");
    f->SetDataSet(t);
    EXPECT_EQ(ErrorOf([&] { t->Open(); }),
              "TableFir: Type mismatch for field 'KARTON', expecting: Integer actual: String");
    EXPECT_FALSE(t->Active());

    auto* u = Table("kvrtf", "TableU");
    auto* missing = new TStringField(owner_.get());
    missing->SetFieldName("NOPE");
    missing->SetSize(5);
    missing->SetDataSet(u);
    EXPECT_EQ(ErrorOf([&] { u->Open(); }), "TableU: Field 'NOPE' not found");

    // With a declared field present, only declared fields exist, so FieldCount is 1. A size of 3
    // cuts Akın to its first three characters.
    auto* v = Table("kvrtf", "TableV");
    auto* shortName = new TStringField(owner_.get());
    shortName->SetFieldName("ADI");
    shortName->SetSize(3);
    shortName->SetDataSet(v);
    v->SetIndexFieldNames("ADI");
    v->Open();
    EXPECT_EQ(v->FieldByName("ADI")->AsString(), "Akı");  // the first size characters
    EXPECT_EQ(v->FieldCount(), 1);
}

// Dropping the connection closes every dataset on it. The next Open reconnects on its own and
// reads from the database that was set in between, which holds one row.
TEST_F(Firms, DisconnectingClosesEveryDatasetAndTheNextOpenUsesTheNewDatabase) {
    auto* a = Table("kvrtf", "Adr");
    auto* b = ReadQuery("SELECT COUNT(*) AS n FROM kvrtf");
    a->Open();
    b->Open();
    EXPECT_EQ(b->FieldByName("n")->AsInteger(), 4);
    const std::string other = Db().CreateExtraDatabase();
    Db().Execute("CREATE TABLE `" + other +
                 "`.kvrtf (ADI char(61) NOT NULL PRIMARY KEY, KARTON char(12), "
                 "ADRES1 char(61), SEHIR char(20)) DEFAULT CHARSET=latin5");
    Db().Execute("INSERT INTO `" + other + "`.kvrtf (ADI) VALUES ('Yalnız')");
    conn_->SetConnected(false);
    EXPECT_FALSE(conn_->Connected());
    EXPECT_FALSE(a->Active());
    EXPECT_FALSE(b->Active());
    conn_->Database = other;
    b->Open();
    EXPECT_TRUE(conn_->Connected());
    EXPECT_EQ(b->FieldByName("n")->AsInteger(), 1);
    a->Open();
    EXPECT_EQ(a->FieldByName("ADI")->AsString(), "Yalnız");
}

TEST_F(Firms, AFailingFilterHandlerIsReportedAndTheRowKeepsItsVerdict) {
    std::vector<std::string> shown;
    // The handler is a static hook shared by all datasets, so it is reset right after the open.
    // Otherwise later tests and the second half of this one would still route exceptions into this
    // vector.
    TDbAbstractRODataset::FilterExceptionHandler = [&shown](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const Exception& x) {
            shown.push_back(x.Message);
        }
    };
    auto* t = Table("kvrtf", "TblPer");
    t->SetIndexFieldNames("ADI");
    // accept is assigned before the throw, so Defne's row in Muş keeps true, while both Van rows
    // are rejected. That leaves Bora and Defne.
    t->SetOnFilterRecord([](TDataSet* d, bool& accept) {
        const std::string city = d->FieldByName("SEHIR")->AsString();
        accept = city != "Van";
        if (city == "Muş") throw Exception("no filter for Muş");
    });
    t->SetFiltered(true);
    t->Open();
    TDbAbstractRODataset::FilterExceptionHandler = nullptr;
    // Only one message is expected: the failing row was asked once, during the open.
    EXPECT_EQ(shown, std::vector<std::string>{"no filter for Muş"});
    EXPECT_EQ(Column(t, "ADI"), (std::vector<std::string>{"Bora", "Defne"}));

    // Without an application handler the exception ends the operation.
    t->Close();
    // With no hook, the handler's exception escapes Open and the dataset stays closed.
    EXPECT_EQ(ErrorOf([&] { t->Open(); }), "no filter for Muş");
    EXPECT_FALSE(t->Active());
}

// Checks how the server's date, time, text, binary and small or unsigned integer columns map to
// field kinds and read back. Then it writes new values and checks both the stored bytes and the
// UPDATE statement.
TEST_F(DbTest, DatesTimesMemosAndBlobsReadAndWrite) {
    Db().Execute(
        "CREATE TABLE notes (Id int NOT NULL AUTO_INCREMENT PRIMARY KEY, Gun date NULL, Saat time NULL, "
        "Metin text NULL, Veri blob NULL, Kucuk tinyint NULL, Buyuk bigint unsigned NULL) "
        "ENGINE=MyISAM DEFAULT CHARSET=latin5");
    Db().Execute(
        "INSERT INTO notes (Gun, Saat, Metin, Veri, Kucuk, Buyuk) VALUES "
        "('2014-03-05', '14:07:09', 'Uzun ışık', X'00FF41', -5, 18446744073709551615), "
        "('0000-00-00', NULL, NULL, NULL, NULL, NULL)");
    auto* t = Table("notes", "TableN");
    t->SetIndexFieldNames("Id");
    t->Open();
    struct Kind {
        const char* field;
        TFieldType type;
    };
    for (const Kind& k : {Kind{"Gun", ftDate}, Kind{"Saat", ftTime}, Kind{"Metin", ftMemo}, Kind{"Veri", ftBlob},
                          Kind{"Kucuk", ftSmallint}, Kind{"Buyuk", ftFloat}})
        EXPECT_EQ(t->FieldByName(k.field)->DataType(), k.type) << k.field;
    EXPECT_DOUBLE_EQ(t->FieldByName("Gun")->AsDateTime(), EncodeDate(2014, 3, 5));
    EXPECT_NEAR(t->FieldByName("Saat")->AsDateTime(), EncodeTime(14, 7, 9, 0), 1e-9);
    EXPECT_EQ(t->FieldByName("Metin")->AsString(), "Uzun ışık");
    EXPECT_EQ(t->FieldByName("Veri")->AsString(), std::string("\x00\xFF\x41", 3));
    EXPECT_EQ(t->FieldByName("Kucuk")->AsInteger(), -5);
    EXPECT_DOUBLE_EQ(t->FieldByName("Buyuk")->AsFloat(), 18446744073709551615.0);
    t->Next();
    // A zero date reads as NULL, like the zero datetime in the earlier test.
    EXPECT_TRUE(t->FieldByName("Gun")->IsNull());
    EXPECT_TRUE(t->FieldByName("Metin")->IsNull());

    t->Append();
    t->FieldByName("Metin")->SetAsString("Çok satırlı\nmetin");
    t->FieldByName("Veri")->SetAsString(std::string("\x01\x00\xFE", 3));
    t->FieldByName("Saat")->SetAsDateTime(EncodeTime(8, 30, 0, 0));
    t->Post();
    // The id comes from the server's AUTO_INCREMENT: two rows exist, so the appended one gets 3.
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 3);  // the server's counter comes back
    EXPECT_EQ(Db().Scalar("SELECT CONCAT(HEX(Metin), '/', HEX(Veri), '/', Saat) FROM notes WHERE Id=3"),
              "C76F6B20736174FD726CFD0A6D6574696E/0100FE/08:30:00");
    t->Edit();
    t->FieldByName("Metin")->SetAsString("Kısa");
    // Clears what the append sent, so the list afterwards holds only the UPDATE. That statement
    // names just the changed column and the key.
    TakeSent();
    t->Post();
    EXPECT_EQ(TakeSent(), std::vector<std::string>{"UPDATE notes SET Metin='Kısa' WHERE Id=3"});
}

// Declares three data fields and one calculated field, so the dataset has exactly four fields.
// Tutar is Miktar times Fiyat: 2 × 1.5 = 3 for A, 4 × 2.25 = 9 for B, and after Miktar is set to
// 10 for B, 10 × 2.25 = 22.5.
TEST_F(DbTest, CalculatedFieldsFollowEveryRowAndEveryChange) {
    Db().Execute(dbtest::KvrtmTable);
    Db().Execute(
        "INSERT INTO kvrtm (Cins, Tarih, Ftp, FatNo, Sr, Miktar, Fiyat) VALUES "
        "('A', '2014-01-01', 0, '', 0, 2, 1.5), ('B', '2014-01-01', 0, '', 0, 4, 2.25)");
    auto* t = Table("kvrtm", "TableFtr");
    for (const char* name : {"Cins", "Miktar", "Fiyat"}) {
        auto* f = name[0] == 'C' ? static_cast<TField*>(new TStringField(owner_.get())) : new TFloatField(owner_.get());
        f->SetFieldName(name);
        if (name[0] == 'C') f->SetSize(25);
        f->SetDataSet(t);
    }
    auto* total = new TFloatField(owner_.get());
    total->SetFieldName("Tutar");
    total->SetFieldKind(fkCalculated);
    total->SetDataSet(t);
    t->OnCalcFields = [](TDataSet* d) {
        d->FieldByName("Tutar")->SetAsFloat(d->FieldByName("Miktar")->AsFloat() * d->FieldByName("Fiyat")->AsFloat());
    };
    t->SetIndexFieldNames("Cins");
    t->Open();
    EXPECT_EQ(t->FieldCount(), 4);
    EXPECT_DOUBLE_EQ(total->AsFloat(), 3.0);
    t->Next();
    EXPECT_DOUBLE_EQ(total->AsFloat(), 9.0);
    t->Edit();
    t->FieldByName("Miktar")->SetAsFloat(10);
    // The calculation reruns as soon as a field is set during the edit, before any post.
    EXPECT_DOUBLE_EQ(total->AsFloat(), 22.5);
    t->Post();
    EXPECT_DOUBLE_EQ(total->AsFloat(), 22.5);
    // The server returns the decimal column at its scale, hence four fractional digits.
    EXPECT_EQ(Db().Scalar("SELECT Miktar FROM kvrtm WHERE Cins='B'"), "10.0000");
}

// Builds 300 random codes from Turkish letters and a space and sorts them with the runtime's
// locale comparison. The dataset's client-side order must give the same list.
TEST_F(DbTest, SortedRowsAgreeWithTheLocaleComparisonOfTheRuntime) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    Db().Execute(dbtest::KvrtfTable);
    const std::vector<std::string> letters = {"a", "A", "c", "C", "ç", "Ç", "g", "ğ", "Ğ", "ı", "I",
                                              "i", "İ", "o", "ö", "Ö", "s", "ş", "Ş", "u", "ü", " "};
    std::mt19937 random(20140305);
    std::vector<std::string> codes;
    std::string values;
    for (int row = 0; row < 300; ++row) {
        std::string code;
        const int length = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < length; ++i)
            code += letters[random() % letters.size()];
        // The code is trimmed first because the char column drops trailing spaces, so the expected
        // list must drop them too. A code made only of spaces becomes empty.
        code = TrimRight(code);
        codes.push_back(code);
        // ADI gets the row number, which keeps every key distinct while KARTON codes may repeat.
        values += (row ? ",('" : "('") + std::to_string(row) + "','" + code + "')";
    }
    Db().Execute("INSERT INTO kvrtf (ADI, KARTON) VALUES " + values);
    std::stable_sort(codes.begin(), codes.end(),
                     [](const std::string& a, const std::string& b) { return AnsiCompareStr(a, b) < 0; });
    auto* t = Table("kvrtf", "TableFir");
    t->Open();
    t->SetIndexFieldNames("KARTON");
    EXPECT_EQ(Column(t, "KARTON"), codes);
}

TEST_F(DbTest, WideIntegersSortAsIntegersNotThroughADouble) {
    // Next to each other above 2^53, where a double holds only every second integer.
    Db().Execute("CREATE TABLE wide(d decimal(18,0) NULL, b bigint NULL)ENGINE=MyISAM");
    // In both columns the inserted order is not ascending, so only a comparison of the exact
    // integers yields the expected lists.
    Db().Execute(
        "INSERT INTO wide VALUES (900719925474099203, 900719925474099202), "
        "(900719925474099201, 900719925474099203), (900719925474099202, 900719925474099201)");
    auto* t = Table("wide", "TWide");
    t->Open();
    // A decimal column with no fraction and 18 digits reads as a 64-bit integer field.
    ASSERT_EQ(t->FieldByName("d")->DataType(), ftLargeint);
    const std::vector<std::string> ascending = {"900719925474099201", "900719925474099202", "900719925474099203"};
    for (const char* column : {"d", "b"}) {
        t->SetIndexFieldNames(column);
        EXPECT_EQ(Column(t, column), ascending) << column;
        t->SetIndexFieldNames(std::string(column) + " Desc");
        EXPECT_EQ(Column(t, column), std::vector<std::string>(ascending.rbegin(), ascending.rend())) << column;
    }
}

TEST_F(DbTest, ANumberWiderThanItsFieldRaisesTheConversionError) {
    // Twenty nines exceed the largest 64-bit integer, so reading this zero-scale decimal as an
    // integer field cannot hold the value.
    auto* q = ReadQuery("SELECT CAST(99999999999999999999 AS DECIMAL(20,0)) AS n");
    // The open itself must raise: a read after a silent open could raise the same error.
    std::optional<std::string> raised;
    // Only EConvertError is caught. Any other exception escapes and fails the test, and no
    // exception leaves raised empty so that the comparison fails.
    try {
        q->Open();
    } catch (const EConvertError& e) {
        raised = e.Message;
    }
    EXPECT_EQ(raised, "'99999999999999999999' is not a valid integer value");
    // The same number as a float column reads as a float.
    auto* f = ReadQuery("SELECT CAST(99999999999999999999 AS DOUBLE) AS n", "QFloat");
    f->Open();
    EXPECT_DOUBLE_EQ(f->FieldByName("n")->AsFloat(), 1e20);
}

// When a join returns the same column name twice, the later one gets a _1 suffix. t2's own Sehir_1
// already collides with the SEHIR_1 just made, under a comparison that ignores case, so it moves
// on to Sehir_1_1.
TEST_F(Firms, AJoinsSecondColumnOfANameIsReadAsNameWithASuffix) {
    Db().Execute("CREATE TABLE t2 (ADI char(61), SEHIR char(20), Sehir_1 char(5))");
    Db().Execute("INSERT INTO t2 VALUES ('Bora', 'Ankara', 'x')");
    auto* q = ReadQuery("SELECT kvrtf.ADI, kvrtf.SEHIR, t2.* FROM kvrtf JOIN t2 ON t2.ADI = kvrtf.ADI");
    q->Open();
    std::vector<std::string> names;
    for (TField* f : q->Fields)
        names.push_back(f->FieldName());
    // The first of a name keeps it; a suffix already taken moves on to the next number.
    EXPECT_EQ(names, (std::vector<std::string>{"ADI", "SEHIR", "ADI_1", "SEHIR_1", "Sehir_1_1"}));
    // The join matches only Bora, whose city in kvrtf is İzmir while t2 holds Ankara.
    EXPECT_EQ(q->FieldByName("SEHIR")->AsString(), "İzmir");
    EXPECT_EQ(q->FieldByName("SEHIR_1")->AsString(), "Ankara");
    EXPECT_EQ(q->FieldByName("Sehir_1_1")->AsString(), "x");
}
