// The HTML report file: its fixed text, the rows of the report table, and the road through the
// save dialog to the desktop's opener.
#include "business/html_report.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/system.h"

namespace {

// Bytes are handed to the file in pieces of about this size, so that a report of any length
// needs no more memory than one piece beside the file.
constexpr std::size_t kFlushAt = 64 * 1024;

class Latin5Writer {
public:
    explicit Latin5Writer(std::FILE* out) : out_(out) { buffer_.reserve(kFlushAt + 4096); }

    // UTF-8 text in, latin5 bytes out; ASCII runs are copied as they are.
    void Put(std::string_view text)
    {
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (static_cast<unsigned char>(text[i]) < 0x80)
                continue;
            buffer_.append(text.data() + start, i - start);
            std::size_t end = i + 1;
            while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80)
                ++end;
            buffer_ += Utf8ToLatin5(text.substr(i, end - i));
            start = end;
            i = end - 1;
        }
        buffer_.append(text.data() + start, text.size() - start);
        if (buffer_.size() >= kFlushAt)
            Flush();
    }

    bool Flush()
    {
        if (!buffer_.empty() && ok_)
            ok_ = std::fwrite(buffer_.data(), 1, buffer_.size(), out_) == buffer_.size();
        buffer_.clear();
        return ok_;
    }

    bool ok() const { return ok_; }

private:
    std::FILE* out_;
    std::string buffer_;
    bool ok_ = true;
};

const char* HeadingOpen(HtmlCellAlign align)
{
    switch (align) {
    case HtmlCellAlign::Center:
        return "<th align=center>";
    case HtmlCellAlign::Right:
        return "<th align=right>";
    case HtmlCellAlign::None:
        break;
    }
    return "<th>";
}

const char* CellOpen(HtmlCellAlign align)
{
    switch (align) {
    case HtmlCellAlign::Center:
        return "<td align=center>";
    case HtmlCellAlign::Right:
        return "<td align=right>";
    case HtmlCellAlign::None:
        break;
    }
    return "<td>";
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

void ReportFailure(const std::string& fileName, int error)
{
    MessageBox("Rapor dosyası yazılamadı: " + fileName + " (" + std::strerror(error) + ")", "D i k k a t  !",
               MB_OK);
}

}  // namespace

std::function<bool(const TDataSet&)> HtmlGateTextNotEmpty(std::string field)
{
    return [field = std::move(field)](const TDataSet& report) { return !report.FieldByName(field)->AsString().empty(); };
}

std::function<bool(const TDataSet&)> HtmlGateAtLeast(std::string field, double least)
{
    return [field = std::move(field), least](const TDataSet& report) {
        return report.FieldByName(field)->AsFloat() >= least;
    };
}

void PrepareReportSaveDialog(TSaveDialog& dialog, const HtmlReportDescription& description)
{
    dialog.DefaultExt = "xls";
    dialog.FileName = description.defaultFileName;
    dialog.Filter = description.filter;
}

bool WriteHtmlReport(std::FILE* out, TDataSet& report, const HtmlReportDescription& description,
                     const std::string& firmName)
{
    Latin5Writer w(out);
    w.Put("<!DOCTYPE HTML PUBLIC '-//W3C//DTD HTML 4.01 Transitional//EN'>");
    w.Put("<head><meta http-equiv=Content-Type content='text/html; charset=iso-8859-9'></head>");
    w.Put("<title>");
    w.Put(description.title);
    w.Put("</title><body>");
    for (const std::string* heading : {&firmName, &description.secondHeading, &description.thirdHeading}) {
        w.Put("<h3>");
        w.Put(*heading);
        w.Put("</h3>");
    }
    w.Put("<table border=1>");
    std::vector<TField*> fields;
    for (const HtmlReportColumn& column : description.columns) {
        w.Put(HeadingOpen(column.align));
        w.Put(column.heading);
        w.Put("</th>");
        fields.push_back(report.FieldByName(column.field));
    }

    struct BackToFirstRow {
        TDataSet& report;
        ~BackToFirstRow()
        {
            try {
                report.First();
            } catch (...) {
                // Leaving the table where the failure left it beats throwing from here.
            }
            report.EnableControls();
        }
    };
    report.DisableControls();
    {
        BackToFirstRow restore{report};
        report.First();
        while (!report.Eof() && w.ok()) {
            w.Put("<tr>");
            for (std::size_t i = 0; i < fields.size(); ++i) {
                w.Put(CellOpen(description.columns[i].align));
                w.Put(fields[i]->Text());
                w.Put("</td>");
            }
            w.Put("</tr>");
            report.Next();
        }
    }
    w.Put("</table></body>");
    return w.Flush();
}

void HtmlReportExport(TDataSet& report, TSaveDialog& dialog, const HtmlReportDescription& description,
                      const std::string& firmName)
{
    if (description.gate && !description.gate(report))
        return;
    const std::string startDir = GetCurrentDir();
    struct RestoreDir {
        const std::string& dir;
        ~RestoreDir() { SetCurrentDir(dir); }
    } restoreDir{startDir};

    if (!dialog.Execute())
        return;
    const std::string fileName = dialog.FileName;
    if (fileName.empty())
        return;

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "wb"));
    if (!file) {
        ReportFailure(fileName, errno);
        return;
    }
    bool written = false;
    int error = 0;
    try {
        written = WriteHtmlReport(file.get(), report, description, firmName);
        error = errno;
    } catch (const std::exception& e) {
        file.reset();
        MessageBox(std::string("Rapor dosyası yazılamadı: ") + fileName + " (" + e.what() + ")", "D i k k a t  !",
                   MB_OK);
        return;
    }
    std::FILE* raw = file.release();
    if (std::fclose(raw) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        ReportFailure(fileName, error);
        return;
    }
    ShellOpen(fileName);
}
