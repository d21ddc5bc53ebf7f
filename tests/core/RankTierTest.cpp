/*
 * Checks the rank table in `VantorelRanks` and the lookups built on it. `tier` maps a score to its
 * band, `nextTier` gives the band above it, and `progress` gives the fraction of the way from the
 * current band's `minScore` to the next one's.
 */
#include "core/RankTier.h"

#include <gtest/gtest.h>

using namespace vantorel;

TEST(RankTier, TableAscendsFromSparkToPinnacle) {
    const auto& table = VantorelRanks::tiers();
    ASSERT_EQ(table.size(), 16u);
    // Strictly ascending minimum scores keep each score inside exactly one band.
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].minScore, table[i].minScore) << i;
    EXPECT_EQ(table.front().displayName(), "Spark");
    EXPECT_EQ(table[1].displayName(), "Circuit III");
    // Equality compares name, numeral, minimum score and colour; the next check differs only in
    // colour.
    EXPECT_EQ(table[7], (RankTier{"Architect", "IV", 1800, "60a5fa"}));
    EXPECT_EQ(table.back().displayName(), "Pinnacle");
    EXPECT_FALSE(
        (RankTier{"Titan", "I", 4100, "f59e0b"} == RankTier{"Titan", "I", 4100, "ef4444"}));
}

// Example: 400 is in Circuit III (from 300) with Circuit II at 500, so progress is 100/200 = 0.5.
// The top band and negative scores both give 1.0; for a negative score the next tier is reported
// as Spark itself.
TEST(RankTier, LookupsAtTheBoundaries) {
    struct Case {
        int64_t score;
        const char* tier;
        const char* next; // "" when none
        double progress;
    } cases[] = {
        {0, "Spark", "Circuit III", 0.0},
        {299, "Spark", "Circuit III", 299.0 / 300},
        {300, "Circuit III", "Circuit II", 0.0},
        {400, "Circuit III", "Circuit II", 0.5},
        {3699, "Titan III", "Titan II", 399.0 / 400},
        {4499, "Titan I", "Pinnacle", 399.0 / 400},
        {4500, "Pinnacle", "", 1.0},
        {INT64_MAX, "Pinnacle", "", 1.0},
        {-1, "Spark", "Spark", 1.0},
        {INT64_MIN, "Spark", "Spark", 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(VantorelRanks::tier(c.score).displayName(), c.tier);
        const auto next = VantorelRanks::nextTier(c.score);
        EXPECT_EQ(next ? next->displayName() : "", c.next);
        EXPECT_DOUBLE_EQ(VantorelRanks::progress(c.score), c.progress);
    }
}
