// The product picker: moving to a code as it is typed, and defining a product on the way.
#include "invoicing/urunplan.h"

#include "invoicing/urunler.h"
#include "platform/rtl/text.h"

TUrunPlan* UrunPlan = nullptr;

TUrunPlan::TUrunPlan(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

void TUrunPlan::Edit1Change(TObject*) {
    const std::string text = Edit1->Text();
    // The box keeps its text between picks, and the table is the caller's to open.
    if (text.empty() || !TableU->Active()) return;
    // The first product whose code begins with the text, case aside; none leaves the
    // current row where it is.
    TableU->Locate("Kodu", Variant(text), TLocateOptions{loCaseInsensitive, loPartialKey});
}

void TUrunPlan::ButYenGrupClick(TObject*) {
    Urunler->ShowModal();
    // Whatever the card did, the list is read again so that saved products show at once.
    TableU->Close();
    TableU->Open();
}

void TUrunPlan::DBGrid1DblClick(TObject*) {
    // Choosing is done with OK only.
}

bool PickProductInto(TDataSet& lines, const std::function<void(const TUrunPlan& picker)>& copy,
                     const std::function<bool(const TUrunPlan& picker)>& accept) {
    TDbTable* products = UrunPlan->TableU;
    products->Open();
    try {
        const bool chosen = UrunPlan->ShowModal() == mrOk && !products->IsEmpty() && (!accept || accept(*UrunPlan));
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
