// libFuzzer harness for the typed edit's keystroke, Delete and paste filters: random keys,
// selections, pastes and program writes on a numeric box. After every step the value is a
// number or a state on the way to one, and the prefix and suffix are whole.
//
// Input: the first byte picks the box (type, precision, sign, prefix/suffix, separators), the
// rest is read as steps of one to four bytes. Seeds: fuzz/corpus/editctl_filters_fuzz/.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editctl/typed_edit_filters.h"
#include "editctl/typed_edit_model.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"

namespace {

class Reader {
public:
    Reader(const std::uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Done() const { return at_ >= size_; }
    std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const std::uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// The characters a user types into a number box, and a few that must never get in.
constexpr char32_t kKeys[] = {
    U'0', U'1', U'2', U'5', U'9', U',', U'.', U'-', U'E', U'e', U'+', U'a', U' ', 8 /* Backspace */, U'ş', U'\r'};

[[noreturn]] void Fail(const char* what, const editctl::TypedEditModel& edit) {
    const std::string text = Utf32ToUtf8(edit.WindowText());
    __builtin_printf("%s: \"%s\" (caret %d, selection %d)\n", what, text.c_str(), edit.Caret(), edit.SelLength());
    std::abort();
}

void Check(const editctl::TypedEditModel& edit) {
    const std::u32string& text = edit.WindowText();
    const std::u32string& prefix = edit.Prefix();
    const std::u32string& suffix = edit.Suffix();
    if (text.compare(0, prefix.size(), prefix) != 0) Fail("prefix broken", edit);
    if (text.size() < prefix.size() + suffix.size() ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        Fail("suffix broken", edit);
    if (!editctl::IsNumberOrInBetween(edit.Value())) Fail("no number", edit);
    if (edit.Caret() < 0 || edit.Caret() > static_cast<int>(text.size())) Fail("caret outside", edit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    Reader in(data, size);
    const std::uint8_t setup = in.Next();
    TFormatSettings settings = TurkishFormatSettings();
    if (setup & 0x80) {
        settings.DecimalSeparator = U'.';
        settings.ThousandSeparator = U',';
    }
    ScopedFormatSettings guard(settings);

    static constexpr TTypedEditType kTypes[] = {etNumeric, etFloat, etMoney, etMoney};
    static constexpr int kPrecisions[] = {-1, 0, 2, 4};
    editctl::TypedEditModel edit(kTypes[setup & 3], kPrecisions[(setup >> 2) & 3]);
    edit.Signed = (setup & 0x10) != 0;
    edit.MaxLength = (setup & 0x20) ? 7 : 0;
    if (setup & 0x40) {
        edit.SetPrefix("TL ");
        edit.SetSuffix(" ₺");
    }
    edit.SetText("0");
    Check(edit);

    while (!in.Done()) {
        const std::uint8_t step = in.Next();
        const int length = static_cast<int>(edit.WindowText().size());
        switch (step & 7) {
            case 0:
            case 1:
            case 2: editctl::FilterKeystroke(edit, {kKeys[(step >> 3) & 15]}); break;
            case 3: {
                const int anchor = in.Next() % (length + 1);
                const int caret = in.Next() % (length + 1);
                edit.SetSelection(anchor, caret);
                break;
            }
            case 4:
                if (!editctl::FilterKeyDown(edit, editctl::EditKey::Delete, false)) editctl::DefaultDelete(edit);
                break;
            case 5: {
                std::u32string pasted;
                const int count = 1 + ((step >> 3) & 3);
                for (int i = 0; i < count; ++i)
                    pasted += kKeys[in.Next() & 15];
                editctl::FilterPaste(edit, Utf32ToUtf8(pasted));
                break;
            }
            case 6: {
                // A program write of a number, as a window sets a value.
                const int whole = static_cast<std::int8_t>(in.Next());
                const double value = std::ldexp(static_cast<double>(whole) * 37 + in.Next(), (step >> 3) - 16);
                edit.SetFloat(edit.Signed ? value : std::fabs(value));
                break;
            }
            case 7: {
                static constexpr editctl::EditKey kMoves[] = {editctl::EditKey::Left, editctl::EditKey::Right,
                                                              editctl::EditKey::Home, editctl::EditKey::End};
                const editctl::EditKey key = kMoves[(step >> 3) & 3];
                if (!editctl::FilterKeyDown(edit, key, (step & 0x20) != 0)) {
                    // What the window does with an arrow the filter let through.
                    int caret = edit.Caret();
                    if (key == editctl::EditKey::Left) caret -= 1;
                    if (key == editctl::EditKey::Right) caret += 1;
                    if (key == editctl::EditKey::Home) caret = 0;
                    if (key == editctl::EditKey::End) caret = length;
                    edit.SetCaret(caret);
                    editctl::AfterKeyDown(edit, key);
                }
                break;
            }
        }
        Check(edit);
    }
    return 0;
}
