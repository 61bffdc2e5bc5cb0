// The HTML report file: its fixed text, the rows of the report table, and the road through the
// save dialog to the desktop's opener.
#include "business/html_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <typeinfo>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/system.h"

namespace {

// Bytes are handed to the file in pieces of about this size, so that a report of any length
// needs no more memory than one piece beside the file.
constexpr std::size_t kFlushAt = 64 * 1024;

// What a byte of a report text needs on its way into the file.
enum ByteClass : unsigned char { kPlain, kMarkup, kHigh };

constexpr std::array<ByteClass, 256> MakeByteClasses()
{
    std::array<ByteClass, 256> classes{};
    for (int c = 0x80; c < 0x100; ++c)
        classes[static_cast<std::size_t>(c)] = kHigh;
    for (const char c : {'&', '<', '>', '"'})
        classes[static_cast<unsigned char>(c)] = kMarkup;
    return classes;
}
constexpr std::array<ByteClass, 256> kByteClasses = MakeByteClasses();

// Whether any of eight bytes is not plain: a high byte, or one of &, <, > and ". The pairs
// '<' '>' (0x3C 0x3E) and '"' '&' (0x22 0x26) differ in one bit each, so one test per pair
// finds both; a byte is zero after the exclusive or exactly when it is one of the pair.
inline bool AnyNotPlain(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const auto hasZeroByte = [](std::uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
    return (word & highs) != 0 || hasZeroByte((word | ones * 0x02) ^ (ones * 0x3E)) ||
           hasZeroByte((word | ones * 0x04) ^ (ones * 0x26));
}

inline std::uint64_t Word(const char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

[[gnu::always_inline]] inline bool AnyNotPlain(std::string_view text)
{
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8)
        if (AnyNotPlain(Word(text.data() + i)))
            return true;
    for (; i < text.size(); ++i)
        if (kByteClasses[static_cast<unsigned char>(text[i])] != kPlain)
            return true;
    return false;
}

// Copies `size` bytes with moves of fixed sizes made inline: the library's copy is a call that
// costs more than the few bytes of a cell or a piece of markup.
inline void CopyBytes(char* to, const char* from, std::size_t size)
{
    if (size >= 16) {
        if (size > 32) {
            std::memcpy(to, from, size);
            return;
        }
        char head[16], tail[16];
        std::memcpy(head, from, 16);
        std::memcpy(tail, from + size - 16, 16);
        std::memcpy(to, head, 16);
        std::memcpy(to + size - 16, tail, 16);
    } else if (size >= 8) {
        std::uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + size - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + size - 8, &tail, 8);
    } else if (size >= 4) {
        std::uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + size - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + size - 4, &tail, 4);
    } else {
        for (std::size_t i = 0; i < size; ++i)
            to[i] = from[i];
    }
}

// The latin5 bytes of U+0080 to U+017F.
const std::array<char, 256>& TwoByteLatin5()
{
    static const std::array<char, 256> bytes = [] {
        std::array<char, 256> table{};
        for (unsigned i = 0; i < table.size(); ++i)
            table[i] = static_cast<char>(Latin5Byte(static_cast<char32_t>(0x80 + i)));
        return table;
    }();
    return bytes;
}

// The most bytes one byte of a text can become: '"' as "&quot;".
constexpr std::size_t kMostPerByte = 6;

// A text of the report (title, heading, firm, cell), UTF-8, written at `at` as latin5 bytes,
// with &, <, > and " as entities, so that no name can end an element or start one; `at` has
// room for kMostPerByte bytes for each of the text's. Plain bytes go eight at a time where they can.
char* EncodeText(char* at, std::string_view text)
{
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        // Eight plain bytes at once where eight are left; the room of kMostPerByte bytes for
        // each byte read holds them.
        if (i + 8 <= size) {
            const std::uint64_t word = Word(data + i);
            if (!AnyNotPlain(word)) {
                std::memcpy(at, &word, 8);
                at += 8;
                i += 8;
                continue;
            }
        }
        // Then byte by byte up to the one that needs more than copying, which is written
        // before the next eight are tried.
        while (i < size && kByteClasses[static_cast<unsigned char>(data[i])] == kPlain)
            *at++ = data[i++];
        if (i == size)
            break;
        if (kByteClasses[static_cast<unsigned char>(data[i])] == kMarkup) {
            switch (data[i]) {
            case '&':
                std::memcpy(at, "&amp;", 5);
                at += 5;
                break;
            case '<':
                std::memcpy(at, "&lt;", 4);
                at += 4;
                break;
            case '>':
                std::memcpy(at, "&gt;", 4);
                at += 4;
                break;
            default:
                std::memcpy(at, "&quot;", 6);
                at += 6;
                break;
            }
            ++i;
        } else if (const auto lead = static_cast<unsigned char>(data[i]);
                   lead >= 0xC2 && lead <= 0xC5 && i + 1 < size &&
                   (static_cast<unsigned char>(data[i + 1]) & 0xC0) == 0x80) {
            // U+0080 to U+017F, where the Turkish letters are: one look-up.
            const unsigned code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(data[i + 1]) & 0x3Fu);
            *at++ = TwoByteLatin5()[code - 0x80];
            i += 2;
        } else {
            std::size_t end = i + 1;
            while (end < size && static_cast<unsigned char>(data[end]) >= 0x80)
                ++end;
            // Never more bytes than it reads.
            std::string bytes;
            AppendUtf8AsLatin5(bytes, text.substr(i, end - i));
            std::memcpy(at, bytes.data(), bytes.size());
            at += bytes.size();
            i = end;
        }
    }
    return at;
}

// The file's bytes gathered in one block of kFlushAt and handed over when the next piece would
// not fit: no piece is appended through a growing string.
class Latin5Writer {
public:
    explicit Latin5Writer(std::FILE* out) : out_(out), block_(new char[kFlushAt]), at_(block_.get()) {}

    // Markup of our own, plain ASCII: written as it stands.
    [[gnu::always_inline]] void Put(std::string_view markup)
    {
        if (!Room(markup.size())) {
            WriteOut(markup.data(), markup.size());
            return;
        }
        CopyBytes(at_, markup.data(), markup.size());
        at_ += markup.size();
    }

    // A text of the report: see EncodeText.
    void PutText(std::string_view text)
    {
        const std::size_t most = text.size() * kMostPerByte;
        if (Room(most)) {
            at_ = EncodeText(at_, text);
            return;
        }
        std::unique_ptr<char[]> room(new char[most]);
        WriteOut(room.get(), static_cast<std::size_t>(EncodeText(room.get(), text) - room.get()));
    }

    // A text that `append` appends to a string (a number or a date of a prepared column).
    // Such texts rarely hold a byte that needs more than copying; one that does goes through
    // PutText.
    template <class Append>
    void PutAppended(Append&& append)
    {
        scratch_.clear();
        append(scratch_);
        if (AnyNotPlain(std::string_view(scratch_)))
            PutText(scratch_);
        else
            Put(scratch_);
    }

    // A text that `write` writes straight into the block (at most `most` bytes, returning its
    // end, or nullptr having written nothing when it cannot), else the one `append` appends
    // to a string. A written text that holds a byte needing more than copying is taken back
    // and goes through PutText.
    template <class Write, class Append>
    void PutWritten(std::size_t most, Write&& write, Append&& append)
    {
        if (Room(most)) {
            if (char* const end = write(at_)) {
                const std::string_view text(at_, static_cast<std::size_t>(end - at_));
                if (!AnyNotPlain(text)) {
                    at_ = end;
                    return;
                }
                scratch_.assign(text);
                PutText(scratch_);
                return;
            }
        }
        PutAppended(std::forward<Append>(append));
    }

    bool Flush()
    {
        WriteOut(block_.get(), static_cast<std::size_t>(at_ - block_.get()));
        at_ = block_.get();
        return ok_;
    }

    bool ok() const { return ok_; }

private:
    // Whether `size` bytes fit in the block, handing the block over first when they fit only
    // in an empty one; false when they do not fit in any, the block then handed over.
    [[gnu::always_inline]] bool Room(std::size_t size)
    {
        if (size <= static_cast<std::size_t>(block_.get() + kFlushAt - at_))
            return true;
        return RoomAfterFlush(size);
    }

    [[gnu::noinline]] bool RoomAfterFlush(std::size_t size)
    {
        Flush();
        return size <= kFlushAt;
    }

    void WriteOut(const char* data, std::size_t size)
    {
        if (size != 0 && ok_)
            ok_ = std::fwrite(data, 1, size, out_) == size;
    }

    std::FILE* out_;
    std::unique_ptr<char[]> block_;
    char* at_;
    std::string scratch_;
    bool ok_ = true;
};

// One column's way from its field to the text of its cell: the field's edit text, with the
// number or date pattern of the column prepared once for the whole report where the field
// would format its value by that pattern.
class ColumnText {
public:
    ColumnText(TField* field, bool prepared) : field_(field)
    {
        if (!prepared || field->OnGetText)
            return;
        if (typeid(*field) == typeid(TStringField)) {
            // Its text as GetAsString reads it, into room kept for the column.
            room_.resize(static_cast<std::size_t>(field->DataSize()) + 1);
            way_ = Way::String;
        } else if (typeid(*field) == typeid(TIntegerField) && field->DataType() == ftInteger) {
            auto* whole = static_cast<TIntegerField*>(field);
            if (whole->DisplayFormat.empty() && whole->EditFormat.empty())
                way_ = Way::Integer;
        } else if (auto* number = dynamic_cast<TFloatField*>(field)) {
            // The edit text's pattern: the edit format, or the display format without one.
            const std::string& pattern = number->EditFormat.empty() ? number->DisplayFormat : number->EditFormat;
            if (!pattern.empty()) {
                number_.emplace(pattern, FormatSettings);
                way_ = Way::Number;
            }
        } else if (dynamic_cast<TDateTimeField*>(field) && field->DataType() == ftDate) {
            date_.emplace(FormatSettings.ShortDateFormat);
            way_ = Way::Date;
        }
    }

    // The current row's cell text.
    void Write(Latin5Writer& w) const
    {
        double value = 0;
        switch (way_) {
        case Way::Number:
            if (field_->GetData(&value))
                w.PutWritten(
                    PreparedFloatFormat::kQuickMost, [&](char* at) { return number_->WriteQuick(at, value); },
                    [&](std::string& out) { number_->AppendTo(out, value); });
            return;
        case Way::Date:
            if (field_->GetData(&value, false))
                w.PutWritten(
                    PreparedDateFormat::kQuickMost, [&](char* at) { return date_->WriteQuick(at, value); },
                    [&](std::string& out) { date_->AppendTo(out, value); });
            return;
        case Way::String:
            if (field_->GetData(room_.data()))
                w.PutText(std::string_view(room_.data(), std::strlen(room_.data())));
            return;
        case Way::Integer: {
            std::int32_t whole = 0;
            // At most a minus and ten digits, written straight into the block.
            constexpr std::size_t kMostDigits = 11;
            if (field_->GetData(&whole))
                w.PutWritten(
                    kMostDigits, [&](char* at) { return std::to_chars(at, at + kMostDigits, whole).ptr; },
                    [&](std::string& out) { out += std::to_string(whole); });
            return;
        }
        case Way::Text:
            break;
        }
        w.PutText(field_->Text());
    }

private:
    enum class Way { Text, String, Integer, Number, Date };
    TField* field_;
    mutable std::vector<char> room_;
    Way way_ = Way::Text;
    std::optional<PreparedFloatFormat> number_;
    std::optional<PreparedDateFormat> date_;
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

// A file written under a temporary name in the target's folder and renamed over the target
// once complete, so that a reader never sees a fragment and a failure keeps the old file. An
// object not committed removes its temporary file.
class ReplacingFile {
public:
    explicit ReplacingFile(std::string target) : target_(std::move(target)) {}
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile() { Abandon(); }

    bool Open()
    {
        namespace fs = std::filesystem;
        // A link is followed, as writing through it would: the file it names is replaced.
        std::error_code ec;
        if (fs::is_symlink(target_, ec)) {
            const fs::path real = fs::canonical(target_, ec);
            if (!ec)
                destination_ = real.string();
        }
        if (destination_.empty())
            destination_ = target_;
        // A file the user may not write stays as it is, as it would when written in place.
        if (access(destination_.c_str(), F_OK) == 0 && access(destination_.c_str(), W_OK) != 0) {
            error_ = errno;
            return false;
        }
        const fs::path dest(destination_);
        // The temporary name is kept within the length any name of the folder may have.
        const std::string name = dest.filename().string().substr(0, 200);
        std::string pattern = (dest.parent_path() / ("." + name + ".XXXXXX")).string();
        const int fd = mkstemp(pattern.data());
        if (fd < 0) {
            error_ = errno;
            return false;
        }
        temp_ = pattern;
        // mkstemp makes the file private; the report gets the old file's mode, or the one a
        // new file would get.
        struct stat old {};
        mode_t mode = 0;
        if (stat(destination_.c_str(), &old) == 0) {
            mode = old.st_mode & 07777;
        } else {
            const mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        fchmod(fd, mode);
        stream_ = fdopen(fd, "wb");
        if (!stream_) {
            error_ = errno;
            close(fd);
            Abandon();
            return false;
        }
        return true;
    }

    std::FILE* Stream() const { return stream_; }
    int Error() const { return error_; }

    // Closes the file, forces it to the disk and renames it over the target; false (with the
    // reason in Error) when any of it failed, the temporary file then removed.
    bool Commit()
    {
        std::FILE* f = std::exchange(stream_, nullptr);
        bool ok = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
        if (!ok)
            error_ = errno;
        if (std::fclose(f) != 0 && ok) {
            ok = false;
            error_ = errno;
        }
        if (ok && std::rename(temp_.c_str(), destination_.c_str()) != 0) {
            ok = false;
            error_ = errno;
        }
        if (!ok) {
            Abandon();
            return false;
        }
        temp_.clear();
        return true;
    }

    void Abandon()
    {
        if (stream_)
            std::fclose(std::exchange(stream_, nullptr));
        if (!temp_.empty())
            unlink(std::exchange(temp_, std::string()).c_str());
    }

private:
    std::string target_;
    std::string destination_;
    std::string temp_;
    std::FILE* stream_ = nullptr;
    int error_ = 0;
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

namespace {

bool WriteReport(std::FILE* out, TDataSet& report, const HtmlReportDescription& description,
                 const std::string& firmName, bool preparedColumns)
{
    Latin5Writer w(out);
    w.Put("<!DOCTYPE HTML PUBLIC '-//W3C//DTD HTML 4.01 Transitional//EN'>");
    w.Put("<head><meta http-equiv=Content-Type content='text/html; charset=iso-8859-9'></head>");
    w.Put("<title>");
    w.PutText(description.title);
    w.Put("</title><body>");
    for (const std::string* heading : {&firmName, &description.secondHeading, &description.thirdHeading}) {
        w.Put("<h3>");
        w.PutText(*heading);
        w.Put("</h3>");
    }
    w.Put("<table border=1>");
    std::vector<ColumnText> columns;
    // The markup before each cell of a row, the row's start or the previous cell's end with it.
    std::vector<std::string> before;
    for (const HtmlReportColumn& column : description.columns) {
        w.Put(HeadingOpen(column.align));
        w.PutText(column.heading);
        w.Put("</th>");
        columns.emplace_back(report.FieldByName(column.field), preparedColumns);
        before.push_back((before.empty() ? "<tr>" : "</td>") + std::string(CellOpen(column.align)));
    }
    const std::string rowEnd = columns.empty() ? "<tr></tr>" : "</td></tr>";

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
            for (std::size_t i = 0; i < columns.size(); ++i) {
                w.Put(before[i]);
                columns[i].Write(w);
            }
            w.Put(rowEnd);
            report.Next();
        }
    }
    w.Put("</table></body>");
    return w.Flush();
}

}  // namespace

bool WriteHtmlReport(std::FILE* out, TDataSet& report, const HtmlReportDescription& description,
                     const std::string& firmName)
{
    return WriteReport(out, report, description, firmName, true);
}

namespace html_report_detail {

bool WriteHtmlReportThroughText(std::FILE* out, TDataSet& report, const HtmlReportDescription& description,
                                const std::string& firmName)
{
    return WriteReport(out, report, description, firmName, false);
}

}  // namespace html_report_detail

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

    // The report is built beside the chosen file and takes its name only when complete: a
    // failure on the way leaves the previous report as it was.
    ReplacingFile file(fileName);
    if (!file.Open()) {
        ReportFailure(fileName, file.Error());
        return;
    }
    bool written = false;
    int error = 0;
    try {
        written = WriteHtmlReport(file.Stream(), report, description, firmName);
        error = errno;
    } catch (const std::exception& e) {
        file.Abandon();
        MessageBox(std::string("Rapor dosyası yazılamadı: ") + fileName + " (" + e.what() + ")", "D i k k a t  !",
                   MB_OK);
        return;
    }
    if (!written) {
        file.Abandon();
        ReportFailure(fileName, error);
        return;
    }
    if (!file.Commit()) {
        ReportFailure(fileName, file.Error());
        return;
    }
    if (!ShellOpen(fileName)) {
        std::error_code ec;
        const std::filesystem::path where = std::filesystem::absolute(fileName, ec);
        MessageBox("Rapor dosyası açılamadı. Dosya şuraya yazıldı: " + (ec ? fileName : where.string()),
                   "D i k k a t  !", MB_OK);
    }
}
