// The typed edit's services without a window: range lists, the lookup list's matching and
// choosing, and the saved text and history in an INI file or the settings store.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editctl/lookup_list.h"
#include "editctl/persistence.h"
#include "editctl/range_list.h"
#include "platform/rtl/inifiles.h"

namespace {

using editctl::TLookupSettings;
using editctl::TRangeList;

// Copies the list's values out in the order the list keeps them, so a whole list can be compared
// with one EXPECT_EQ.
std::vector<std::int32_t> Values(const TRangeList& list) { return list.Values(); }

// Each case checks the boolean StrToList returns, true only when every item was read, and the
// values kept. Values keep the order of first appearance and a repeated one is kept once, so
// "5,5,4-6" gives 5, 4, 6. A reversed range such as "3-1" adds nothing yet still counts as read. A
// bad item is skipped while the good ones around it stay.
TEST(RangeList, ReadsItemsAndRanges) {
    struct Case {
        const char* text;
        std::vector<std::int32_t> values;
        bool whole;
    };
    const Case cases[] = {
        {"1-3,5;7", {1, 2, 3, 5, 7}, true},
        {"3-1", {}, true},
        {"1,x", {1}, false},
        {"", {}, true},
        {"5,5,4-6", {5, 4, 6}, true},  // no value twice
        {" 7; 8", {7, 8}, true},       // blanks before a number are allowed
        {"7 ,8", {8}, false},          // a blank after it is not
        {"-5,2", {2}, false},          // no negative numbers
        {"1,,2", {1, 2}, false},       // an empty item
        {"1-2-3", {}, false},
        {"$A,0x10", {10, 16}, true},  // the integer reading's hex forms
        {"99999999999", {}, false},
        {"1-2000000000", {}, false},  // refused at once, not filled
        {"0-99999,100000", {}, true},
    };
    for (const Case& c : cases) {
        TRangeList list;
        EXPECT_EQ(list.StrToList(c.text), c.whole) << c.text;
        // This range expands to 100001 values, too many to spell out, so only the count and the
        // last value are checked; "1-2000000000" above is refused as a whole instead.
        if (std::string(c.text) == "0-99999,100000") {
            EXPECT_EQ(list.Count(), 100001);
            EXPECT_TRUE(list.InList(100000));
            continue;
        }
        EXPECT_EQ(Values(list), c.values) << c.text;
    }
}

// RangeListText sorts the values and joins each run of consecutive numbers into "a-b", so {5, 1,
// 2, 3, 9, 10} gives 1-3, then 5 alone, then 9-10. A run of two still uses a dash, and the last
// case checks that a run ending at the int32 maximum is closed properly.
TEST(RangeList, TextOfAList) {
    struct Case {
        std::vector<std::int32_t> values;
        const char* text;
    };
    const Case cases[] = {
        {{5, 1, 2, 3, 9, 10}, "1-3,5,9-10"},
        {{}, ""},
        {{4}, "4"},
        {{2, 1}, "1-2"},
        {{2147483647, 2147483646, 0}, "0,2147483646-2147483647"},
    };
    for (const Case& c : cases) {
        TRangeList list;
        for (std::int32_t v : c.values)
            list.Add(v);
        EXPECT_EQ(editctl::RangeListText(list), c.text);
    }
}

// Add returns the value's index, and for a value already present the existing index.
// AddMultiple(8, 3) covers 8, 9 and 10; 9 is there already, so only 8 and 10 are appended, giving
// 7, 9, 8, 10. Delete takes an index, not a value, and throws std::out_of_range past the end. Show
// writes one value per line in list order.
TEST(RangeList, AddDeleteAndInList) {
    TRangeList list;
    EXPECT_EQ(list.Add(7), 0);
    EXPECT_EQ(list.Add(9), 1);
    EXPECT_EQ(list.Add(7), 0) << "a value already there answers its index";
    list.AddMultiple(8, 3);
    EXPECT_EQ(Values(list), (std::vector<std::int32_t>{7, 9, 8, 10}));
    list.Delete(0);
    EXPECT_FALSE(list.InList(7));
    EXPECT_TRUE(list.InList(10));
    EXPECT_THROW(list.Delete(4), std::out_of_range);
    EXPECT_EQ(list.Show(), "9\n8\n10\n");
}

// An enabled lookup list with mixed case and the Turkish dotted and dotless i, shared by the
// lookup tests; NumChars keeps its default.
TLookupSettings Tables() {
    TLookupSettings s;
    s.Enabled = true;
    s.DisplayList = {"Masa", "Makas", "Boya", "ırmak", "İnci", "iğne"};
    return s;
}

// Maps the indices LookupMatches returns back to display texts, keeping their order, which is the
// order the tests check.
std::vector<std::string> Shown(const TLookupSettings& s, const std::string& value) {
    std::vector<std::string> rows;
    for (int i : editctl::LookupMatches(s, value))
        rows.push_back(s.DisplayList[static_cast<size_t>(i)]);
    return rows;
}

// With the default NumChars one typed letter shows nothing and two do. Matches come back sorted by
// text, not in list order: "Masa" precedes "Makas" in the list but follows it in the result. Case
// folding follows Turkish rules, so "IR" finds "ırmak" but "ir" does not.
TEST(LookupList, MatchesFromNumCharsIgnoringCaseTheTurkishWay) {
    const TLookupSettings s = Tables();
    struct Case {
        const char* typed;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"m", {}},
        {"ma", {"Makas", "Masa"}},
        {"MA", {"Makas", "Masa"}},
        {"mas", {"Masa"}},
        {"bo", {"Boya"}},
        {"IR", {"ırmak"}},  // ı is the small I
        {"ir", {}},         // i is not
        {"in", {"İnci"}},   // İ is the capital i
        {"İĞ", {"iğne"}},
        {"xy", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(s, c.typed), c.rows) << c.typed;

    TLookupSettings exact = Tables();
    exact.CaseSensitive = true;
    EXPECT_EQ(Shown(exact, "ma"), std::vector<std::string>{});
    EXPECT_EQ(Shown(exact, "Ma"), (std::vector<std::string>{"Makas", "Masa"}));
    // SetNumChars ignores values below 1 and keeps the earlier 2; setting 1 then lets the single
    // letter "B" match.
    exact.SetNumChars(0);
    EXPECT_EQ(exact.NumChars, 2) << "below 1 is ignored";
    exact.SetNumChars(1);
    EXPECT_EQ(Shown(exact, "B"), std::vector<std::string>{"Boya"});
}

// Without Multi the chosen display text replaces the typed text. With Multi only the word after
// the last ";" is matched and replaced. In "Masa;bo" that word is "bo" at offset 5. "Masa;b"
// leaves the one-letter "b" below NumChars. A chosen entry is followed by ";". LookupEntryValue
// falls back to the display text when ValueList has no entry at that index.
TEST(LookupList, ChoosingWritesTheValueOrCompletesTheLastWord) {
    TLookupSettings s = Tables();
    s.ValueList = {"M-1", "M-2"};
    EXPECT_EQ(editctl::LookupEntryValue(s, 0), "M-1");
    EXPECT_EQ(editctl::LookupEntryValue(s, 2), "Boya") << "no value entry: the display text";
    EXPECT_EQ(editctl::LookupAppliedValue(s, "ma", "Masa"), "Masa");

    s.Multi = true;
    EXPECT_EQ(editctl::CurrentLookupWord(s, "Masa;bo").Text, "bo");
    EXPECT_EQ(editctl::CurrentLookupWord(s, "Masa;bo").Offset, 5);
    EXPECT_EQ(Shown(s, "Masa;bo"), std::vector<std::string>{"Boya"});
    EXPECT_EQ(Shown(s, "Masa;b"), std::vector<std::string>{});
    EXPECT_EQ(editctl::LookupAppliedValue(s, "Masa;bo", "Boya"), "Masa;Boya;");
    EXPECT_EQ(editctl::LookupAppliedValue(s, "bo", "Boya"), "Boya;");
}

// AddLookupHistory trims the value and refuses it when blank or already in DisplayList. So "Kalem"
// is appended once at the end, and " Boya" is refused as a copy of an entry from Tables.
TEST(LookupList, HistoryAddsATrimmedValueOnce) {
    TLookupSettings s = Tables();
    EXPECT_TRUE(editctl::AddLookupHistory(s, "  Kalem "));
    EXPECT_FALSE(editctl::AddLookupHistory(s, "Kalem"));
    EXPECT_FALSE(editctl::AddLookupHistory(s, " Boya"));
    EXPECT_FALSE(editctl::AddLookupHistory(s, "   "));
    EXPECT_EQ(std::count(s.DisplayList.begin(), s.DisplayList.end(), "Kalem"), 1);
    EXPECT_EQ(s.DisplayList.back(), "Kalem");
}

// With a page size of 4, PageDown from row 2 gives 6 and from row 8 stops at the last row, 9.
// PageUp from 7 gives 3 and from 4 gives 0. Up at the first row and Down at the last stay put.
TEST(LookupList, RowKeys) {
    using editctl::LookupKey;
    struct Case {
        int row, rows;
        LookupKey key;
        int after;
    };
    const Case cases[] = {
        {0, 10, LookupKey::Up, 0},       {9, 10, LookupKey::Down, 9},     {2, 10, LookupKey::Down, 3},
        {2, 10, LookupKey::PageDown, 6}, {8, 10, LookupKey::PageDown, 9}, {4, 10, LookupKey::PageUp, 0},
        {7, 10, LookupKey::PageUp, 3},   {5, 10, LookupKey::Home, 0},     {5, 10, LookupKey::End, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editctl::LookupRowAfterKey(c.row, c.rows, 4, c.key), c.after);
}

// Each test writes into a configuration folder of its own.
class Persistence : public testing::Test {
protected:
    // The folder name carries the process id and the test name so separate runs and tests do not
    // share files; XDG_CONFIG_HOME points at it so the code under test writes there.
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("velmo-editctl-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        // Kept so TearDown can restore the variable; when it was unset, old_ stays empty and
        // TearDown unsets it again.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    }
    void TearDown() override {
        if (old_.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
    std::string old_;
};

// With no Key the INI file sits in a folder named from the lowercased section under
// XDG_CONFIG_HOME, with the same name plus ".INI". Saving with a lookup list writes the count and
// 1-based LOOKUPDISPLn entries, and LOOKUPVALn only for indices ValueList has, so LOOKUPVAL2 is
// absent. Loading fills the list back only when History is set.
TEST_F(Persistence, TextAndHistoryComeBackFromTheIniFile) {
    editctl::TPersistence p;
    p.Enable = true;
    p.Section = "Fatura";
    EXPECT_EQ(editctl::PersistenceIniPath(p), (folder_ / "velmo-fatura" / "velmo-fatura.INI").string());
    EXPECT_FALSE(editctl::LoadPersistedText(p, "EdAra", nullptr)) << "nothing saved yet";

    TLookupSettings lookup;
    lookup.Enabled = true;
    lookup.History = true;
    lookup.DisplayList = {"Masa", "Boya"};
    lookup.ValueList = {"M"};
    editctl::SavePersistedText(p, "EdAra", "TL 5,00", &lookup);

    TIniFile ini(editctl::PersistenceIniPath(p));
    EXPECT_EQ(ini.ReadString("Fatura", "EdAra", ""), "TL 5,00");
    EXPECT_EQ(ini.ReadString("Fatura", "LOOKUPCOUNT", ""), "2");
    EXPECT_EQ(ini.ReadString("Fatura", "LOOKUPDISPL2", ""), "Boya");
    EXPECT_EQ(ini.ReadString("Fatura", "LOOKUPVAL1", ""), "M");
    EXPECT_FALSE(ini.ValueExists("Fatura", "LOOKUPVAL2"));

    TLookupSettings loaded;
    loaded.Enabled = true;
    loaded.History = true;
    EXPECT_EQ(editctl::LoadPersistedText(p, "EdAra", &loaded), "TL 5,00");
    EXPECT_EQ(loaded.DisplayList, (std::vector<std::string>{"Masa", "Boya"}));
    EXPECT_EQ(loaded.ValueList, std::vector<std::string>{"M"});
    TLookupSettings noHistory;
    noHistory.Enabled = true;
    editctl::LoadPersistedText(p, "EdAra", &noHistory);
    EXPECT_TRUE(noHistory.DisplayList.empty());

    // A set Key replaces the section-derived file name inside the same folder.
    editctl::TPersistence named = p;
    named.Key = "kutular.ini";
    editctl::SavePersistedText(named, "EdAra", "7", nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "velmo-fatura" / "kutular.ini"));
    EXPECT_EQ(editctl::LoadPersistedText(named, "EdAra", nullptr), "7");
}

// With plRegistry the text goes to the settings store under Key and Section; a name never saved
// reads back as false.
TEST_F(Persistence, TextComesBackFromTheSettingsStore) {
    editctl::TPersistence p;
    p.Enable = true;
    p.Location = editctl::plRegistry;
    p.Key = "\\software\\velmo\\kutular";
    p.Section = "Fatura";
    EXPECT_FALSE(editctl::LoadPersistedText(p, "EdAra", nullptr));
    editctl::SavePersistedText(p, "EdAra", "12", nullptr);
    EXPECT_EQ(editctl::LoadPersistedText(p, "EdAra", nullptr), "12");
    EXPECT_FALSE(editctl::LoadPersistedText(p, "Başka", nullptr));
}

}  // namespace
