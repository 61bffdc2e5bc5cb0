// The company code key map, the period check and the database name of a firm and period.
#include "app/firm_code.h"

#include "platform/rtl/text.h"

namespace {

// The plain lower-case letter that a Turkish letter of a company code stands for, else 0.
char32_t PlainCodeLetter(char32_t key) {
    switch (key) {
        case U'ç':
        case U'Ç': return U'c';
        case U'ğ':
        case U'Ğ': return U'g';
        case U'ı':
        case U'I':
        case U'İ': return U'i';
        case U'ö':
        case U'Ö': return U'o';
        case U'ş':
        case U'Ş': return U's';
        case U'ü':
        case U'Ü': return U'u';
        default: return 0;
    }
}

}  // namespace

char32_t FilterCompanyCodeKey(char32_t key) {
    if (const char32_t plain = PlainCodeLetter(key)) return plain;
    if (key < 0x20 || key == 0x7F) return key;  // Backspace, Enter and the other control keys keep working
    if (key >= U'A' && key <= U'Z') return key - U'A' + U'a';
    if ((key >= U'a' && key <= U'z') || (key >= U'0' && key <= U'9')) return key;
    return 0;
}

std::string NormalizeCompanyCode(std::string_view typed) {
    std::string code;
    for (char32_t ch : Utf8ToUtf32(typed)) {
        if (static_cast<int>(code.size()) == kCompanyCodeMaxChars) break;
        const char32_t mapped = FilterCompanyCodeKey(ch);
        if (mapped >= 0x20 && mapped < 0x7F) code.push_back(static_cast<char>(mapped));
    }
    return code;
}

char32_t FilterLoginCodeKey(char32_t key) {
    const char32_t plain = PlainCodeLetter(key);
    return plain ? plain : key;
}

std::string LoginCompanyCode(std::string_view typed) {
    std::u32string code;
    for (char32_t ch : Utf8ToUtf32(typed))
        code.push_back(FilterLoginCodeKey(ch));
    return Utf32ToUtf8(code);
}

bool IsValidPeriod(std::string_view period) {
    if (period.size() != 4) return false;
    for (char c : period)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string FirmDatabaseName(std::string_view period, std::string_view code) {
    return "kvrtd" + std::string(period) + std::string(code);
}
