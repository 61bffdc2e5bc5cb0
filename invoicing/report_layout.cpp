// Layout pieces of the report windows.
#include "invoicing/report_layout.h"

// The columns are added in list order, each with its field and title, and the grid is read-only.
TDBGrid* NewReportGrid(TWinControl* form, TDataSource* source, int left, int top, int width, int height,
                       std::initializer_list<ReportGridColumn> columns)
{
    auto* grid = new TDBGrid(form);
    grid->Name = "DBGrid1";
    grid->SetParent(form);
    grid->SetBounds(left, top, width, height);
    grid->SetDataSource(source);
    grid->SetReadOnly(true);
    for (const ReportGridColumn& c : columns) {
        TColumn* column = grid->Columns().Add();
        column->FieldName = c.field;
        column->Title.Caption = c.title;
        // Only columns built with the three-argument constructor set an alignment; the others keep
        // the grid's default.
        if (c.aligned)
            column->SetAlignment(c.align);
    }
    return grid;
}

TButton* NewReportButton(TWinControl* form, const char* name, const char* caption, int left, int top)
{
    auto* button = new TButton(form);
    button->Name = name;
    button->SetParent(form);
    // Every report button has the same size, 110 by 30.
    button->SetBounds(left, top, 110, 30);
    button->SetCaption(caption);
    return button;
}

void SetNumberFormat(TNumericField* field, const std::string& format)
{
    // Giving both formats the same pattern makes a value look the same while it is edited.
    field->DisplayFormat = format;
    field->EditFormat = format;
}
