// Filters of the memory table: the expression (parsed once, evaluated per record), the
// OnFilterRecord event, the status filter, TestFilter, and the parser's refusals.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/data/exprparser.h"
#include "tests/support/env_rounds.h"
#include "platform/data/mask.h"
#include "tests/memtable/line_table.h"
#include "tests/memtable/messages.h"

namespace {

// Lines with a VAT rate that may be missing and a small integer, to filter on.
struct FilterTable : LineTable {
    TIntegerField* kdv;
    TSmallintField* adet;
    TBooleanField* onay;
    FilterTable() {
        kdv = AddPersistentField<TIntegerField>(form.get(), table, "Kdv");
        adet = AddPersistentField<TSmallintField>(form.get(), table, "Adet");
        onay = AddPersistentField<TBooleanField>(form.get(), table, "Onay");
        table->Open();
        struct Row {
            const char* cins;
            const char* adi;
            double miktar;
            Variant kdv;
            int adet;
            double tarih;
        };
        const std::vector<Row> rows = {
            {"abc", "Şeker", 1, Variant(1), -3, 45000},  {"ABC", "şeker", 7, Variant(8), 2, 45001},
            {"A%c", "Un", 3, Variant::Null(), 0, 45002}, {"xyz", "  Tuz ", 10, Variant::Null(), 5, 45003},
            {"İpek", "ipek", 2, Variant(18), 12, 45004},
        };
        for (const Row& r : rows) {
            table->Append();
            cins->SetAsString(r.cins);
            adi->SetAsString(r.adi);
            miktar->SetAsFloat(r.miktar);
            kdv->SetAsVariant(r.kdv);
            adet->SetAsInteger(r.adet);
            tarih->SetAsDateTime(r.tarih);
            table->Post();
        }
    }
    std::vector<std::string> Shown(const std::string& filter, TFilterOptions options = {}) {
        table->FilterOptions = options;
        table->SetFilter(filter);
        table->SetFiltered(true);
        return Codes();
    }
};

using Codes = std::vector<std::string>;

TEST(MemTableFilter, ExpressionsShowTheRowsTheyHold) {
    struct Case {
        std::string filter;
        Codes shown;
        TFilterOptions options = {};
    };
    const std::vector<Case> cases = {
        {"Cins like 'A*'", {"abc", "ABC", "A%c"}},
        {"Cins like 'A%'", {}},  // "%" is an ordinary character of the mask
        {"Cins like 'A%c'", {"A%c"}},
        {"Cins like '?b?'", {"abc", "ABC"}},
        {"Cins like '[ax]*'", {"abc", "ABC", "A%c", "xyz"}},
        {"Cins not like 'a*'", {"xyz", "İpek"}},
        {"(Kdv = 1) or (Miktar > 5)", {"abc", "ABC", "xyz"}},
        {"(Kdv = 1) and (Miktar < 5)", {"abc"}},
        {"Kdv is null", {"A%c", "xyz"}},
        {"Kdv is not null", {"abc", "ABC", "İpek"}},
        {"Kdv = null", {"A%c", "xyz"}},
        {"Kdv <> null and Kdv >= 8", {"ABC", "İpek"}},
        {"not (Kdv = 1)", {"ABC", "A%c", "xyz", "İpek"}},  // a comparison with null is False, its not True
        {"Kdv in (1, 18)", {"abc", "İpek"}},
        {"Kdv in (8)", {"ABC"}},  // one value: compared as text
        {"Kdv not in (1, 18)", {"ABC", "A%c", "xyz"}},
        {"Cins = 'abc'", {"abc"}},
        {"Cins = 'ABC'", {"abc", "ABC"}, {foCaseInsensitive}},
        {"Cins = 'a*'", {"abc"}},
        {"Cins = 'a*'", {}, {foNoPartialCompare}},
        {"Cins = 'İ*'", {"İpek"}},
        {"Cins <> 'abc'", {"ABC", "A%c", "xyz", "İpek"}},
        {"Miktar * 2 + 1 > 14", {"ABC", "xyz"}},
        {"Miktar / 4 = 2.5", {"xyz"}},
        {"Adet < 0", {"abc"}},  // small integers keep their sign
        {"Adet mod 5 = 2", {"ABC", "İpek"}},
        {"-Adet = 3", {"abc"}},
        {"upper(Adi) = 'şEKER'", {"ABC"}},  // a to z only
        {"lower(Cins) = 'abc'", {"abc", "ABC"}},
        {"UPPER(Cins) = 'ABC'", {"abc", "ABC"}},
        {"trim(Adi) = 'Tuz'", {"xyz"}},
        {"trimleft(Adi) = 'Tuz '", {"xyz"}},
        {"substring(Cins, 2) = 'bc'", {"abc"}},
        {"substring(Cins, 1, 1) = 'A'", {"ABC", "A%c"}},
        {"substring(Cins, 9) = ''", {"abc", "ABC", "A%c", "xyz", "İpek"}},
        {"Tarih >= 45003", {"xyz", "İpek"}},
        {"year(Tarih) = 2023 and month(Tarih) = 3 and day(Tarih) = 17", {"A%c"}},
        {"date(Tarih) = 45001", {"ABC"}},
        {"Tarih = '17.03.2023'", {"A%c"}},  // a text against a date is read as a date
        {"Tarih > '16.03.2023'", {"A%c", "xyz", "İpek"}},
        {"[Cins] = 'xyz'", {"xyz"}},
        {"Onay or (Kdv = 1)", {}},  // a Boolean field without a value: or with null is False
        {"true", {"abc", "ABC", "A%c", "xyz", "İpek"}},
        {"Adi = 'Şeker'", {"abc"}},
        {"Adi = 'O''Neil'", {}},
    };
    for (const Case& c : cases) {
        FilterTable t;
        EXPECT_EQ(t.Shown(c.filter, c.options), c.shown) << c.filter;
        EXPECT_EQ(t.table->RecordCount(), static_cast<int>(c.shown.size())) << c.filter;
    }
}

TEST(MemTableFilter, NullDatesStayNull) {
    FilterTable t;
    t.table->Append();
    t.cins->SetAsString("tarihsiz");
    t.table->Post();
    EXPECT_EQ(t.Shown("Tarih is null"), Codes{"tarihsiz"});
    // A part of a missing date is missing, so no comparison with it holds.
    EXPECT_EQ(t.Shown("year(Tarih) < 3000"), (Codes{"abc", "ABC", "A%c", "xyz", "İpek"}));
    EXPECT_EQ(t.Shown("(year(Tarih) is null) and (Tarih + 1 is null)"), Codes{"tarihsiz"});
}

// A line without a name or a date is walked past, not raised on, while the user scrolls:
// every function of a missing value is missing, and no comparison with it holds.
TEST(MemTableFilter, FunctionsOfAMissingValueGiveNullWhileScrolling) {
    struct Case {
        std::string filter;
        Codes shown;
    };
    const std::vector<Case> cases = {
        {"substring(Adi, 1, 2) = 'Şe'", {"abc"}},    {"substring(Adi, 2) = 'eker'", {"abc", "ABC"}},
        {"substring(Adi, 1, 2) is null", {"adsiz"}}, {"date(Tarih) = 45001", {"ABC"}},
        {"date(Tarih) is null", {"adsiz"}},          {"time(Tarih) = 0", {"abc", "ABC", "A%c", "xyz", "İpek"}},
    };
    for (const Case& c : cases) {
        FilterTable t;
        t.table->Append();
        t.cins->SetAsString("adsiz");
        t.table->Post();
        EXPECT_EQ(t.Shown(c.filter), c.shown) << c.filter;
        // Scrolling both ways over the line without values.
        t.table->Last();
        while (!t.table->Bof())
            t.table->Prior();
        EXPECT_EQ(t.table->RecordCount(), static_cast<int>(c.shown.size())) << c.filter;
    }
}

TEST(MemTableFilter, RefusalsCarryClearMessages) {
    struct Case {
        std::string filter;
        std::string message;
    };
    const std::vector<Case> evaluation = {
        {"FOO(Cins) = 1", "Invalid function name FOO"},
        {"Adet / 0 = 1", "Division by zero"},
        {"Adet mod 0 = 1", "Division by zero"},
        {"Adet * 2147483647 * 2147483647 * 4 > 0", "Integer overflow"},
        {"substring(Cins) = 'a'", "Invalid or missing parameter for function SUBSTRING"},
    };
    for (const Case& c : evaluation) {
        FilterTable t;
        t.table->SetFilter(c.filter);
        EXPECT_EQ(MessageOf<EMemTableFilterError>([&] { t.table->SetFiltered(true); }), c.message) << c.filter;
    }
    const std::vector<Case> parsing = {
        {"Cins = 'abc", "Unterminated string constant"},
        {"(Cins = 'a'", "')' expected but nothing found"},
        {"Cins = ", "Expression expected but nothing found"},
        {"Cins = 'a' Adi", "Filter expression incorrectly terminated"},
        {"Cins # 1", "Invalid filter expression character: '#'"},
        {"[Cins = 1", "Unterminated field name"},
        {"Kdv > null", "NULL only allowed with '=' and '<>'"},
        {"Kdv in 1", "'(' expected but 1 found"},
        {"Miktar > 1e999", "Constant out of range"},
    };
    for (const Case& c : parsing) {
        FilterTable t;
        t.table->SetFilter("Kdv = 1");
        t.table->SetFiltered(true);
        EXPECT_EQ(MessageOf<EDatabaseError>([&] { t.table->SetFilter(c.filter); }), c.message) << c.filter;
        // A refused text changes nothing.
        EXPECT_EQ(t.table->Filter(), "Kdv = 1");
        EXPECT_EQ(t.Codes(), Codes{"abc"});
    }
    FilterTable t;
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { t.Shown("Yok = 1"); }), "MTb: Field 'Yok' not found");
    // A whole result that is null (a Boolean field without a value) cannot become a Boolean.
    FilterTable u;
    u.table->SetFilter("Onay");
    EXPECT_THROW(u.table->SetFiltered(true), EConvertError);
}

TEST(MemTableFilter, FilteredOffNeverAsksTheEventOrTheExpression) {
    FilterTable t;
    int asked = 0;
    t.table->SetOnFilterRecord([&](TDataSet*, bool& accept) {
        ++asked;
        accept = t.cins->AsString() != "xyz";
    });
    t.table->SetFilter("Kdv is not null");
    EXPECT_EQ(t.Codes(), (Codes{"abc", "ABC", "A%c", "xyz", "İpek"}));
    EXPECT_EQ(t.table->RecordCount(), 5);
    EXPECT_EQ(asked, 0);
    t.table->SetFiltered(true);
    // The event first, then the expression: both must accept.
    EXPECT_EQ(t.Codes(), (Codes{"abc", "ABC", "İpek"}));
    EXPECT_EQ(t.table->RecordCount(), 3);
    EXPECT_GT(asked, 0);
    t.table->SetFiltered(false);
    asked = 0;
    EXPECT_EQ(t.table->RecordCount(), 5);
    EXPECT_EQ(asked, 0);
}

TEST(MemTableFilter, FilterIsParsedWhenTheTableOpensAndFollowsEdits) {
    FilterTable t;
    t.table->Close();
    t.table->SetFilter("Miktar > 2");
    t.table->SetFiltered(true);
    t.table->Open();
    t.AppendLine("P", 1);
    t.AppendLine("Q", 3);
    EXPECT_EQ(t.Codes(), Codes{"Q"});
    EXPECT_EQ(t.table->RecNo(), 1);
    t.table->Edit();
    t.miktar->SetAsFloat(0);
    t.table->Post();
    EXPECT_EQ(t.table->RecordCount(), 0);
    EXPECT_TRUE(t.table->IsEmpty());
}

TEST(MemTableFilter, TestFilterEvaluatesTheActiveRecord) {
    FilterTable t;
    t.table->First();
    EXPECT_TRUE(t.table->TestFilter("", {}));
    EXPECT_TRUE(t.table->TestFilter("   ", {}));
    EXPECT_TRUE(t.table->TestFilter("Cins = 'abc'", {}));
    EXPECT_FALSE(t.table->TestFilter("Cins = 'ABC'", {}));
    EXPECT_TRUE(t.table->TestFilter("Cins = 'ABC'", {foCaseInsensitive}));
    EXPECT_EQ(MessageOf<EMemTableFilterError>([&] { t.table->TestFilter("BAR()", {}); }), "Invalid function name BAR");
    t.table->Close();
    EXPECT_FALSE(t.table->TestFilter("", {}));
}

TEST(MemTableFilter, StatusFilterShowsOnlyRecordsOfThoseStatuses) {
    LineTable t;
    t.table->SetEnableVersioning(true);
    t.table->Open();
    t.AppendLine("A");
    t.AppendLine("B");
    t.table->ClearModified();
    t.table->SetStatusFilter(StatusBit(rsInserted));
    EXPECT_EQ(t.Codes(), (Codes{"A", "B"}));
    t.table->SetStatusFilter(StatusBit(rsModified));
    EXPECT_EQ(t.table->RecordCount(), 0);
    t.table->SetStatusFilter(0);
    t.GoTo("B");
    t.table->Edit();
    t.miktar->SetAsFloat(9);
    t.table->Post();
    t.table->SetStatusFilter(StatusBit(rsModified));
    EXPECT_EQ(t.Codes(), Codes{"B"});
    // Filtered off: the status filter still applies.
    EXPECT_FALSE(t.table->Filtered());
    EXPECT_EQ(t.table->RecordCount(), 1);
}

TEST(MemTableFilter, MaskMatching) {
    struct Case {
        const char* text;
        const char* mask;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"abc", "A*", true},     {"ABC", "a*", true},      {"", "*", true},           {"", "?", false},
        {"şeker", "ş*", true},   {"Şeker", "ş*", false},   {"ab", "a?", true},        {"abc", "a?", false},
        {"b", "[a-c]", true},    {"d", "[!a-c]", true},    {"B", "[a-c]", true},      {"a%", "a%", true},
        {"aXbXc", "*b*c", true}, {"abcabd", "*abd", true}, {"aaa", "a*a*a*a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesMask(c.text, c.mask), c.matches) << c.text << " " << c.mask;
    EXPECT_THROW(TMask("[ab"), EMaskException);
}

// The byte tree as the evaluator reads it: header, root first, operands as offsets.
TEST(MemTableFilter, ParserWritesTheTreeRootFirst) {
    const std::vector<uint8_t> data = TExprParser("Kdv = 1", {}).FilterData();
    auto word = [&](size_t at) { return static_cast<int>(data[at] | (data[at + 1] << 8)); };
    ASSERT_GE(data.size(), 10u);
    EXPECT_EQ(word(2), static_cast<int>(data.size()));
    const size_t literals = static_cast<size_t>(word(8));
    EXPECT_EQ(data[10], nodeBINARY);
    EXPECT_EQ(data[14], coEQ);
    const size_t left = 10 + static_cast<size_t>(word(18)), right = 10 + static_cast<size_t>(word(20));
    EXPECT_EQ(data[left], nodeFIELD);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data() + literals + word(left + 10))), "Kdv");
    EXPECT_EQ(data[right], nodeCONST);
    EXPECT_EQ(word(right + 8), static_cast<int>(ftInteger));
    int32_t value = 0;
    std::memcpy(&value, data.data() + literals + word(right + 12), 4);
    EXPECT_EQ(value, 1);
}

TEST(MemTableFilter, LongInListsAndDeepNesting) {
    FilterTable t;
    std::string list = "Adet in (";
    for (int i = 100; i < 1500; ++i)
        list += std::to_string(i) + ", ";
    list += "12)";
    EXPECT_EQ(t.Shown(list), Codes{"İpek"});
    const std::string deep = std::string(150, '(') + "Adet = 2" + std::string(150, ')');
    EXPECT_EQ(t.Shown(deep), Codes{"ABC"});
    const std::string tooDeep = std::string(5000, '(') + "Adet = 2" + std::string(5000, ')');
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { t.table->SetFilter(tooDeep); }), "Filter expression too complex");
}

// Random texts from the filter syntax's pieces: every one either filters or is refused with
// an error of the program's family; none crashes or hangs. VELMO_FUZZ_RUNS sets a longer run.
TEST(MemTableFilter, FuzzedTextsFilterOrAreRefusedClearly) {
    const std::vector<std::string> pieces = {
        "Cins", "Kdv",  "Adet",   "Miktar", "Tarih",      "Onay",  "[Adi]", "Yok",   "'a*'",      "'%'",   "''",
        "'",    "1",    "0",      "-",      "2147483647", "3.5",   "1e3",   "(",     ")",         ",",     "=",
        "<>",   "<",    ">=",     "+",      "*",          "/",     " mod ", " and ", " or ",      " not ", " like ",
        " in ", " is ", " null ", "upper(", "substring(", "trim(", "year(", "date(", "getdate()", "FOO(",  "true",
        "[",    "]",    "#",      "\"x\"",  "ş",          "\xFD",  " ",
    };
    const int runs = RoundsFromEnv("VELMO_FUZZ_RUNS", 3000);
    std::mt19937 random(20261212);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    const std::vector<std::string> operands = {"Cins", "Kdv",  "Adet", "Miktar",   "Tarih", "[Adi]",
                                               "'a*'", "'x'",  "1",    "0",        "-7",    "2147483647",
                                               "3.5",  "true", "null", "getdate()"};
    const std::vector<std::string> binary = {" = ", " <> ", " < ",   " >= ",  " + ",  " - ",
                                             " * ", " / ",  " mod ", " and ", " or ", " like "};
    const std::vector<std::string> functions = {"upper", "lower", "trim", "substring", "year",
                                                "day",   "date",  "time", "FOO"};
    // An expression of the syntax, nested up to depth.
    std::function<std::string(int)> expression = [&](int depth) -> std::string {
        switch (depth <= 0 ? 0 : random() % 6) {
            case 0: return pick(operands);
            case 1: return expression(depth - 1) + pick(binary) + expression(depth - 1);
            case 2: return "(" + expression(depth - 1) + ")";
            case 3: return "not " + expression(depth - 1);
            case 4:
                return pick(functions) + "(" + expression(depth - 1) + (random() % 2 ? ", " + expression(0) : "") + ")";
            default:
                return expression(depth - 1) + (random() % 2 ? " in (1, 'a', " : " is not null or Kdv in (") +
                       pick(operands) + ")";
        }
    };
    FilterTable t;
    int accepted = 0;
    for (int run = 0; run < runs; ++run) {
        std::string text;
        if (run % 3 != 0) {
            text = expression(1 + static_cast<int>(random() % 4));
            // Now and then a piece put in or a stretch cut out at random.
            if (random() % 4 == 0) text.insert(random() % (text.size() + 1), pick(pieces));
            if (random() % 4 == 0 && !text.empty()) text.erase(random() % text.size(), 1 + random() % 3);
        } else {
            const int length = 1 + static_cast<int>(random() % 12);
            for (int i = 0; i < length; ++i)
                text += pick(pieces);
        }
        try {
            t.table->SetFilter(text);
            t.table->SetFiltered(true);
            (void)t.table->RecordCount();
            ++accepted;
        } catch (const Exception& e) {
            EXPECT_FALSE(e.Message.empty()) << text;
        }
        t.table->SetFiltered(false);
    }
    // The generator reaches texts that parse and run, not only refusals.
    EXPECT_GT(accepted, runs / 10);
}

// FindFirst, FindNext, FindLast and FindPrior find the records the filter accepts, whether or
// not Filtered is on; the events and the filter text are both asked; Filtered stays as it was.
TEST(MemTableFilter, FindCallsApplyTheFilterWhetherOrNotItIsOn) {
    for (bool byEvent : {false, true}) {
        LineTable t;
        t.table->Open();
        int sr = 1;
        for (const char* code : {"A", "B", "A", "B", "A"}) {
            t.table->Append();
            t.cins->SetAsString(code);
            t.sr->SetAsInteger(sr++);
            t.table->Post();
        }
        if (byEvent)
            t.table->SetOnFilterRecord([&](TDataSet*, bool& accept) { accept = t.cins->AsString() == "B"; });
        else
            t.table->SetFilter("Cins='B'");
        const std::string how = byEvent ? "event" : "text";
        std::vector<std::string> scrolls;
        t.table->AfterScroll = [&](TDataSet*) { scrolls.push_back(t.sr->AsString()); };
        ASSERT_FALSE(t.table->Filtered());
        EXPECT_EQ(t.table->RecordCount(), 5) << how;
        struct Step {
            const char* call;
            bool found;
            int sr;
        };
        const std::vector<Step> steps = {{"FindFirst", true, 2}, {"FindNext", true, 4},   {"FindNext", false, 4},
                                         {"FindPrior", true, 2}, {"FindPrior", false, 2}, {"FindLast", true, 4},
                                         {"FindFirst", true, 2}};
        for (const Step& s : steps) {
            const std::string call = s.call;
            const bool found = call == "FindFirst"  ? t.table->FindFirst()
                               : call == "FindNext" ? t.table->FindNext()
                               : call == "FindLast" ? t.table->FindLast()
                                                    : t.table->FindPrior();
            EXPECT_EQ(found, s.found) << how << " " << call;
            EXPECT_EQ(t.table->Found(), s.found) << how << " " << call;
            EXPECT_EQ(t.sr->AsInteger(), s.sr) << how << " " << call;
            EXPECT_FALSE(t.table->Filtered());
        }
        // Each find that found a record scrolled once; a miss did not scroll.
        EXPECT_EQ(scrolls, (std::vector<std::string>{"2", "4", "2", "4", "2"})) << how;
        // Plain navigation still shows every record.
        t.table->Next();
        EXPECT_EQ(t.sr->AsInteger(), 3) << how;
        EXPECT_EQ(t.table->RecordCount(), 5) << how;
    }
    // No record accepted: nothing found, the cursor stays.
    LineTable u;
    u.table->Open();
    u.AppendLine("A");
    u.AppendLine("C");
    u.table->SetFilter("Cins='B'");
    EXPECT_FALSE(u.table->FindFirst());
    EXPECT_EQ(u.cins->AsString(), "C");
    EXPECT_FALSE(u.table->FindLast());
    EXPECT_EQ(u.cins->AsString(), "C");
}

// A filter that reads a calculated field reads it as a fetch computes it: records posted with
// AutoCalcFields off, edited, loaded from another dataset, or whose calculation depends on
// something that changed since they were posted are shown, counted and found alike.
TEST(MemTableFilter, AFilterOnACalculatedFieldSeesWhatAFetchComputes) {
    for (bool byEvent : {false, true}) {
        const std::string how = byEvent ? "event" : "text";
        double rate = 1;
        LineTable t;
        t.table->OnCalcFields = [&](TDataSet*) {
            t.tutar->SetAsFloat(t.miktar->AsFloat() * t.fiyat->AsFloat() * rate);
        };
        t.table->Open();
        t.AppendLine("A", 1, 2);
        t.AppendLine("B", 3, 4);
        t.AppendLine("C", 1, 1);
        t.table->AutoCalcFields = false;
        t.AppendLine("D", 10, 10);
        t.table->AutoCalcFields = true;
        t.GoTo("C");
        t.table->Edit();
        t.miktar->SetAsFloat(10);
        t.table->Post();
        if (byEvent)
            t.table->SetOnFilterRecord([&](TDataSet*, bool& accept) { accept = t.tutar->AsFloat() > 5; });
        else
            t.table->SetFilter("Tutar > 5");
        t.table->SetFiltered(true);
        using Codes = std::vector<std::string>;
        EXPECT_EQ(t.Codes(), (Codes{"B", "C", "D"})) << how;
        EXPECT_EQ(t.table->RecordCount(), 3) << how;
        // The calculation changes for every record at once: the filter follows.
        rate = 3;
        t.table->Refresh();
        EXPECT_EQ(t.Codes(), (Codes{"A", "B", "C", "D"})) << how;
        EXPECT_EQ(t.table->RecordCount(), 4) << how;
        rate = 1;
        t.table->SetFiltered(false);
        EXPECT_TRUE(t.table->FindFirst()) << how;
        EXPECT_EQ(t.cins->AsString(), "B") << how;
        EXPECT_TRUE(t.table->FindLast()) << how;
        EXPECT_EQ(t.cins->AsString(), "D") << how;
    }
}

TEST(MemTableMore, OnFilterRecordHidesRecordsFromNavigationCountsAndLocate) {
    LineTable t;
    t.table->Open();
    for (int i = 1; i <= 6; ++i)
        t.AppendLine("K" + std::to_string(i), i);
    t.table->SetOnFilterRecord(
        [&](TDataSet*, bool& accept) { accept = static_cast<int>(t.miktar->AsFloat()) % 2 == 0; });
    EXPECT_EQ(t.table->RecordCount(), 6);  // not filtered until Filtered is set
    t.table->SetFiltered(true);
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"K2", "K4", "K6"}));
    EXPECT_EQ(t.table->RecordCount(), 3);
    t.GoTo("K4");
    EXPECT_EQ(t.table->RecNo(), 2);
    t.table->SetRecNo(3);
    EXPECT_EQ(t.cins->AsString(), "K6");
    EXPECT_FALSE(t.table->Locate("Cins", Variant("K3"), TLocateOptions{}));
    EXPECT_TRUE(t.table->Locate("Cins", Variant("K2"), TLocateOptions{}));
    t.table->Last();
    EXPECT_EQ(t.cins->AsString(), "K6");
    t.table->SetFiltered(false);
    EXPECT_EQ(t.table->RecordCount(), 6);
}

}  // namespace

namespace {

// Lines Sr 0..59 with Miktar Sr % 11, another table on the same store, and a plain model of what
// the filter "Miktar > threshold" (and a range of Sr, when one is set) lets through.
struct WalkCountTable {
    LineTable t, other;
    std::map<int, double> rows;  // Sr -> Miktar
    double threshold = 5;
    bool ranged = false;
    int low = 0, high = 0;

    WalkCountTable() {
        t.table->SetAttachMaxCount(2);
        other.table->SetAttachedTo(t.table);
        t.table->Open();
        other.table->Open();
        for (int sr = 0; sr < 60; ++sr)
            Add(t, sr, sr % 11);
        t.table->AddIndex("BySr", "Sr", TIndexOptions{});
        t.table->SetFilter("Miktar > 5");
        t.table->SetFiltered(true);
    }
    void Add(LineTable& through, int sr, double miktar) {
        through.table->Append();
        through.sr->SetAsInteger(sr);
        through.miktar->SetAsFloat(miktar);
        through.table->Post();
        rows[sr] = miktar;
    }
    int ModelCount() const {
        int n = 0;
        for (const auto& [sr, miktar] : rows)
            n += miktar > threshold && (!ranged || (sr >= low && sr <= high));
        return n;
    }
    // Walks on to the end; returns how many records it went through.
    int WalkToEnd() {
        int n = 0;
        for (; !t.table->Eof(); t.table->Next())
            ++n;
        return n;
    }
    // The null byte of Miktar in the stored record at a position of the order shown.
    uint8_t& MiktarByteAt(int position) {
        return t.table->StoredAt(position)->Data[t.table->Store().FieldDataOffset(t.miktar->FieldNo(), 0)];
    }
};

// A walk from the first record to the end under a filter keeps the count it saw: a RecordCount
// right after it is the walk's, not a count of its own (a stored value changed behind the
// table's back, which a count would see, shows which). A walk that stops short of the end, or
// does not start at the first record, keeps nothing.
TEST(MemTableFilter, AWalkToTheEndKeepsTheCountItSaw) {
    struct Case {
        const char* name;
        std::function<void(WalkCountTable&)> walk;
        bool kept;
    };
    const Case cases[] = {
        {"first to the end", [](WalkCountTable& w) { w.t.table->First(), w.WalkToEnd(); }, true},
        {"first to the end, by FindFirst and FindNext",
         [](WalkCountTable& w) {
             for (bool found = w.t.table->FindFirst(); found; found = w.t.table->FindNext()) {
             }
         },
         false},
        {"first, stopped short",
         [](WalkCountTable& w) {
             w.t.table->First();
             for (int i = 0; i < 5; ++i)
                 w.t.table->Next();
         },
         false},
        {"from the last record back and forth",
         [](WalkCountTable& w) {
             w.t.table->Last();
             w.t.table->Prior();
             w.t.table->Prior();
             w.WalkToEnd();
         },
         false},
        {"first, a step back on the way, to the end",
         [](WalkCountTable& w) {
             w.t.table->First();
             for (int i = 0; i < 5; ++i)
                 w.t.table->Next();
             w.t.table->Prior();
             w.WalkToEnd();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WalkCountTable w;
        const int count = w.ModelCount();
        c.walk(w);
        // An accepted record's Miktar made null without the store's knowledge: a count sees one
        // record fewer.
        int position = 0;
        while (w.t.table->StoredAt(position)->Data == nullptr || w.rows[position] <= w.threshold)
            ++position;
        uint8_t& nullByte = w.MiktarByteAt(position);
        const uint8_t saved = nullByte;
        nullByte = 0;
        EXPECT_EQ(w.t.table->RecordCount(), c.kept ? count : count - 1);
        nullByte = saved;
    }
}

// Whatever changes the records, the filter, the range or the order after such a walk, or while
// it goes, the count is the model's.
TEST(MemTableFilter, AWalksCountGoesWithAnyChange) {
    struct Case {
        const char* name;
        std::function<void(WalkCountTable&)> change;
    };
    const Case cases[] = {
        {"an edit through the table",
         [](WalkCountTable& w) {
             ASSERT_TRUE(w.t.table->Locate("Sr", Variant(6), TLocateOptions{}));
             w.t.table->Edit();
             w.t.miktar->SetAsFloat(0);
             w.t.table->Post();
             w.rows[6] = 0;
         }},
        {"an append through the table", [](WalkCountTable& w) { w.Add(w.t, 100, 9); }},
        {"a delete through the table",
         [](WalkCountTable& w) {
             ASSERT_TRUE(w.t.table->Locate("Sr", Variant(7), TLocateOptions{}));
             w.t.table->Delete();
             w.rows.erase(7);
         }},
        {"an append through the other table", [](WalkCountTable& w) { w.Add(w.other, 101, 8); }},
        {"an edit through the other table, of a record the walk has passed",
         [](WalkCountTable& w) {
             ASSERT_TRUE(w.other.table->Locate("Sr", Variant(9), TLocateOptions{}));
             w.other.table->Edit();
             w.other.miktar->SetAsFloat(2);
             w.other.table->Post();
             w.rows[9] = 2;
         }},
        {"a delete through the other table, of a record the walk has passed",
         [](WalkCountTable& w) {
             ASSERT_TRUE(w.other.table->Locate("Sr", Variant(7), TLocateOptions{}));
             w.other.table->Delete();
             w.rows.erase(7);
         }},
        {"an edit through the other table on another thread",
         [](WalkCountTable& w) {
             std::thread([&] {
                 w.other.table->First();
                 while (!w.other.table->Eof() && w.other.sr->AsInteger() != 8)
                     w.other.table->Next();
                 w.other.table->Edit();
                 w.other.miktar->SetAsFloat(1);
                 w.other.table->Post();
             }).join();
             w.rows[8] = 1;
         }},
        {"another filter",
         [](WalkCountTable& w) {
             w.t.table->SetFilter("Miktar > 3");
             w.threshold = 3;
         }},
        {"the filter off and on",
         [](WalkCountTable& w) {
             w.t.table->SetFiltered(false);
             w.t.table->SetFiltered(true);
         }},
        {"a range",
         [](WalkCountTable& w) {
             w.t.table->SetIndexName("BySr");
             w.t.table->SetRange({Variant(10)}, {Variant(40)});
             w.ranged = true;
             w.low = 10;
             w.high = 40;
         }},
        {"a range set and cancelled",
         [](WalkCountTable& w) {
             w.t.table->SetIndexName("BySr");
             w.t.table->SetRange({Variant(10)}, {Variant(40)});
             w.t.table->CancelRange();
         }},
        {"another order", [](WalkCountTable& w) { w.t.table->SetIndexFieldNames("Miktar"); }},
    };
    for (const Case& c : cases) {
        for (const bool midway : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (midway ? ", halfway through the walk" : ", after the walk"));
            WalkCountTable w;
            w.t.table->First();
            for (int i = 0; midway && i < 10; ++i)
                w.t.table->Next();
            if (midway) c.change(w);
            w.WalkToEnd();
            if (!midway) c.change(w);
            EXPECT_EQ(w.t.table->RecordCount(), w.ModelCount());
            // And the next walk to the end keeps the count that holds now.
            w.t.table->First();
            EXPECT_EQ(w.WalkToEnd(), w.ModelCount());
            EXPECT_EQ(w.t.table->RecordCount(), w.ModelCount());
            w.other.table->Close();
        }
    }
}

}  // namespace
