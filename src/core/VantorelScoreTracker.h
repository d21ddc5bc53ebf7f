// The usage score: credits for launches, sessions and Claude Code tabs, a daily
// streak, idle-day decay, and the scrambled ".rank" file that keeps the counters.
#pragma once

#include "core/RankTier.h"
#include "models/SessionTab.h"

#include <sigc++/signal.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vantorel {

class VantorelScoreTracker {
  public:
    // The persisted counters; reserved fields are only read and written back,
    // so values written by another version survive.
    struct ScoreStats {
        int64_t totalScore = 0;
        int64_t appLaunches = 0;
        int64_t sessionsCreated = 0;
        int64_t ccTabsOpened = 0;
        int64_t ccSessionsCompleted = 0;
        int64_t minutesActive = 0;
        double lastActive = 0; // seconds since 2001-01-01 00:00:00 UTC
        int64_t streak = 0;
        std::string lastStreakDate; // local "yyyy-MM-dd"; empty when never set
        std::string lastDecayDate;
        int64_t todayChars = 0;
        int64_t yesterdayChars = 0;
        std::string todayDate;
        int64_t lastCharBonusAt = 0;

        friend bool operator==(const ScoreStats&, const ScoreStats&) = default;
    };

    using ClockFunction = std::function<TimePoint()>;

    // Existing ".rank" files were scrambled with this key; changing it makes
    // them unreadable (they are then replaced by fresh counters).
    static constexpr const char* kDefaultScrambleKey = "vNt0r3L-rAnK-s4Lt";

    struct Options {
        ClockFunction clock = [] { return Clock::now(); };
        std::string scrambleKey = kDefaultScrambleKey;
        // Empty: the support folder's ".rank", located on every use.
        std::string filePath;
    };

    // Loads the file, then applies the decay for the days since the last check.
    VantorelScoreTracker();
    explicit VantorelScoreTracker(Options options);
    VantorelScoreTracker(const VantorelScoreTracker&) = delete;
    VantorelScoreTracker& operator=(const VantorelScoreTracker&) = delete;

    void recordAppLaunch();
    void recordSessionCreated();
    void recordCCTabOpened();

    int64_t score() const { return score_; }
    const RankTier& currentTier() const { return currentTier_; }
    const ScoreStats& stats() const { return stats_; }

    sigc::signal<void(int64_t)>& signalScoreChanged() { return scoreChanged_; }
    sigc::signal<void(const RankTier&)>& signalCurrentTierChanged() { return tierChanged_; }
    sigc::signal<void(const ScoreStats&)>& signalStatsChanged() { return statsChanged_; }

    // The file format, apart from I/O: compact JSON, exclusive-or with the
    // repeating key, standard Base64. Decoding is strict and yields nothing
    // for text that is not Base64, not scrambled JSON or lacks a key.
    static std::string encodeStats(const ScoreStats& stats, const std::string& key);
    static std::optional<ScoreStats> decodeStats(const std::string& text, const std::string& key);

    // The local calendar day of a moment, "yyyy-MM-dd".
    static std::string dayText(TimePoint moment);

  private:
    void addScore(int64_t points);
    void updateStreak();
    void applyDecay();
    void loadScore();
    void saveScore() const;
    std::string storePath() const;
    void changeStats(const std::function<void(ScoreStats&)>& change);
    void syncScore();

    Options options_;
    int64_t score_ = 0;
    RankTier currentTier_;
    ScoreStats stats_;
    sigc::signal<void(int64_t)> scoreChanged_;
    sigc::signal<void(const RankTier&)> tierChanged_;
    sigc::signal<void(const ScoreStats&)> statsChanged_;
};

} // namespace vantorel
