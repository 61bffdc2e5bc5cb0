// The print layout editor: the rows of kvrtz, one per document type, browsed and changed
// through data-bound boxes; each row is written when it is posted.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/dbaccess/datasets.h"
#include "platform/ui/dbctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TYazParam : public TForm {
public:
    explicit TYazParam(TComponent* AOwner);

    TDbTable* TableDiz = nullptr;
    TDataSource* DataSource1 = nullptr;
    TDBNavigator* DBNavigator = nullptr;
    TLabel* BelgeTip = nullptr;
    TScrollBox* ScrollBox1 = nullptr;
    // The position boxes, two per item of the print in the layout table's order (row box
    // "EditA" for A1, column box "EditA2" for A2, ... "EditXX1" to "EditXX6"); each is also
    // found by its name.
    std::vector<TDBEdit*> PositionEdits;
    // W1 to W4.
    std::array<TDBRadioGroup*, 4> OptionGroups{};
    TDBEdit* EditWA = nullptr;
    TDBEdit* EditWB = nullptr;
    TDBEdit* EditWD = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void TableDizAfterScroll(TDataSet* DataSet);

private:
    void CreateLayout();
};

extern TYazParam* YazParam;

// The name of a layout row's type: 1 "Maliyet", 2 "Alış", 3 "Satış İadesi", 4 "Alış İadesi",
// 5 "Satış", 6 "İrsaliye", 13 "0"; every other type, also one beyond the table, has none.
std::string LayoutTypeName(int a0);
