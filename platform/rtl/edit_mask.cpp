// The class library's edit masks, parsed and applied by hand (Qt's input masks use other
// letters and other rules), and the editing rules of a masked box.
#include "platform/rtl/edit_mask.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>

#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"

namespace {
// Letters and numbers by their Unicode category, within the basic plane only: the box's
// characters were told apart as UTF-16 units, and one outside the plane is neither.
bool InCategories(char32_t ch, std::uint32_t mask) {
    // Only code points below 0x10000 are looked up; anything above gets false from both IsLetter
    // and IsNumber. U_MASK turns the ICU general category into one bit, which is then tested
    // against the group mask of all letter or all number categories.
    return ch < 0x10000 && (U_MASK(u_charType(static_cast<UChar32>(ch))) & mask) != 0;
}
bool IsLetter(char32_t ch) { return InCategories(ch, U_GC_L_MASK); }
bool IsNumber(char32_t ch) { return InCategories(ch, U_GC_N_MASK); }
}  // namespace

EditMask::EditMask(const std::string& maskText) {
    // The whole mask is decoded first, so every index below counts characters, not UTF-8 bytes.
    std::u32string text = Utf8ToUtf32(maskText);
    // The two trailing fields come after the last two unescaped ";".
    std::vector<size_t> semis;
    // A backslash skips the character after it, so an escaped ";" is never taken as a field
    // separator. Example: "!\(999\);1;_" gives separators at 8 and 10 only.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\\') {
            ++i;
            continue;
        }
        if (text[i] == U';') semis.push_back(i);
    }
    std::u32string mask = text;
    if (semis.size() >= 2) {
        size_t a = semis[semis.size() - 2], b = semis.back();
        mask = text.substr(0, a);
        std::u32string save = text.substr(a + 1, b - a - 1);
        std::u32string blank = text.substr(b + 1);
        // Any save field other than exactly "0" keeps literals, an empty one included.
        saveLiterals_ = !(save == U"0");
        // An empty blank field leaves the default '_'; only the first character of a longer field
        // is used.
        if (!blank.empty()) blank_ = blank.front();
    } else if (semis.size() == 1) {
        // With one separator there is no blank field, so the default blank stays.
        mask = text.substr(0, semis[0]);
        saveLiterals_ = !(text.substr(semis[0] + 1) == U"0");
    }
    // The case setting applies to every slot that follows until another '>' or '<' changes it.
    Case current = Case::None;
    for (size_t i = 0; i < mask.size(); ++i) {
        char32_t c = mask[i];
        Slot slot;
        switch (c) {
            case U'>':
                // A '>' directly followed by '<' clears the case and uses up both characters; a
                // lone '>' starts upper case.
                if (i + 1 < mask.size() && mask[i + 1] == U'<') {
                    current = Case::None;
                    ++i;
                } else {
                    current = Case::Upper;
                }
                // Case marks and '!' make no slot: the continue skips the push below, so they take
                // no position in the display.
                continue;
            case U'<': current = Case::Lower; continue;
            case U'!': continue;
            case U'\\':
                // The escaped character becomes the slot's literal and is consumed, so "\0" is a
                // literal zero, not a digit.
                if (i + 1 < mask.size()) slot.literal = mask[++i];
                break;
            case U'0':
                slot.cls = Class::Digit;
                slot.required = true;
                break;
            case U'9': slot.cls = Class::Digit; break;
            case U'#': slot.cls = Class::DigitOrSign; break;
            case U'L':
                slot.cls = Class::Letter;
                slot.required = true;
                break;
            case U'l': slot.cls = Class::Letter; break;
            case U'A':
                slot.cls = Class::AlphaNum;
                slot.required = true;
                break;
            case U'a': slot.cls = Class::AlphaNum; break;
            case U'C':
                slot.cls = Class::Any;
                slot.required = true;
                break;
            case U'c': slot.cls = Class::Any; break;
            // The separator is copied in when the mask is built; a later change to FormatSettings
            // does not reach this mask.
            case U':': slot.literal = FormatSettings.TimeSeparator; break;
            case U'/': slot.literal = FormatSettings.DateSeparator; break;
            case U'_': slot.literal = U' '; break;
            default: slot.literal = c; break;
        }
        // Literal slots get the case too, but Accepts returns before applying it, so it never
        // changes a literal.
        slot.charCase = current;
        slots_.push_back(slot);
    }
}

// at() throws std::out_of_range for a position outside the mask, in all three accessors.
bool EditMask::IsLiteral(int p) const { return slots_.at(static_cast<size_t>(p)).cls == Class::Literal; }
bool EditMask::Required(int p) const { return slots_.at(static_cast<size_t>(p)).required; }
char32_t EditMask::Literal(int p) const { return slots_.at(static_cast<size_t>(p)).literal; }

// Returns false for literals and for characters the class rejects, leaving `stored` untouched
// then. Digits are ASCII only, while Letter and AlphaNum follow the Unicode categories; Any admits
// everything from the space up.
bool EditMask::Accepts(int p, char32_t ch, char32_t& stored) const {
    const Slot& s = slots_.at(static_cast<size_t>(p));
    bool ok = false;
    switch (s.cls) {
        case Class::Literal: return false;
        case Class::Digit: ok = ch >= U'0' && ch <= U'9'; break;
        case Class::DigitOrSign: ok = (ch >= U'0' && ch <= U'9') || ch == U'+' || ch == U'-'; break;
        case Class::Letter: ok = IsLetter(ch); break;
        case Class::AlphaNum: ok = IsLetter(ch) || IsNumber(ch); break;
        case Class::Any: ok = ch >= 32; break;
    }
    if (!ok) return false;
    // Example: under '>', 'a' is accepted and stored as 'A'.
    stored = s.charCase == Case::Upper ? AnsiUpperChar(ch) : s.charCase == Case::Lower ? AnsiLowerChar(ch) : ch;
    return true;
}

// The result has exactly one character per slot, which is the shape Fits requires.
std::u32string EditMask::EmptyDisplay() const {
    std::u32string out;
    for (const Slot& s : slots_)
        out += s.cls == Class::Literal ? s.literal : blank_;
    return out;
}

// Positions missing from a short display count as blank, and every blank becomes a space. Example
// with "(000)": display "(12_)" gives "(12 )" when literals are saved and "12 " when they are not.
std::u32string EditMask::TextOf(const std::u32string& display) const {
    std::u32string out;
    for (size_t i = 0; i < slots_.size(); ++i) {
        char32_t c = i < display.size() ? display[i] : blank_;
        if (slots_[i].cls == Class::Literal) {
            if (saveLiterals_) out += slots_[i].literal;
        } else {
            out += c == blank_ ? U' ' : c;
        }
    }
    return out;
}

// Starts from the empty display and fills edit positions in order. With literals saved the text is
// expected to carry them in place and they are consumed unchecked; without, the text holds edit
// characters only. Example with "(000);0": text "123" gives "(123)".
std::u32string EditMask::DisplayOf(const std::u32string& text) const {
    std::u32string out = EmptyDisplay();
    size_t t = 0;
    for (size_t i = 0; i < slots_.size() && t < text.size(); ++i) {
        if (slots_[i].cls == Class::Literal) {
            // With literals saved the text carries them in place; skip over them.
            if (saveLiterals_) ++t;
            continue;
        }
        char32_t c = text[t++];
        char32_t stored;
        // A space, a blank or a rejected character still uses up one text character and leaves the
        // position blank.
        if (c != U' ' && c != blank_ && Accepts(static_cast<int>(i), c, stored)) out[i] = stored;
    }
    return out;
}

// Only required slots are checked; optional ones may stay blank, and a display shorter than the
// mask counts its missing positions as blank.
bool EditMask::Complete(const std::u32string& display) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].required && (i >= display.size() || display[i] == blank_)) return false;
    return true;
}

bool EditMask::Fits(const std::u32string& display) const {
    if (display.size() != slots_.size()) return false;
    for (size_t i = 0; i < slots_.size(); ++i) {
        const char32_t c = display[i];
        if (slots_[i].cls == Class::Literal) {
            if (c != slots_[i].literal) return false;
            continue;
        }
        if (c == blank_) continue;
        char32_t stored = 0;
        // Comparing `stored` with `c` rejects a character in the wrong case, such as 'a' under
        // '>L', which Accepts alone would allow.
        if (!Accepts(static_cast<int>(i), c, stored) || stored != c) return false;
    }
    return true;
}

// Unlike Complete, every edit position counts here, optional ones too.
bool EditMask::Filled(const std::u32string& display) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].cls != Class::Literal && (i >= display.size() || display[i] == blank_)) return false;
    return true;
}

// ---------------------------------------------------------------- editing through the mask

namespace {
// Returns Length() when no edit position remains at or after `p`.
int NextEditPosition(const EditMask& mask, int p) {
    while (p < mask.Length() && mask.IsLiteral(p))
        ++p;
    return p;
}

void EraseRange(const EditMask& mask, std::u32string& display, int start, int end) {
    // The end is clamped to both the mask and the display, so a short display or a selection
    // running past the end cannot index out of range.
    const int last = std::min({end, mask.Length(), static_cast<int>(display.size())});
    for (int p = std::max(0, start); p < last; ++p)
        if (!mask.IsLiteral(p)) display[static_cast<size_t>(p)] = mask.Blank();
}
}  // namespace

std::optional<MaskEditChange> MaskTypeText(const EditMask& mask, const MaskEditState& state,
                                           const std::u32string& text) {
    const int length = mask.Length();
    std::u32string d = state.display;
    // A display that is not in the mask's shape is rebuilt through DisplayOf, which guarantees one
    // character per slot for the writes below.
    if (!mask.Fits(d)) d = mask.DisplayOf(d);
    const int start = std::clamp(state.selStart, 0, length);
    // A negative selLength leaves end below start, and EraseRange then blanks nothing.
    const int end = std::min(start + state.selLength, length);
    int p = start;
    bool taken = false;
    for (char32_t ch : text) {
        if (p >= length) break;
        // A literal typed where it stands is stepped over, so a pasted "(532) 123" keeps its place.
        if (mask.IsLiteral(p) && ch == mask.Literal(p)) {
            ++p;
            continue;
        }
        // A literal at `p` that does not match `ch` is passed over to the next edit position,
        // where `ch` is tried.
        const int q = NextEditPosition(mask, p);
        if (q >= length) break;
        char32_t stored = 0;
        // A rejected character leaves `p` where it was, so the next character tries the same
        // position.
        if (!mask.Accepts(q, ch, stored)) continue;
        // The selection gives way only to a character that is taken: bad input loses nothing.
        if (!taken) EraseRange(mask, d, start, end);
        // The flag makes the selection erased once, before the first accepted character only.
        taken = true;
        d[static_cast<size_t>(q)] = stored;
        // The caret skips literals after the typed position. Example with "(000)": typing at 3
        // puts the caret at 5, the end.
        p = NextEditPosition(mask, q + 1);
    }
    // Stepping over literals alone gives no change, so the caret does not move either.
    if (!taken) return std::nullopt;
    return MaskEditChange{d, p};
}

std::optional<MaskEditChange> MaskEraseSelection(const EditMask& mask, const MaskEditState& state) {
    const int start = std::clamp(state.selStart, 0, mask.Length());
    const int end = std::min(start + state.selLength, mask.Length());
    // An empty or negative selection gives no change.
    if (start >= end) return std::nullopt;
    std::u32string d = state.display;
    EraseRange(mask, d, start, end);
    // Unlike MaskTypeText, the display is used as given and not passed through the mask first.
    return MaskEditChange{d, start};
}

std::optional<MaskEditChange> MaskEraseAt(const EditMask& mask, const std::u32string& display, int p) {
    // The display length is checked as well as the mask length, so the write below stays in range.
    if (p < 0 || p >= mask.Length() || p >= static_cast<int>(display.size()) || mask.IsLiteral(p)) return std::nullopt;
    std::u32string d = display;
    d[static_cast<size_t>(p)] = mask.Blank();
    return MaskEditChange{d, p};
}

std::optional<MaskEditChange> MaskBackspace(const EditMask& mask, const MaskEditState& state) {
    if (state.selLength > 0) return MaskEraseSelection(mask, state);
    // A caret past the end is clamped first, then the search starts one position before it and
    // skips literals backwards. Example with "(000)" and the caret at 5: position 4 is ')', so
    // position 3 is blanked.
    int p = std::min(state.selStart, mask.Length()) - 1;
    while (p >= 0 && mask.IsLiteral(p))
        --p;
    if (p < 0) return std::nullopt;
    return MaskEraseAt(mask, state.display, p);
}

// ---------------------------------------------------------------- keys

MaskKeyDecision DecideMaskKey(const MaskKey& key, bool selected) {
    using B = MaskKeyBinding;
    // Caret moves, selections and copying stay the line edit's own: they change no text.
    if (key.Matches(B::MoveOrSelect)) return {};
    // These keys get the default decision, so the line edit handles them as it came.
    switch (key.code) {
        case MaskKey::Code::Tab:
        case MaskKey::Code::Backtab:
        case MaskKey::Code::Return:
        case MaskKey::Code::Enter:
        case MaskKey::Code::Escape: return {};
        default: break;
    }
    // Every command below is routed to the box; only the word and line deletes pass a widening.
    const auto box = [](MaskKeyCommand command, MaskKeySelect select = MaskKeySelect::None) {
        return MaskKeyDecision{MaskKeyRoute::Box, select, command};
    };
    // A word or line delete with a selection blanks the selection only.
    const auto unlessSelected = [selected](MaskKeySelect select) { return selected ? MaskKeySelect::None : select; };
    if (key.Matches(B::Cut)) return box(MaskKeyCommand::Cut);
    if (key.Matches(B::Paste)) return box(MaskKeyCommand::Paste);
    if (key.Matches(B::Undo)) return box(MaskKeyCommand::Undo);
    if (key.Matches(B::Redo)) return box(MaskKeyCommand::Redo);
    if (key.Matches(B::Delete)) return box(selected ? MaskKeyCommand::EraseSelection : MaskKeyCommand::EraseAtCaret);
    // The plain Backspace key counts even when it matches no Backspace binding.
    if (key.Matches(B::Backspace) || key.code == MaskKey::Code::Backspace) return box(MaskKeyCommand::Backspace);
    if (key.Matches(B::DeleteStartOfWord))
        return box(MaskKeyCommand::EraseSelection, unlessSelected(MaskKeySelect::WordBackward));
    if (key.Matches(B::DeleteEndOfWord))
        return box(MaskKeyCommand::EraseSelection, unlessSelected(MaskKeySelect::WordForward));
    if (key.Matches(B::DeleteEndOfLine))
        return box(MaskKeyCommand::EraseSelection, unlessSelected(MaskKeySelect::ToEnd));
    // The whole line is selected whether or not something is selected already.
    if (key.Matches(B::DeleteCompleteLine)) return box(MaskKeyCommand::EraseSelection, MaskKeySelect::All);
    // A key that matches none of the bindings above goes to the window and changes no text.
    return {MaskKeyRoute::Window, MaskKeySelect::None, MaskKeyCommand::None};
}

MaskKeyDecision DecideMaskCharacter(char32_t ch) {
    if (ch == U'\b') return {MaskKeyRoute::Box, MaskKeySelect::None, MaskKeyCommand::Backspace};
    // Every character from the space up is typed through the mask; other control characters get
    // the default decision.
    if (ch >= 32) return {MaskKeyRoute::Box, MaskKeySelect::None, MaskKeyCommand::Type};
    return {};
}
