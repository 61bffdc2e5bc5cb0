// The stock account code transfer.
#include "invoicing/hesapkodual.h"

#include <set>

#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "platform/ui/dialogs.h"

TKodAktar* KodAktar = nullptr;

TKodAktar::TKodAktar(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

void TKodAktar::FormShow(TObject*) {
    LMes->SetCaption("");
    LabC->SetCaption("");
    Done = 0;
}

void TKodAktar::FormClose(TObject*, TCloseAction&) {
    THes->Close();
    QS->Close();
}

void TKodAktar::ButCancelClick(TObject*) { Close(); }

void TKodAktar::ButAktarClick(TObject*) {
    if (Done == 1) {
        MessageBox("2 Kez Aktarma yapılamaz !", "D i k k a t  !", MB_OK);
        return;
    }
    TransferCodes();
    LMes->SetCaption("İşlem Tamam");
    THes->Close();
    TCar->Close();
    QS->Close();
    Done = 1;
}

void TKodAktar::TransferCodes() {
    QS->Open();
    THes->Open();
    // The transfer is one unit: a failure part way leaves no card of it, so the user can run
    // it again from the start.
    TDbTransaction transaction(THes->Connection());
    int inserted = 0;
    // A code that several groups name is a candidate once: the product table's key compares
    // codes as the server does, without regard to case or trailing blanks.
    std::set<std::string> candidates;
    try {
        for (QS->First(); !QS->Eof(); QS->Next()) {
            const std::string code = QSHesTip->AsString();
            if (!candidates.insert(AnsiUpperCase(TrimRight(code))).second) continue;
            TCar->Close();
            TCar->SQL.Clear();
            TCar->SQL.Add("SELECT * FROM kvrtu WHERE HesTip ='" + TCar->Connection()->EscapeString(code) + "'");
            TCar->Open();
            if (TCar->IsEmpty()) continue;
            TCar->First();
            THes->Insert();
            THesKodu->SetAsString(TCarHesTip->AsString());
            THesAdi->SetAsString("? " + TCarTanim->AsString());
            THesSimge->SetAsString(TCarBirim->AsString());
            const std::string type = TCarHesTip->AsString().substr(0, 1);
            const int hesTipi = type == "H" ? 0 : type == "Y" ? 1 : type == "M" ? 2 : type == "T" ? 3 : -1;
            if (hesTipi >= 0) THesHesTipi->SetAsInteger(hesTipi);
            THesKDV->SetAsFloat(TCarKDV->AsInteger());
            THesFiyat->SetAsFloat(0);
            THesLira->SetAsString("TL");
            THesFirma->SetAsString(TCarFirma->AsString());
            THes->Post();
            ++inserted;
        }
        transaction.Commit();
    } catch (...) {
        // The cards posted so far went back with the transaction: the table forgets them too.
        THes->Cancel();
        THes->Close();
        throw;
    }
    LabC->SetCaption(IntToStr(inserted) + " / " + IntToStr(candidates.size()));
    QS->Close();
    THes->Close();
    TCar->Close();
}
