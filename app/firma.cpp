// The company record window: opens the one company row for editing and posts it on OK.
#include "app/firma.h"

TFormFirma* FormFirma = nullptr;

TFormFirma::TFormFirma(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

void TFormFirma::FormShow(TObject*) {
    TableFirma->Open();
    TableFirma->First();
    if (TableFirma->IsEmpty())
        TableFirma->Append();
    else
        TableFirma->Edit();
    EditFIRMAADI->SetFocus();
}

void TFormFirma::FormClose(TObject*, TCloseAction&) {
    // An edit that was not confirmed goes with the window.
    if (TableFirma->Active()) TableFirma->Cancel();
    TableFirma->Close();
}

void TFormFirma::ButOkClick(TObject*) {
    try {
        TableFirma->Post();
    } catch (...) {
        // The row was not written: the window stays open with what the user typed.
        SetModalResult(mrNone);
        throw;
    }
}
