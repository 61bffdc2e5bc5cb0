// PreparedFloatFormat: a FormatFloat pattern prepared once for a column of values, writing the
// plain digit-and-point patterns straight from the rounded whole number.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/numbers_internal.h"
#include "platform/rtl/text.h"

using namespace numbers_internal;

namespace {
// The three digits of 0 to 999, each in four bytes.
constexpr std::array<char, 4000> MakeDigitTriples() {
    std::array<char, 4000> triples{};
    for (int i = 0; i < 1000; ++i) {
        triples[static_cast<std::size_t>(4 * i)] = static_cast<char>('0' + i / 100);
        triples[static_cast<std::size_t>(4 * i + 1)] = static_cast<char>('0' + i / 10 % 10);
        triples[static_cast<std::size_t>(4 * i + 2)] = static_cast<char>('0' + i % 10);
    }
    return triples;
}
constexpr std::array<char, 4000> kDigitTriples = MakeDigitTriples();

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of `n` written by pairs so that they end at `last`; their first. Zero
// writes none: the caller knows how many places it shows.
template <class Unsigned>
[[gnu::always_inline]] inline char* DigitsEndingAt(char* last, Unsigned n) {
    char* first = last;
    for (; n >= 100; n /= 100) {
        first -= 2;
        std::memcpy(first, kDigitPairs + 2 * (n % 100), 2);
    }
    if (n >= 10) {
        first -= 2;
        std::memcpy(first, kDigitPairs + 2 * n, 2);
    } else if (n > 0) {
        *--first = static_cast<char>('0' + n);
    }
    return first;
}
}  // namespace

PreparedFloatFormat::PreparedFloatFormat(std::string_view pattern, const TFormatSettings& settings)
    : pattern_(pattern), settings_(std::make_shared<const TFormatSettings>(settings)) {
    if (pattern_.empty()) return;
    const ParsedFormat& f = ParsedFormatOf(pattern_);
    const Pattern& p = f.positive;
    // Digit places, then at most a point and its decimals: nothing else stands between the
    // digits, so the text is the rounded number grouped and split at the point.
    bool point = false;
    for (const PatternToken& t : p.tokens) {
        if (t.kind == PatternToken::Point)
            point = true;
        else if (t.kind != PatternToken::IntDigit && t.kind != PatternToken::FracDigit)
            return;
    }
    const std::string decimalSeparator = CharToUtf8(settings_->DecimalSeparator);
    const std::string thousandSeparator = CharToUtf8(settings_->ThousandSeparator);
    if (p.scientific || p.fracCount > 15 || p.minInt > 24 || (p.intCount == 0 && !point) ||
        decimalSeparator.size() > 4 || thousandSeparator.size() > 4)
        return;
    std::memcpy(decimalBytes_, decimalSeparator.data(), decimalSeparator.size());
    decimalLength_ = static_cast<int>(decimalSeparator.size());
    std::memcpy(thousandBytes_, thousandSeparator.data(), thousandSeparator.size());
    thousandLength_ = static_cast<int>(thousandSeparator.size());
    plain_ = true;
    ownNegative_ = f.ownNegative;
    grouping_ = p.thousands;
    fracCount_ = p.fracCount;
    minFrac_ = p.minFrac;
    minInt_ = p.minInt;
    for (int i = 0; i < fracCount_; ++i)
        fracScale_ *= 10;
    short_ = fracCount_ <= 4 && minInt_ <= 1 && (!grouping_ || thousandLength_ == 1);
    zeroText_ = FormatFloat(pattern_, 0.0, *settings_);
}

void PreparedFloatFormat::AppendGeneral(std::string& out, double value) const {
    out += FormatFloat(pattern_, value, *settings_);
}

void PreparedFloatFormat::AppendTo(std::string& out, double value) const {
    char text[kQuickMost];
    if (const char* end = WriteQuick(text, value))
        out.append(text, static_cast<std::size_t>(end - text));
    else
        AppendGeneral(out, value);
}

std::string PreparedFloatFormat::QuickLiteralBytes() const {
    if (!plain_) return {};
    return std::string(decimalBytes_, static_cast<std::size_t>(decimalLength_)) +
           std::string(thousandBytes_, static_cast<std::size_t>(thousandLength_)) + zeroText_;
}

char* PreparedFloatFormat::WriteQuick(char* at, double value) const {
    std::uint64_t whole = 0;
    if (!plain_ || !std::isfinite(value) || !RoundScaledQuick(std::fabs(value), fracCount_, 1e15, whole))
        return nullptr;
    // A value of zero rounds to zero.
    if (whole == 0) {
        if (zeroText_.size() > kQuickMost) return nullptr;
        std::memcpy(at, zeroText_.data(), zeroText_.size());
        return at + zeroText_.size();
    }
    if (value < 0 && ownNegative_) return nullptr;

    // At most a minus, 24 digits with 7 separators of up to 4 bytes, a decimal separator and
    // 15 decimals: within kQuickMost. Pieces are moved in fixed sizes and the end then set back
    // to where the piece really ends, which the room of kQuickMost allows.
    if (value < 0) *at++ = '-';
    if (short_) {
        // The commonest shape: up to four decimals, split off by divisions by constants, and a
        // whole part below 10^9 written in 32-bit steps, grouped by threes as it goes.
        std::uint64_t wholePart = 0;
        std::uint32_t fraction = 0;
        char fractionDigits[8] = {};
        switch (fracCount_) {
            case 0: wholePart = whole; break;
            case 1:
                wholePart = whole / 10;
                fraction = static_cast<std::uint32_t>(whole % 10);
                fractionDigits[0] = static_cast<char>('0' + fraction);
                break;
            case 2:
                wholePart = whole / 100;
                fraction = static_cast<std::uint32_t>(whole % 100);
                std::memcpy(fractionDigits, kDigitPairs + 2 * fraction, 2);
                break;
            case 3:
                wholePart = whole / 1000;
                fraction = static_cast<std::uint32_t>(whole % 1000);
                std::memcpy(fractionDigits, kDigitPairs + 2 * (fraction / 10), 2);
                fractionDigits[2] = static_cast<char>('0' + fraction % 10);
                break;
            default:
                wholePart = whole / 10000;
                fraction = static_cast<std::uint32_t>(whole % 10000);
                std::memcpy(fractionDigits, kDigitPairs + 2 * (fraction / 100), 2);
                std::memcpy(fractionDigits + 2, kDigitPairs + 2 * (fraction % 100), 2);
                break;
        }
        if (wholePart < 1000000000) {
            const auto n = static_cast<std::uint32_t>(wholePart);
            // Left to right: the leading digits (one to three of them with groups, up to nine
            // without), then each group of three after a separator.
            if (grouping_) {
                const std::uint32_t allThousands = n / 1000;
                const std::uint32_t units = n - 1000 * allThousands;
                const std::uint32_t millions = allThousands / 1000;
                const std::uint32_t thousands = allThousands - 1000 * millions;
                const std::uint32_t lead = millions != 0 ? millions : thousands != 0 ? thousands : units;
                const int leadLength = lead >= 100 ? 3 : lead >= 10 ? 2 : lead > 0 || minInt_ == 1 ? 1 : 0;
                std::memcpy(at, kDigitTriples.data() + 4 * lead + (3 - leadLength), 4);
                at += leadLength;
                if (millions != 0) {
                    *at = thousandBytes_[0];
                    std::memcpy(at + 1, kDigitTriples.data() + 4 * thousands, 4);
                    at += 4;
                }
                if (millions != 0 || thousands != 0) {
                    *at = thousandBytes_[0];
                    std::memcpy(at + 1, kDigitTriples.data() + 4 * units, 4);
                    at += 4;
                }
            } else {
                // Nine digits at most end at `last`; a move of 12 from the first stays inside.
                char digits[24];
                char* const last = digits + 12;
                char* first = DigitsEndingAt(last, n);
                if (first == last && minInt_ == 1) *--first = '0';
                std::memcpy(at, first, 12);
                at += last - first;
            }
            int fracLength = fracCount_;
            if (minFrac_ < fracCount_)
                while (fracLength > minFrac_ && fractionDigits[fracLength - 1] == '0')
                    --fracLength;
            if (fracLength > 0) {
                std::memcpy(at, decimalBytes_, 4);
                at += decimalLength_;
                std::memcpy(at, fractionDigits, 4);
                at += fracLength;
            }
            return at;
        }
    }
    const std::uint64_t intPart = whole / fracScale_;
    std::uint64_t frac = whole % fracScale_;
    // The whole part's digits, zeros in front up to the pattern's least, then in groups of
    // three from the right with the separator between them. The digits end 8 bytes before the
    // array does, so that a move of 8 from any digit stays inside it.
    char digits[40];
    char* const last = digits + 32;
    char* first = DigitsEndingAt(last, intPart);
    for (; last - first < minInt_;)
        *--first = '0';
    const int intLength = static_cast<int>(last - first);
    if (!grouping_ || intLength <= 3) {
        if (intLength <= 8) {
            std::memcpy(at, first, 8);
            at += intLength;
        } else {
            std::memcpy(at, first, static_cast<std::size_t>(intLength));
            at += intLength;
        }
    } else {
        const int head = intLength % 3 == 0 ? 3 : intLength % 3;
        std::memcpy(at, first, 4);
        at += head;
        first += head;
        for (; first < last; first += 3) {
            std::memcpy(at, thousandBytes_, 4);
            at += thousandLength_;
            std::memcpy(at, first, 4);
            at += 3;
        }
    }
    // The decimals, less the zeros at the end that the pattern lets go.
    char fracDigits[16] = {};
    for (int i = fracCount_; i > 0; i -= 2, frac /= 100) {
        if (i >= 2)
            std::memcpy(fracDigits + i - 2, kDigitPairs + 2 * (frac % 100), 2);
        else
            fracDigits[0] = static_cast<char>('0' + frac % 10);
    }
    int fracLength = fracCount_;
    while (fracLength > minFrac_ && fracDigits[fracLength - 1] == '0')
        --fracLength;
    if (fracLength > 0) {
        std::memcpy(at, decimalBytes_, 4);
        at += decimalLength_;
        std::memcpy(at, fracDigits, 16);
        at += fracLength;
    }
    return at;
}
