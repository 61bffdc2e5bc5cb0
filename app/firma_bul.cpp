// The firm search: the sort column, and moving to the first card that begins with the text.
#include "app/firma_bul.h"

TFirmaBul* FirmaBul = nullptr;

TFirmaBul::TFirmaBul(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

void TFirmaBul::FormShow(TObject*) {
    // The first showing names the column without sorting: the cards keep the server's order.
    if (ComboBox1->Text() < " ") ComboBox1->SetItemIndex(0);
}

void TFirmaBul::ComboBox1Change(TObject*) {
    TableFir->Close();
    TableFir->SetIndexFieldNames(ComboBox1->Text());
    TableFir->Open();
    Edit1->SetText("");
    Edit1->SetFocus();
}

void TFirmaBul::Edit1Change(TObject*) {
    if (!TableFir->Active() || ComboBox1->Text().empty()) return;
    TableFir->Locate(ComboBox1->Text(), Variant(Edit1->Text()), TLocateOptions{loCaseInsensitive, loPartialKey});
}

std::optional<PickedFirmCard> PickFirmCard() {
    TFirmaBul& w = *FirmaBul;
    w.TableFir->Open();
    std::optional<PickedFirmCard> picked;
    try {
        if (w.ShowModal() == mrOk) {
            picked = PickedFirmCard{
                w.TableFirKARTON->AsString(),   w.TableFirADI->AsString(),      w.TableFirADRES1->AsString(),
                w.TableFirADRES2->AsString(),   w.TableFirULKE->AsString(),     w.TableFirSEHIR->AsString(),
                w.TableFirPOSTAKOD->AsString(), w.TableFirVERGDA->AsString(),   w.TableFirVERGINO->AsString(),
                w.TableFirEKADRES1->AsString(), w.TableFirEKADRES2->AsString(), w.TableFirEKADRES3->AsString(),
                w.TableFirEKADRES4->AsString()};
        }
    } catch (...) {
        w.TableFir->Close();
        throw;
    }
    w.TableFir->Close();
    return picked;
}
