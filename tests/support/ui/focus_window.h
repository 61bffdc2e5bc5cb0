// What the tests of focus moves between boxes share: a window whose boxes log their entries
// and exits, the control Qt's keyboard focus is in, and a one-row table with an integer field
// for a data-bound box.
#pragma once

#include <QApplication>

#include <string>
#include <vector>

#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/vectordataset.h"
#include "platform/ui/forms.h"

namespace uitest {

// The control Qt's keyboard focus is in, as the user sees it.
inline TControl* QtFocusControl() { return TControl::FromWidget(QApplication::focusWidget()); }

class LoggedBoxesForm : public TForm {
public:
    LoggedBoxesForm() : TForm(nullptr) { SetBounds(40, 40, 420, 260); }

    // A box of the window at `top`, writing "enter Name" and "exit Name" into the log.
    template <class Box>
    Box* AddBox(const char* name, int top) {
        auto* box = new Box(this);
        box->Name = name;
        box->SetParent(this);
        box->SetBounds(100, top, 200, 24);
        box->OnEnter = [this, name](TObject*) { log.push_back(std::string("enter ") + name); };
        box->OnExit = [this, name](TObject*) { log.push_back(std::string("exit ") + name); };
        return box;
    }

    std::vector<std::string> log;
};

// One row holding `value` in the integer field "Miktar", open, with its data source.
struct IntegerTable {
    IntegerTable(TComponent* owner, int value) {
        Table = new TVectorDataSet(owner);
        Amount = new TIntegerField(owner);
        Amount->SetFieldName("Miktar");
        Amount->SetDataSet(Table);
        Source = new TDataSource(owner);
        Source->SetDataSet(Table);
        Table->Open();
        Table->Append();
        Amount->SetAsInteger(value);
        Table->Post();
    }
    TVectorDataSet* Table;
    TIntegerField* Amount;
    TDataSource* Source;
};

}  // namespace uitest
