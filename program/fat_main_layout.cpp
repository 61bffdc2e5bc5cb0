// Layout of the main window: toolbar, company labels, login button, status bar and menu.
#include "program/fat_main.h"

namespace {

// Creates a toolbar button that the form owns and that sits in the given panel. Each button is 36
// high, starts 6 from the panel's top and is 118 wide. The callers step `left` by 124 (118 plus a
// gap of 6): 6, 130, …, 626, so the last button ends at 744, inside the 780-wide client area. The
// glyph path is a Qt resource path. Tab stop is off, so Tab never moves focus onto the toolbar.
TBitBtn* AddToolButton(TMain* form, TPanel* panel, const char* name, const char* caption, int left, const char* glyph) {
    auto* button = new TBitBtn(form);
    button->Name = name;
    button->SetParent(panel);
    button->SetBounds(left, 6, 118, 36);
    button->SetCaption(caption);
    button->SetGlyph(std::string(":/pictures/toolbar/") + glyph);
    button->SetTabStop(false);
    return button;
}

// Appends the item to the end of `menu`, so the order of the calls is the order the user sees.
// With a null handler the item gets no OnClick. Otherwise the lambda keeps the form and the member
// pointer and calls that member on this form.
TMenuItem* AddItem(TMain* form, TMenuItem* menu, const char* name, const char* caption,
                   void (TMain::*handler)(TObject*)) {
    auto* item = new TMenuItem(form);
    item->Name = name;
    item->SetCaption(caption);
    if (handler) item->OnClick = [form, handler](TObject* s) { (form->*handler)(s); };
    menu->Add(item);
    return item;
}

// A caption of "-" is the menu convention for a dividing line. The line has no name and no
// handler.
void AddSeparator(TMain* form, TMenuItem* menu) {
    auto* line = new TMenuItem(form);
    line->SetCaption("-");
    menu->Add(line);
}

}  // namespace

// Builds every control in code and wires each event to its member through a lambda. "Main" must
// stay the instance name, because the windows are looked up by Name.
void TMain::CreateLayout() {
    Name = "Main";
    SetCaption("VELMO Fatura 11 - 14.08.22");
    SetShowHint(true);
    SetPosition(poDesigned);
    SetClientWidth(780);
    SetClientHeight(420);
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    // Panel1 is aligned to the top, and the status line and Panel3 to the bottom. Panel2, with
    // alClient, is created last and takes whatever room those leave.
    Panel1 = new TPanel(this);
    Panel1->Name = "Panel1";
    Panel1->SetParent(this);
    Panel1->SetAlign(alTop);
    Panel1->SetHeight(48);
    Panel1->SetCaption("");
    // The "&" in a caption makes the next letter the Alt accelerator: Alt+F here and Alt+Ü for the
    // products button.
    ButFatGir = AddToolButton(this, Panel1, "ButFatGir", "&Fatura Giriş", 6, "document-new.png");
    ButFatGir->OnClick = [this](TObject* s) { ButFatGirClick(s); };
    ButPanel = AddToolButton(this, Panel1, "ButPanel", "&Ürünler", 130, "emblem-package.png");
    ButPanel->OnClick = [this](TObject* s) { ButPanelClick(s); };
    ButMaliyet = AddToolButton(this, Panel1, "ButMaliyet", "Maliyet Gir", 254, "accessories-calculator.png");
    ButMaliyet->OnClick = [this](TObject* s) { ButMaliyetClick(s); };
    ButMizan = AddToolButton(this, Panel1, "ButMizan", "Stok Envanter", 378, "document-properties.png");
    ButMizan->OnClick = [this](TObject* s) { ButMizanClick(s); };
    ButEvPanel = AddToolButton(this, Panel1, "ButEvPanel", "Evrak Paneli", 502, "system-file-manager.png");
    ButEvPanel->OnClick = [this](TObject* s) { ButEvPanelClick(s); };
    ButImalat = AddToolButton(this, Panel1, "ButImalat", "İmalat", 626, "emblem-system.png");
    ButImalat->OnClick = [this](TObject* s) { ButImalatClick(s); };

    StatusLine = new TStatusBar(this);
    StatusLine->Name = "StatusLine";
    StatusLine->SetParent(this);
    StatusLine->SetAlign(alBottom);
    StatusLine->SetSimplePanel(true);

    Panel3 = new TPanel(this);
    Panel3->Name = "Panel3";
    Panel3->SetParent(this);
    Panel3->SetAlign(alBottom);
    Panel3->SetHeight(56);
    Panel3->SetCaption("");
    But_Sec = new TButton(this);
    But_Sec->Name = "But_Sec";
    But_Sec->SetParent(Panel3);
    // The button is centred: 330 + 120/2 = 390, which is half of the 780-wide client area.
    But_Sec->SetBounds(330, 12, 120, 32);
    But_Sec->SetCaption("Giriş");
    But_Sec->OnClick = [this](TObject* s) { But_SecClick(s); };

    Panel2 = new TPanel(this);
    Panel2->Name = "Panel2";
    Panel2->SetParent(this);
    Panel2->SetAlign(alClient);
    Panel2->SetCaption("");
    ComPanel = new TLabel(this);
    ComPanel->Name = "ComPanel";
    ComPanel->SetParent(Panel2);
    // The company's name as stored: "Şişe & Cam" keeps its "&".
    ComPanel->SetShowAccelChar(false);
    // AutoSize is off, so the label keeps its fixed 740 width and taCenter centres the text in it.
    // A label that shrank to fit its text would have nothing to centre in. 20 + 740 leaves a
    // margin of 20 on each side of the 780 width.
    ComPanel->SetAutoSize(false);
    ComPanel->SetAlignment(taCenter);
    ComPanel->SetBounds(20, 80, 740, 36);
    ComPanel->Font().SetSize(18);
    ComPanel->Font().SetStyle({fsBold});
    FrmKod = new TLabel(this);
    FrmKod->Name = "FrmKod";
    FrmKod->SetParent(Panel2);
    // Like the company name, the code is shown with any "&" it contains, not as an accelerator.
    FrmKod->SetShowAccelChar(false);
    FrmKod->SetAutoSize(false);
    FrmKod->SetAlignment(taCenter);
    FrmKod->SetBounds(20, 140, 740, 28);
    FrmKod->Font().SetSize(14);

    MMenu = new TMainMenu(this);
    MMenu->Name = "MMenu";

    // The top-level entries are created directly rather than through AddItem. They go into MMenu,
    // not under a TMenuItem, and they have no click handler.
    AnaMenu1 = new TMenuItem(this);
    AnaMenu1->Name = "AnaMenu1";
    AnaMenu1->SetCaption("Ana Menu");
    MMenu->Add(AnaMenu1);
    AddSeparator(this, AnaMenu1);
    Fihrist1 = AddItem(this, AnaMenu1, "Fihrist1", "Fihrist", &TMain::Fihrist1Click);
    AddSeparator(this, AnaMenu1);
    FatPrm = AddItem(this, AnaMenu1, "FatPrm", "Evrak Dizayn", &TMain::FatPrmClick);
    AddSeparator(this, AnaMenu1);
    rnPlan1 = AddItem(this, AnaMenu1, "rnPlan1", "Ürün Plan", &TMain::rnPlan1Click);
    FaturaRaporu1 = AddItem(this, AnaMenu1, "FaturaRaporu1", "Fatura Raporu", &TMain::FaturaRaporu1Click);
    UrSatRap = AddItem(this, AnaMenu1, "UrSatRap", "Ürün Satış Raporu", &TMain::UrSatRapClick);
    ImLst = AddItem(this, AnaMenu1, "ImLst", "Imalat Edilen Ürünler Raporu", &TMain::ImLstClick);
    ImGr = AddItem(this, AnaMenu1, "ImGr", "Imalata Verilen Ürünler Raporu", &TMain::ImGrClick);
    ImalatGuncelleme = AddItem(this, AnaMenu1, "ImalatGuncelleme", "Imalat Maliyet Guncelleme",
                               &TMain::ImalatGuncellemeClick);
    AddSeparator(this, AnaMenu1);
    CariHesapKoduAl1 = AddItem(this, AnaMenu1, "CariHesapKoduAl1", "Cari Hesap Kodu Al", &TMain::CariHesapKoduAl1Click);
    AddSeparator(this, AnaMenu1);
    MhsbAktar = AddItem(this, AnaMenu1, "MhsbAktar", "Muhasebe Fişi Yarat", &TMain::MhsbAktarClick);
    AddSeparator(this, AnaMenu1);
    Firma1 = AddItem(this, AnaMenu1, "Firma1", "Firma", &TMain::Firma1Click);
    AddSeparator(this, AnaMenu1);
    Son1 = AddItem(this, AnaMenu1, "Son1", "Son", &TMain::Son1Click);

    Yeni1 = new TMenuItem(this);
    Yeni1->Name = "Yeni1";
    Yeni1->SetCaption("Yeni");
    MMenu->Add(Yeni1);
    YeniFirma1 = AddItem(this, Yeni1, "YeniFirma1", "Yeni Açılış", &TMain::YeniFirma1Click);
    AddSeparator(this, Yeni1);
    StokDevirGir = AddItem(this, Yeni1, "StokDevirGir", "Stok Devir Giriş", &TMain::StokDevirGirClick);
    AddSeparator(this, Yeni1);
    YeniDonDev = AddItem(this, Yeni1, "YeniDonDev", "Yeni Döneme Devir", &TMain::YeniDonDevClick);

    Ayarlar1 = new TMenuItem(this);
    Ayarlar1->Name = "Ayarlar1";
    Ayarlar1->SetCaption("Ayarlar");
    MMenu->Add(Ayarlar1);
    PersonelYetki1 = AddItem(this, Ayarlar1, "PersonelYetki1", "Personel Yetki", &TMain::PersonelYetki1Click);
    AddSeparator(this, Ayarlar1);
    Server1 = AddItem(this, Ayarlar1, "Server1", "Server", &TMain::Server1Click);
}
