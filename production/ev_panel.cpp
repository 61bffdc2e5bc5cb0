// The document browser: the list's statement and the opening of a header's document.
#include "production/ev_panel.h"

#include "app/ado_fat.h"
#include "business/rules/document_codes.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "production/open_document.h"

TEvPanel* EvPanel = nullptr;

TEvPanel::TEvPanel(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

void TEvPanel::FormShow(TObject*) {
    // Item 5 maps to types[5], Sales, so the browser opens on the sales documents.
    Secim->SetItemIndex(5);
    RebuildQuery();
}

void TEvPanel::FormClose(TObject*, TCloseAction&) { TableFts->Close(); }

void TEvPanel::SecimChange(TObject*) { RebuildQuery(); }

void TEvPanel::But_GuncelClick(TObject*) { RebuildQuery(); }

void TEvPanel::BitBtn1Click(TObject*) { Close(); }

void TEvPanel::RebuildQuery() {
    // The dataset is closed before its SQL is replaced; Open at the end runs the new text.
    TableFts->Close();
    TableFts->SQL.Clear();
    const int selection = Secim->ItemIndex();
    // Item 1 has its own query, and it clears the firm text and resets RRef to 0, so neither the
    // firm nor the reference condition below is added.
    if (selection == 1) {
        TableFts->SQL.Add("select *, Referans As ADI from kvrtn where kvrtn.ftp = 17");
        Ed_Kodu->SetText("");
        RRef->SetItemIndex(0);
    } else {
        TableFts->SQL.Add("select kvrtn.*, kvrtf.ADI from kvrtn");
        TableFts->SQL.Add(" left join kvrtf on kvrtn.Firma = kvrtf.KARTON");
        // The type of each of Secim's items: "Hepsi" names none, and "İmalat" has its own query above.
        static const DocumentType types[] = {
            DocumentType::OpeningStock,   DocumentType::Production, DocumentType::Purchase, DocumentType::SalesReturn,
            DocumentType::PurchaseReturn, DocumentType::Sales,      DocumentType::Waybill,  DocumentType::CostTransfer};
        // Only items 2 to 7 add a type filter. For example, item 3 reads types[3], SalesReturn,
        // and adds its stored code. Item 0 and any other index leave every type in the list.
        if (selection >= 2 && selection <= 7)
            TableFts->SQL.Add(" where kvrtn.ftp = " + IntToStr(StoredCode(types[selection])));
    }
    // Under "Hepsi" the first condition opens the where clause.
    bool whereOpen = selection >= 1 && selection <= 7;
    // The first condition opens the where clause and later ones join with "and".
    auto condition = [&](const std::string& text) {
        TableFts->SQL.Add((whereOpen ? " and " : " where ") + text);
        whereOpen = true;
    };
    const std::string firm = Ed_Kodu->Text();
    // Utf8Length counts characters, not bytes, so the firm filter needs at least three; "AB" adds
    // no condition.
    if (Utf8Length(firm) > 2) {
        // The firm text is a prefix: its own quotes, backslashes and wildcards are plain text.
        std::string pattern;
        for (char c : firm) {
            if (c == '%' || c == '_' || c == '\\') pattern += '\\';
            pattern += c;
        }
        condition("kvrtn.firma like '" + DM->ADOC1->EscapeString(pattern) + "%'");
    }
    // Item 1 keeps references of length 0 and item 2 those longer than one character; a
    // one-character reference matches neither.
    if (RRef->ItemIndex() == 1)
        condition("length(kvrtn.referans) < 1");
    else if (RRef->ItemIndex() == 2)
        condition("length(kvrtn.referans) > 1");
    TableFts->SQL.Add(" order by kvrtn.tarih");
    TableFts->Open();
    DBGrid1->Repaint();
}

void TEvPanel::DBGrid1DblClick(TObject*) {
    // With the list closed or empty, ftp falls back to the opening-stock code, which the next
    // check rejects, so the double click does nothing.
    const int ftp = TableFts->Active() && !TableFts->IsEmpty() ? TableFtsFtp->AsInteger()
                                                               : StoredCode(DocumentType::OpeningStock);
    if (ftp <= StoredCode(DocumentType::OpeningStock)) return;
    const std::string number = TableFtsFatura->AsString();
    // The list is refreshed only when a document was opened and it is not a production document.
    if (OpenStoredDocument(ftp, number) && !IsType(ftp, DocumentType::Production)) TableFts->Refresh();
}
