// The product picker: moving to a code as it is typed, and defining a product on the way.
#include "invoicing/urunplan.h"

#include "invoicing/urunler.h"
#include "platform/rtl/text.h"

TUrunPlan* UrunPlan = nullptr;

TUrunPlan::TUrunPlan(TComponent* AOwner) : TForm(AOwner)
{
    CreateLayout();
}

void TUrunPlan::Edit1Change(TObject*)
{
    const std::string text = Edit1->Text();
    // The box keeps its text between picks, and the table is the caller's to open.
    if (text.empty() || !TableU->Active())
        return;
    if (static_cast<int>(upperCodes_.size()) != TableU->RecordCount()) {
        TableU->Locate("Kodu", Variant(text), TLocateOptions{loCaseInsensitive, loPartialKey});
        return;
    }
    // The first row in the table's order whose code begins with the text, case aside, as
    // Locate finds it; none leaves the current row where it is.
    const std::string wanted = AnsiUpperCase(text);
    for (size_t i = 0; i < upperCodes_.size(); ++i) {
        if (upperCodes_[i].compare(0, wanted.size(), wanted) == 0) {
            TableU->SetRecNo(static_cast<int>(i) + 1);
            return;
        }
    }
}

void TUrunPlan::RememberCodes()
{
    upperCodes_.clear();
    upperCodes_.reserve(static_cast<size_t>(std::max(0, TableU->RecordCount())));
    TableU->DisableControls();
    try {
        for (TableU->First(); !TableU->Eof(); TableU->Next())
            upperCodes_.push_back(AnsiUpperCase(TableUKodu->AsString()));
        TableU->First();
    } catch (...) {
        upperCodes_.clear();
        TableU->EnableControls();
        throw;
    }
    TableU->EnableControls();
}

void TUrunPlan::ButYenGrupClick(TObject*)
{
    Urunler->ShowModal();
    // Whatever the card did, the list is read again so that saved products show at once.
    TableU->Close();
    TableU->Open();
}

void TUrunPlan::DBGrid1DblClick(TObject*)
{
    // Choosing is done with OK only.
}

bool PickProductInto(TDataSet& lines, const std::function<void(const TUrunPlan& picker)>& copy)
{
    TDbTable* products = UrunPlan->TableU;
    products->Open();
    try {
        const bool chosen = UrunPlan->ShowModal() == mrOk;
        if (chosen) {
            lines.Edit();
            copy(*UrunPlan);
            lines.Post();
        }
        products->Close();
        return chosen;
    } catch (...) {
        products->Close();
        throw;
    }
}
