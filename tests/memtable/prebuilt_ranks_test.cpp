// The rank tables made at build time: each must be, entry by entry, the table the collator it
// is taken for gives, and a collator that differs in anything the ranks depend on must not
// get one.
#include <gtest/gtest.h>

#include <unicode/ucol.h>

#include <memory>
#include <string>
#include <vector>

#include "memtable/collation.h"
#include "memtable/collation_ranks.h"
#include "platform/rtl/locale.h"

namespace {

struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};
using Collator = std::unique_ptr<UCollator, CollatorCloser>;

void ExpectSameRanks(const uint8_t* got, const TwynPrimaryRanks& built, const std::string& what) {
    for (char32_t c = 0; c < TwynPrimaryRanks::kLimit; ++c) {
        EXPECT_EQ(static_cast<int>(got[c]), static_cast<int>(built.Rank[c]))
            << what << ", U+" << std::hex << static_cast<int>(c);
    }
}

TEST(PrebuiltRanks, EachTableIsTheOneItsCollatorGives) {
    int turkish = 0;
    for (const TwynPrebuiltRanks* p = PrebuiltRanksBegin(); p != PrebuiltRanksEnd(); ++p) {
        const std::string what = std::string(p->LocaleName) + (p->CaseInsensitive ? " case-blind" : " case-sensitive");
        Collator collator(OpenTableCollator(p->LocaleName, p->CaseInsensitive));
        ASSERT_NE(collator, nullptr) << what;
        EXPECT_EQ(PrebuiltRanksFor(collator.get()), p) << what;
        ExpectSameRanks(p->Rank, *BuildPrimaryRanks(collator.get()), what);
        if (std::string(p->LocaleName) == "tr_TR") ++turkish;
    }
    // The program's own order, in both case modes, is what the tables are made for.
    EXPECT_EQ(turkish, 2);
}

// Each differs from a prebuilt collator in one thing its ranks may depend on.
struct Changed {
    const char* what;
    const char* locale;
    bool caseInsensitive;
    void (*change)(UCollator*);
};

void NoChange(UCollator*) {}
void Numeric(UCollator* c) {
    UErrorCode s = U_ZERO_ERROR;
    ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_ON, &s);
}
void Shifted(UCollator* c) {
    UErrorCode s = U_ZERO_ERROR;
    ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, &s);
}
void UpperFirst(UCollator* c) {
    UErrorCode s = U_ZERO_ERROR;
    ucol_setAttribute(c, UCOL_CASE_FIRST, UCOL_UPPER_FIRST, &s);
}
void DigitsAfterLetters(UCollator* c) {
    UErrorCode s = U_ZERO_ERROR;
    const int32_t codes[] = {USCRIPT_LATIN, UCOL_REORDER_CODE_DIGIT};
    ucol_setReorderCodes(c, codes, 2, &s);
}
void PrimaryOnly(UCollator* c) { ucol_setStrength(c, UCOL_PRIMARY); }

TEST(PrebuiltRanks, ACollatorUnlikeEveryTableBuildsItsOwn) {
    const std::vector<Changed> cases = {
        {"English", "en_US", false, NoChange},
        {"German", "de_DE", true, NoChange},
        {"the root order", "", false, NoChange},
        {"Azeri (other rules)", "az", false, NoChange},
        {"numeric digits", "tr_TR", false, Numeric},
        {"shifted punctuation", "tr_TR", false, Shifted},
        {"upper case first", "tr_TR", false, UpperFirst},
        {"digits after letters", "tr_TR", true, DigitsAfterLetters},
        {"primary strength", "tr_TR", false, PrimaryOnly},
    };
    for (const Changed& c : cases) {
        Collator collator(OpenTableCollator(c.locale, c.caseInsensitive));
        ASSERT_NE(collator, nullptr) << c.what;
        c.change(collator.get());
        EXPECT_EQ(PrebuiltRanksFor(collator.get()), nullptr) << c.what;
    }
    // Other rules, the same everything else.
    Collator turkish(OpenTableCollator("tr_TR", false));
    int32_t length = 0;
    const UChar* rules = ucol_getRules(turkish.get(), &length);
    std::u16string more(reinterpret_cast<const char16_t*>(rules), static_cast<size_t>(length));
    more += u"&z<w";
    UErrorCode status = U_ZERO_ERROR;
    Collator tailored(ucol_openRules(reinterpret_cast<const UChar*>(more.data()), static_cast<int32_t>(more.size()),
                                     UCOL_DEFAULT, UCOL_TERTIARY, nullptr, &status));
    ASSERT_TRUE(U_SUCCESS(status));
    EXPECT_EQ(PrebuiltRanksFor(tailored.get()), nullptr);
}

// What the sorts and searches get, by locale id and case mode, is the collator's own table,
// whether it came from the build or not.
TEST(PrebuiltRanks, TheRanksInUseAreTheCollatorsOwn) {
    // Put back even when an assertion below ends the test early: later tests read the user's locale.
    struct LocaleBack {
        std::string saved = FormatSettings.LocaleName;
        ~LocaleBack() { FormatSettings.LocaleName = saved; }
    } back;
    const std::string& savedLocale = back.saved;
    struct Id {
        int32_t id;
        const char* locale;  // for 1024: the user's locale
    };
    for (const Id& id :
         {Id{1055, "tr_TR"}, Id{1024, "tr_TR"}, Id{1033, "en_US"}, Id{1031, "de_DE"}, Id{1024, "en_GB"}}) {
        FormatSettings.LocaleName = id.id == 1024 ? id.locale : savedLocale;
        for (bool ci : {false, true}) {
            Collator collator(OpenTableCollator(id.locale, ci));
            ASSERT_NE(collator, nullptr);
            ExpectSameRanks(PrimaryRanksFor(id.id, ci).Rank, *BuildPrimaryRanks(collator.get()),
                            std::to_string(id.id) + " " + id.locale + (ci ? " case-blind" : ""));
        }
    }
}

}  // namespace
