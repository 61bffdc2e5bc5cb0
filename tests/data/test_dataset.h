// Shared test set-up: a vector dataset with persistent fields as the windows make them, and an
// event journal that records every dataset event in order.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/vectordataset.h"
#include "platform/rtl/locale.h"
#include "tests/support/lookup_field.h"

// A line table shaped like an invoice's: code, quantity, count, date and a calculated amount.
struct LineTable {
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
    TVectorDataSet* table;
    TStringField* kod;
    TFloatField* miktar;
    TIntegerField* adet;
    TDateField* tarih;
    TFloatField* tutar;
    int calcCount = 0;

    LineTable() {
        table = new TVectorDataSet(form.get());
        table->Name = "MTb";
        kod = AddPersistentField<TStringField>(form.get(), table, "Kod", 10);
        miktar = AddPersistentField<TFloatField>(form.get(), table, "Miktar");
        adet = AddPersistentField<TIntegerField>(form.get(), table, "Adet");
        tarih = AddPersistentField<TDateField>(form.get(), table, "Tarih");
        tutar = new TFloatField(form.get());
        tutar->SetFieldName("Tutar");
        tutar->SetFieldKind(fkCalculated);
        tutar->SetDataSet(table);
        table->OnCalcFields = [this](TDataSet*) {
            ++calcCount;
            tutar->SetAsFloat(miktar->AsFloat() * adet->AsInteger());
        };
    }

    // Appends rows with codes A, B, C... and quantities 1, 2, 3...
    void Fill(int rows) {
        for (int i = 0; i < rows; ++i) {
            table->Append();
            kod->SetAsString(std::string(1, static_cast<char>('A' + i)));
            miktar->SetAsFloat(i + 1);
            adet->SetAsInteger(10);
            table->Post();
        }
    }

    // The codes from first to last, walking the table.
    std::vector<std::string> Codes() {
        std::vector<std::string> out;
        table->First();
        while (!table->Eof()) {
            out.push_back(kod->AsString());
            table->Next();
        }
        return out;
    }
};

// A product table (Kodu, Adi) owned by `owner`, holding the given code/name rows.
inline TVectorDataSet* MakeProductTable(TComponent* owner,
                                        const std::vector<std::pair<std::string, std::string>>& rows) {
    auto* urun = new TVectorDataSet(owner);
    urun->FieldDefs.Add("Kodu", ftString, 10);
    urun->FieldDefs.Add("Adi", ftString, 40);
    urun->Open();
    for (const auto& [code, name] : rows)
        urun->AppendRecord({Variant(code), Variant(name)});
    return urun;
}

// A lookup field on the line table showing the product's name for the line's code.
inline TStringField* AddProductNameLookup(LineTable& t, TDataSet* products) {
    return AddLookupField(t.form.get(), t.table, "UrunAdi", 40, products, "Kod", "Kodu", "Adi");
}

// Wires every notify event of a dataset to a journal of names.
inline void JournalEvents(TDataSet* ds, std::vector<std::string>& journal) {
    auto on = [&journal](const char* name) { return [&journal, name](TDataSet*) { journal.push_back(name); }; };
    ds->BeforeOpen = on("BeforeOpen");
    ds->AfterOpen = on("AfterOpen");
    ds->BeforeClose = on("BeforeClose");
    ds->AfterClose = on("AfterClose");
    ds->BeforeInsert = on("BeforeInsert");
    ds->AfterInsert = on("AfterInsert");
    ds->BeforeEdit = on("BeforeEdit");
    ds->AfterEdit = on("AfterEdit");
    ds->BeforePost = on("BeforePost");
    ds->AfterPost = on("AfterPost");
    ds->BeforeCancel = on("BeforeCancel");
    ds->AfterCancel = on("AfterCancel");
    ds->BeforeDelete = on("BeforeDelete");
    ds->AfterDelete = on("AfterDelete");
    ds->BeforeScroll = on("BeforeScroll");
    ds->AfterScroll = on("AfterScroll");
    ds->BeforeRefresh = on("BeforeRefresh");
    ds->AfterRefresh = on("AfterRefresh");
    ds->OnNewRecord = on("OnNewRecord");
}

// A data link that reads its window of records as a grid does: one field's text per row.
class WindowReader : public TDataLink {
public:
    explicit WindowReader(TField* field) : field_(field) {}

    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        int saved = ActiveRecord();
        for (int i = 0; i < RecordCount(); ++i) {
            SetActiveRecord(i);
            rows.push_back(field_->AsString());
        }
        SetActiveRecord(saved);
        return rows;
    }

protected:
    TField* field_;
};

// Turkish number and date settings for the life of a test.
struct TurkishSettings {
    ScopedFormatSettings guard{TurkishFormatSettings()};
};
