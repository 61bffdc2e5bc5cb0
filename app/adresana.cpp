// The address book: opening, the name search and leaving.
#include "app/adresana.h"

TAdrAna* AdrAna = nullptr;

TAdrAna::TAdrAna(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

void TAdrAna::FormShow(TObject*) {
    Adr->Open();
    ButAra->SetFocus();
}

void TAdrAna::FormClose(TObject*, TCloseAction&) {
    // A card being edited but not posted is dropped with the window.
    if (Adr->Active()) Adr->Cancel();
    Adr->Close();
}

void TAdrAna::ButAraClick(TObject*) {
    const std::string text = Edit1->Text();
    if (text.empty()) return;
    Adr->Locate("ADI", Variant(text), TLocateOptions{loCaseInsensitive, loPartialKey});
}

void TAdrAna::SpeedButton3Click(TObject*) {
    if (Adr->Active()) Adr->Cancel();
    Adr->Close();
    Close();
}

void TAdrAna::EditKeyPress(TObject*, char32_t& Key) {
    if (Key == U'\r') Key = U'\n';
}
