// Pieces the layouts of the report windows share: the read-only grid with its titled columns,
// the button, and the number formats of the report tables.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/data/field.h"
#include "platform/ui/dbgrids.h"
#include "platform/ui/stdctrls.h"

// Amounts of every report table.
inline constexpr const char* kReportAmountFormat = "###,###,###,###,###,##0.00";

struct ReportGridColumn {
    const char* field;
    const char* title;
    TAlignment align = taLeftJustify;
    bool aligned = false;
    ReportGridColumn(const char* f, const char* t) : field(f), title(t) {}
    ReportGridColumn(const char* f, const char* t, TAlignment a) : field(f), title(t), align(a), aligned(true) {}
};

TDBGrid* NewReportGrid(TWinControl* form, TDataSource* source, int left, int top, int width, int height,
                       std::initializer_list<ReportGridColumn> columns);
TButton* NewReportButton(TWinControl* form, const char* name, const char* caption, int left, int top);
// The display and the edit format of a number field.
void SetNumberFormat(TNumericField* field, const std::string& format);
