/*
 * Exercises the rank score tracker against a fixture whose clock is a plain field the tests move
 * forward, so days pass without waiting. Trackers are built fresh from the fixture to simulate a
 * new start on a later day. The rank file is written and read through the tracker's own encode and
 * decode helpers, and, for hand-edited content, through a local XOR and Base64 encoder. The tests
 * check points per event, the daily streak bonus, decay over idle days, rejection of unreadable
 * files, signals, saturation at the int64 limit, and a save that fails.
 */
#include "core/VantorelScoreTracker.h"
#include "platform/SupportPaths.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <filesystem>

using namespace vantorel;
using Stats = VantorelScoreTracker::ScoreStats;

namespace {

// One calendar day, added to the fixture clock to move to the next streak or decay day.
constexpr auto kDay = std::chrono::hours(24);
// 2024-03-10 12:00:00 UTC; the tests run with TZ=UTC.
const TimePoint kNoon = Clock::from_time_t(1710072000);

struct Fixture {
    test::TempHome home;
    // Every tracker made by this fixture reads this field through its clock, so changing it moves
    // the time for trackers made later.
    TimePoint now = kNoon;

    VantorelScoreTracker::Options options() {
        VantorelScoreTracker::Options o;
        // Captures the fixture by pointer, so the fixture must outlive every tracker built from
        // these options.
        o.clock = [this] { return now; };
        return o;
    }
    std::unique_ptr<VantorelScoreTracker> make() {
        return std::make_unique<VantorelScoreTracker>(options());
    }
    void writeStats(const Stats& stats) {
        test::writeFile(
            SupportPaths::rankPath(),
            VantorelScoreTracker::encodeStats(stats, VantorelScoreTracker::kDefaultScrambleKey));
    }
    std::optional<Stats> fileStats() {
        return VantorelScoreTracker::decodeStats(test::readFile(SupportPaths::rankPath()),
                                                 VantorelScoreTracker::kDefaultScrambleKey);
    }
    // Date text for the day `offset` days from the current fixture time, for example -1 for
    // "2024-03-09" at kNoon.
    std::string day(int offset) { return VantorelScoreTracker::dayText(now + offset * kDay); }
};

// What a hand-edited file holds: JSON scrambled with the key (none: plain), in Base64.
std::string fileText(const std::string& json, const std::string& key) {
    std::string bytes = json;
    // Repeats the key over the bytes, so byte i uses key[i % size]; an empty key leaves the JSON
    // unscrambled.
    for (size_t i = 0; !key.empty() && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ key[i % key.size()]);
    gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string out = text;
    g_free(text);
    return out;
}

} // namespace

TEST(VantorelScoreTracker, FirstStartCreditsSessionAndLaunchAndSavesTheStreakDay) {
    Fixture f;
    auto tracker = f.make();
    EXPECT_EQ(tracker->currentTier().name, "Spark");
    EXPECT_FALSE(std::filesystem::exists(SupportPaths::rankPath())) << "first check writes nothing";
    tracker->recordSessionCreated();
    tracker->recordAppLaunch();

    const Stats& s = tracker->stats();
    // A new session is worth 5 and a launch 3: 5 + 3 = 8.
    EXPECT_EQ(s.totalScore, 8);
    EXPECT_EQ(tracker->score(), 8);
    EXPECT_EQ(s.appLaunches, 1);
    EXPECT_EQ(s.sessionsCreated, 1);
    EXPECT_EQ(s.streak, 1);
    EXPECT_EQ(s.lastStreakDate, "2024-03-10");
    EXPECT_EQ(s.lastDecayDate, "2024-03-10");
    EXPECT_EQ(f.fileStats(), s) << "the streak day reaches the file at once";

    tracker->recordCCTabOpened();
    EXPECT_EQ(tracker->stats().ccTabsOpened, 1);
    // Opening a Claude Code tab adds 10, so the saved total goes from 8 to 18.
    EXPECT_EQ(f.fileStats()->totalScore, 18);
}

TEST(VantorelScoreTracker, DailyStreakGrowsToItsCapAndRestartsAfterAGap) {
    Fixture f;
    f.make()->recordAppLaunch();
    // Each later launch: 3 points plus the streak bonus of the new streak.
    const int64_t expectedGain[] = {3 + 10, 3 + 15, 3 + 20, 3 + 25, 3 + 25};
    int64_t total = 3;
    for (int64_t gain : expectedGain) {
        f.now += kDay;
        auto tracker = f.make();
        EXPECT_EQ(tracker->score(), total) << "one idle day costs nothing";
        tracker->recordAppLaunch();
        total += gain;
        EXPECT_EQ(tracker->score(), total);
        tracker->recordAppLaunch(); // a second launch the same day adds no bonus
        total += 3;
        EXPECT_EQ(tracker->score(), total);
    }
    // The first launch plus five later days in a row makes a streak of 6.
    EXPECT_EQ(f.fileStats()->streak, 6);

    // A gap of three days breaks the streak, so the launch starts it again at 1 and earns no
    // bonus.
    f.now += 3 * kDay;
    auto tracker = f.make();
    tracker->recordAppLaunch();
    EXPECT_EQ(tracker->stats().streak, 1);
    EXPECT_EQ(tracker->score(), total - 30 + 3) << "decay for three days, no streak bonus";
}

TEST(VantorelScoreTracker, DecayByDaysSinceTheLastCheck) {
    struct Case {
        int daysAgo; // negative: a day in the future (clock set back)
        int64_t total;
        int64_t expected;
        bool written;
    } cases[] = {
        {1, 200, 200, true}, {2, 200, 185, true}, {3, 200, 170, true},  {11, 200, 50, true},
        {20, 200, 50, true}, {5, 40, 0, true},    {-3, 200, 200, true}, {0, 200, 200, false},
    };
    // The cases fit a loss of 15 per day after the first, capped at 150 and floored at 0: two days
    // cost 15, eleven cost 150, and 40 minus 60 gives 0. A date in the future resets the decay
    // date without any loss.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.daysAgo);
        Fixture f;
        Stats seeded;
        seeded.totalScore = c.total;
        seeded.lastDecayDate = f.day(-c.daysAgo);
        seeded.lastActive = -1; // sets this file apart from anything the tracker writes
        f.writeStats(seeded);
        auto tracker = f.make();
        EXPECT_EQ(tracker->score(), c.expected);
        EXPECT_EQ(tracker->stats().lastDecayDate, f.day(0));
        const Stats onDisk = *f.fileStats();
        // Only the same-day case leaves the seeded file untouched; every other case rewrites it.
        EXPECT_EQ(onDisk == seeded, !c.written);
        EXPECT_EQ(onDisk.totalScore, c.expected);
    }
}

TEST(VantorelScoreTracker, UnreadableFilesStartFromZeroAndAreReplaced) {
    const std::string key = VantorelScoreTracker::kDefaultScrambleKey;
    Stats good;
    good.totalScore = 500;
    const std::string valid = VantorelScoreTracker::encodeStats(good, key);
    // The decoder rejects all of these: bad Base64, a trailing newline, a truncated string, the
    // wrong key, unscrambled JSON, a score stored as a string, and an empty file.
    const std::string cases[] = {
        "not base64!",
        valid + "\n",
        valid.substr(0, valid.size() - 4),
        VantorelScoreTracker::encodeStats(good, "another-key-17chr"),
        fileText(R"({"totalScore":500})", ""),
        fileText(R"({"totalScore":"500"})", key),
        "",
    };
    for (const auto& content : cases) {
        SCOPED_TRACE(content);
        Fixture f;
        test::writeFile(SupportPaths::rankPath(), content);
        auto tracker = f.make();
        EXPECT_EQ(tracker->score(), 0);
        tracker->recordSessionCreated();
        // 5 means the unreadable content was discarded and replaced by a file holding only the new
        // session.
        EXPECT_EQ(f.fileStats()->totalScore, 5);
    }
}

TEST(VantorelScoreTracker, ScramblingIsDeterministicAndRoundTrips) {
    Stats s;
    s.totalScore = 1234;
    s.todayDate = "2024-03-09";
    s.lastCharBonusAt = 77; // reserved counters survive
    s.lastActive = 731739600.25;
    const std::string key = VantorelScoreTracker::kDefaultScrambleKey;
    // The cross-key check below uses a second key of the same length.
    ASSERT_EQ(key.size(), 17u);
    EXPECT_EQ(VantorelScoreTracker::encodeStats(s, key), VantorelScoreTracker::encodeStats(s, key));
    EXPECT_EQ(VantorelScoreTracker::decodeStats(VantorelScoreTracker::encodeStats(s, key), key), s);

    // A tracker with another key (a setting) reads only its own files.
    Fixture f;
    f.writeStats(s);
    auto options = f.options();
    options.scrambleKey = "0123456789abcdefg";
    // A file scrambled with the default key does not decode under another key, so this tracker
    // starts from 0.
    EXPECT_EQ(VantorelScoreTracker(options).score(), 0);
    EXPECT_EQ(f.make()->score(), 1234);
}

TEST(VantorelScoreTracker, SignalsOnlyRealChangesAndSaturatesEditedCounters) {
    Fixture f;
    Stats seeded;
    seeded.totalScore = 295;
    seeded.lastDecayDate = f.day(0);
    f.writeStats(seeded);
    auto tracker = f.make();
    int scores = 0, tiers = 0;
    tracker->signalScoreChanged().connect([&](int64_t) { ++scores; });
    tracker->signalCurrentTierChanged().connect([&](const RankTier&) { ++tiers; });
    tracker->recordSessionCreated();
    // 295 + 5 = 300 moves the score into this tier, so the first session fires the tier signal and
    // the second does not.
    EXPECT_EQ(tracker->currentTier().displayName(), "Circuit III");
    tracker->recordSessionCreated();
    EXPECT_EQ(scores, 2);
    EXPECT_EQ(tiers, 1);

    // A launch on the next day would add 3 plus a bonus and push the streak up; both values stay
    // at INT64_MAX instead of wrapping.
    seeded.totalScore = INT64_MAX - 1;
    seeded.streak = INT64_MAX;
    seeded.lastStreakDate = f.day(-1);
    f.writeStats(seeded);
    auto edited = f.make();
    edited->recordAppLaunch();
    EXPECT_EQ(edited->score(), INT64_MAX);
    EXPECT_EQ(edited->stats().streak, INT64_MAX);
}

TEST(VantorelScoreTracker, FailedSaveIsLoggedAndKeepsCountersInMemory) {
    Fixture f;
    std::filesystem::create_directories(SupportPaths::rankPath()); // a folder in the way
    test::LogCapture logs;
    auto tracker = f.make();
    tracker->recordSessionCreated();
    EXPECT_EQ(tracker->score(), 5);
    ASSERT_FALSE(logs.messages().empty());
    // The first message must begin with this prefix.
    EXPECT_EQ(logs.messages()[0].rfind("Failed to save rank score: ", 0), 0u);
}
