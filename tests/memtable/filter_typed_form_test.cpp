// The filter's typed form against the walk over the nodes: random records (nulls, empty and
// Turkish texts, extreme numbers, dates) and random filter texts, compared record by record
// (the answer or the failure's message) and as the filtered table shows them.
// VELMO_FILTER_DIFF_ROUNDS sets the number of filter texts (a longer run by hand).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "memtable/filter_expression.h"
#include "tests/support/env_rounds.h"
#include "tests/memtable/line_table.h"

namespace {

// The line table's fields (texts, floats, an integer, a date, a calculated float) and one
// field of every other numeric and Boolean kind.
struct TypedTable : LineTable {
    TIntegerField* kdv;
    TSmallintField* adet;
    TWordField* say;
    TLargeintField* buyuk;
    TBooleanField* onay;
    // Adds the five extra fields, opens the table, then appends `records` records whose values
    // come from the fixed lists below. The generator is shared, so a fixed seed gives the same
    // table on every run.
    explicit TypedTable(std::mt19937& random, int records) {
        kdv = AddPersistentField<TIntegerField>(form.get(), table, "Kdv");
        adet = AddPersistentField<TSmallintField>(form.get(), table, "Adet");
        say = AddPersistentField<TWordField>(form.get(), table, "Say");
        buyuk = AddPersistentField<TLargeintField>(form.get(), table, "Buyuk");
        onay = AddPersistentField<TBooleanField>(form.get(), table, "Onay");
        table->Open();
        // Draws an index in [0, n) by modulo. n must not be zero; every list below is nonempty.
        auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
        // Texts include the empty text, dotted and dotless Turkish letters, a tab, and "8", a
        // digit-only text that can meet the number 8 in a comparison.
        const std::vector<std::string> texts = {"", "Şeker", "ığüşöçİI", "abc", "A\tB", "8"};
        // Floats cover signed zero, fractions, values near the ends of the double range, the
        // smallest subnormal, 4294967296 (one past the 32-bit unsigned range), infinity and NaN.
        const std::vector<double> floats = {0,
                                            -0.0,
                                            1,
                                            8,
                                            8.5,
                                            9,
                                            18,
                                            0.1,
                                            -3,
                                            1e308,
                                            -1e308,
                                            5e-324,
                                            4294967296.0,
                                            std::numeric_limits<double>::infinity(),
                                            std::numeric_limits<double>::quiet_NaN()};
        // Each integer kind gets its own list, kept within that field's range. The 64-bit list
        // holds both extremes and 2^53+1, which no double holds exactly, so a comparison that went
        // through double would lose it.
        const std::vector<int64_t> ints = {
            0, 1, -1, 8, 9, 18, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
        const std::vector<int64_t> smalls = {0, 1, -1, 8, 18, 32767, -32768};
        const std::vector<int64_t> words = {0, 1, 8, 18, 65535};
        const std::vector<int64_t> larges = {0,
                                             -1,
                                             18,
                                             std::numeric_limits<int64_t>::max(),
                                             std::numeric_limits<int64_t>::min(),
                                             (int64_t{1} << 53) + 1,
                                             4294967296};
        // Sr gets the loop counter, so later the accepted and shown lists identify records by Sr.
        for (int i = 0; i < records; ++i) {
            table->Append();
            sr->SetAsInteger(i);
            // Each value is missing now and then.
            auto orNull = [&](TField* f, auto set) {
                if (below(5) == 0)
                    f->Clear();
                else
                    set();
            };
            orNull(cins, [&] { cins->SetAsString(texts[below(texts.size())]); });
            orNull(adi, [&] { adi->SetAsString(texts[below(texts.size())]); });
            orNull(miktar, [&] { miktar->SetAsFloat(floats[below(floats.size())]); });
            orNull(fiyat, [&] { fiyat->SetAsFloat(floats[below(floats.size())]); });
            // One of three consecutive day values, so equal dates recur across records.
            orNull(tarih, [&] { tarih->SetAsDateTime(45000 + static_cast<double>(below(3))); });
            orNull(kdv, [&] { kdv->SetAsLargeInt(ints[below(ints.size())]); });
            orNull(adet, [&] { adet->SetAsLargeInt(smalls[below(smalls.size())]); });
            orNull(say, [&] { say->SetAsLargeInt(words[below(words.size())]); });
            orNull(buyuk, [&] { buyuk->SetAsLargeInt(larges[below(larges.size())]); });
            orNull(onay, [&] { onay->SetAsBoolean(below(2) == 0); });
            table->Post();
        }
    }
};

// Random filter texts. The typed ones use only what the typed form answers (numeric and
// Boolean fields and constants, comparisons, and, or, not, minus, is null); the others mix in
// texts, dates, arithmetic and functions, which the walk answers.
class FilterTexts {
public:
    // Holds a reference to the generator, not a copy, so table and filter texts come from one
    // sequence; the generator must outlive this object.
    explicit FilterTexts(std::mt19937& random) : random_(random) {}
    // Depth 3 bounds the nesting of not, and and or.
    std::string Make(bool typed) { return Expression(typed, 3); }

private:
    size_t Below(size_t n) { return static_cast<size_t>(random_() % n); }
    // For typed texts k is 0, 1 or 2, so a field is twice as likely as a constant. Untyped texts
    // also allow k == 3, which picks from the mixed list. A field gets a unary minus one time in
    // six.
    std::string Atom(bool typed) {
        static const std::vector<std::string> fields = {"Miktar", "Fiyat", "Sr",   "Kdv",  "Adet",
                                                        "Say",    "Buyuk", "Onay", "Tutar"};
        // Constants sit at or just past the integer kinds' limits (32767, 65535, 2147483647,
        // 4294967296, the 64-bit maximum), plus 1e308 and the two Booleans.
        static const std::vector<std::string> constants = {"0",
                                                           "1",
                                                           "8",
                                                           "9",
                                                           "18",
                                                           "8.5",
                                                           "0.1",
                                                           "2147483647",
                                                           "32767",
                                                           "65535",
                                                           "4294967296",
                                                           "1e308",
                                                           "9223372036854775807",
                                                           "true",
                                                           "false"};
        // Text constants, text and date fields, arithmetic, mod and a function call; only untyped
        // texts use these.
        static const std::vector<std::string> others = {"'8'",      "''",          "'Şeker'",    "Cins",
                                                        "Adi",      "Tarih",       "Miktar * 2", "Kdv + 1",
                                                        "Sr mod 3", "upper(Cins)", "'abc'"};
        const size_t k = Below(typed ? 3 : 4);
        if (k == 0) return constants[Below(constants.size())];
        if (k == 3) return others[Below(others.size())];
        const std::string f = fields[Below(fields.size())];
        return Below(6) == 0 ? "-" + f : f;
    }
    // At depth 0 or below only cases 0 to 2 are drawn, so the recursion ends. Each subexpression
    // is parenthesised, so the parser's precedence cannot change the meaning. Case 6 adds a
    // trailing "Atom > 8", for example "(Kdv is null) or Fiyat > 8".
    std::string Expression(bool typed, int depth) {
        static const std::vector<std::string> comparisons = {"=", "<>", "<", ">", "<=", ">="};
        const size_t k = depth <= 0 ? Below(3) : Below(7);
        switch (k) {
            // Atoms are drawn freely, so a Boolean may meet a number. The parser may refuse the
            // text or evaluation may fail; the test handles both.
            case 0: return Atom(typed) + " " + comparisons[Below(comparisons.size())] + " " + Atom(typed);
            case 1: return Atom(typed) + (Below(2) == 0 ? " is null" : " is not null");
            case 2: return Atom(typed);
            case 3: return "not (" + Expression(typed, depth - 1) + ")";
            case 4: return "(" + Expression(typed, depth - 1) + ") and (" + Expression(typed, depth - 1) + ")";
            case 5: return "(" + Expression(typed, depth - 1) + ") or (" + Expression(typed, depth - 1) + ")";
            default:
                return "(" + Expression(typed, depth - 1) + ") " + (Below(2) == 0 ? "and" : "or") + " " + Atom(typed) +
                       " > 8";
        }
    }
    std::mt19937& random_;
};

// Turns an evaluation into "1", "0" or "failed: " plus the message, so the two evaluators must
// agree on the failure's message, not only on whether it failed. Only std::exception is caught.
template <typename F>
std::string Outcome(F&& f) {
    try {
        return f() ? "1" : "0";
    } catch (const std::exception& e) {
        return std::string("failed: ") + e.what();
    }
}

TEST(FilterTypedForm, AnswersAsTheWalkOverTheNodes) {
    // 400 filter texts unless the environment variable says otherwise.
    const int rounds = RoundsFromEnv("VELMO_FILTER_DIFF_ROUNDS", 400);
    std::mt19937 random(26);
    // 60 records, built from the same generator before any filter text is drawn.
    TypedTable t(random, 60);
    FilterTexts texts(random);
    for (int round = 0; round < rounds; ++round) {
        // Rounds 2, 5, 8, ... draw untyped texts; the other two of every three are typed.
        const bool typed = round % 3 != 2;
        // A float field shown as money reads rounded through its Variant: the typed form must
        // leave such a value to the walk.
        t.fiyat->Currency = round % 5 == 4;
        const std::string text = texts.Make(typed);
        SCOPED_TRACE("filter: " + text);
        std::unique_ptr<TwynFilterExpression> tree;
        try {
            // A parse failure throws here, and that round is skipped.
            tree = std::make_unique<TwynFilterExpression>(text, TFilterOptions{});
        } catch (const std::exception&) {
            continue;  // the parser's refusals are its own tests' business
        }
        if (typed) {
            // Only typed texts must have a typed form; for the others the test accepts either
            // answer.
            EXPECT_TRUE(tree->HasTypedForm(*t.table));
        }

        // Record by record, through the window's buffer.
        std::vector<int> expected;
        bool anyFailure = false;
        for (t.table->First(); !t.table->Eof(); t.table->Next()) {
            const std::string walk = Outcome([&] { return tree->AcceptsByWalk(*t.table); });
            const std::string fast = Outcome([&] { return tree->Accepts(*t.table); });
            // ASSERT ends the test at the first disagreement and names the record by Sr.
            ASSERT_EQ(fast, walk) << "record " << t.sr->AsInteger();
            if (walk == "1") expected.push_back(t.sr->AsInteger());
            // A prefix check: rfind at position 0 matches only when the outcome starts with
            // "failed".
            anyFailure = anyFailure || walk.rfind("failed", 0) == 0;
        }

        // The same filter on the table, testing the store's records.
        std::vector<int> shown;
        // Starts at -1 so that a failure before RecordCount leaves a value no table can report.
        int count = -1;
        bool failed = false;
        try {
            // The failure may come from setting the text, from turning the filter on, or during
            // the walk; any of them sets failed.
            t.table->SetFilter(text);
            t.table->SetFiltered(true);
            for (t.table->First(); !t.table->Eof(); t.table->Next())
                shown.push_back(t.sr->AsInteger());
            count = t.table->RecordCount();
        } catch (const std::exception&) {
            failed = true;
        }
        // The filter is reset even after a failure, so the next round starts on the unfiltered
        // table.
        t.table->SetFiltered(false);
        t.table->SetFilter("");
        // The table fails exactly when some record's walk failed. A partial walk proves nothing,
        // so the lists are compared only when neither failed.
        EXPECT_EQ(failed, anyFailure);
        if (!failed && !anyFailure) {
            EXPECT_EQ(shown, expected);
            // Under the filter, RecordCount must equal the number of accepted records.
            EXPECT_EQ(count, static_cast<int>(expected.size()));
        }
    }
}

}  // namespace
