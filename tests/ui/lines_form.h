// A window with a line table, its data source, a grid and data-aware controls, shared by the
// data control tests and the screenshots.
#pragma once

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/vectordataset.h"
#include "platform/ui/dbctrls.h"
#include "platform/ui/dbgrids.h"
#include "platform/ui/forms.h"

// One vector data set with four fields feeds DSMem. The grid, the edit, the text, the radio group
// and the navigator all read and write through that single data source.
class LinesForm : public TForm {
public:
    explicit LinesForm(TComponent* owner) : TForm(owner) {
        SetBounds(0, 0, 560, 360);
        MTb = new TVectorDataSet(this);
        MTb->Name = "MTb";
        Kod = new TStringField(this);
        Kod->SetFieldName("Kod");
        Kod->SetSize(6);
        // Each field joins MTb through SetDataSet before the set is opened in Fill.
        Kod->SetDataSet(MTb);
        Fiyat = new TFloatField(this);
        Fiyat->SetFieldName("Fiyat");
        // Fiyat is shown with digit grouping and exactly two decimals; the separators come from
        // the current format settings.
        Fiyat->DisplayFormat = "#,##0.00";
        Fiyat->SetDataSet(MTb);
        Miktar = new TFloatField(this);
        Miktar->SetFieldName("Miktar");
        Miktar->SetDataSet(MTb);
        K = new TStringField(this);
        K->SetFieldName("K");
        K->SetSize(1);
        K->SetDataSet(MTb);
        DSMem = new TDataSource(this);
        DSMem->SetDataSet(MTb);

        FatGrid = new TDBGrid(this);
        FatGrid->SetParent(this);
        FatGrid->SetBounds(8, 8, 400, 200);
        // Columns are bound by field name. The Miktar column has no title caption of its own but
        // has a pick list of three values.
        TColumn* c = FatGrid->Columns().Add();
        c->FieldName = "Kod";
        c->Title.Caption = "Ürün Kodu";
        c = FatGrid->Columns().Add();
        c->FieldName = "Fiyat";
        c->Title.Caption = "Fiyat";
        c->Title.Alignment = taRightJustify;
        c = FatGrid->Columns().Add();
        c->FieldName = "Miktar";
        c->PickList.Assign({"1", "10", "100"});
        FatGrid->SetDataSource(DSMem);

        DBEdit1 = new TDBEdit(this);
        DBEdit1->SetParent(this);
        DBEdit1->SetBounds(420, 8, 120, 21);
        DBEdit1->SetDataSource(DSMem);
        DBEdit1->SetDataField("Kod");

        DBText1 = new TDBText(this);
        DBText1->SetParent(this);
        DBText1->SetBounds(420, 36, 120, 16);
        DBText1->SetDataSource(DSMem);
        DBText1->SetDataField("Fiyat");

        KGroup = new TDBRadioGroup(this);
        KGroup->SetParent(this);
        KGroup->SetBounds(420, 60, 120, 70);
        // Items are the captions shown and Values are what is stored in K, paired by index:
        // "Satış" stands for "2".
        KGroup->Items().Assign({"Alış", "Satış"});
        KGroup->Values().Assign({"1", "2"});
        KGroup->SetDataSource(DSMem);
        KGroup->SetDataField("K");

        DBNavigator1 = new TDBNavigator(this);
        DBNavigator1->SetParent(this);
        DBNavigator1->SetBounds(8, 216, 240, 25);
        DBNavigator1->SetDataSource(DSMem);
        // The navigator shows only these four buttons.
        DBNavigator1->SetVisibleButtons({nbInsert, nbDelete, nbEdit, nbPost});
    }

    // Opens the set and appends three rows, each posted before the next Append: A01 at 1234.5 and
    // quantity 1, B02 at 2469 and 2, C03 at 3703.5 and 3. K is "2" only for the second row. It
    // ends on the first record, so the bound controls show A01.
    void Fill() {
        MTb->Open();
        const char* codes[] = {"A01", "B02", "C03"};
        for (int i = 0; i < 3; ++i) {
            MTb->Append();
            Kod->SetAsString(codes[i]);
            Fiyat->SetAsFloat(1234.5 * (i + 1));
            Miktar->SetAsFloat(i + 1);
            K->SetAsString(i == 1 ? "2" : "1");
            MTb->Post();
        }
        MTb->First();
    }

    // Walks from the first record to Eof and collects Kod. The cursor is left past the last
    // record, so callers that need a current record must move it again.
    std::vector<std::string> Codes() {
        std::vector<std::string> out;
        MTb->First();
        while (!MTb->Eof()) {
            out.push_back(Kod->AsString());
            MTb->Next();
        }
        return out;
    }

    // Public, so the tests reach the set, its fields and its controls directly.
    TVectorDataSet* MTb;
    TStringField* Kod;
    TFloatField* Fiyat;
    TFloatField* Miktar;
    TStringField* K;
    TDataSource* DSMem;
    TDBGrid* FatGrid;
    TDBEdit* DBEdit1;
    TDBText* DBText1;
    TDBRadioGroup* KGroup;
    TDBNavigator* DBNavigator1;
};
