// Field reads straight from the memory table's record buffers (whole numbers of every width,
// large integers, floats, texts, calculated numbers through their direct slots) against the
// same reads through GetFieldData: random records of every field kind (nulls, empty and
// Turkish texts, edge numbers, dates), random moves, edits, inserts, posts, cancels and
// filters, and after each step every getter of every field compared, answer for answer and
// bit for bit, in browse, edit, insert and set-key states, inside OnCalcFields and
// OnFilterRecord and OnValidate, with the old values, and on every row of a grid's window as the
// grid draws it. VELMO_FIELD_READ_DIFF_STEPS sets a longer run by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/memtable/line_table.h"
#include "tests/support/env_rounds.h"
#include "tests/support/field_reads.h"

namespace {

// The environment variable, when set, overrides the default step count.
int Steps(int byDefault) { return RoundsFromEnv("VELMO_FIELD_READ_DIFF_STEPS", byDefault); }

// The exception's message is returned, or an empty string when nothing was thrown, so an empty
// result means the step ran. Only std::exception is caught.
std::string ErrorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// AllKinds adds a persistent field of each other integer width, Boolean, date-time, time and
// currency kind, plus four calculated fields. Its handlers keep the first difference seen inside
// OnCalcFields, OnValidate and OnFilterRecord. Each string is written only while it is empty, so
// it keeps the first failure and stays empty while every read matches.
struct AllKinds : LineTable {
    TIntegerField* kdv;
    TSmallintField* adet;
    TWordField* say;
    TLargeintField* buyuk;
    TBooleanField* onay;
    TDateTimeField* zaman;
    TTimeField* saat;
    TCurrencyField* tutarTl;
    TIntegerField* calcInt;
    TLargeintField* calcLarge;
    TStringField* calcText;
    TDateTimeField* calcDate;
    std::string inCalc, inFilter, inValidate;
    // This order flag is handed to fieldreads::Differences; each step picks it at random, and
    // OnCalcFields passes its opposite the second time.
    bool generalFirst = false;

    template <class F>
    F* Calculated(const char* name) {
        // The form owns the field, which is made calculated and attached to the table before it
        // opens.
        auto* f = new F(form.get());
        f->SetFieldName(name);
        f->SetFieldKind(fkCalculated);
        f->SetDataSet(table);
        return f;
    }

    AllKinds() {
        kdv = AddPersistentField<TIntegerField>(form.get(), table, "Kdv");
        adet = AddPersistentField<TSmallintField>(form.get(), table, "Adet");
        say = AddPersistentField<TWordField>(form.get(), table, "Say");
        buyuk = AddPersistentField<TLargeintField>(form.get(), table, "Buyuk");
        onay = AddPersistentField<TBooleanField>(form.get(), table, "Onay");
        zaman = AddPersistentField<TDateTimeField>(form.get(), table, "Zaman");
        saat = AddPersistentField<TTimeField>(form.get(), table, "Saat");
        tutarTl = AddPersistentField<TCurrencyField>(form.get(), table, "TutarTl");
        calcInt = Calculated<TIntegerField>("CalcInt");
        calcLarge = Calculated<TLargeintField>("CalcLarge");
        calcText = Calculated<TStringField>("CalcText");
        calcDate = Calculated<TDateTimeField>("CalcDate");
        table->OnCalcFields = [this](TDataSet* d) {
            // Before and after the calculated fields are filled in.
            if (inCalc.empty()) inCalc = fieldreads::Differences(d, false, generalFirst);
            tutar->SetAsFloat(miktar->AsFloat() * fiyat->AsFloat());
            // A null input leaves its calculated field unset, so calculated nulls are read too.
            if (!adet->IsNull()) calcInt->SetAsInteger(adet->AsInteger() * 2);
            if (!kdv->IsNull()) calcLarge->SetAsLargeInt(kdv->AsLargeInt() * 3);
            calcText->SetAsString(cins->AsString().substr(0, 10));
            if (!zaman->IsNull()) calcDate->SetAsDateTime(zaman->AsDateTime() + saat->AsDateTime());
            if (inCalc.empty()) inCalc = fieldreads::Differences(d, false, !generalFirst);
        };
        // The value being validated is read through the getters, the other fields from the record.
        fiyat->OnValidate = [this](TField*) {
            if (inValidate.empty()) inValidate = fieldreads::Differences(table, false, generalFirst);
        };
        table->SetOnFilterRecord([this](TDataSet* d, bool& accept) {
            if (inFilter.empty()) inFilter = fieldreads::Differences(d, false, generalFirst);
            // The filter rejects every Sr divisible by 4 (0, 4, 8, ...), so turning it on hides a
            // quarter of the first records.
            accept = sr->AsInteger() % 4 != 0;
        });
    }
};

class FieldDirectReadMemTable : public ::testing::Test {
protected:
    // A fixed seed makes every run take the same steps.
    std::mt19937 random{20260314};
    size_t Below(size_t n) { return static_cast<size_t>(random() % n); }
    template <class T>
    T Pick(const std::vector<T>& v) {
        return v[Below(v.size())];
    }

    // One random value into one field, as its own kind; now and then null.
    void Write(AllKinds& t, TField* f) {
        // One write in five clears the field instead, so nulls show up in every kind.
        if (Below(5) == 0) {
            f->Clear();
            return;
        }
        const std::vector<std::string> texts = {
            "", "Şeker", "ığüşöçİI", "abc", "12", "-3,5", "T", "Yok", "çok uzun bir Türkçe metin"};
        const std::vector<double> floats = {0, -0.0, 1, 8.5, 0.1, -3, 1e308, -1e308, 5e-324, 4294967296.0};
        const std::vector<int64_t> ints = {
            0, 1, -1, 8, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
        const std::vector<int64_t> larges = {0,
                                             -1,
                                             18,
                                             std::numeric_limits<int64_t>::max(),
                                             std::numeric_limits<int64_t>::min(),
                                             (int64_t{1} << 53) + 1};
        // The field is matched by identity, and each kind gets values at its edges: 32767 and
        // -32768 for Smallint, 65535 for Word, and the int64 bounds and 2^53+1 for Largeint, which
        // a double cannot hold exactly.
        if (f == t.cins || f == t.adi)
            f->SetAsString(Pick(texts));
        else if (f == t.miktar || f == t.fiyat || f == t.tutarTl)
            f->SetAsFloat(Pick(floats));
        else if (f == t.kdv)
            f->SetAsLargeInt(Pick(ints));
        else if (f == t.adet)
            f->SetAsLargeInt(Pick(std::vector<int64_t>{0, 1, -1, 32767, -32768}));
        else if (f == t.say)
            f->SetAsLargeInt(Pick(std::vector<int64_t>{0, 1, 32768, 65535}));
        else if (f == t.buyuk)
            f->SetAsLargeInt(Pick(larges));
        else if (f == t.onay)
            f->SetAsBoolean(Below(2) == 0);
        else if (f == t.tarih)
            f->SetAsDateTime(Pick(std::vector<double>{0, 1, -1, 45000, 2958465, -693593}));
        else if (f == t.zaman)
            f->SetAsDateTime(Pick(std::vector<double>{0, -0.25, -1.75, 41703.5, 1e-9, 2958465.99998}));
        else if (f == t.saat)
            f->SetAsDateTime(Pick(std::vector<double>{0, 0.5, 0.99998842592, 0.25}));
    }
};

TEST_F(FieldDirectReadMemTable, EveryGetterReadsAsThroughTheTableInEveryState) {
    AllKinds t;
    TDataSource source(t.form.get());
    source.SetDataSet(t.table);
    TDataLink grid;
    // A three-buffer link gives the dataset a window of records beyond the active one to compare.
    grid.SetBufferCount(3);
    grid.SetDataSource(&source);
    t.table->Open();
    const std::vector<TField*> writable = {t.cins, t.adi,   t.miktar, t.fiyat, t.tarih, t.kdv,    t.adet,
                                           t.say,  t.buyuk, t.onay,   t.zaman, t.saat,  t.tutarTl};
    const int records = 60;
    for (int i = 0; i < records; ++i) {
        t.table->Append();
        t.sr->SetAsInteger(i);
        for (TField* f : writable)
            Write(t, f);
        t.table->Post();
    }
    // The quick way is there to be compared.
    for (TField* f :
         std::vector<TField*>{t.cins, t.miktar, t.kdv, t.adet, t.say, t.buyuk, t.tutar, t.calcInt, t.calcLarge})
        EXPECT_GE(f->DirectSlot(), 0) << f->FieldName();

    const int steps = Steps(400);
    // Appended keys start at 1000, above the 0 to 59 given at first, so they never repeat an
    // earlier Sr.
    int nextKey = 1000;
    for (int step = 0; step < steps; ++step) {
        t.generalFirst = Below(2) == 0;
        const size_t op = Below(13);
        // A step may throw; its message goes into where so a later mismatch shows what failed
        // first.
        const std::string error = ErrorOf([&] {
            switch (op) {
                case 0:
                case 1: t.table->Next(); break;
                case 2: t.table->Prior(); break;
                case 3: t.table->MoveBy(static_cast<int>(Below(21)) - 10); break;
                case 4: t.table->First(); break;
                case 5: t.table->SetFiltered(!t.table->Filtered()); break;
                case 6:
                case 7:
                case 8:
                    // The edit is left unposted here, and a state other than browse is ended
                    // further down.
                    t.table->Edit();
                    for (size_t n = Below(4); n > 0; --n)
                        Write(t, Pick(writable));
                    break;
                case 9:
                    t.table->Append();
                    t.sr->SetAsInteger(nextKey++);
                    for (size_t n = Below(4); n > 0; --n)
                        Write(t, Pick(writable));
                    break;
                case 10:
                    t.table->SetIndexFieldNames(Pick(std::vector<std::string>{"", "Sr", "Cins;Sr", "Buyuk;Sr"}));
                    break;
                case 12:
                    // A grid grown or shrunk: the dataset's window changes around the active record.
                    grid.SetBufferCount(1 + static_cast<int>(Below(6)));
                    break;
                case 11:
                    // The key is written to the first field of the order, the text before any ';'.
                    // For "Cins;Sr" that is Cins; for "Sr", find gives npos and substr keeps the
                    // whole name.
                    if (!t.table->IndexFieldNames().empty()) {
                        t.table->SetKey();
                        Write(t, t.table->FieldByName(
                                     t.table->IndexFieldNames().substr(0, t.table->IndexFieldNames().find(';'))));
                    }
                    break;
            }
        });
        const std::string where = "step " + std::to_string(step) + " op " + std::to_string(op) + " state " +
                                  std::to_string(static_cast<int>(t.table->State())) + " " + error;
        // Old values are compared in every state but set-key.
        const bool oldValues = t.table->State() != dsSetKey;
        ASSERT_EQ(fieldreads::Differences(t.table, oldValues, t.generalFirst), "") << where;
        ASSERT_EQ(t.inCalc, "") << where << " (in OnCalcFields)";
        ASSERT_EQ(t.inFilter, "") << where << " (in OnFilterRecord)";
        ASSERT_EQ(t.inValidate, "") << where << " (in OnValidate)";
        if (t.table->State() == dsBrowse) {
            ASSERT_EQ(fieldreads::GridDifferences(grid, t.table, t.generalFirst), "") << where;
        }
        // A set-key state is always cancelled, and an edit or insert is posted or cancelled at
        // random. If that throws, Cancel brings the table back to browse before the reads are
        // compared again.
        if (t.table->State() != dsBrowse) {
            const std::string ended = ErrorOf([&] {
                if (t.table->State() == dsSetKey)
                    t.table->Cancel();
                else if (Below(2) == 0)
                    t.table->Post();
                else
                    t.table->Cancel();
            });
            if (!ended.empty()) t.table->Cancel();
            ASSERT_EQ(fieldreads::Differences(t.table, true, t.generalFirst), "") << where << " after " << ended;
            ASSERT_EQ(t.inCalc, "") << where << " (in OnCalcFields)";
            ASSERT_EQ(t.inFilter, "") << where << " (in OnFilterRecord)";
            ASSERT_EQ(fieldreads::GridDifferences(grid, t.table, t.generalFirst), "") << where << " after " << ended;
        }
    }
}

}  // namespace
