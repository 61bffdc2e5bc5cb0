// Layout of the print layout editor: the position boxes are made from the layout table's
// column list, one line per printed item.
#include "app/ado_fat.h"
#include "invoicing/fat_dizayn.h"
#include "invoicing/print_layout.h"

namespace {

// Each printed item takes one line, kLineHeight pixels tall, below the column headings, so item i
// sits at kFirstLine + 26·i. The fifth item (i = 4) has its boxes at 30 + 104 = 134.
constexpr int kLineHeight = 26;
constexpr int kFirstLine = 30;
constexpr int kCaptionWidth = 190;
// The row box at 200 and the column box at 250 are each 44 wide, leaving a 6 pixel gap. Captions
// that start at their position begin at 250 + 44 + 6 = 300.
constexpr int kRowBoxLeft = 200;
constexpr int kColumnBoxLeft = 250;
constexpr int kBoxWidth = 44;

// "EditA" for A1, "EditA2" for A2; the reference and notes 4 and 5 keep their column names
// ("EditXX1" ... "EditXX6").
std::string EditNameOf(const std::string& column, bool rowColumn) {
    // A name starting with "XX" keeps its full column name, and so does every column box. Any
    // other row box drops its last character, so "A1" gives "EditA" while "XX1" stays "EditXX1".
    if (column.rfind("XX", 0) == 0 || !rowColumn) return "Edit" + column;
    return "Edit" + column.substr(0, column.size() - 1);
}

// The form owns the box, so the box is freed with the form, but it is drawn inside parent. A
// maxLength of 0 or less leaves the box's length limit unset.
TDBEdit* AddDataEdit(TForm* form, TWinControl* parent, TDataSource* source, const std::string& name,
                     const std::string& column, int left, int top, int width, int maxLength = 0) {
    auto* edit = new TDBEdit(form);
    edit->Name = name;
    edit->SetParent(parent);
    edit->SetBounds(left, top, width, 24);
    if (maxLength > 0) edit->SetMaxLength(maxLength);
    edit->SetDataSource(source);
    edit->SetDataField(column);
    return edit;
}

struct OptionSpec {
    const char* column;
    const char* caption;
    const char* first;   // the item stored as 0
    const char* second;  // the item stored as 1
};

// The order here gives each group its name, RadioGroup1 to RadioGroup4, and its slot in
// OptionGroups. For W4 the stored 0 is "Evet".
const OptionSpec kOptions[4] = {
    {"W1", " Toplam Başlıklarını ", "Yazdır", "Yazdırma"},
    {"W2", " Ürün Açıklaması  ", "Aynı Satırda", "Alt Satırda"},
    {"W3", " Ürün Özellik  ", "Aynı Satırda", "Alt Satırda"},
    {"W4", " Stok Kontrol - Fatura Çıkış Engelle  ", "Evet", "Hayır"},
};

}  // namespace

void TYazParam::CreateLayout() {
    Name = "YazParam";
    SetCaption("Evrak YAZICI ve TANIM Parametreleri");
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetClientWidth(780);
    SetClientHeight(600);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    TableDiz = new TDbTable(this);
    TableDiz->Name = "TableDiz";
    TableDiz->SetTableName("kvrtz");
    WhenDataModuleExists([this](TDM& dm) { TableDiz->SetConnection(dm.ADOC1); });
    // Each column a box binds to gets a persistent field before the data source is attached: A0,
    // then each layout item's row and column in kLayoutColumns order, W1 to W4, and WA to WD as
    // 12-character strings.
    AddPersistentField<TIntegerField>(this, TableDiz, "A0");
    for (const LayoutColumns& item : kLayoutColumns) {
        AddPersistentField<TIntegerField>(this, TableDiz, item.row);
        AddPersistentField<TIntegerField>(this, TableDiz, item.column);
    }
    for (const OptionSpec& option : kOptions)
        AddPersistentField<TIntegerField>(this, TableDiz, option.column);
    for (const char* code : {"WA", "WB", "WC", "WD"})
        AddPersistentField<TStringField>(this, TableDiz, code, 12);
    // Each move to another row shows that row's type name in BelgeTip, through LayoutTypeName.
    TableDiz->AfterScroll = [this](TDataSet* d) { TableDizAfterScroll(d); };
    DataSource1 = new TDataSource(this);
    DataSource1->Name = "DataSource1";
    DataSource1->SetDataSet(TableDiz);

    DBNavigator = new TDBNavigator(this);
    DBNavigator->Name = "DBNavigator";
    DBNavigator->SetParent(this);
    DBNavigator->SetBounds(12, 10, 120, 28);
    DBNavigator->SetDataSource(DataSource1);
    // Rows are browsed and changed; the types are fixed, so none is added or deleted.
    DBNavigator->SetVisibleButtons({nbPrior, nbNext, nbPost});

    BelgeTip = NewLabel(this, "BelgeTip", "Belge", 150, 16, 200);

    ScrollBox1 = new TScrollBox(this);
    ScrollBox1->Name = "ScrollBox1";
    ScrollBox1->SetParent(this);
    ScrollBox1->SetBounds(12, 48, 756, 540);

    NewLabel(ScrollBox1, "LabelSatir", "SATIR", kRowBoxLeft, 8, kBoxWidth);
    NewLabel(ScrollBox1, "LabelKolon", "KOLON", kColumnBoxLeft, 8, kBoxWidth + 10);
    // Each item pushes its row box and then its column box, so item i's boxes are
    // PositionEdits[2i] and PositionEdits[2i + 1].
    for (size_t i = 0; i < kLayoutColumns.size(); ++i) {
        const LayoutColumns& item = kLayoutColumns[i];
        const int top = kFirstLine + static_cast<int>(i) * kLineHeight;
        // The arrow points from the caption to the edge where the text starts or ends.
        TLabel* caption = NewLabel(ScrollBox1, "Caption" + std::string(item.row), item.caption,
                                   item.endsThere ? 4 : kColumnBoxLeft + kBoxWidth + 6, top + 4, kCaptionWidth);
        if (item.endsThere) {
            // Auto size is turned off so that the fixed width of 190 stays, and the right
            // justification ends the text at 194.
            caption->SetAutoSize(false);
            caption->SetBounds(4, top + 4, kRowBoxLeft - 10, 16);
            caption->SetAlignment(taRightJustify);
        }
        PositionEdits.push_back(AddDataEdit(this, ScrollBox1, DataSource1, EditNameOf(item.row, true), item.row,
                                            kRowBoxLeft, top, kBoxWidth));
        PositionEdits.push_back(AddDataEdit(this, ScrollBox1, DataSource1, EditNameOf(item.column, false), item.column,
                                            kColumnBoxLeft, top, kBoxWidth));
    }

    // The groups stand clear of the widest caption, which ends at 300 + 190 = 490.
    constexpr int optionLeft = 500;
    for (size_t i = 0; i < std::size(kOptions); ++i) {
        auto* group = new TDBRadioGroup(this);
        group->Name = "RadioGroup" + std::to_string(i + 1);
        group->SetParent(ScrollBox1);
        // Groups are 60 high and 70 apart, so the fourth (i = 3) spans 240 to 300.
        group->SetBounds(optionLeft, kFirstLine + static_cast<int>(i) * 70, 230, 60);
        group->SetCaption(kOptions[i].caption);
        group->SetColumns(2);
        group->Items().Assign(std::vector<std::string>{kOptions[i].first, kOptions[i].second});
        group->Values().Assign(std::vector<std::string>{"0", "1"});
        group->SetDataSource(DataSource1);
        group->SetDataField(kOptions[i].column);
        OptionGroups[i] = group;
    }

    struct AccountSpec {
        TDBEdit** edit;
        const char* name;
        const char* column;
        const char* caption;
    };
    const AccountSpec accounts[] = {
        {&EditWA, "EditWA", "WA", "Yurt İçi Satışlar Hesabı"},
        {&EditWB, "EditWB", "WB", "Yurt Dışı Satışlar Hesabı"},
        {&EditWD, "EditWD", "WD", "KDV Hesabı"},
    };
    // The account boxes start 10 pixels under the four groups, at 30 + 280 + 10 = 320, and step by
    // 50: WA at 320, WB at 370, WD at 420. Each box sits 18 below its label.
    int top = kFirstLine + 4 * 70 + 10;
    for (const AccountSpec& account : accounts) {
        NewLabel(ScrollBox1, std::string("Label") + account.column, account.caption, optionLeft, top, 230);
        *account.edit = AddDataEdit(this, ScrollBox1, DataSource1, account.name, account.column, optionLeft, top + 18,
                                    130, 12);
        top += 50;
    }
    // The range is set after every child is placed, so scrolling reaches the last account box.
    ScrollBox1->UpdateScrollRange();
}
