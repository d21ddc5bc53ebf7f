// The tier table and the score lookups over it.
#include "core/RankTier.h"

namespace vantorel::VantorelRanks {

namespace {

// Index of the last row whose minimum the score reaches; -1 when none does.
long reachedIndex(int64_t score) {
    const auto& table = tiers();
    long found = -1;
    // The loop stops at the first row above the score, which depends on ascending minScore: score
    // 950 passes rows 0 to 4 (minimum 900) and stops at 1200, giving index 4.
    for (size_t i = 0; i < table.size() && table[i].minScore <= score; ++i)
        found = static_cast<long>(i);
    return found;
}

} // namespace

const std::vector<RankTier>& tiers() {
    // Built once on first call and shared by every lookup; its order is what reachedIndex relies
    // on.
    static const std::vector<RankTier> table = {
        {"Spark", "", 0, "6b7280"},           {"Circuit", "III", 300, "a78bfa"},
        {"Circuit", "II", 500, "a78bfa"},     {"Circuit", "I", 700, "a78bfa"},
        {"Hacker", "III", 900, "34d399"},     {"Hacker", "II", 1200, "34d399"},
        {"Hacker", "I", 1500, "34d399"},      {"Architect", "IV", 1800, "60a5fa"},
        {"Architect", "III", 2100, "60a5fa"}, {"Architect", "II", 2400, "60a5fa"},
        {"Architect", "I", 2700, "60a5fa"},   {"Titan", "IV", 3000, "f59e0b"},
        {"Titan", "III", 3300, "f59e0b"},     {"Titan", "II", 3700, "f59e0b"},
        {"Titan", "I", 4100, "f59e0b"},       {"Pinnacle", "", 4500, "ef4444"},
    };
    return table;
}

const RankTier& tier(int64_t score) {
    const long index = reachedIndex(score);
    // The first row's minimum is 0, so -1 comes only from a negative score, which is clamped to
    // row 0.
    return tiers()[index < 0 ? 0 : static_cast<size_t>(index)];
}

std::optional<RankTier> nextTier(int64_t score) {
    const long index = reachedIndex(score);
    // A negative score reaches no row, so the first tier counts as the next one.
    if (index < 0)
        return tiers().front();
    if (static_cast<size_t>(index) + 1 >= tiers().size())
        return std::nullopt;
    return tiers()[static_cast<size_t>(index) + 1];
}

double progress(int64_t score) {
    const RankTier& current = tier(score);
    const auto next = nextTier(score);
    if (!next)
        return 1.0;
    // Score 950 sits in Hacker III (900) with Hacker II (1200) next: (950 − 900) / 300 ≈ 0.167.
    const int64_t span = next->minScore - current.minScore;
    // A negative score gets Spark as both tier and next tier, so span is 0 and the result is 1.
    if (span <= 0)
        return 1.0;
    return static_cast<double>(score - current.minScore) / static_cast<double>(span);
}

} // namespace vantorel::VantorelRanks
