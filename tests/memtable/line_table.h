// Test set-up for the dataset face: a memory table with persistent fields shaped like an
// invoice line table (as the document windows make it), and helpers to fill and read it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "memtable/wyn_mem_table.h"
#include "platform/data/field.h"

// Gives tests the protected entry points a window never calls directly.
class TestMemTable : public TwynMemTable {
public:
    using TwynMemTable::TwynMemTable;
    void GotoBookmarkDirect(const TBookmark& b) { InternalGotoBookmark(b); }
    TwynRecord* StoredAt(int position) { return CurrentIndex()->At(position); }
    // The dataset's own window: where the active record sits, how many records it holds, and
    // each buffer's field value read as the data links read them.
    using TDataSet::ActiveRecord;
    using TDataSet::SetQuickReads;
    using TDataSet::SetWindowDeferral;
    using TDataSet::WindowRecordCount;
    // Adds the buffer being inserted as a record in one step, as a one-call add would.
    void AddActiveBuffer(bool append) { InternalAddRecord(ActiveBuffer(), append); }
    // Removes a record from the store the way another view of the store would.
    void RemoveBehindTheCursor(TwynRecord* r) {
        Store().ReflectToIndexes(nullptr, mtiuhDelete, r, nullptr, -1, false);
        Store()._InternalDeleteRecord(r);
    }
};

struct LineTable {
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
    TestMemTable* table;
    TStringField* cins;
    TStringField* adi;
    TFloatField* miktar;
    TFloatField* fiyat;
    TIntegerField* sr;
    TDateField* tarih;
    TFloatField* tutar;
    int calcCount = 0;
    std::vector<std::string> journal;

    LineTable() {
        table = new TestMemTable(form.get());
        table->Name = "MTb";
        cins = AddString("Cins", 25);
        adi = AddString("Adi", 50);
        miktar = AddPersistentField<TFloatField>(form.get(), table, "Miktar");
        fiyat = AddPersistentField<TFloatField>(form.get(), table, "Fiyat");
        sr = AddPersistentField<TIntegerField>(form.get(), table, "Sr");
        tarih = AddPersistentField<TDateField>(form.get(), table, "Tarih");
        tutar = new TFloatField(form.get());
        tutar->SetFieldName("Tutar");
        tutar->SetFieldKind(fkCalculated);
        tutar->SetDataSet(table);
        table->OnCalcFields = [this](TDataSet*) {
            ++calcCount;
            tutar->SetAsFloat(miktar->AsFloat() * fiyat->AsFloat());
        };
    }

    TStringField* AddString(const std::string& name, int size) {
        auto* f = new TStringField(form.get());
        f->SetFieldName(name);
        f->SetSize(size);
        f->SetDataSet(table);
        return f;
    }

    void Journal() {
        auto note = [this](const char* what) { return [this, what](TDataSet*) { journal.push_back(what); }; };
        table->BeforePost = note("BeforePost");
        table->AfterPost = note("AfterPost");
        table->BeforeInsert = note("BeforeInsert");
        table->AfterInsert = note("AfterInsert");
        table->BeforeEdit = note("BeforeEdit");
        table->AfterEdit = note("AfterEdit");
        table->BeforeDelete = note("BeforeDelete");
        table->AfterDelete = note("AfterDelete");
        table->BeforeCancel = note("BeforeCancel");
        table->AfterCancel = note("AfterCancel");
        table->OnNewRecord = note("OnNewRecord");
    }

    void AppendLine(const std::string& code, double quantity = 1, double price = 1) {
        table->Append();
        cins->SetAsString(code);
        miktar->SetAsFloat(quantity);
        fiyat->SetAsFloat(price);
        table->Post();
    }

    // The codes in the order the table shows them, walked with First/Next.
    std::vector<std::string> Codes() {
        std::vector<std::string> out;
        table->First();
        while (!table->Eof()) {
            out.push_back(cins->AsString());
            table->Next();
        }
        return out;
    }

    // Goes to the record with this code by walking (no Locate).
    void GoTo(const std::string& code) {
        table->First();
        while (!table->Eof() && cins->AsString() != code)
            table->Next();
    }
};
