// The rank shown for a usage score: a tier record and the fixed table of sixteen tiers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

struct RankTier {
    std::string name;
    std::string division; // "IV" .. "I" ("I" highest) or empty
    int64_t minScore = 0;
    std::string color; // six lower-case hex digits, no "#"

    std::string displayName() const { return division.empty() ? name : name + " " + division; }

    friend bool operator==(const RankTier&, const RankTier&) = default;
};

namespace VantorelRanks {

// Sixteen rows in ascending order of minScore.
const std::vector<RankTier>& tiers();

// The highest tier the score reaches; the first tier for a negative score.
const RankTier& tier(int64_t score);
// The tier after the one reached; the first tier for a negative score; none at the top.
std::optional<RankTier> nextTier(int64_t score);
// How far the score has come from its tier towards the next, in [0, 1); 1 at the top
// and for a negative score.
double progress(int64_t score);

} // namespace VantorelRanks

} // namespace vantorel
