// Components of the sample windows: names, captions, positions and event wiring.
#include "tests/ui/sample_form.h"

// ModalDriver's Shown and OnName match windows by this Name; the nested test renames one instance
// to tell two dialogs apart.
void TSampleDialog::CreateLayout() {
    Name = "DokTarih";
    SetCaption("Tarih Aralığı");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 300, 160);

    // Each component is owned by the form and also parented to it or to a panel or group box;
    // ownership and parent are set separately.
    Label1 = new TLabel(this);
    Label1->Name = "Label1";
    Label1->SetParent(this);
    Label1->SetBounds(16, 16, 120, 13);
    Label1->SetCaption("İlk Tarih");

    FromEdit = new TEdit(this);
    FromEdit->Name = "FromEdit";
    FromEdit->SetParent(this);
    FromEdit->SetBounds(16, 34, 121, 21);

    ToEdit = new TEdit(this);
    ToEdit->Name = "ToEdit";
    ToEdit->SetParent(this);
    ToEdit->SetBounds(152, 34, 121, 21);

    OkBtn = new TButton(this);
    OkBtn->Name = "OkBtn";
    OkBtn->SetParent(this);
    OkBtn->SetBounds(112, 84, 75, 25);
    OkBtn->SetCaption("&OK");
    // Default makes Return in the dialog press OK. The mrOk result is set on click, and OkBtnClick
    // may then take it back.
    OkBtn->SetDefault(true);
    OkBtn->SetModalResult(mrOk);
    OkBtn->OnClick = [this](TObject* s) { OkBtnClick(s); };

    CancelBtn = new TButton(this);
    CancelBtn->Name = "CancelBtn";
    CancelBtn->SetParent(this);
    CancelBtn->SetBounds(198, 84, 75, 25);
    CancelBtn->SetCaption("&Vazgeç");
    // Cancel makes Escape press this button. It has no OnClick, so its mrCancel always stands and
    // the dialog closes.
    CancelBtn->SetCancel(true);
    CancelBtn->SetModalResult(mrCancel);

    // OnClose goes through FormClose to count closes; a test that assigns its own OnClose replaces
    // this counting.
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

// Main form of the sample program: one control of each kind, with handlers that write to log for
// the tests.
void TSampleForm::CreateLayout() {
    Name = "Main";
    SetCaption("VELMO Fatura 11 - Örnek Pencere");
    SetBounds(0, 0, 640, 570);
    SetShowHint(true);

    MMenu = new TMainMenu(this);
    MMenu->Name = "MMenu";
    AnaMenu = new TMenuItem(this);
    AnaMenu->SetCaption("Ana Menu");
    Fihrist1 = new TMenuItem(this);
    Fihrist1->Name = "Fihrist1";
    Fihrist1->SetCaption("Fihrist");
    Fihrist1->OnClick = [this](TObject* s) { Fihrist1Click(s); };
    Separator1 = new TMenuItem(this);
    Separator1->SetCaption("-");
    Son1 = new TMenuItem(this);
    Son1->Name = "Son1";
    Son1->SetCaption("Son");
    // Son1 closes the main form, which a test uses to end Application->Run.
    Son1->OnClick = [this](TObject* s) { Son1Click(s); };
    AnaMenu->Add(Fihrist1);
    AnaMenu->Add(Separator1);
    AnaMenu->Add(Son1);
    MMenu->Add(AnaMenu);

    Panel1 = new TPanel(this);
    Panel1->Name = "Panel1";
    Panel1->SetParent(this);
    Panel1->SetBounds(0, 0, 632, 41);
    Panel1->SetAlign(alTop);

    ButFatGir = new TBitBtn(this);
    ButFatGir->Name = "ButFatGir";
    ButFatGir->SetParent(Panel1);
    ButFatGir->SetBounds(8, 8, 110, 25);
    ButFatGir->SetCaption("&Fatura Giriş");
    // ShowHint copies Application's current hint into StatusLine, set up in FormCreate.
    ButFatGir->SetHint("Fatura giriş penceresi|Faturaları girer ve yazdırır");
    ButFatGir->SetShowHint(true);

    SpeedButton1 = new TSpeedButton(this);
    SpeedButton1->Name = "SpeedButton1";
    SpeedButton1->SetParent(Panel1);
    SpeedButton1->SetBounds(126, 8, 90, 25);
    SpeedButton1->SetCaption("Ürünler");
    SpeedButton1->SetFlat(true);

    ComPanel = new TLabel(this);
    ComPanel->Name = "ComPanel";
    ComPanel->SetParent(Panel1);
    ComPanel->SetBounds(232, 12, 250, 16);
    ComPanel->Font().SetStyle({fsBold});
    ComPanel->SetCaption("ÇAĞDAŞ İŞ ÜRÜNLERİ ŞTİ.");

    Label1 = new TLabel(this);
    Label1->Name = "Label1";
    Label1->SetParent(this);
    Label1->SetBounds(16, 60, 80, 13);

    Edit1 = new TEdit(this);
    Edit1->Name = "Edit1";
    Edit1->SetParent(this);
    Edit1->SetBounds(100, 56, 121, 21);
    // Together with Edit1KeyPress, this limits Edit1 to six characters of digits and commas.
    Edit1->SetMaxLength(6);
    Edit1->OnKeyPress = [this](TObject* s, char32_t& k) { Edit1KeyPress(s, k); };
    Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
    // The ampersand in the caption makes M an accelerator that moves focus to Edit1.
    Label1->SetFocusControl(Edit1);
    Label1->SetCaption("&Miktar");

    Edit2 = new TEdit(this);
    Edit2->Name = "Edit2";
    Edit2->SetParent(this);
    Edit2->SetBounds(232, 56, 121, 21);
    Edit2->SetCharCase(ecUpperCase);
    Edit2->SetText("ışık şükrü");

    MaskEdit1 = new TMaskEdit(this);
    MaskEdit1->Name = "MaskEdit1";
    MaskEdit1->SetParent(this);
    MaskEdit1->SetBounds(368, 56, 80, 21);
    // Four digit places, with '_' shown for an empty place.
    MaskEdit1->SetEditMask("0000;1;_");

    Bilgi = new TMemo(this);
    Bilgi->Name = "Bilgi";
    Bilgi->SetParent(this);
    Bilgi->SetBounds(16, 88, 337, 89);
    Bilgi->SetReadOnly(true);
    Bilgi->SetScrollBars(ssVertical);
    Bilgi->Lines().Add("Veritabanı oluşturuluyor: kvrtd2099001");
    Bilgi->Lines().Add("Tablolar: kvrta … kvrtz — tamam");

    GroupBox1 = new TGroupBox(this);
    GroupBox1->Name = "GroupBox1";
    GroupBox1->SetParent(this);
    GroupBox1->SetBounds(368, 88, 250, 89);
    GroupBox1->SetCaption("Seçenekler");

    CheckBox1 = new TCheckBox(this);
    CheckBox1->Name = "CheckBox1";
    // These three controls are children of GroupBox1, so they sit inside the group box and their
    // bounds are measured from it.
    CheckBox1->SetParent(GroupBox1);
    CheckBox1->SetBounds(12, 20, 220, 17);
    CheckBox1->SetCaption("Stok kontrolü yapılsın");
    CheckBox1->OnClick = [this](TObject* s) { CheckBox1Click(s); };

    RadioButton1 = new TRadioButton(this);
    RadioButton1->Name = "RadioButton1";
    RadioButton1->SetParent(GroupBox1);
    RadioButton1->SetBounds(12, 42, 100, 17);
    RadioButton1->SetCaption("Alış");
    RadioButton1->SetChecked(true);

    RadioButton2 = new TRadioButton(this);
    RadioButton2->Name = "RadioButton2";
    RadioButton2->SetParent(GroupBox1);
    RadioButton2->SetBounds(120, 42, 100, 17);
    RadioButton2->SetCaption("Satış");

    RadioGroup1 = new TRadioGroup(this);
    RadioGroup1->Name = "RadioGroup1";
    RadioGroup1->SetParent(this);
    RadioGroup1->SetBounds(16, 188, 337, 66);
    RadioGroup1->SetCaption("KDV Tipi");
    // Four items in two columns give two rows.
    RadioGroup1->SetColumns(2);
    RadioGroup1->Items().Assign({"KDV Dahil", "KDV Hariç", "Tevkifatlı", "İstisna"});
    RadioGroup1->OnClick = [this](TObject* s) { RadioGroup1Click(s); };

    ComboBox1 = new TComboBox(this);
    ComboBox1->Name = "ComboBox1";
    ComboBox1->SetParent(this);
    ComboBox1->SetBounds(368, 188, 145, 21);
    // A drop-down list accepts only its items. OnChange is assigned after the initial selection of
    // "ADI", so that selection happens with no handler attached.
    ComboBox1->SetStyle(csDropDownList);
    ComboBox1->Items().Assign({"ADI", "KARTON", "YETKILI"});
    ComboBox1->SetItemIndex(0);
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };

    DateTimePicker1 = new TDateTimePicker(this);
    DateTimePicker1->Name = "DateTimePicker1";
    DateTimePicker1->SetParent(this);
    DateTimePicker1->SetBounds(368, 220, 145, 21);

    Bevel1 = new TBevel(this);
    Bevel1->Name = "Bevel1";
    Bevel1->SetParent(this);
    Bevel1->SetBounds(16, 262, 602, 2);
    Bevel1->SetShape(bsTopLine);

    Calendar1 = new TCCalendar(this);
    Calendar1->Name = "Calendar1";
    Calendar1->SetParent(this);
    Calendar1->SetBounds(16, 272, 337, 170);

    Image1 = new TImage(this);
    Image1->Name = "Image1";
    Image1->SetParent(this);
    Image1->SetBounds(368, 272, 120, 90);
    Image1->SetStretch(true);

    But_Sec = new TButton(this);
    But_Sec->Name = "But_Sec";
    But_Sec->SetParent(this);
    But_Sec->SetBounds(368, 376, 75, 25);
    But_Sec->SetCaption("Giriş");
    But_Sec->OnClick = [this](TObject* s) { But_SecClick(s); };

    BitBtnOk = new TBitBtn(this);
    BitBtnOk->Name = "BitBtnOk";
    BitBtnOk->SetParent(this);
    BitBtnOk->SetBounds(368, 414, 100, 27);
    BitBtnOk->SetKind(bkOK);
    BitBtnOk->SetCaption("Tamam");

    BitBtnCancel = new TBitBtn(this);
    BitBtnCancel->Name = "BitBtnCancel";
    BitBtnCancel->SetParent(this);
    BitBtnCancel->SetBounds(478, 414, 100, 27);
    BitBtnCancel->SetCaption("Vazgeç");
    BitBtnCancel->SetKind(bkCancel);

    StatusLine = new TStatusBar(this);
    StatusLine->Name = "StatusLine";
    StatusLine->SetParent(this);
    // SimplePanel mode lets ShowHint write one line with SetSimpleText.
    StatusLine->SetSimplePanel(true);

    // OnCreate and OnShow are set last, after every component they touch exists; CreateForm then
    // runs OnCreate once, as the Application test counts.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
}
