// Conversion between UTF-8 and latin5 (ISO-8859-9).
#include "app/dbaccess/latin5_codec.h"

namespace velmo::db {
namespace {

// latin5 is latin1 with six letters swapped for the Turkish ones.
char32_t Latin5ToCodePoint(unsigned char b) {
    // Only the six bytes where latin5 differs from latin1 are remapped; every other byte is its
    // own code point, so 0x41 gives U+0041 and 0xE7 gives U+00E7 (ç).
    switch (b) {
        case 0xD0: return 0x011E;  // Ğ
        case 0xDD: return 0x0130;  // İ
        case 0xDE: return 0x015E;  // Ş
        case 0xF0: return 0x011F;  // ğ
        case 0xFD: return 0x0131;  // ı
        case 0xFE: return 0x015F;  // ş
        default: return b;
    }
}

int CodePointToLatin5(char32_t cp) {
    switch (cp) {
        case 0x011E: return 0xD0;
        case 0x0130: return 0xDD;
        case 0x015E: return 0xDE;
        case 0x011F: return 0xF0;
        case 0x0131: return 0xFD;
        case 0x015F: return 0xFE;
        // The latin1 letters that sit at the six swapped bytes (U+00D0, U+00DD and so on) have no
        // latin5 byte, so they come back as -1 instead of colliding with the Turkish letters.
        case 0xD0: case 0xDD: case 0xDE: case 0xF0: case 0xFD: case 0xFE: return -1;
        // Anything above U+00FF cannot be held, so -1 tells the caller to write "?".
        default: return cp <= 0xFF ? static_cast<int>(cp) : -1;
    }
}

}  // namespace

std::string Utf8ToLatin5(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        if ((b & 0xE0) == 0xC0) { extra = 1; cp = b & 0x1F; }
        else if ((b & 0xF0) == 0xE0) { extra = 2; cp = b & 0x0F; }
        else if ((b & 0xF8) == 0xF0) { extra = 3; cp = b & 0x07; }
        else { out += '?'; ++i; continue; }
        // Checks that all continuation bytes lie inside the input before any is read, so a
        // sequence cut off at the end is malformed rather than read past the buffer.
        bool ok = i + static_cast<std::size_t>(extra) < n;
        std::size_t j = i + 1;
        for (int k = 0; ok && k < extra; ++k, ++j) {
            const auto c = static_cast<unsigned char>(utf8[j]);
            if ((c & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (c & 0x3F);
        }
        // On a bad lead or continuation byte only one byte is consumed and replaced by "?", so the
        // next byte is read afresh as a possible start of a character.
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        const int mapped = CodePointToLatin5(cp);
        // Example: "ğ" arrives as C4 9F, giving cp = (0x04 << 6) | 0x1F = 0x11F, which maps to
        // byte 0xF0.
        out += mapped < 0 ? '?' : static_cast<char>(mapped);
        i = j;
    }
    return out;
}

void AppendLatin5AsUtf8(std::string& out, const char* latin5, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(latin5[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            continue;
        }
        const char32_t cp = Latin5ToCodePoint(b);
        // Example: byte 0xDD maps to U+0130 (İ) and is written as 0xC4, 0xB0.
        if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
}

std::string Latin5ToUtf8(std::string_view latin5) {
    std::string out;
    // Reserves a quarter more than the input, which covers text whose high bytes, each written as
    // two UTF-8 bytes, are up to a quarter of the input.
    out.reserve(latin5.size() + latin5.size() / 4);
    AppendLatin5AsUtf8(out, latin5.data(), latin5.size());
    return out;
}

}  // namespace velmo::db
