// The HTML report file: its fixed text, the rows of the report table, and the road through the
// save dialog to the desktop's opener.
#include "business/html_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cassert>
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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/files.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/system.h"

namespace {

// Bytes are handed to the file in pieces of about this size, so that a report of any length
// needs no more memory than one piece beside the file. Each write costs the file system a
// setup of its own: a piece of 256 KB took a 20-MB report about 2 ms less than pieces of 64 KB,
// and still sits in a core's cache while it is filled.
constexpr std::size_t kFlushAt = 256 * 1024;

// What a byte of a report text needs on its way into the file.
enum ByteClass : unsigned char { kPlain, kMarkup, kHigh };

constexpr std::array<ByteClass, 256> MakeByteClasses() {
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
inline bool AnyNotPlain(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const auto hasZeroByte = [](std::uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
    return (word & highs) != 0 || hasZeroByte((word | ones * 0x02) ^ (ones * 0x3E)) ||
           hasZeroByte((word | ones * 0x04) ^ (ones * 0x26));
}

inline std::uint64_t Word(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

[[gnu::always_inline]] inline bool AnyNotPlain(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8)
        if (AnyNotPlain(Word(text.data() + i))) return true;
    for (; i < text.size(); ++i)
        if (kByteClasses[static_cast<unsigned char>(text[i])] != kPlain) return true;
    return false;
}

// Copies `size` bytes with moves of fixed sizes made inline: the library's copy is a call that
// costs more than the few bytes of a cell or a piece of markup.
inline void CopyBytes(char* to, const char* from, std::size_t size) {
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
const std::array<char, 256>& TwoByteLatin5() {
    static const std::array<char, 256> bytes = [] {
        std::array<char, 256> table{};
        for (unsigned i = 0; i < table.size(); ++i)
            table[i] = static_cast<char>(Latin5Byte(static_cast<char32_t>(0x80 + i)));
        return table;
    }();
    return bytes;
}

// The entities of the four markup bytes, each in eight bytes, and their lengths.
struct Entity {
    char bytes[8];
    std::size_t size;
};
constexpr Entity EntityOf(char c) {
    switch (c) {
        case '&': return {{'&', 'a', 'm', 'p', ';'}, 5};
        case '<': return {{'&', 'l', 't', ';'}, 4};
        case '>': return {{'&', 'g', 't', ';'}, 4};
        default: return {{'&', 'q', 'u', 'o', 't', ';'}, 6};
    }
}

// By the low four bits of the byte, which tell the four apart.
constexpr std::array<Entity, 16> MakeEntities() {
    std::array<Entity, 16> entities{};
    for (const char c : {'&', '<', '>', '"'})
        entities[static_cast<unsigned char>(c) & 0x0F] = EntityOf(c);
    return entities;
}
constexpr std::array<Entity, 16> kEntities = MakeEntities();

// The most bytes one byte of a text can become: '"' as "&quot;".
constexpr std::size_t kMostPerByte = 6;

// A text of the report (title, heading, firm, cell), UTF-8, written at `at` as latin5 bytes,
// with &, <, > and " as entities, so that no name can end an element or start one; `at` has
// room for kMostPerByte bytes for each of the text's. Plain bytes go eight at a time where they can.
char* EncodeText(char* at, std::string_view text) {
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
        if (i == size) break;
        if (kByteClasses[static_cast<unsigned char>(data[i])] == kMarkup) {
            // Only the entity's own bytes: the room holds kMostPerByte, not the table's eight.
            const Entity& entity = kEntities[static_cast<unsigned char>(data[i]) & 0x0F];
            std::memcpy(at, entity.bytes, entity.size);
            at += entity.size;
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
    [[gnu::always_inline]] void Put(std::string_view markup) {
        if (!Room(markup.size())) {
            WriteOut(markup.data(), markup.size());
            return;
        }
        CopyBytes(at_, markup.data(), markup.size());
        at_ += markup.size();
    }

    // A text of the report: see EncodeText.
    void PutText(std::string_view text) {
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
    void PutAppended(Append&& append) {
        scratch_.clear();
        append(scratch_);
        if (AnyNotPlain(std::string_view(scratch_)))
            PutText(scratch_);
        else
            Put(scratch_);
    }

    // The place to write up to `most` bytes (at most kFlushAt) straight into the block, the
    // block handed over first when they do not fit; Commit then takes the bytes up to `end`.
    [[gnu::always_inline]] char* Reserve(std::size_t most) {
        Room(most);
        return at_;
    }
    [[gnu::always_inline]] void Commit(char* end) { at_ = end; }

    bool Flush() {
        WriteOut(block_.get(), static_cast<std::size_t>(at_ - block_.get()));
        at_ = block_.get();
        return ok_;
    }

    bool ok() const { return ok_; }

private:
    // Whether `size` bytes fit in the block, handing the block over first when they fit only
    // in an empty one; false when they do not fit in any, the block then handed over.
    [[gnu::always_inline]] bool Room(std::size_t size) {
        if (size <= static_cast<std::size_t>(block_.get() + kFlushAt - at_)) return true;
        return RoomAfterFlush(size);
    }

    [[gnu::noinline]] bool RoomAfterFlush(std::size_t size) {
        Flush();
        return size <= kFlushAt;
    }

    void WriteOut(const char* data, std::size_t size) {
        if (size != 0 && ok_) ok_ = std::fwrite(data, 1, size, out_) == size;
    }

    std::FILE* out_;
    std::unique_ptr<char[]> block_;
    char* at_;
    std::string scratch_;
    bool ok_ = true;
};

// Whether every byte of `bytes` goes into the file as it stands.
bool AllPlain(std::string_view bytes) { return !AnyNotPlain(bytes); }

// A piece of markup of up to kPieceRoom bytes, moved in one fixed-size copy.
constexpr std::size_t kPieceRoom = 32;
struct MarkupPiece {
    char bytes[kPieceRoom] = {};
    std::size_t size = 0;

    explicit MarkupPiece(std::string_view text) : size(text.size()) {
        assert(text.size() <= kPieceRoom);
        std::memcpy(bytes, text.data(), std::min(text.size(), kPieceRoom));
    }
    // Writes at `at`, with room for kPieceRoom bytes there.
    [[gnu::always_inline]] char* WriteAt(char* at) const {
        std::memcpy(at, bytes, kPieceRoom);
        return at + size;
    }
};

#if defined(__SSE2__)
// Bit i set for each of the 16 bytes at `at` that is not plain (see AnyNotPlain).
[[gnu::always_inline]] inline unsigned NotPlainBits(__m128i bytes) {
    const __m128i angles = _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x02)), _mm_set1_epi8(0x3E));
    const __m128i others = _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x04)), _mm_set1_epi8(0x26));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(bytes, _mm_or_si128(angles, others))));
}
#endif

// How many bytes of room beyond a terminated text the quick text writer reads.
constexpr std::size_t kTextOverRead = 16;

// A terminated UTF-8 text at `text`, readable for kTextOverRead bytes past its end mark,
// written at `at` as EncodeText writes it; `at` has room for kMostPerByte bytes for each of
// the text's and kTextOverRead more. Plain runs go sixteen bytes at a time (moved first and
// looked at after), a Turkish letter or a markup byte is written where the run stops, and
// anything else hands the rest to EncodeText.
inline char* EncodeTerminated(char* at, const char* text, const std::array<char, 256>& twoByteLatin5) {
#if defined(__SSE2__)
    for (;;) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes);
        const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
        // The bits up to the end mark, or all sixteen.
        const unsigned within = (ends - 1) & ~ends;
        const unsigned odd = NotPlainBits(bytes) & within;
        if (odd == 0) {
            if (ends != 0) return at + __builtin_ctz(ends);
            at += 16;
            text += 16;
            continue;
        }
        const int plain = __builtin_ctz(odd);
        at += plain;
        text += plain;
        const auto lead = static_cast<unsigned char>(*text);
        if (lead >= 0xC2 && lead <= 0xC5 && (static_cast<unsigned char>(text[1]) & 0xC0) == 0x80) {
            // U+0080 to U+017F, where the Turkish letters are: one look-up.
            const unsigned code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(text[1]) & 0x3Fu);
            *at++ = twoByteLatin5[code - 0x80];
            text += 2;
        } else if (lead < 0x80) {
            const Entity& entity = kEntities[lead & 0x0F];
            std::memcpy(at, entity.bytes, 8);
            at += entity.size;
            ++text;
        } else {
            return EncodeText(at, std::string_view(text));
        }
    }
#else
    return EncodeText(at, std::string_view(text));
#endif
}

// One column's way from its field to the text of its cell: the field's edit text, with the
// number or date pattern of the column prepared once for the whole report where the field
// would format its value by that pattern. The markup before the cell comes with it.
class ColumnText {
public:
    ColumnText(TField* field, bool prepared, std::string_view before) : field_(field), before_(before) {
        if (!prepared || field->OnGetText) return;
        if (typeid(*field) == typeid(TStringField)) {
            // Its text as GetAsString reads it, into room kept for the column, with the room
            // the quick writer reads past the text's end.
            room_.assign(static_cast<std::size_t>(field->DataSize()) + 1 + kTextOverRead, '\0');
            way_ = Way::String;
            most_ = static_cast<std::size_t>(field->DataSize()) * kMostPerByte + kTextOverRead;
        } else if (typeid(*field) == typeid(TIntegerField) && field->DataType() == ftInteger) {
            auto* whole = static_cast<TIntegerField*>(field);
            if (whole->DisplayFormat.empty() && whole->EditFormat.empty()) {
                way_ = Way::Integer;
                most_ = kMostDigits;
            }
        } else if (auto* number = dynamic_cast<TFloatField*>(field)) {
            // The edit text's pattern: the edit format, or the display format without one.
            const std::string& pattern = number->EditFormat.empty() ? number->DisplayFormat : number->EditFormat;
            if (!pattern.empty()) {
                number_.emplace(pattern, FormatSettings);
                way_ = Way::Number;
                most_ = PreparedFloatFormat::kQuickMost;
                // Digits and a minus go into the file as they stand; so do the separators and
                // the text of zero, unless they hold a byte needing more.
                quickPlain_ = AllPlain(number_->QuickLiteralBytes());
            }
        } else if (dynamic_cast<TDateTimeField*>(field) && field->DataType() == ftDate) {
            date_.emplace(FormatSettings.ShortDateFormat);
            way_ = Way::Date;
            most_ = PreparedDateFormat::kQuickMost;
            quickPlain_ = AllPlain(date_->QuickLiteralBytes());
        }
    }

    // The most bytes WriteQuick writes, its markup included.
    std::size_t Most() const { return kPieceRoom + most_; }
    // The markup before the cell.
    char* WriteBefore(char* at) const { return before_.WriteAt(at); }
    bool HasQuickWay() const { return way_ != Way::Text; }
    // Gives the quick way up (the room it needs is too large beside the other columns'), the
    // cell then written through its field's text.
    void TakeGeneralWay() {
        way_ = Way::Text;
        most_ = 0;
    }

    // The current row's cell text at `at` (room for Most() bytes, the markup before it
    // already there) and its end, or nullptr where WriteGeneral must write it.
    [[gnu::always_inline]] char* WriteQuick(char* at) const {
        double value = 0;
        switch (way_) {
            case Way::Number: {
                if (!field_->GetData(&value)) return at;
                char* const end = number_->WriteQuick(at, value);
                if (end != nullptr && !quickPlain_ &&
                    AnyNotPlain(std::string_view(at, static_cast<std::size_t>(end - at))))
                    return nullptr;
                return end;
            }
            case Way::Date: {
                if (!field_->GetData(&value, false)) return at;
                char* const end = date_->WriteQuick(at, value);
                if (end != nullptr && !quickPlain_ &&
                    AnyNotPlain(std::string_view(at, static_cast<std::size_t>(end - at))))
                    return nullptr;
                return end;
            }
            case Way::String:
                if (!field_->GetData(room_.data())) return at;
                return EncodeTerminated(at, room_.data(), twoByteLatin5_);
            case Way::Integer: {
                std::int32_t whole = 0;
                if (!field_->GetData(&whole)) return at;
                return std::to_chars(at, at + kMostDigits, whole).ptr;
            }
            case Way::Text: break;
        }
        return nullptr;
    }

    // The current row's cell text, the general way of what WriteQuick writes.
    void WriteGeneral(Latin5Writer& w) const {
        double value = 0;
        switch (way_) {
            case Way::Number:
                if (field_->GetData(&value)) w.PutAppended([&](std::string& out) { number_->AppendTo(out, value); });
                return;
            case Way::Date:
                if (field_->GetData(&value, false))
                    w.PutAppended([&](std::string& out) { date_->AppendTo(out, value); });
                return;
            case Way::String:
                if (field_->GetData(room_.data())) w.PutText(std::string_view(room_.data(), std::strlen(room_.data())));
                return;
            case Way::Integer: {
                std::int32_t whole = 0;
                if (field_->GetData(&whole)) w.Put(std::to_string(whole));
                return;
            }
            case Way::Text: break;
        }
        w.PutText(field_->Text());
    }

private:
    enum class Way { Text, String, Integer, Number, Date };
    // At most a minus and ten digits.
    static constexpr std::size_t kMostDigits = 11;
    TField* field_;
    MarkupPiece before_;
    mutable std::vector<char> room_;
    const std::array<char, 256>& twoByteLatin5_ = TwoByteLatin5();
    Way way_ = Way::Text;
    std::size_t most_ = 0;
    bool quickPlain_ = true;
    std::optional<PreparedFloatFormat> number_;
    std::optional<PreparedDateFormat> date_;
};

const char* HeadingOpen(HtmlCellAlign align) {
    switch (align) {
        case HtmlCellAlign::Center: return "<th align=center>";
        case HtmlCellAlign::Right: return "<th align=right>";
        case HtmlCellAlign::None: break;
    }
    return "<th>";
}

const char* CellOpen(HtmlCellAlign align) {
    switch (align) {
        case HtmlCellAlign::Center: return "<td align=center>";
        case HtmlCellAlign::Right: return "<td align=right>";
        case HtmlCellAlign::None: break;
    }
    return "<td>";
}

// The folder the last report of this run was written to; kept for the program's run only (the
// registry's keys belong to the connection settings).
std::string& LastReportFolder() {
    static std::string folder;
    return folder;
}

// Names the written file in the status line of the window the dialog belongs to.
void ShowWrittenFile(const TSaveDialog& dialog, const std::string& where) {
    TComponent* window = dialog.Owner();
    if (window == nullptr) return;
    if (auto* status = dynamic_cast<TStatusBar*>(window->FindComponent("StatusLine")))
        status->SetSimpleText("Rapor dosyası yazıldı: " + where);
}

void ReportFailure(const std::string& fileName, int error) {
    MessageBox("Rapor dosyası yazılamadı: " + fileName + " (" + std::strerror(error) + ")", "D i k k a t  !", MB_OK);
}

}  // namespace

std::function<bool(const TDataSet&)> HtmlGateTextNotEmpty(std::string field) {
    return
        [field = std::move(field)](const TDataSet& report) { return !report.FieldByName(field)->AsString().empty(); };
}

std::function<bool(const TDataSet&)> HtmlGateAtLeast(std::string field, double least) {
    return [field = std::move(field), least](const TDataSet& report) {
        return report.FieldByName(field)->AsFloat() >= least;
    };
}

void PrepareReportSaveDialog(TSaveDialog& dialog, const HtmlReportDescription& description) {
    dialog.DefaultExt = "xls";
    dialog.FileName = description.defaultFileName;
    dialog.Filter = description.filter;
}

namespace {

bool WriteReport(std::FILE* out, TDataSet& report, const HtmlReportDescription& description,
                 const std::string& firmName, bool preparedColumns) {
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
    columns.reserve(description.columns.size());
    for (const HtmlReportColumn& column : description.columns) {
        w.Put(HeadingOpen(column.align));
        w.PutText(column.heading);
        w.Put("</th>");
        // The markup before each cell of a row: the row's start or the previous cell's end with it.
        const std::string before = (columns.empty() ? "<tr>" : "</td>") + std::string(CellOpen(column.align));
        columns.emplace_back(report.FieldByName(column.field), preparedColumns, before);
    }
    const MarkupPiece rowEnd(columns.empty() ? "<tr></tr>" : "</td></tr>");
    // The room the rest of a row needs from each cell on, to its end: a row is written
    // straight into the block with one look at the room, taken again only after a cell that
    // went the general way. Columns of the largest texts go the general way when a row would
    // need more than half a block.
    std::vector<std::size_t> restMost(columns.size() + 1);
    for (;;) {
        restMost.back() = kPieceRoom;
        for (std::size_t i = columns.size(); i-- > 0;)
            restMost[i] = restMost[i + 1] + columns[i].Most();
        if (restMost.front() <= kFlushAt / 2) break;
        ColumnText* largest = nullptr;
        for (ColumnText& column : columns)
            if (column.HasQuickWay() && (largest == nullptr || column.Most() > largest->Most())) largest = &column;
        if (largest == nullptr) break;
        largest->TakeGeneralWay();
    }
    // With so many columns that their markup alone would not fit, every cell goes the general
    // way, and the quick one writes only the markup before it: room for a piece or two at a
    // time is all it needs.
    for (std::size_t& most : restMost)
        most = std::min(most, kFlushAt / 2);

    struct BackToFirstRow {
        TDataSet& report;
        ~BackToFirstRow() {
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
        const std::size_t count = columns.size();
        while (!report.Eof() && w.ok()) {
            char* at = w.Reserve(restMost[0]);
            for (std::size_t i = 0; i < count; ++i) {
                const ColumnText& column = columns[i];
                at = column.WriteBefore(at);
                if (char* const end = column.WriteQuick(at)) {
                    at = end;
                    continue;
                }
                w.Commit(at);
                column.WriteGeneral(w);
                at = w.Reserve(restMost[i + 1]);
            }
            w.Commit(rowEnd.WriteAt(at));
            report.Next();
        }
    }
    w.Put("</table></body>");
    return w.Flush();
}

}  // namespace

bool WriteHtmlReport(std::FILE* out, TDataSet& report, const HtmlReportDescription& description,
                     const std::string& firmName) {
    return WriteReport(out, report, description, firmName, true);
}

namespace html_report_detail {

bool WriteHtmlReportThroughText(std::FILE* out, TDataSet& report, const HtmlReportDescription& description,
                                const std::string& firmName) {
    return WriteReport(out, report, description, firmName, false);
}

void ForgetLastReportFolder() { LastReportFolder().clear(); }

}  // namespace html_report_detail

std::string ReportStartFolder() {
    std::error_code ec;
    if (!LastReportFolder().empty() && std::filesystem::is_directory(LastReportFolder(), ec)) return LastReportFolder();
    return UserDocumentsFolder();
}

void HtmlReportExport(TDataSet& report, TSaveDialog& dialog, const HtmlReportDescription& description,
                      const std::string& firmName) {
    if (description.gate && !description.gate(report)) return;
    const std::string startDir = GetCurrentDir();
    struct RestoreDir {
        const std::string& dir;
        ~RestoreDir() { SetCurrentDir(dir); }
    } restoreDir{startDir};

    dialog.InitialDir = ReportStartFolder();
    if (!dialog.Execute()) return;
    const std::string fileName = dialog.FileName;
    if (fileName.empty()) return;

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
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(fileName, ec);
    const std::string where = ec ? fileName : absolute.lexically_normal().string();
    if (!ec && absolute.has_parent_path()) LastReportFolder() = absolute.parent_path().lexically_normal().string();
    ShowWrittenFile(dialog, where);
    if (!ShellOpen(fileName))
        MessageBox("Rapor dosyası açılamadı. Dosya şuraya yazıldı: " + where, "D i k k a t  !", MB_OK);
}
