// The moving-average walk as histories of movements, each with the cost and stock it ends on,
// for the invoice's rules and for the inventory's and stock card's differences.
#include <gtest/gtest.h>

#include <vector>

#include "business/moving_average.h"

namespace {

StockMovement M(int ftp, double quantity, double price, double discount = 0, double rate = 1,
                const char* number = "")
{
    return StockMovement{ftp, quantity, price, discount, rate, number};
}

struct History {
    const char* name;
    std::vector<StockMovement> lines;
    double cost;
    double stock;
};

class ReferenceWalk : public ::testing::TestWithParam<History> {};

TEST_P(ReferenceWalk, EndsOnTheCostAndStock)
{
    MovingAverageWalk walk(ReferenceWalkRules());
    for (const StockMovement& line : GetParam().lines)
        walk.Apply(line);
    EXPECT_NEAR(walk.Cost(), GetParam().cost, 1e-9);
    EXPECT_NEAR(walk.Stock(), GetParam().stock, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Histories, ReferenceWalk,
    ::testing::Values(
        History{"TwoPurchasesThenASale", {M(2, 10, 5), M(2, 10, 7), M(5, 5, 99)}, 6, 15},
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

TEST(MovingAverage, MarkupByProductType)
{
    EXPECT_DOUBLE_EQ(CostMarkup(0), 1);
    EXPECT_DOUBLE_EQ(CostMarkup(1), 1);
    EXPECT_DOUBLE_EQ(CostMarkup(2), 1.25);
    EXPECT_DOUBLE_EQ(CostMarkup(3), 1.05);
    EXPECT_DOUBLE_EQ(CostMarkup(4), 1);
}

TEST(MovingAverage, InventoryValuesInTheHomeCurrencyAndNamesTheFirstNegativeDocument)
{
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

TEST(MovingAverage, StockCardZeroesTheCostAfterANegativeBalance)
{
    MovingAverageWalk walk(StockCardWalkRules());
    walk.Apply(M(2, 2, 5));
    walk.Apply(M(5, 3, 1, 0, 1, "S-1"));
    walk.Apply(M(2, 4, 7));
    EXPECT_TRUE(walk.Flagged());
    EXPECT_DOUBLE_EQ(walk.Cost(), 0);
    EXPECT_DOUBLE_EQ(walk.Stock(), 3);
}

TEST(MovingAverage, InventoryLeavesAStarvedOutLineAloneWhereTheInvoiceResets)
{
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

TEST_P(InventoryAndCard, EndOnTheirOwnCost)
{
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
