// The moving-average walk as histories of movements, each with the cost and stock it ends on,
// for the invoice's rules and for the inventory's and stock card's differences.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "business/rules/moving_average.h"

namespace {

StockMovement M(int ftp, double quantity, double price, double discount = 0, double rate = 1, const char* number = "") {
    return StockMovement{ftp, quantity, price, discount, rate, number};
}

struct History {
    const char* name;
    std::vector<StockMovement> lines;
    double cost;
    double stock;
};

class ReferenceWalk : public ::testing::TestWithParam<History> {};

TEST_P(ReferenceWalk, EndsOnTheCostAndStock) {
    MovingAverageWalk walk(ReferenceWalkRules());
    for (const StockMovement& line : GetParam().lines)
        walk.Apply(line);
    EXPECT_NEAR(walk.Cost(), GetParam().cost, 1e-9);
    EXPECT_NEAR(walk.Stock(), GetParam().stock, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Histories, ReferenceWalk,
    ::testing::Values(History{"TwoPurchasesThenASale", {M(2, 10, 5), M(2, 10, 7), M(5, 5, 99)}, 6, 15},
                      History{"SaleFromNothingResetsForGood", {M(5, 3, 9), M(2, 10, 8)}, 0, 7},
                      History{"ReturnComesInAtTheAverage", {M(2, 10, 5), M(2, 10, 7), M(3, 2, 100)}, 6, 22},
                      History{"ReturnWithNoAverageAtItsOwnValue", {M(3, 2, 4)}, 4, 2},
                      History{"CostTransferAddsValueOnly", {M(2, 10, 6), M(9, 1, 20)}, 8, 10},
                      History{"PurchaseReturnLeavesAtItsOwnValue", {M(2, 10, 5), M(2, 10, 7), M(4, 10, 3)}, 9, 10},
                      History{"DiscountPercentLowersTheValue", {M(2, 10, 10, 10)}, 9, 10},
                      History{"WaybillAndHeaderCountForNothing", {M(2, 10, 5), M(6, 4, 1), M(17, 4, 1)}, 5, 10},
                      History{"RateIsNotReadByTheInvoiceWalk", {M(2, 10, 5, 0, 3)}, 5, 10},
                      History{"EmptiedByASaleKeepsItsAverageUntilTheNextOut", {M(2, 10, 5), M(5, 10, 1)}, 5, 0},
                      History{"OutOfAnEmptiedStockResets", {M(2, 10, 5), M(5, 10, 1), M(7, 1, 1)}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MovingAverage, MarkupByProductType) {
    EXPECT_DOUBLE_EQ(CostMarkup(0), 1);
    EXPECT_DOUBLE_EQ(CostMarkup(1), 1);
    EXPECT_DOUBLE_EQ(CostMarkup(2), 1.25);
    EXPECT_DOUBLE_EQ(CostMarkup(3), 1.05);
    EXPECT_DOUBLE_EQ(CostMarkup(4), 1);
}

TEST(MovingAverage, InventoryValuesInTheHomeCurrencyAndNamesTheFirstNegativeDocument) {
    MovingAverageWalk walk(InventoryWalkRules());
    walk.Apply(M(2, 10, 2, 0, 3));  // a foreign purchase at three times its price
    EXPECT_NEAR(static_cast<double>(walk.Average()), 6, 1e-12);
    walk.Apply(M(5, 12, 1, 0, 1, "S-9"));
    walk.Apply(M(5, 1, 1, 0, 1, "S-10"));
    EXPECT_TRUE(walk.Flagged());
    EXPECT_EQ(walk.FirstNegativeDocument(), "S-9");
    EXPECT_DOUBLE_EQ(walk.Stock(), -3);  // not cut at zero
    walk.Apply(M(2, 4, 7));
    // Later purchases rebuild the average from zero, and the inventory never zeroes it.
    EXPECT_DOUBLE_EQ(walk.Cost(), 7);
}

TEST(MovingAverage, StockCardZeroesTheCostAfterANegativeBalance) {
    MovingAverageWalk walk(StockCardWalkRules());
    walk.Apply(M(2, 2, 5));
    walk.Apply(M(5, 3, 1, 0, 1, "S-1"));
    walk.Apply(M(2, 4, 7));
    EXPECT_TRUE(walk.Flagged());
    EXPECT_DOUBLE_EQ(walk.Cost(), 0);
    EXPECT_DOUBLE_EQ(walk.Stock(), 3);
}

TEST(MovingAverage, InventoryLeavesAStarvedOutLineAloneWhereTheInvoiceResets) {
    // A cost transfer with no quantity gives worth but no stock: an out-line meets a quantity
    // at zero. The invoice's walk resets and flags; the inventory's leaves the worth.
    const std::vector<StockMovement> lines{M(9, 1, 5), M(5, 1, 1)};
    MovingAverageWalk invoice(ReferenceWalkRules());
    MovingAverageWalk inventory(InventoryWalkRules());
    for (const auto& l : lines) {
        invoice.Apply(l);
        inventory.Apply(l);
    }
    EXPECT_TRUE(invoice.Flagged());
    EXPECT_EQ(invoice.Worth(), 0);
    // The inventory's negative test still resets on the balance below zero.
    EXPECT_TRUE(inventory.Flagged());
}

}  // namespace

// Where the inventory and the card part: a sales return once an average below 0.0009 exists,
// and a final average below 0.0009.
struct InventoryCardCase {
    const char* name;
    std::vector<StockMovement> lines;
    double inventoryCost;
    double cardCost;
};

class InventoryAndCard : public ::testing::TestWithParam<InventoryCardCase> {};

TEST_P(InventoryAndCard, EndOnTheirOwnCost) {
    MovingAverageWalk inventory(InventoryWalkRules());
    MovingAverageWalk card(StockCardWalkRules());
    for (const StockMovement& line : GetParam().lines) {
        inventory.Apply(line);
        card.Apply(line);
    }
    EXPECT_NEAR(inventory.Cost(), GetParam().inventoryCost, 1e-12);
    EXPECT_NEAR(card.Cost(), GetParam().cardCost, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, InventoryAndCard,
    ::testing::Values(
        // 10 at 0.0005, then a return of 10 priced 0.1: the inventory takes it at the average.
        InventoryCardCase{"ReturnBelowTheCardsThreshold", {M(2, 10, 0.0005), M(3, 10, 0.1)}, 0.0005, 0.05025},
        InventoryCardCase{"TinyFinalAverage", {M(2, 10, 0.0005)}, 0.0005, 0},
        // Worth without quantity leaves the average alone until stock comes in.
        InventoryCardCase{"CostTransferBeforeStock", {M(9, 1, 30), M(2, 10, 5)}, 8, 8},
        InventoryCardCase{"CostTransferRaisesTheAverage", {M(2, 10, 5), M(9, 1, 30)}, 8, 8}),
    [](const auto& info) { return std::string(info.param.name); });

// A walk whose lines come without their numbers, given only for the line the walk names, ends
// as the walk that saw every number: random histories of every type (returns, costs, waybills,
// unknown types), zero and negative quantities and prices, discounts and rates, under the
// three rule sets. VELMO_WALK_NAMING_ROUNDS runs more histories by hand (default 2000).
namespace {

int NamingRounds() {
    const char* text = std::getenv("VELMO_WALK_NAMING_ROUNDS");
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 2000;
}

void ExpectSameWalk(const MovingAverageWalk& a, const MovingAverageWalk& b, int round) {
    EXPECT_EQ(a.Quantity(), b.Quantity()) << "round " << round;
    EXPECT_EQ(a.Worth(), b.Worth()) << "round " << round;
    EXPECT_EQ(a.Average(), b.Average()) << "round " << round;
    EXPECT_EQ(a.TotalIn(), b.TotalIn()) << "round " << round;
    EXPECT_EQ(a.TotalOut(), b.TotalOut()) << "round " << round;
    EXPECT_EQ(a.Flagged(), b.Flagged()) << "round " << round;
    EXPECT_EQ(a.FirstNegativeDocument(), b.FirstNegativeDocument()) << "round " << round;
    EXPECT_EQ(a.Cost(), b.Cost()) << "round " << round;
    EXPECT_EQ(a.Stock(), b.Stock()) << "round " << round;
}

TEST(MovingAverageNaming, NumbersReadOnlyWhenNamedGiveTheSameWalk) {
    const int types[] = {0, 1, 2, 3, 3, 4, 5, 5, 5, 6, 7, 9, 17, 11, -1};
    const double quantities[] = {0, 1, 2, 2.5, 10, 0.0005, 0.000001, -1, -3.25, 100, 7};
    const double prices[] = {0, 0.0005, 1, 4.75, 10, 99.99, -2, 1234.5678};
    const double discounts[] = {0, 0, 5, 12.5, 100, -10};
    const double rates[] = {1, 1, 0, 3.2, 0.5};
    const char* numbers[] = {"", "S-1", "A-9", "ÇĞİ-7", "Şubat ıöü", "E100"};
    const MovingAverageRules rules[] = {ReferenceWalkRules(), InventoryWalkRules(), StockCardWalkRules()};
    std::mt19937 random(1312);
    auto pick = [&](auto& values) { return values[random() % std::size(values)]; };
    int named = 0;
    for (int round = 0, rounds = NamingRounds(); round < rounds; ++round) {
        const MovingAverageRules& r = rules[round % 3];
        MovingAverageWalk everyNumber(r);
        MovingAverageWalk namedOnly(r);
        for (int i = 0, n = static_cast<int>(random() % 40); i < n; ++i) {
            StockMovement line{pick(types),     pick(quantities), pick(prices),
                               pick(discounts), pick(rates),      pick(numbers)};
            everyNumber.Apply(line);
            const std::string number = line.FatNo;
            line.FatNo.clear();
            namedOnly.Apply(line);
            if (namedOnly.NamedLastLine()) {
                namedOnly.NameFirstNegativeDocument(number);
                ++named;
            }
        }
        ExpectSameWalk(everyNumber, namedOnly, round);
        if (HasFailure()) return;
    }
    // The histories do reach the naming, not only the plain steps.
    EXPECT_GT(named, 0);
}

}  // namespace
