// The stock inventory: the walk over the range's movement lines, the search, the negative
// filter and the export.
#include "production/stokenvan.h"

#include "app/ado_fat.h"
#include "business/rules/document_codes.h"
#include "business/html_report.h"
#include "business/rules/moving_average.h"
#include "platform/rtl/numbers.h"
#include "production/movement_reader.h"
#include "production/stkenvprm.h"
#include "production/stock_prints.h"

TStkEnvan* StkEnvan = nullptr;

namespace {

// The code of the grand-total row; ButEksiClick finds that row by this text.
constexpr const char* kTotalRow = "    Genel Toplam";

// The busy cursor for the life of a scope, set back on every way out.
struct HourGlass {
    HourGlass() { Screen->SetCursor(crHourGlass); }
    ~HourGlass() { Screen->SetCursor(crDefault); }
};

// One product as the walk goes over its lines: the shared moving-average state plus what only
// the inventory keeps, the quantities before the first date.
struct ProductRun {
    std::string code;
    std::string name;
    MovingAverageWalk walk{InventoryWalkRules()};
    long double openingIn = 0;
    long double openingOut = 0;

    void Start(const std::string& c, const std::string& n) {
        code = c;
        name = n;
        // Start assigns a fresh walk, so nothing of the previous product's average, totals or flag
        // carries over.
        walk = MovingAverageWalk(InventoryWalkRules());
        openingIn = 0;
        openingOut = 0;
    }
};

}  // namespace

TStkEnvan::TStkEnvan(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

void TStkEnvan::FormShow(TObject*) {
    // Only the four quantity columns take the data module's quantity format; cost and worth keep
    // their own formats.
    const std::string quantity = DM->NumFormats[static_cast<size_t>(DM->KsMiktar)];
    for (TFloatField* f : {EnvStok, EnvGiris, EnvCikis, EnvBakiye}) {
        f->DisplayFormat = quantity;
        f->EditFormat = quantity;
    }
    FirstCode = StokFlt->IlkHes->Text();
    LastCode = StokFlt->SonHes->Text();
    FirstDate = StrToDate(StokFlt->IlkTar->Text());
    LastDate = StrToDate(StokFlt->SonTar->Text());
    Label1->SetCaption(FirstCode + " - " + LastCode + " Hesapları Grup Stok Envanteri Tarih: " +
                       StokFlt->IlkTar->Text() + " - " + StokFlt->SonTar->Text());
    Env->Open();
    HourGlass busy;
    TableFtr->Close();
    // The query is bounded by the codes and the last date only. Lines before the first date are
    // still read, since they build the running cost and the opening quantities.
    TableFtr->ParamByName("Hesap1")->SetAsString(FirstCode);
    TableFtr->ParamByName("Hesap2")->SetAsString(LastCode);
    TableFtr->ParamByName("FSTar")->SetAsDateTime(LastDate);
    TableFtr->Open();
    BuildInventory();
    TableFtr->Close();
}

void TStkEnvan::FormClose(TObject*, TCloseAction&) {
    Env->Close();
    TableFtr->Close();
}

void TStkEnvan::BuildInventory() {
    ScopedDisableControls quiet(Env);
    ProductRun run;
    auto emitRow = [&] {
        const MovingAverageWalk& w = run.walk;
        // A product with neither its total in nor its total out above 0.0009 gets no row.
        if (!(w.TotalIn() > 0.0009L || w.TotalOut() > 0.0009L)) return;
        Env->Append();
        EnvUrunKodu->SetAsString(run.code);
        // A flagged walk puts ! in X and the number of its first negative document before the
        // name.
        if (w.Flagged()) {
            EnvX->SetAsString("!");
            EnvADI->SetAsString(w.FirstNegativeDocument() + " ! " + run.name);
        } else {
            EnvADI->SetAsString(run.name);
        }
        // The opening quantities give Stok and are taken off the totals. With 10 in and 2 out
        // before the first date, and 25 in and 7 out in all, Stok is 8, Giris 15, Cikis 5 and
        // Bakiye 18.
        const long double balance = w.TotalIn() - w.TotalOut();
        EnvStok->SetAsFloat(static_cast<double>(run.openingIn - run.openingOut));
        EnvGiris->SetAsFloat(static_cast<double>(w.TotalIn() - run.openingIn));
        EnvCikis->SetAsFloat(static_cast<double>(w.TotalOut() - run.openingOut));
        EnvBakiye->SetAsFloat(static_cast<double>(balance));
        EnvMaliyet->SetAsFloat(w.Cost());
        // A balance of zero or below is worth nothing rather than a negative amount.
        EnvTutar->SetAsFloat(balance > 0 ? static_cast<double>(balance * w.Average()) : 0.0);
        Env->Post();
    };
    try {
        TDbReadOnlyQuery& q = *TableFtr;
        q.First();
        TField* cins = q.FieldByName("Cins");
        TField* adi = q.FieldByName("Adi");
        TField* tarih = q.FieldByName("Tarih");
        const StockMovementReader reader(q);
        run.Start(cins->AsString(), adi->AsString());
        for (; !q.Eof(); q.Next()) {
            const std::string code = cins->AsString();
            // Products are told apart only by a change of code, so the lines of one product must
            // come together.
            if (code != run.code) {
                emitRow();
                run.Start(code, adi->AsString());
            }
            const StockMovement line = reader.Read();
            // Every line is walked, those before the first date too, so the final cost and average
            // reflect the whole history up to the last date.
            run.walk.Apply(line);
            // A line counts toward the opening quantities when it is dated before the first date
            // or is an opening stock line. Inbound types from opening stock to sales return add to
            // openingIn, the three outbound types add to openingOut, and other types add to
            // neither.
            if (tarih->AsDateTime() < FirstDate || IsType(line.Ftp, DocumentType::OpeningStock)) {
                if (line.Ftp >= StoredCode(DocumentType::OpeningStock) &&
                    line.Ftp <= StoredCode(DocumentType::SalesReturn))
                    run.openingIn += line.Miktar;
                else if (IsType(line.Ftp, DocumentType::PurchaseReturn) || IsType(line.Ftp, DocumentType::Sales) ||
                         IsType(line.Ftp, DocumentType::ProductionInput))
                    run.openingOut += line.Miktar;
            }
        }
        // The last product is emitted here; after an empty result nothing is added, since the
        // totals are zero.
        emitRow();
    } catch (const std::exception& e) {
        // The rows built so far stay; a grand total over them would look complete.
        Application->ShowException(e);
        // The grid is left on its first row, and no total row is added.
        Env->First();
        return;
    }

    // The grand total sums the rows shown; its cost is 0, since the averages of different products
    // do not add.
    long double stock = 0, in = 0, out = 0, balance = 0, worth = 0;
    for (Env->First(); !Env->Eof(); Env->Next()) {
        stock += EnvStok->AsFloat();
        in += EnvGiris->AsFloat();
        out += EnvCikis->AsFloat();
        balance += EnvBakiye->AsFloat();
        worth += EnvTutar->AsFloat();
    }
    Env->Append();
    EnvUrunKodu->SetAsString(kTotalRow);
    EnvADI->SetAsString("");
    EnvStok->SetAsFloat(static_cast<double>(stock));
    EnvGiris->SetAsFloat(static_cast<double>(in));
    EnvCikis->SetAsFloat(static_cast<double>(out));
    EnvBakiye->SetAsFloat(static_cast<double>(balance));
    EnvTutar->SetAsFloat(static_cast<double>(worth));
    EnvMaliyet->SetAsFloat(0);
    Env->Post();
    Env->First();
}

void TStkEnvan::Edit1Change(TObject*) {
    const std::string text = Edit1->Text();
    // An empty search leaves the cursor where it is.
    if (text.empty()) return;
    HourGlass busy;
    ScopedDisableControls quiet(Env);
    // Byte order, so that the search agrees with the server's ordering of plain codes.
    for (Env->First(); !Env->Eof(); Env->Next())
        if (EnvUrunKodu->AsString().compare(text) >= 0) return;
    // When no code is at or after the text, the cursor ends on the last row.
    Env->Last();
}

void TStkEnvan::ButEksiClick(TObject*) {
    ScopedDisableControls quiet(Env);
    Env->Last();
    // The total row goes first, as it would no longer match the rows that are left.
    if (!Env->IsEmpty() && EnvUrunKodu->AsString() == kTotalRow) Env->Delete();
    Env->First();
    while (!Env->Eof()) {
        // Keeps only balances below −0.009: −0.005 is deleted, −0.01 stays. A delete moves onto
        // the next row, so only a kept row steps on.
        if (EnvBakiye->AsFloat() > -0.009)
            Env->Delete();
        else
            Env->Next();
    }
    Env->First();
}

HtmlReportDescription TStkEnvan::ExportDescription() const {
    HtmlReportDescription d;
    d.defaultFileName = "muhasebestokenvanter.xls";
    d.filter = "Excel|xls";
    d.title = "Stok Envanter";
    d.secondHeading = "Muhasebe Stok Envanter Raporu";
    d.thirdHeading = Label1->Caption();
    d.columns = {{"Ürün Kodu", HtmlCellAlign::None, "Urun Kodu"},
                 {"Tanım", HtmlCellAlign::None, "ADI"},
                 {"X", HtmlCellAlign::Center, "X"},
                 {"Stok", HtmlCellAlign::Right, "Stok"},
                 {"Giriş", HtmlCellAlign::Right, "Giris"},
                 {"Çıkış", HtmlCellAlign::Right, "Cikis"},
                 {"Bakiye", HtmlCellAlign::Right, "Bakiye"},
                 {"Maliyet", HtmlCellAlign::Right, "Maliyet"},
                 {"Tutar", HtmlCellAlign::Right, "Tutar"}};
    d.gate = HtmlGateTextNotEmpty("Urun Kodu");
    return d;
}

void TStkEnvan::But_ExcelClick(TObject*) { HtmlReportExport(*Env, *SDlg, ExportDescription(), DM->FirmName); }

void TStkEnvan::ButYazClick(TObject*) {
    std::vector<InventoryPrintRow> rows;
    {
        // The rows are copied in a block of their own, so the grid is back in use before the print
        // dialog shows.
        ScopedDisableControls quiet(Env);
        for (Env->First(); !Env->Eof(); Env->Next())
            rows.push_back({EnvUrunKodu->AsString(), EnvStok->AsFloat(), EnvGiris->AsFloat(), EnvCikis->AsFloat(),
                            EnvBakiye->AsFloat(), EnvMaliyet->AsFloat(), EnvTutar->AsFloat()});
        Env->First();
    }
    PrintInventory(*PrintDialog1, Label1->Caption(), rows);
}
