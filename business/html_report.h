// The "Excel" button of every report window: the rows of the report table written as an HTML
// 4.01 table in ISO-8859-9 bytes, saved under a name the user picks and opened with the
// desktop's program for it. A report window describes its file with one HtmlReportDescription.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class TDataSet;
class TSaveDialog;

enum class HtmlCellAlign { None, Center, Right };

struct HtmlReportColumn {
    std::string heading;
    HtmlCellAlign align = HtmlCellAlign::None;
    std::string field;  // field of the report table
};

struct HtmlReportDescription {
    std::string defaultFileName;  // "evraklistesi.xls"
    std::string filter;           // of the save dialog; empty for none
    std::string title;
    std::string secondHeading;
    std::string thirdHeading;
    std::vector<HtmlReportColumn> columns;
    // Must hold on the report table's current row for the export to do anything.
    std::function<bool(const TDataSet& report)> gate;
};

// Gates the report windows use: the field's text is not empty / its value is at least `least`.
std::function<bool(const TDataSet&)> HtmlGateTextNotEmpty(std::string field);
std::function<bool(const TDataSet&)> HtmlGateAtLeast(std::string field, double least);

// Sets the save dialog up as the report's layout does: default extension "xls", the default
// file name and the filter.
void PrepareReportSaveDialog(TSaveDialog& dialog, const HtmlReportDescription& description);

// The whole file text of `report` (every row from the first, each cell the field's edit text)
// as ISO-8859-9 bytes, written to `out` as it is built. Every text of the report (title,
// headings, firm, headings of the columns, cells) has &, <, > and " written as entities. Leaves the report table on its first
// row with its controls enabled, also when reading a row raises. False when `out` refused
// bytes (the caller reads errno).
bool WriteHtmlReport(std::FILE* out, TDataSet& report, const HtmlReportDescription& description,
                     const std::string& firmName);

namespace html_report_detail {
// WriteHtmlReport with every cell read through its field's Text(), each number and date
// formatted from its pattern anew: the general way, which the prepared column formats of
// WriteHtmlReport must match byte for byte.
bool WriteHtmlReportThroughText(std::FILE* out, TDataSet& report, const HtmlReportDescription& description,
                                const std::string& firmName);
// Forgets the folder of the last report, as a new run of the program starts without one.
void ForgetLastReportFolder();
}  // namespace html_report_detail

// The export as the button runs it: the gate, the save dialog, the file, the desktop's opener.
// The dialog starts in the folder the last report of this run of the program went to, at first
// in the user's documents folder (never in the program's working folder). The file is written
// beside the chosen name and renamed over it when complete, so a failure leaves a previous file
// of that name whole. A file that cannot be created or written is reported in a message box
// with the reason and is not opened. A written file is named, with its full path, in the status
// line of the window that owns the dialog (its TStatusBar "StatusLine", when it has one), since
// the desktop's opener may start and still show nothing; where no opener can be started at all,
// a message box says where the file is. The current directory is what it was before, on every
// way out.
void HtmlReportExport(TDataSet& report, TSaveDialog& dialog, const HtmlReportDescription& description,
                      const std::string& firmName);

// Where the next report's save dialog starts: the folder of the last report written in this
// run, else the user's documents folder (home when there is none).
std::string ReportStartFolder();
