// FormatFloat's patterns ("#,##0.00", sections, literals, "E+00"): parsed once and cached,
// rounded at the pattern's last decimal, and written digit place by digit place.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/numbers_internal.h"
#include "platform/rtl/text.h"

using namespace numbers_internal;

namespace {

// Splits at each ';' outside quotes, where a quote runs from a '"' or '\'' to the next one of the
// same kind. An unclosed quote runs to the end and hides any later ';'. Empty sections are kept,
// so "0;;'nil'" gives three, and the result always holds at least one section, even for an empty
// pattern.
std::vector<std::string_view> SplitSections(std::string_view pattern) {
    std::vector<std::string_view> sections;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.push_back(pattern.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(pattern.substr(start));
    return sections;
}

// Makes one token per placeholder, point, exponent or literal run. Once an exponent is seen, every
// later character, digits included, is a literal. A ',' anywhere only turns grouping on, and a
// second '.' is a literal.
Pattern ParsePattern(std::string_view section) {
    Pattern p;
    bool afterPoint = false;
    int firstIntZero = -1;
    size_t i = 0;
    while (i < section.size()) {
        const char c = section[i];
        if (c == '"' || c == '\'') {
            size_t close = section.find(c, i + 1);
            if (close == std::string_view::npos) close = section.size();
            p.tokens.push_back({PatternToken::Literal, std::string(section.substr(i + 1, close - i - 1))});
            // An unclosed quote sets close to the size, so i passes the end and the loop stops.
            i = close + 1;
            continue;
        }
        if ((c == '0' || c == '#') && !p.scientific) {
            if (afterPoint) {
                ++p.fracCount;
                // minFrac is the place of the last '0' after the point: "0.0#0" gives fracCount 3
                // and minFrac 3.
                if (c == '0') p.minFrac = p.fracCount;
                p.tokens.push_back({PatternToken::FracDigit, std::string(1, c)});
            } else {
                if (c == '0' && firstIntZero < 0) firstIntZero = p.intCount;
                ++p.intCount;
                p.tokens.push_back({PatternToken::IntDigit, std::string(1, c)});
            }
        } else if (c == '.' && !afterPoint && !p.scientific) {
            afterPoint = true;
            p.tokens.push_back({PatternToken::Point, ""});
        } else if (c == ',' && !p.scientific) {
            p.thousands = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < section.size() &&
                   (section[i + 1] == '+' || section[i + 1] == '-') && !p.scientific) {
            PatternToken t{PatternToken::Exponent, std::string(1, c)};
            t.plusSign = section[i + 1] == '+';
            i += 2;
            while (i < section.size() && section[i] == '0') {
                ++t.exponentDigits;
                ++i;
            }
            // No zeros after "E+" gives zero exponent digits; more than four count as four.
            t.exponentDigits = std::min(t.exponentDigits, 4);
            p.scientific = true;
            p.tokens.push_back(t);
            continue;
        } else {
            p.tokens.push_back({PatternToken::Literal, std::string(1, c)});
        }
        ++i;
    }
    // minInt counts places from the first integer '0' to the point: "#,#00" gives intCount 4,
    // firstIntZero 2, minInt 2.
    p.minInt = firstIntZero < 0 ? 0 : p.intCount - firstIntZero;
    return p;
}

constexpr int kPatternPrecision = 15;

Decimal RoundForPatternExact(const Pattern& p, double magnitude);

// A Decimal holds the value as 0.digits × 10^exponent, with no trailing zeros in digits.
Decimal RoundForPattern(const Pattern& p, double magnitude) {
    // Below 10^15 after scaling the precision cap cannot bite: one rounding at the last
    // decimal, as the exact path does.
    std::uint64_t whole = 0;
    if (!p.scientific && RoundScaledQuick(magnitude, p.fracCount, 1e15, whole)) {
        Decimal quick;
        if (whole == 0) return quick;
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, whole).ptr;
        quick.digits.assign(buffer, end);
        // For fracCount 2 and whole 150, digits "150" give exponent 3 − 2 = 1, and after trimming
        // "15" that reads 0.15e1 = 1.5.
        quick.exponent = static_cast<int>(quick.digits.size()) - p.fracCount;
        // whole is nonzero here, so a nonzero digit stops the loop.
        while (quick.digits.back() == '0')
            quick.digits.pop_back();
        return quick;
    }
    return RoundForPatternExact(p, magnitude);
}

// Scientific patterns keep max(intCount, 1) + fracCount significant digits; fixed ones keep
// exponent + fracCount digits, which rounds at the last decimal. Both are capped at 15 significant
// digits.
Decimal RoundForPatternExact(const Pattern& p, double magnitude) {
    Decimal d = ExactDecimal(magnitude);
    if (d.IsZero()) return d;
    if (p.scientific)
        RoundDigits(d, std::min(kPatternPrecision, std::max(p.intCount, 1) + p.fracCount));
    else
        RoundDigits(d, std::min(kPatternPrecision, d.exponent + p.fracCount));
    return d;
}

// Builds the integer and fraction digits first, then walks the tokens, so literals keep their
// places between the digits.
std::string ApplyPattern(const Pattern& p, const Decimal& d, bool withMinus, const TFormatSettings& fs) {
    std::string intDigits;
    std::string fracDigits;
    int exponent = 0;
    // Takes the first intCount significant digits as the integer part: 123.45 (digits "12345",
    // exponent 3) in "0.00E+00" gives "1", "23" and exponent 3 − 1 = 2.
    if (p.scientific) {
        const int intCount = std::max(p.intCount, 1);
        for (int i = 0; i < intCount; ++i)
            intDigits += DigitAt(d, i);
        // Zero shows max(minInt, 1) zeros and exponent 0.
        if (d.IsZero()) intDigits = std::string(static_cast<size_t>(std::max(p.minInt, 1)), '0');
        for (int i = 0; i < p.fracCount; ++i)
            fracDigits += DigitAt(d, intCount + i);
        exponent = d.IsZero() ? 0 : d.exponent - intCount;
    } else {
        // Below 1 there are no integer digits, so only the minInt padding shows.
        intDigits = d.IsZero() || d.exponent <= 0 ? "" : IntegerDigits(d);
        while (static_cast<int>(intDigits.size()) < p.minInt)
            intDigits.insert(intDigits.begin(), '0');
        fracDigits = FractionDigits(d, p.fracCount);
    }
    // Trailing zeros go down to minFrac: 1.50 in "0.0#" shows "1.5".
    while (static_cast<int>(fracDigits.size()) > p.minFrac && fracDigits.back() == '0')
        fracDigits.pop_back();

    const std::string thousand = CharToUtf8(fs.ThousandSeparator);
    const bool grouping = p.thousands && !p.scientific;
    const int intLength = static_cast<int>(intDigits.size());
    // fromRight counts from the last integer digit. A separator follows each digit at a positive
    // multiple of 3, which is just before a group of three, so 1234567 gives 1,234,567.
    auto emitIntDigit = [&](std::string& out, int fromRight) {
        out += intDigits[static_cast<size_t>(intLength - 1 - fromRight)];
        if (grouping && fromRight > 0 && fromRight % 3 == 0) out += thousand;
    };

    std::string out = withMinus ? "-" : "";
    int intSeen = 0;
    int fracSeen = 0;
    bool intDone = false;
    // Extra digits are written once, at the first integer place, point or exponent: 12345 in "#0"
    // flushes "123" and the two places write "4" and "5".
    auto flushLeadingDigits = [&](std::string& o) {
        // Digits beyond the placeholders go where the first one stands.
        for (int fromRight = intLength - 1; fromRight >= p.intCount; --fromRight)
            emitIntDigit(o, fromRight);
        intDone = true;
    };
    for (const PatternToken& t : p.tokens) {
        switch (t.kind) {
            case PatternToken::Literal: out += t.text; break;
            case PatternToken::IntDigit: {
                if (!intDone) flushLeadingDigits(out);
                const int fromRight = p.intCount - 1 - intSeen;
                // A place left of all digits writes nothing; the zeros of '0' places already come
                // from the minInt padding.
                if (fromRight < intLength) emitIntDigit(out, fromRight);
                ++intSeen;
                break;
            }
            case PatternToken::Point:
                if (!intDone) flushLeadingDigits(out);
                // The separator appears only if some decimal survived the trimming, so 3 in "0.##"
                // is "3".
                if (!fracDigits.empty()) out += Decimals(fs);
                break;
            case PatternToken::FracDigit:
                if (fracSeen < static_cast<int>(fracDigits.size())) out += fracDigits[static_cast<size_t>(fracSeen)];
                ++fracSeen;
                break;
            case PatternToken::Exponent:
                if (!intDone) flushLeadingDigits(out);
                out += t.text;
                out += PaddedExponent(exponent, t.exponentDigits, t.plusSign);
                break;
        }
    }
    // Only when the pattern has no integer or decimal place: "'Total'" shows the text, then the
    // digits.
    if (!intDone && intLength > 0 && p.intCount == 0 && p.fracCount == 0) {
        // A pattern without any digit place still shows the number, after its text.
        flushLeadingDigits(out);
    }
    return out;
}

// is_transparent, together with std::equal_to<>, lets find take a string_view without building a
// std::string key.
struct PatternHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// File-local, so that the compiler may inline it into FormatFloat, its hot caller; the
// prepared formats reach it through ParsedFormatOf.
const ParsedFormat& CachedParsedFormat(std::string_view pattern) {
    // The cache is per thread, so it needs no lock. Returned references point into this map:
    // rehashing keeps them valid, but the clear at 256 entries drops them.
    thread_local std::unordered_map<std::string, ParsedFormat, PatternHash, std::equal_to<>> cache;
    if (const auto it = cache.find(pattern); it != cache.end()) return it->second;
    if (cache.size() >= 256) cache.clear();  // patterns built from data: keep the cache bounded
    const std::vector<std::string_view> sections = SplitSections(pattern);
    // A missing or empty section falls back to the first.
    auto sectionAt = [&](size_t index) -> std::string_view {
        if (index < sections.size() && !sections[index].empty()) return sections[index];
        return sections[0];
    };
    ParsedFormat f;
    f.positive = ParsePattern(sections[0]);
    // The zero section is used only with three or more sections; "0;-0;" has an empty third and
    // uses the positive one.
    f.zero = sections.size() >= 3 ? ParsePattern(sectionAt(2)) : f.positive;
    // An empty second section ("0;;'nil'") leaves negatives to the positive section with a minus
    // in front.
    f.ownNegative = sections.size() >= 2 && !sections[1].empty();
    if (f.ownNegative) f.negative = ParsePattern(sections[1]);
    return cache.emplace(std::string(pattern), std::move(f)).first->second;
}

}  // namespace

const ParsedFormat& numbers_internal::ParsedFormatOf(std::string_view pattern) { return CachedParsedFormat(pattern); }

std::string FormatFloat(std::string_view pattern, double value) { return FormatFloat(pattern, value, FormatSettings); }

// Order: non-finite text, then the general conversion for an empty pattern, then the sections.
std::string FormatFloat(std::string_view pattern, double value, const TFormatSettings& fs) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (pattern.empty()) return FloatToStr(value, fs);
    const ParsedFormat& f = CachedParsedFormat(pattern);
    const double magnitude = std::fabs(value);
    const Decimal rounded = RoundForPattern(f.positive, magnitude);
    // Whether the value is zero is decided by rounding with the positive section, even for a
    // negative value: -0.001 in "0.00;(0.00);'nil'" shows "nil".
    if (rounded.IsZero() || value == 0) return ApplyPattern(f.zero, Decimal{}, false, fs);
    if (value < 0) {
        // A negative section is rounded again with its own decimals and writes its own sign, so no
        // minus is added.
        if (f.ownNegative) return ApplyPattern(f.negative, RoundForPattern(f.negative, magnitude), false, fs);
        return ApplyPattern(f.positive, rounded, true, fs);
    }
    return ApplyPattern(f.positive, rounded, false, fs);
}

std::string FormatCurr(std::string_view pattern, double value) { return FormatFloat(pattern, value); }

namespace rtl_detail {
// Only the first section is used, and a minus is shown only if the rounded value is nonzero.
std::string FormatFloatExact(std::string_view pattern, double value) {
    // The rounding of the decimal expansion alone, for checking the quick path against.
    const std::vector<std::string_view> sections = SplitSections(pattern);
    const Pattern p = ParsePattern(sections[0]);
    const Decimal d = RoundForPatternExact(p, std::fabs(value));
    return ApplyPattern(p, d, value < 0 && !d.IsZero(), FormatSettings);
}
}  // namespace rtl_detail
