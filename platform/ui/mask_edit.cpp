// The class library's edit masks, parsed and applied by hand (Qt's input masks use other
// letters and other rules), and the masked edit box over a line edit.
#include "platform/ui/mask_edit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"
#include "platform/ui/qt_bridge.h"

namespace {
std::u32string ToU32(const std::string& s) {
    auto v = ToQString(s).toUcs4();
    return std::u32string(v.begin(), v.end());
}
std::string FromU32(const std::u32string& s) {
    return FromQString(QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size())));
}
char32_t TurkishUpper(char32_t c) { return AnsiUpperChar(c); }
char32_t TurkishLower(char32_t c) { return AnsiLowerChar(c); }
}  // namespace

EditMask::EditMask(const std::string& maskText) {
    std::u32string text = ToU32(maskText);
    // The two trailing fields come after the last two unescaped ";".
    std::vector<size_t> semis;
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
        saveLiterals_ = !(save == U"0");
        if (!blank.empty()) blank_ = blank.front();
    } else if (semis.size() == 1) {
        mask = text.substr(0, semis[0]);
        saveLiterals_ = !(text.substr(semis[0] + 1) == U"0");
    }
    Case current = Case::None;
    for (size_t i = 0; i < mask.size(); ++i) {
        char32_t c = mask[i];
        Slot slot;
        switch (c) {
            case U'>':
                if (i + 1 < mask.size() && mask[i + 1] == U'<') {
                    current = Case::None;
                    ++i;
                } else {
                    current = Case::Upper;
                }
                continue;
            case U'<': current = Case::Lower; continue;
            case U'!': continue;
            case U'\\':
                if (i + 1 < mask.size()) slot.literal = mask[++i];
                break;
            case U'0': slot.cls = Class::Digit; slot.required = true; break;
            case U'9': slot.cls = Class::Digit; break;
            case U'#': slot.cls = Class::DigitOrSign; break;
            case U'L': slot.cls = Class::Letter; slot.required = true; break;
            case U'l': slot.cls = Class::Letter; break;
            case U'A': slot.cls = Class::AlphaNum; slot.required = true; break;
            case U'a': slot.cls = Class::AlphaNum; break;
            case U'C': slot.cls = Class::Any; slot.required = true; break;
            case U'c': slot.cls = Class::Any; break;
            case U':': slot.literal = FormatSettings.TimeSeparator; break;
            case U'/': slot.literal = FormatSettings.DateSeparator; break;
            case U'_': slot.literal = U' '; break;
            default: slot.literal = c; break;
        }
        slot.charCase = current;
        slots_.push_back(slot);
    }
}

bool EditMask::IsLiteral(int p) const { return slots_.at(static_cast<size_t>(p)).cls == Class::Literal; }
bool EditMask::Required(int p) const { return slots_.at(static_cast<size_t>(p)).required; }
char32_t EditMask::Literal(int p) const { return slots_.at(static_cast<size_t>(p)).literal; }

bool EditMask::Accepts(int p, char32_t ch, char32_t& stored) const {
    const Slot& s = slots_.at(static_cast<size_t>(p));
    QChar q = ch < 0x10000 ? QChar(static_cast<char16_t>(ch)) : QChar();
    bool ok = false;
    switch (s.cls) {
        case Class::Literal: return false;
        case Class::Digit: ok = ch >= U'0' && ch <= U'9'; break;
        case Class::DigitOrSign: ok = (ch >= U'0' && ch <= U'9') || ch == U'+' || ch == U'-'; break;
        case Class::Letter: ok = q.isLetter(); break;
        case Class::AlphaNum: ok = q.isLetterOrNumber(); break;
        case Class::Any: ok = ch >= 32; break;
    }
    if (!ok) return false;
    stored = s.charCase == Case::Upper ? TurkishUpper(ch)
             : s.charCase == Case::Lower ? TurkishLower(ch) : ch;
    return true;
}

std::u32string EditMask::EmptyDisplay() const {
    std::u32string out;
    for (const Slot& s : slots_) out += s.cls == Class::Literal ? s.literal : blank_;
    return out;
}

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
        if (c != U' ' && c != blank_ && Accepts(static_cast<int>(i), c, stored)) out[i] = stored;
    }
    return out;
}

bool EditMask::Complete(const std::u32string& display) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].required && (i >= display.size() || display[i] == blank_)) return false;
    return true;
}

// ---------------------------------------------------------------- TMaskEdit

TMaskEdit::TMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
    LineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
}

TMaskEdit::TMaskEdit(TComponent* AOwner, QLineEdit* edit) : TCustomEdit(AOwner, edit) {
    LineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
}

void TMaskEdit::SetEditMask(const std::string& mask) {
    std::string current = IsMasked() ? MaskedText() : Text();
    maskText_ = mask;
    mask_ = EditMask(mask);
    if (IsMasked()) SetDisplay(mask_.DisplayOf(ToU32(current)), 0);
}

std::u32string TMaskEdit::Display() const {
    auto v = LineEdit()->text().toUcs4();
    return std::u32string(v.begin(), v.end());
}

int TMaskEdit::Cursor() const { return SelStart(); }

void TMaskEdit::SetDisplay(const std::u32string& display, int cursor) {
    SetText(FromU32(display));
    SetSelStart(cursor);
}

std::string TMaskEdit::EditText() const { return Text(); }
std::string TMaskEdit::MaskedText() const {
    return IsMasked() ? FromU32(mask_.TextOf(Display())) : Text();
}
void TMaskEdit::SetMaskedText(const std::string& text) {
    if (!IsMasked()) {
        SetText(text);
        return;
    }
    SetDisplay(mask_.DisplayOf(ToU32(text)), 0);
}

void TMaskEdit::TypeChar(char32_t ch) {
    std::u32string d = Display();
    int p = Cursor();
    while (p < mask_.Length() && mask_.IsLiteral(p)) ++p;
    if (p >= mask_.Length()) return;
    char32_t stored;
    if (!mask_.Accepts(p, ch, stored)) return;
    d[static_cast<size_t>(p)] = stored;
    ++p;
    while (p < mask_.Length() && mask_.IsLiteral(p)) ++p;
    SetDisplay(d, p);
    SetModified(true);
}

void TMaskEdit::ClearAt(int p) {
    if (p < 0 || p >= mask_.Length() || mask_.IsLiteral(p)) return;
    std::u32string d = Display();
    d[static_cast<size_t>(p)] = mask_.Blank();
    SetDisplay(d, p);
    SetModified(true);
}

void TMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
    TCustomEdit::KeyDown(Key, Shift);
    if (!IsMasked() || ReadOnly()) return;
    if (Key == VK_DELETE) {
        ClearAt(Cursor());
        Key = 0;
    } else if (Key == 'V' && Shift.count(ssCtrl)) {
        QString pasted = QGuiApplication::clipboard()->text();
        for (char32_t c : pasted.toUcs4()) TypeChar(c);
        Key = 0;
    }
}

void TMaskEdit::KeyPress(char32_t& Key) {
    TCustomEdit::KeyPress(Key);
    if (!IsMasked() || Key == 0 || ReadOnly()) return;
    if (Key == U'\b') {
        int p = Cursor() - 1;
        while (p >= 0 && mask_.IsLiteral(p)) --p;
        if (p >= 0) ClearAt(p);
        Key = 0;
    } else if (Key >= 32) {
        TypeChar(Key);
        Key = 0;
    }
}

void TMaskEdit::ValidateEdit() {
    if (IsMasked() && !mask_.Complete(Display()))
        throw EInvalidOperation("Invalid input value.  Use escape key to abandon changes");
}

void TMaskEdit::DoExit() {
    if (IsMasked() && Modified()) {
        try {
            ValidateEdit();
        } catch (...) {
            SetFocus();
            throw;
        }
    }
    TCustomEdit::DoExit();
}
