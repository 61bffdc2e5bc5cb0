// Layout of the invoice window: its controls, the line table, the queries and the wiring.
#include "app/ado_fat.h"
#include "invoicing/fat_gir.h"

namespace {

// A label that starts with an empty caption, for a firm's stored text: its name, address lines,
// tax office and number, and extra addresses are each shown in one of these.
TLabel* Value(TWinControl* parent, const char* name, int left, int top, int width) {
    TLabel* label = NewLabel(parent, name, "", left, top, width);
    // A name or an address as stored: an "&" in it is a character, not an accelerator mark.
    label->SetShowAccelChar(false);
    return label;
}

// Each of the six totals is a figure label of width 110; only its position varies.
TLabel* Total(TWinControl* parent, const char* name, int left, int top) {
    return NewFigureLabel(parent, name, left, top, 110);
}

// Every action button is 100 by 30 and sits on the form itself, not on a panel, so it stays beside
// both panels.
TBitBtn* Button(TForm* form, const char* name, const char* caption, int left, int top) {
    return NewButton<TBitBtn>(form, name, caption, left, top, 100, 30);
}

// A withholding part: a whole number of at most three digits, starting at 0.
TTypedEdit* FractionPart(TForm* form, TWinControl* parent, const char* name, int left) {
    auto* edit = new TTypedEdit(form);
    edit->Name = name;
    edit->SetParent(parent);
    // Both parts share the top of 180 so they line up on the withholding-rate row; only the left
    // edge differs (596 and 660).
    edit->SetBounds(left, 180, 40, 24);
    edit->SetEditType(etNumeric);
    // Three digits cap a part at 999, so a rate such as 9/10 or 5/100 fits but 1000 does not.
    edit->SetMaxLength(3);
    edit->SetText("0");
    return edit;
}

// A read-only box showing a working value of the current line.
TDBEdit* LineValue(TForm* form, TWinControl* parent, TDataSource* source, const char* name, const char* field,
                   int left) {
    auto* edit = new TDBEdit(form);
    edit->Name = name;
    edit->SetParent(parent);
    // Both working-value boxes sit at top 231, on the row of the navigator and the cost button, 90
    // wide.
    edit->SetBounds(left, 231, 90, 24);
    edit->SetDataSource(source);
    edit->SetDataField(field);
    // The box shows the current line's field and follows the cursor through DSMem; it cannot be
    // typed into.
    edit->SetReadOnly(true);
    return edit;
}

}  // namespace

// Builds the whole window: the upper panel, the line table and its fields, the lower panel and
// grid, the queries and SQL processor, and last the event wiring, so every handler's target
// control already exists when it is assigned.
void TFatGir::CreateLayout() {
    Name = "FatGir";
    SetCaption("Fatura / Bilgi Gir");
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetClientWidth(900);
    SetClientHeight(650);
    // The lambdas capture this and only forward to the handlers, so the form must outlive its own
    // events.
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    // ---- upper panel ----
    Panel1 = new TPanel(this);
    Panel1->Name = "Panel1";
    Panel1->SetParent(this);
    Panel1->SetBounds(4, 4, 780, 214);
    Panel1->SetCaption("");

    LabFTN = NewLabel(Panel1, "LabFTN", "Fatura Tip / No", 8, 10, 100);
    // Type and number are read-only: they change only through the double-click handler wired at
    // the end, never by typing.
    Ev_Tip = NewEdit(Panel1, "Ev_Tip", 110, 6, 30);
    Ev_Tip->SetReadOnly(true);
    Ev_Nosu = NewEdit(Panel1, "Ev_Nosu", 144, 6, 130);
    Ev_Nosu->SetReadOnly(true);
    LabTipi = NewLabel(Panel1, "LabTipi", "", 280, 10, 110);

    Label1 = NewLabel(Panel1, "Label1", "Firma", 8, 40, 100);
    FrKodu = NewEdit(Panel1, "FrKodu", 110, 36, 164);
    // The firm code is likewise set only by FrKoduDblClick, and the date only by TarihDblClick.
    FrKodu->SetReadOnly(true);
    FrmAdi = Value(Panel1, "FrmAdi", 110, 64, 380);
    LabAd1 = Value(Panel1, "LabAd1", 110, 82, 380);
    LabAd2 = Value(Panel1, "LabAd2", 110, 100, 380);
    LabAd3 = Value(Panel1, "LabAd3", 110, 118, 380);
    LabVerD = Value(Panel1, "LabVerD", 110, 136, 180);
    LabVerN = Value(Panel1, "LabVerN", 300, 136, 190);
    LabEAd1 = Value(Panel1, "LabEAd1", 110, 154, 190);
    LabEAd2 = Value(Panel1, "LabEAd2", 300, 154, 190);
    LabEAd3 = Value(Panel1, "LabEAd3", 110, 172, 190);
    LabEAd4 = Value(Panel1, "LabEAd4", 300, 172, 190);

    Label2 = NewLabel(Panel1, "Label2", "Tarih", 400, 10, 50);
    Tarih = NewEdit(Panel1, "Tarih", 452, 6, 100);
    Tarih->SetReadOnly(true);
    Label3 = NewLabel(Panel1, "Label3", "Referans", 8, 192, 100);
    Edit_Ref = NewEdit(Panel1, "Edit_Ref", 110, 188, 380, 52, 22);

    YurtCheck = new TCheckBox(this);
    YurtCheck->Name = "YurtCheck";
    YurtCheck->SetParent(Panel1);
    YurtCheck->SetBounds(568, 8, 100, 20);
    YurtCheck->SetCaption(" Yurt Dışı");

    KDVCheck = new TRadioGroup(this);
    KDVCheck->Name = "KDVCheck";
    KDVCheck->SetParent(Panel1);
    KDVCheck->SetBounds(500, 32, 170, 112);
    KDVCheck->SetCaption("");
    // The item order fixes KDVCheck's index, which VatMode reads: 0 excludes VAT, 1 has no VAT, 2
    // includes it, 3 is VAT with withholding. Inserting an item here shifts every mode after it.
    for (const char* item : {"<-- KDV Hariç", "<-- KDV Yok", "<-- KDV Dahil", "<-- Tevkifatlı KDV"})
        KDVCheck->Items().Add(item);

    But_Dahil = new TButton(this);
    But_Dahil->Name = "But_Dahil";
    But_Dahil->SetParent(Panel1);
    But_Dahil->SetBounds(676, 40, 100, 26);
    But_Dahil->SetCaption("Hariç -> Dahil");
    But_Haric = new TButton(this);
    But_Haric->Name = "But_Haric";
    But_Haric->SetParent(Panel1);
    But_Haric->SetBounds(676, 72, 100, 26);
    But_Haric->SetCaption("Dahil -> Hariç");

    Label11 = NewLabel(Panel1, "Label11", "Döviz / Kur", 500, 154, 76);
    ComDvz = new TComboBox(this);
    ComDvz->Name = "ComDvz";
    ComDvz->SetParent(Panel1);
    ComDvz->SetBounds(580, 150, 64, 24);
    // csDropDown lets the user type a code outside the list; the three-character limit matches TL,
    // USD and EUR.
    ComDvz->SetStyle(csDropDown);
    for (const char* item : {"TL", "USD", "EUR"})
        ComDvz->Items().Add(item);
    ComDvz->SetMaxLength(3);
    ComDvz->SetText("TL");
    EdKur = new TMoneyEdit(this);
    EdKur->Name = "EdKur";
    EdKur->SetParent(Panel1);
    EdKur->SetBounds(650, 150, 100, 24);
    EdKur->SetEditType(etFloat);
    // Four decimals and seven characters: the starting text "0,0000" takes six, so a rate up to
    // "99,9999" fits, with a comma as the decimal mark.
    EdKur->SetPrecision(4);
    EdKur->SetMaxLength(7);
    EdKur->SetEditAlign(eaRight);
    EdKur->SetText("0,0000");

    Label16 = NewLabel(Panel1, "Label16", "Tevkifat Oranı", 500, 184, 90);
    Tvk_a = FractionPart(this, Panel1, "Tvk_a", 596);
    Label17 = NewLabel(Panel1, "Label17", " / ", 640, 184, 16);
    Tvk_b = FractionPart(this, Panel1, "Tvk_b", 660);

    // ---- the line table ----
    MTb = new TwynMemTable(this);
    MTb->Name = "MTb";
    // The string sizes bound what a line can hold: 25 for the product code, 50 for its name and
    // each detail, 40 for the extra info, 4 for currency and unit.
    MTbCins = AddPersistentField<TStringField>(this, MTb, "Cins", 25);
    MTbAdi = AddPersistentField<TStringField>(this, MTb, "Adi", 50);
    MTbEkBil = AddPersistentField<TStringField>(this, MTb, "EkBil", 40);
    MTbKdv = AddPersistentField<TFloatField>(this, MTb, "Kdv");
    MTbDvz = AddPersistentField<TStringField>(this, MTb, "Dvz", 4);
    MTbMiktar = AddPersistentField<TFloatField>(this, MTb, "Miktar");
    MTbSimge = AddPersistentField<TStringField>(this, MTb, "Simge", 4);
    MTbFiyat = AddPersistentField<TFloatField>(this, MTb, "Fiyat");
    MTbisk = AddPersistentField<TFloatField>(this, MTb, "isk");
    MTbisk->DisplayFormat = "###,###,##0.00";
    // A discount percentage above 100 is refused by the field itself, before any handler runs.
    MTbisk->MaxValue = 100;
    MTbTutar = AddPersistentField<TFloatField>(this, MTb, "Tutar");
    // Tutar, iskTut and KdvTut are calculated, not stored: MTbCalcFields fills them each time a
    // row is read, so they never hold a typed value.
    MTbTutar->SetFieldKind(fkCalculated);
    MTbTutar->DisplayFormat = "###,###,###,##0.00";
    MTbiskTut = AddPersistentField<TFloatField>(this, MTb, "iskTut");
    MTbiskTut->SetFieldKind(fkCalculated);
    MTbiskTut->DisplayFormat = "###,###,###,##0.00";
    MTbKdvTut = AddPersistentField<TFloatField>(this, MTb, "KdvTut");
    MTbKdvTut->SetFieldKind(fkCalculated);
    MTbKdvTut->DisplayFormat = "###,###,###,##0.00";
    MTbMinFiyat = AddPersistentField<TFloatField>(this, MTb, "MinFiyat");
    MTbMinFiyat->DisplayFormat = "###,###,##0.000";
    MTbStok = AddPersistentField<TFloatField>(this, MTb, "Stok");
    MTbStok->DisplayFormat = "###,###,##0.000";
    MTbHTip = AddPersistentField<TIntegerField>(this, MTb, "HTip");
    MTbDetay1 = AddPersistentField<TStringField>(this, MTb, "Detay1", 50);
    MTbDetay2 = AddPersistentField<TStringField>(this, MTb, "Detay2", 50);
    MTbDetay3 = AddPersistentField<TStringField>(this, MTb, "Detay3", 50);
    MTb->BeforePost = [this](TDataSet* d) { MTbBeforePost(d); };
    MTb->AfterPost = [this](TDataSet* d) { MTbAfterPost(d); };
    // Deleting a line goes through MTbAfterPost too, so removing a row leaves the totals in the
    // same state as posting one.
    MTb->AfterDelete = [this](TDataSet* d) { MTbAfterPost(d); };
    MTb->OnCalcFields = [this](TDataSet* d) { MTbCalcFields(d); };
    DSMem = new TDataSource(this);
    DSMem->Name = "DSMem";
    DSMem->SetDataSet(MTb);

    // ---- lower panel ----
    Panel2 = new TPanel(this);
    Panel2->Name = "Panel2";
    Panel2->SetParent(this);
    Panel2->SetBounds(4, 222, 892, 424);
    Panel2->SetCaption("");

    FatGrid = new TDBGrid(this);
    FatGrid->Name = "FatGrid";
    FatGrid->SetParent(Panel2);
    FatGrid->SetBounds(4, 4, 884, 220);
    FatGrid->SetDataSource(DSMem);
    const std::vector<TColumn*> columns = AddGridColumns(FatGrid, {{"Cins", "Ürün Kodu", true, 120},
                                                                   {"Adi", "Ürün Adı", true, 220},
                                                                   {"EkBil", "Özellik", false, 90},
                                                                   {"isk", "isk%", false, 60},
                                                                   {"Fiyat", "Fiyat", false, 100},
                                                                   {"Miktar", "Miktar", false, 90},
                                                                   {"Simge", " ", true, 40},
                                                                   {"Tutar", "Tutar", true, 110}});
    // columns[2] is the EkBil column by its place in the list above; moving a column there moves
    // this pick list onto another field.
    for (const char* item : {"Naturel", "Rustik", "Standart", "Premium", "Select", "Ex Select"})
        columns[2]->PickList.Add(item);

    DBNavigator1 = new TDBNavigator(this);
    DBNavigator1->Name = "DBNavigator1";
    DBNavigator1->SetParent(Panel2);
    DBNavigator1->SetBounds(4, 230, 240, 26);
    DBNavigator1->SetDataSource(DSMem);
    // Only insert, delete, edit and post are offered; there is no cancel button, and moving
    // between lines is left to the grid.
    DBNavigator1->SetVisibleButtons({nbInsert, nbDelete, nbEdit, nbPost});

    But_Maliyet = new TButton(this);
    But_Maliyet->Name = "But_Maliyet";
    But_Maliyet->SetParent(Panel2);
    But_Maliyet->SetBounds(252, 230, 90, 26);
    But_Maliyet->SetCaption("Maliyet Al");
    Label4 = NewLabel(Panel2, "Label4", "Maliyet", 350, 235, 50);
    DBEdit1 = LineValue(this, Panel2, DSMem, "DBEdit1", "MinFiyat", 404);
    Label5 = NewLabel(Panel2, "Label5", "Stok", 502, 235, 36);
    DBEdit2 = LineValue(this, Panel2, DSMem, "DBEdit2", "Stok", 540);
    Label6 = NewLabel(Panel2, "Label6", "İlgi", 640, 235, 30);
    Edit_ilgi = NewEdit(Panel2, "Edit_ilgi", 672, 231, 120);
    Edit_ilgi->SetReadOnly(true);

    const char* noteCaptions[] = {"İrs. 1", "Not 2", "Not 3", "Not 4", "Not 5"};
    TLabel** noteLabels[] = {&LabIzh1, &LabIzh2, &LabIzh3, &LabIzh4, &LabIzh5};
    TEdit** notes[] = {&Izh1, &Izh2, &Izh3, &Izh4, &Izh5};
    // Note i sits at top 264 + 26 i with its label four pixels lower, so the fifth note (i = 4) is
    // at 368; names run Izh1 to Izh5 from i + 1.
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i + 1);
        *noteLabels[i] = NewLabel(Panel2, "LabIzh" + n, noteCaptions[i], 4, 268 + 26 * i, 44);
        *notes[i] = NewEdit(Panel2, "Izh" + n, 50, 264 + 26 * i, 380, 52, 22);
    }

    const char* totalCaptions[] = {"Toplam",      "İskonto Toplamı", "Bakiye",
                                   "Kdv Toplamı", "Fatura Toplamı",  "Tevkifatlı Kdv Toplamı "};
    TLabel** totalLabels[] = {&Label7, &Label8, &Label9, &Label10, &Label13, &Label14};
    TLabel** totals[] = {&Lab_Toplam, &Lab_iskTop, &Lab_Bakiye, &Lab_KdvTop, &Lab_FatTop, &Lab_Tvk_top};
    const char* totalNames[] = {"Lab_Toplam", "Lab_iskTop", "Lab_Bakiye", "Lab_KdvTop", "Lab_FatTop", "Lab_Tvk_top"};
    const char* captionNames[] = {"Label7", "Label8", "Label9", "Label10", "Label13", "Label14"};
    // The four arrays are kept in one order, so index i pairs a caption, its label name and its
    // value label; i = 5 puts the withholding total at top 368, 20 pixels below each previous one.
    for (int i = 0; i < 6; ++i) {
        *totalLabels[i] = NewLabel(Panel2, captionNames[i], totalCaptions[i], 560, 268 + 20 * i, 170);
        *totals[i] = Total(Panel2, totalNames[i], 740, 268 + 20 * i);
    }
    // The line spans the whole lower panel at 884 wide; with accelerators off, an "&" in its text
    // shows as itself.
    Label12 = NewLabel(Panel2, "Label12", "----", 4, 398, 884);
    Label12->SetShowAccelChar(false);

    // An "&" in a caption marks the next letter as the button's Alt key: K, Y, S and A.
    But_Kaydet = Button(this, "But_Kaydet", "&Kaydet", 790, 10);
    But_Yaz = Button(this, "But_Yaz", "&Yazdır", 790, 46);
    But_Sil = Button(this, "But_Sil", "Evrak &Sil", 790, 82);
    But_Al = Button(this, "But_Al", "Evrak &Al", 790, 118);

    // ---- non-visual ----
    PrintDialog1 = new TPrintDialog(this);
    PrintDialog1->Name = "PrintDialog1";
    // The header row of one document, picked by number and type together; the left join keeps a
    // document whose firm card is gone, with empty firm columns.
    TableAna = NewDataModuleQuery(this, "TableAna",
                                  {"select kvrtn.*, kvrtf.* from kvrtn", " left join kvrtf on kvrtf.karton=kvrtn.firma",
                                   " where kvrtn.fatura=:Fno and kvrtn.ftp=:Ftip"});
    // The document's lines with their product cards, in kvrtm.sr order, so lines load in the order
    // they were stored.
    TableStk = NewDataModuleQuery(this, "TableStk",
                                  {"select kvrtm.*, kvrtl.* from kvrtm", " left join kvrtl on kvrtl.kodu=kvrtm.cins",
                                   " where kvrtm.fatno=:Fno and kvrtm.ftp=:Ftip", " order by kvrtm.sr"});
    // The open document's own stored lines are left out by number and type together: another
    // type's document of the same number is history like any other.
    TableSM = NewDataModuleQuery(
        this, "TableSM",
        {"select * from kvrtm where Cins =:MCins and Tarih <=:MTarih and (FatNo <>:MNo or Ftp <>:MFtp)",
         " order by Tarih,Ftp"});
    // A movement whose group names a product that is missing still comes, as an "xx" line.
    TableS = NewDataModuleQuery(
        this, "TableS",
        {"select kvrts.*, kvrtu.hestip, kvrtl.* from kvrts", " join kvrtu on kvrts.grupkodu=kvrtu.grupkodu",
         " left join kvrtl on kvrtl.kodu=kvrtu.hestip", " where kvrts.EvrakNo=:EvGNo "});
    // Rows of kvrtc for one evrak number with the firm card of FIRMAKOD, again kept when that card
    // is missing.
    TableC = NewDataModuleQuery(this, "TableC",
                                {"select kvrtc.*, kvrtf.* from kvrtc",
                                 " left join kvrtf on kvrtf.karton=kvrtc.FIRMAKOD", " where kvrtc.evrak=:EvGNo"});
    TablePrm = NewDataModuleQuery(this, "TablePrm", {"select * from kvrtz where A0=:YTip"});
    // One EUR selling rate of a single date from kvrte; a date with no row there yields an empty
    // result.
    TableKur = NewDataModuleQuery(this, "TableKur",
                                  {"select MerkezSat from kvrte where Doviz='EUR' and Tarih=:KTarih"});
    SQLProces = new TDbSQLProcessor(this);
    SQLProces->Name = "SQLProces";
    // A script of several statements is split at ";" into separate statements.
    SQLProces->Delimiter = ";";
    // The statements carry their values as literals: a colon in a note is text, not a parameter.
    SQLProces->ParamCheck = false;
    // The processor gets its connection, the data module's ADOC1, only through
    // WhenDataModuleExists.
    WhenDataModuleExists([this](TDM& dm) { SQLProces->SetConnection(dm.ADOC1); });

    // ---- wiring ----
    for (TLabel* label : {LabFTN, Label11, Label16, Label17})
        label->OnDblClick = [this](TObject* s) { LabFTNDblClick(s); };
    for (TEdit* edit : {Ev_Nosu, Ev_Tip})
        edit->OnDblClick = [this](TObject* s) { LabFTNDblClick(s); };
    FrKodu->OnDblClick = [this](TObject* s) { FrKoduDblClick(s); };
    Tarih->OnDblClick = [this](TObject* s) { TarihDblClick(s); };
    FatGrid->OnDblClick = [this](TObject* s) { FatGridDblClick(s); };
    FatGrid->OnEnter = [this](TObject* s) { FatGridEnter(s); };
    KDVCheck->OnClick = [this](TObject* s) { KDVCheckClick(s); };
    // Ticking abroad goes through the same handler as choosing a VAT mode.
    YurtCheck->OnClick = [this](TObject* s) { KDVCheckClick(s); };
    But_Dahil->OnClick = [this](TObject* s) { But_DahilClick(s); };
    But_Haric->OnClick = [this](TObject* s) { But_HaricClick(s); };
    ComDvz->OnChange = [this](TObject* s) { ComDvzChange(s); };
    // Both parts of the withholding rate share one handler, so editing either part is handled
    // alike.
    Tvk_a->OnChange = [this](TObject* s) { Tvk_aChange(s); };
    Tvk_b->OnChange = [this](TObject* s) { Tvk_aChange(s); };
    But_Maliyet->OnClick = [this](TObject* s) { But_MaliyetClick(s); };
    But_Kaydet->OnClick = [this](TObject* s) { But_KaydetClick(s); };
    But_Yaz->OnClick = [this](TObject* s) { But_YazClick(s); };
    But_Sil->OnClick = [this](TObject* s) { But_SilClick(s); };
    But_Al->OnClick = [this](TObject* s) { But_AlClick(s); };
}
