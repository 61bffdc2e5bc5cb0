// Copying between a memory table and other datasets: loading with a limit and with the
// structure, saving, updating by key, refusals that change nothing, rows as a variant.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/data/vectordataset.h"
#include "platform/rtl/streams.h"
#include "tests/memtable/line_table.h"
#include "tests/support/lookup_field.h"

namespace {

using Codes = std::vector<std::string>;

// A plain dataset of products: Kodu, Adi, Fiyat.
struct Products {
    // `set` is created with this component as its owner, so destroying a Products also destroys
    // its dataset; the lookup tests below rely on that when they reset one.
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
    TVectorDataSet* set;
    // With `rows` left at 0 the dataset is open and empty. Otherwise it holds K1..Kn named "Ürün
    // i" at price i * 1.5, so row 3 is K3, "Ürün 3", 4.5, which the expected rows below show as
    // "4,5".
    explicit Products(int rows = 0) {
        set = new TVectorDataSet(form.get());
        set->Name = "Urunler";
        set->FieldDefs.Add("Kodu", ftString, 10);
        set->FieldDefs.Add("Adi", ftString, 30);
        set->FieldDefs.Add("Fiyat", ftFloat, 0);
        set->Open();
        for (int i = 1; i <= rows; ++i)
            Add("K" + std::to_string(i), "Ürün " + std::to_string(i), i * 1.5);
    }
    // The name is a Variant so that a row can carry a null name as well as text.
    void Add(const std::string& code, const Variant& name, double price) {
        set->Append();
        set->FieldByName("Kodu")->SetAsString(code);
        set->FieldByName("Adi")->SetAsVariant(name);
        set->FieldByName("Fiyat")->SetAsFloat(price);
        set->Post();
    }
    // Rows start from First and leave the cursor at Eof, as "Kodu|Adi|Fiyat" lines in the
    // dataset's current order.
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        set->First();
        while (!set->Eof()) {
            out.push_back(set->FieldByName("Kodu")->AsString() + "|" + set->FieldByName("Adi")->AsString() + "|" +
                          set->FieldByName("Fiyat")->AsString());
            set->Next();
        }
        return out;
    }
};

// Builds the same line format for any dataset that has these three fields, so that a memory table
// can be compared with a Products.
std::vector<std::string> RowsOf(TDataSet* t) {
    std::vector<std::string> out;
    t->First();
    while (!t->Eof()) {
        out.push_back(t->FieldByName("Kodu")->AsString() + "|" + t->FieldByName("Adi")->AsString() + "|" +
                      t->FieldByName("Fiyat")->AsString());
        t->Next();
    }
    return out;
}

// Loading 25 rows: a limit of 10 stops at 10 and reports an incomplete load; -1 loads all 25; a
// limit equal to the row count still counts as complete.
TEST(MemTableCopy, LoadLimitStopsEarlyAndSaysSo) {
    Products source(25);
    struct Case {
        int limit;
        int loaded;
        bool completely;
    };
    for (const Case& c : std::vector<Case>{{10, 10, false}, {-1, 25, true}, {25, 25, true}}) {
        // A fresh owner and table for each case, so that the counts of one case don't carry into
        // the next.
        TComponent form(nullptr);
        auto* t = new TwynMemTable(&form);
        t->LoadLimit = c.limit;
        // mtcpoStructure builds the field definitions from the source, so the table needs no
        // fields beforehand; the field type check below confirms Kodu stays ftString.
        t->LoadFromDataSet(source.set, mtcpoStructure);
        EXPECT_EQ(t->RecordCount(), c.loaded) << c.limit;
        EXPECT_EQ(t->LoadCount, c.loaded) << c.limit;
        EXPECT_EQ(t->LoadedCompletely, c.completely) << c.limit;
        t->First();
        EXPECT_EQ(t->FieldByName("Adi")->AsString(), "Ürün 1");
        EXPECT_EQ(t->FieldDefs.Find("Kodu")->DataType, ftString);
    }
}

TEST(MemTableCopy, AppendWithStructureIsRefusedBeforeAnythingChanges) {
    Products source(3);
    TComponent form(nullptr);
    auto* t = new TwynMemTable(&form);
    t->LoadFromDataSet(source.set, mtcpoStructure);
    t->Last();
    // Append together with structure or properties is refused by the check that runs first: the
    // table stays open with its 3 rows and its cursor still on K3, where Last left it.
    for (TwynMemTableCopyTableOptions bad : {mtcpoAppend | mtcpoStructure, mtcpoAppend | mtcpoProperties}) {
        try {
            t->LoadFromDataSet(source.set, bad);
            FAIL() << "no exception";
        } catch (const EMemTableError& e) {
            EXPECT_EQ(e.Message, "Cannot both append and copy structure.");
        }
        EXPECT_TRUE(t->Active());
        EXPECT_EQ(t->RecordCount(), 3);
        EXPECT_EQ(t->FieldByName("Kodu")->AsString(), "K3");
    }
    // Appending adds to what is there.
    t->LoadFromDataSet(source.set, mtcpoAppend);
    // Appending the source's 3 rows to the 3 already held gives 6.
    EXPECT_EQ(t->RecordCount(), 6);
    // Without append the table is emptied first.
    t->LoadFromDataSet(source.set, 0);
    // With option 0 the table is emptied before loading, so 6 becomes 3 again.
    EXPECT_EQ(t->RecordCount(), 3);
}

TEST(MemTableCopy, SaveToADatasetAndBackGivesTheSameRows) {
    Products source(0);
    // Quotes, Turkish letters, a null name and a negative price must all survive the round trip
    // unchanged.
    source.Add("Ş1", "Çay \"kuru\"", 2.25);
    source.Add("İ2", Variant::Null(), 0);
    source.Add("I3", "ığüşöç", -7.5);
    TComponent form(nullptr);
    auto* t = new TwynMemTable(&form);
    t->LoadFromDataSet(source.set, mtcpoStructure);
    Products dest(0);
    // Closed on purpose, to check that saving opens it and closes it again.
    dest.set->Close();
    t->SaveToDataSet(dest.set, 0);
    EXPECT_EQ(t->SaveCount, 3);
    // A closed dest is closed again afterwards.
    EXPECT_FALSE(dest.set->Active());
    dest.set->Open();
    EXPECT_EQ(dest.Rows(), source.Rows());
    EXPECT_EQ(RowsOf(t), source.Rows());
    dest.set->First();
    dest.set->Next();
    // The second row's null name stays null after the copy; it does not become an empty string.
    EXPECT_TRUE(dest.set->FieldByName("Adi")->IsNull());
}

TEST(MemTableCopy, UpdateByKeyEditsMatchesAndAppendsTheRest) {
    struct Case {
        TwynMemTableUpdateFlags flags;
        std::vector<std::string> rows;
    };
    // dest holds K1..K3 and changes holds K2, K3, K9. Edit plus append rewrites K2 and K3 and adds
    // K9. Edit alone drops K9. Append alone leaves K2 and K3 as they were and adds only K9.
    const std::vector<Case> cases = {
        {mtufEdit | mtufAppend, {"K1|Ürün 1|1,5", "K2|yeni 2|20", "K3|yeni 3|30", "K9|yeni 9|90"}},
        {mtufEdit, {"K1|Ürün 1|1,5", "K2|yeni 2|20", "K3|yeni 3|30"}},
        {mtufAppend, {"K1|Ürün 1|1,5", "K2|Ürün 2|3", "K3|Ürün 3|4,5", "K9|yeni 9|90"}},
    };
    for (const Case& c : cases) {
        Products dest(3);
        Products changes(0);
        changes.Add("K2", "yeni 2", 20);
        changes.Add("K3", "yeni 3", 30);
        changes.Add("K9", "yeni 9", 90);
        TComponent form(nullptr);
        auto* t = new TwynMemTable(&form);
        t->LoadFromDataSet(changes.set, mtcpoStructure);
        t->UpdateToDataSet(dest.set, "Kodu", c.flags);
        EXPECT_EQ(dest.Rows(), c.rows);
        // The other way: this table as the dest, keys read from the source's records.
        auto* back = new TwynMemTable(&form);
        back->LoadFromDataSet(dest.set, mtcpoStructure);
        // The return value counts posted records. K2 and K3 always match in `back`; K9 matches
        // only when dest already received it (4 rows), giving 3 rather than 2.
        const int posted = back->UpdateRecords(changes.set, back, "Kodu", -1, mtufEdit);
        EXPECT_EQ(posted, c.rows.size() == 4 ? 3 : 2);
        // Whatever the case did to dest, the edit from changes sets K3's name here to "yeni 3".
        back->Locate("Kodu", Variant("K3"), {});
        EXPECT_EQ(back->FieldByName("Adi")->AsString(), "yeni 3");
    }
}

TEST(MemTableCopy, AFailingPostIsCancelledAndNotCounted) {
    Products source(0);
    // "A" appears twice, so the unique index added below rejects the third source row.
    for (const char* k : {"A", "B", "A", "C"})
        source.Add(k, "x", 1);
    TComponent form(nullptr);
    auto* t = new TwynMemTable(&form);
    t->CreateTableAs(source.set, 0);
    t->Open();
    t->AddIndex("ByKodu", "Kodu", TIndexOptions{ixUnique});
    // The copy starts at the source's current record.
    source.set->First();
    // With this flag set, the rejected post is cancelled and left out of the count: 3 posted, and
    // the table is back in browse state.
    EXPECT_EQ(t->CopyRecords(source.set, t, -1, true, false), 3);
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(t->RecordCount(), 3);
    t->EmptyTable();
    source.set->First();
    // With the flag cleared, the duplicate error propagates. A and B stay posted, and the pending
    // insert is still cancelled back to browse.
    EXPECT_THROW(t->CopyRecords(source.set, t, -1, false, false), EMemTableDupKey);
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(t->RecordCount(), 2);
}

TEST(MemTableCopy, RowsAsAVariant) {
    LineTable t;
    t.table->Open();
    for (const char* c : {"A", "B", "C"})
        t.AppendLine(c, 2);
    // The result is laid out by field, then by row: there is one outer element per field and one
    // inner element per record. all[0][2] is therefore the third row's Cins.
    const Variant all = t.table->GetRows(-1, Variant(1), Variant());
    ASSERT_TRUE(all.IsArray());
    ASSERT_EQ(all.ArrayCount(), t.table->FieldCount());
    EXPECT_EQ(all[0].ArrayCount(), 3);
    EXPECT_EQ(all[0][2].AsString(), "C");
    EXPECT_TRUE(all[4][0].IsNull());  // Sr never set
    // A field list selects the fields and their order. With two rows read, two[0][1] is the second
    // row's Miktar (2) and two[1][1] is its Cins ("B").
    const Variant two = t.table->GetRows(2, Variant(1), VarArrayOf({Variant("Miktar"), Variant("Cins")}));
    ASSERT_EQ(two.ArrayCount(), 2);
    EXPECT_DOUBLE_EQ(two[0][1].AsFloat(), 2);
    EXPECT_EQ(two[1][1].AsString(), "B");
    // Asked for more than remain: cut to what was read.
    t.GoTo("C");
    // Starting at C, only one row remains, so asking for 10 returns an array of 1.
    EXPECT_EQ(t.table->GetRows(10, Variant(), Variant("Cins"))[0].ArrayCount(), 1);
}

TEST(MemTableCopy, StreamsAndVariants) {
    TMemoryStream stream;
    // The three bytes include an embedded zero and 0xFF. Each becomes one array element, and 0xFF
    // reads back as 255, not -1.
    stream.WriteString(std::string("a\0\xFF", 3));
    Variant bytes;
    StreamToVariant(stream, bytes);
    ASSERT_EQ(bytes.ArrayCount(), 3);
    EXPECT_EQ(bytes[2].AsInteger(), 255);
    TMemoryStream back;
    VariantToStream(bytes, back);
    EXPECT_EQ(std::string(back.Memory(), 3), std::string("a\0\xFF", 3));
    TMemoryStream untouched;
    // A null variant writes nothing, so the stream stays empty.
    VariantToStream(Variant::Null(), untouched);
    EXPECT_EQ(untouched.Size(), 0);
}

// A table of lines whose UrunAdi looks its product's name up by Cins.
struct LinesWithLookup {
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
    TwynMemTable* table;
    // The fields are created and attached before the table opens. UrunAdi takes this row's Cins,
    // finds the product whose Kodu equals it, and shows that product's Adi.
    explicit LinesWithLookup(TDataSet* products) {
        table = new TwynMemTable(form.get());
        table->Name = "MTb";
        auto* cins = new TStringField(form.get());
        cins->SetFieldName("Cins");
        cins->SetSize(10);
        cins->SetDataSet(table);
        auto* miktar = new TFloatField(form.get());
        miktar->SetFieldName("Miktar");
        miktar->SetDataSet(table);
        AddLookupField(form.get(), table, "UrunAdi", 30, products, "Cins", "Kodu", "Adi")->DisplayLabel = "Ürün adı";
    }
};

void AppendLines(TDataSet* t, const std::vector<std::string>& codes) {
    for (const std::string& code : codes) {
        t->Append();
        t->FieldByName("Cins")->SetAsString(code);
        t->FieldByName("Miktar")->SetAsFloat(1);
        t->Post();
    }
}

// Produces "Cins=UrunAdi" lines; a code with no product, such as K9, shows as "K9=".
std::vector<std::string> LookedUp(TDataSet* t) {
    std::vector<std::string> out;
    t->First();
    while (!t->Eof()) {
        out.push_back(t->FieldByName("Cins")->AsString() + "=" + t->FieldByName("UrunAdi")->AsString());
        t->Next();
    }
    return out;
}

// A lookup field copied into another table, or seen through a table attached to its owner,
// keeps its definition and reads what the original reads.
TEST(MemTableCopy, LookupFieldsKeepTheirDefinition) {
    Products products(3);
    LinesWithLookup source(products.set);
    // Lets other tables attach to `source`, which the attached table below does.
    source.table->SetAttachMaxCount(2);
    source.table->Open();
    AppendLines(source.table, {"K2", "K9", "K1"});
    const Codes expected = {"K2=Ürün 2", "K9=", "K1=Ürün 1"};
    ASSERT_EQ(LookedUp(source.table), expected);

    TComponent form(nullptr);
    auto* copy = new TwynMemTable(&form);
    // mtcpoLookup recreates the lookup field with its key, lookup dataset and result field. The
    // DisplayLabel check shows that mtcpoProperties carries the label over too.
    copy->CreateTableAs(source.table, mtcpoLookup | mtcpoProperties);
    TField* made = copy->FindField("UrunAdi");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->FieldKind(), fkLookup);
    EXPECT_EQ(made->LookupDataSet, products.set);
    EXPECT_EQ(made->KeyFields, "Cins");
    EXPECT_EQ(made->LookupKeyFields, "Kodu");
    EXPECT_EQ(made->LookupResultField, "Adi");
    EXPECT_EQ(made->DisplayLabel, "Ürün adı");
    copy->Open();
    AppendLines(copy, {"K2", "K9", "K1"});
    EXPECT_EQ(LookedUp(copy), expected);
    // Loaded with its structure: the same.
    auto* loaded = new TwynMemTable(&form);
    // Loading brings the rows as well, so no lines are appended here, and K9 still reads empty.
    loaded->LoadFromDataSet(source.table, mtcpoStructure | mtcpoLookup);
    EXPECT_EQ(LookedUp(loaded), expected);

    // Attached to the owner: the owner's records with the owner's lookups.
    auto* attached = new TwynMemTable(&form);
    // The attached table has no rows of its own; it shows the owner's records through the owner's
    // lookup field.
    attached->SetAttachedTo(source.table);
    attached->Open();
    EXPECT_EQ(LookedUp(attached), expected);
}

// Copies and attachments take the lookup dataset over from the original field; each of them
// forgets it when it is destroyed, and then reads empty.
TEST(MemTableCopy, LookupFieldsOfCopiesForgetADestroyedDataset) {
    // The products are held in a unique_ptr so that they can be destroyed partway through the
    // test.
    auto products = std::make_unique<Products>(3);
    LinesWithLookup source(products->set);
    source.table->SetAttachMaxCount(2);
    source.table->Open();
    AppendLines(source.table, {"K2", "K1"});
    TComponent form(nullptr);
    auto* copy = new TwynMemTable(&form);
    copy->CreateTableAs(source.table, mtcpoLookup | mtcpoProperties);
    copy->Open();
    AppendLines(copy, {"K1", "K3"});
    auto* attached = new TwynMemTable(&form);
    attached->SetAttachedTo(source.table);
    attached->Open();
    ASSERT_EQ(LookedUp(attached), (Codes{"K2=Ürün 2", "K1=Ürün 1"}));

    // Once the products dataset is gone, the original, the copy and the attached table all read
    // empty names instead of reaching the destroyed dataset.
    products.reset();
    EXPECT_EQ(LookedUp(source.table), (Codes{"K2=", "K1="}));
    EXPECT_EQ(LookedUp(copy), (Codes{"K1=", "K3="}));
    EXPECT_EQ(LookedUp(attached), (Codes{"K2=", "K1="}));
}

}  // namespace
