// A sort keeps the record the table shows: the switch to the new order takes the place the
// sort noted while writing the order, where it would otherwise scan the order for the record.
// Both must give the same record and RecNo, whatever the order and wherever the record lands;
// a handler that hears the search's progress still sees the scan.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/env_rounds.h"
#include "tests/memtable/line_table.h"

namespace {

TEST(SortLanding, TheShownRecordStaysShownWhereverTheSortPutsIt) {
    const int rounds = RoundsFromEnv("VELMO_SORT_LANDING_ROUNDS", 24);
    std::mt19937 random(20261215);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::vector<std::string> pieces = {"a", "B", "ç", "Ç", "İ", "ı", "I",         "i",           "ş",
                                             "Ğ", "ö", "z", "-", "7", "é", "I\xCC\x87", "\xE2\x82\xAC"};
    const TwynMemTableCompareOptions options[] = {0, mtcoDescending, mtcoCaseInsensitive, mtcoIgnoreLocale};
    for (int round = 0; round < rounds; ++round) {
        LineTable t;
        t.table->SetLocaleID(round % 3 == 2 ? 1033 : 1055);
        t.table->Open();
        // Past the size from which a sort goes by keys, and a few below it.
        const int n = round % 4 == 3 ? 10 + below(50) : 65 + below(400);
        for (int i = 0; i < n; ++i) {
            t.table->Append();
            t.sr->SetAsInteger(i + 1);
            const int k = below(12);
            if (k == 0) {
                t.cins->Clear();
            } else {
                std::string code;
                for (int m = 0; m < k - 1; ++m)
                    code += pieces[static_cast<size_t>(below(static_cast<int>(pieces.size())))];
                t.cins->SetAsString(code);
            }
            t.table->Post();
        }
        std::vector<std::pair<int, TwynProgressCode>> heard;
        const bool listening = round % 5 == 4;
        if (listening) {
            t.table->ProgressFlags = t.table->ProgressFlags | ProgressBit(mtpcSearch);
            t.table->OnProgress = [&](TDataSet*, int percent, TwynProgressCode code) {
                heard.emplace_back(percent, code);
            };
        }
        for (int sort = 0; sort < 3; ++sort) {
            t.table->SetRecNo(1 + below(n));
            const int shown = t.sr->AsInteger();
            heard.clear();
            t.table->SortOn(sort == 2 ? "Cins;Sr" : "Cins", options[below(4)]);
            const int recNo = t.table->RecNo();
            ASSERT_EQ(t.sr->AsInteger(), shown) << "round " << round << " sort " << sort;
            std::vector<int> order;
            t.table->First();
            while (!t.table->Eof()) {
                order.push_back(t.sr->AsInteger());
                t.table->Next();
            }
            ASSERT_EQ(static_cast<int>(order.size()), n);
            ASSERT_GE(recNo, 1);
            ASSERT_EQ(order[static_cast<size_t>(recNo - 1)], shown) << "round " << round << " sort " << sort;
            // The scan reports its progress from the start of the order: a listener still gets it.
            if (listening && recNo > 1) {
                bool searched = false;
                for (const auto& [percent, code] : heard)
                    searched = searched || code == mtpcSearch;
                EXPECT_TRUE(searched) << "round " << round << " sort " << sort;
            }
        }
    }
}

}  // namespace
