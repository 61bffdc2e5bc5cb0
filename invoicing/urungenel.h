// The product grid: the whole product table in an editable grid, each row written when it
// is posted, with a search by the beginning of the product code.
#pragma once

#include "app/dbaccess/datasets.h"
#include "platform/ui/dbctrls.h"
#include "platform/ui/dbgrids.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TUrunPl : public TForm {
public:
    explicit TUrunPl(TComponent* AOwner);

    TEdit* Edit1 = nullptr;
    TButton* But_Bul = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TLabel* Label1 = nullptr;
    TBitBtn* ButDevir = nullptr;
    TBitBtn* ButCancel = nullptr;
    TDbTable* TableU = nullptr;
    TDataSource* DataSourceU = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void But_BulClick(TObject* Sender);
    void DBGrid1DblClick(TObject* Sender);
    // A price its column would cut down stops the row's post; the user goes on editing it.
    void TableUBeforePost(TDataSet* DataSet);

private:
    void CreateLayout();
};

extern TUrunPl* UrunPl;
