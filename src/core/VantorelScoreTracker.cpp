// Score credits, streak and decay rules, and the scrambled ".rank" file.
#include "core/VantorelScoreTracker.h"

#include "base/VRLog.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"

#include <glib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <limits>

namespace vantorel {

namespace {

using json = nlohmann::json;

// Points per event: launch 3, new session 5, Claude Code tab 10; the streak bonus grows 5 per day
// up to 25; idle-day decay costs 15 per day up to 150.
constexpr int64_t kLaunchPoints = 3;
constexpr int64_t kSessionPoints = 5;
constexpr int64_t kClaudeTabPoints = 10;
constexpr int64_t kStreakStepPoints = 5;
constexpr int64_t kStreakMaxPoints = 25;
constexpr int64_t kDecayPointsPerDay = 15;
constexpr int64_t kDecayMaxPoints = 150;
constexpr auto kOneDay = std::chrono::seconds(86400);
// Seconds between 1970-01-01 and 2001-01-01, the epoch of stored dates.
constexpr double kReferenceDateOffset = 978307200.0;
// The file is a few hundred bytes; anything far larger is not ours.
constexpr size_t kMaxRankFileBytes = 64 * 1024;

// Counters come from a file a user can edit: saturate instead of overflowing.
int64_t saturatingAdd(int64_t a, int64_t b) {
    // __builtin_add_overflow reports an overflow instead of wrapping; the result then pins to the
    // limit in b's direction, so max + 1 stays max and min - 1 stays min.
    int64_t out;
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return out;
}

std::string scramble(const std::string& bytes, const std::string& key) {
    if (key.empty())
        return bytes;
    // Exclusive-or with the key repeated over the text; applying it twice with the same key
    // restores the input, so this one function both scrambles and unscrambles.
    std::string out(bytes);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
    return out;
}

// Standard alphabet, "=" padding only at the end, nothing else (no line breaks).
bool isStrictBase64(const std::string& text) {
    // Length must be a multiple of four; "QQ==" passes, while "Q=Q=" fails because a character
    // follows padding and "Q===" fails with three padding characters.
    if (text.size() % 4 != 0)
        return false;
    size_t padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding > 0)
            return false;
        if (!g_ascii_isalnum(c) && c != '+' && c != '/')
            return false;
    }
    return padding <= 2;
}

std::optional<std::string> decodeBase64(const std::string& text) {
    // Checked first so only well-formed text reaches glib's decoder; empty text passes and decodes
    // to empty bytes, which then fail as JSON.
    if (!isStrictBase64(text))
        return std::nullopt;
    gsize length = 0;
    guchar* data = g_base64_decode(text.c_str(), &length);
    std::string out(reinterpret_cast<const char*>(data), length);
    // glib allocates the decoded buffer; it is copied into the string and released here.
    g_free(data);
    return out;
}

std::string encodeBase64(const std::string& bytes) {
    gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string out(text);
    g_free(text);
    return out;
}

bool readInt(const json& j, const char* key, int64_t& out) {
    auto it = j.find(key);
    // Only JSON integers count, so a stored 3.0 or "3" rejects the whole file.
    if (it == j.end() || !it->is_number_integer())
        return false;
    // An unsigned value above the int64 maximum would not fit the counter, so it is rejected
    // instead of wrapping.
    if (it->is_number_unsigned() &&
        it->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return false;
    out = it->get<int64_t>();
    return true;
}

bool readNumber(const json& j, const char* key, double& out) {
    auto it = j.find(key);
    // Any JSON number is accepted, integer or fractional, since lastActive holds seconds with a
    // fraction.
    if (it == j.end() || !it->is_number())
        return false;
    out = it->get<double>();
    return true;
}

bool readText(const json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string())
        return false;
    out = it->get<std::string>();
    return true;
}

double referenceSeconds(TimePoint moment) {
    return std::chrono::duration<double>(moment.time_since_epoch()).count() - kReferenceDateOffset;
}

// "yyyy-MM-dd" as a calendar day; nothing for any other text or an invalid date.
std::optional<std::chrono::year_month_day> parseDay(const std::string& text) {
    // Shape check before conversion: exactly ten characters, dashes at positions 4 and 7, digits
    // everywhere else, so stoi and stoul never see non-digits.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!g_ascii_isdigit(text[i]))
            return std::nullopt;
    const std::chrono::year_month_day day{std::chrono::year(std::stoi(text.substr(0, 4))),
                                          std::chrono::month(std::stoul(text.substr(5, 2))),
                                          std::chrono::day(std::stoul(text.substr(8, 2)))};
    // ok() rejects a thirtieth of February or a thirteenth month, which the shape check lets
    // through.
    if (!day.ok())
        return std::nullopt;
    return day;
}

} // namespace

VantorelScoreTracker::VantorelScoreTracker() : VantorelScoreTracker(Options{}) {}

VantorelScoreTracker::VantorelScoreTracker(Options options)
    : options_(std::move(options)), currentTier_(VantorelRanks::tiers().front()) {
    // Seeded with the present moment; a successful load replaces it with the stored value.
    stats_.lastActive = referenceSeconds(options_.clock());
    // Load comes before decay because decay measures from the loaded lastDecayDate. A missing or
    // unreadable file leaves fresh counters with an empty date, and decay then only records today
    // and writes the file, replacing the unreadable one.
    loadScore();
    applyDecay();
}

std::string VantorelScoreTracker::dayText(TimePoint moment) {
    const std::time_t t = Clock::to_time_t(moment);
    std::tm local{};
    // localtime_r converts in the local time zone, so the day follows the user's calendar rather
    // than UTC.
    localtime_r(&t, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
    return buffer;
}

void VantorelScoreTracker::recordAppLaunch() {
    // Counter first, then the launch points, then the streak, which may add its own bonus; each
    // addScore call saves the file.
    changeStats([](ScoreStats& s) { s.appLaunches = saturatingAdd(s.appLaunches, 1); });
    addScore(kLaunchPoints);
    updateStreak();
}

void VantorelScoreTracker::recordSessionCreated() {
    changeStats([](ScoreStats& s) { s.sessionsCreated = saturatingAdd(s.sessionsCreated, 1); });
    addScore(kSessionPoints);
}

void VantorelScoreTracker::recordCCTabOpened() {
    changeStats([](ScoreStats& s) { s.ccTabsOpened = saturatingAdd(s.ccTabsOpened, 1); });
    addScore(kClaudeTabPoints);
}

void VantorelScoreTracker::addScore(int64_t points) {
    // Every point change passes through here, so the score and tier signals and the file stay in
    // step with stats_.
    changeStats([&](ScoreStats& s) { s.totalScore = saturatingAdd(s.totalScore, points); });
    syncScore();
    saveScore();
}

void VantorelScoreTracker::updateStreak() {
    const TimePoint now = options_.clock();
    const std::string today = dayText(now);
    const std::string yesterday = dayText(now - kOneDay);
    // Last credited yesterday: the streak continues and earns min(5 × streak, 25); a streak going
    // from 2 to 3 adds 15, and from 5 upward each day adds 25.
    if (stats_.lastStreakDate == yesterday) {
        changeStats([](ScoreStats& s) { s.streak = saturatingAdd(s.streak, 1); });
        // min(5 × streak, 25) without overflowing on an edited, hugely negative streak.
        const int64_t streak = std::clamp<int64_t>(
            stats_.streak, std::numeric_limits<int64_t>::min() / kStreakStepPoints,
            kStreakMaxPoints / kStreakStepPoints);
        addScore(streak * kStreakStepPoints);
    } else if (stats_.lastStreakDate != today) {
        changeStats([](ScoreStats& s) { s.streak = 1; });
    }
    if (stats_.lastStreakDate != today) {
        changeStats([&](ScoreStats& s) { s.lastStreakDate = today; });
        // Written at once: a user who only launches would otherwise never
        // carry the streak day to the file, and the streak would never grow.
        saveScore();
    }
}

void VantorelScoreTracker::applyDecay() {
    const TimePoint now = options_.clock();
    const std::string today = dayText(now);
    const auto setToday = [&] { changeStats([&](ScoreStats& s) { s.lastDecayDate = today; }); };
    // First run, or a second call on the same day: no penalty, only today is marked.
    if (stats_.lastDecayDate.empty() || stats_.lastDecayDate == today)
        return setToday();
    const auto last = parseDay(stats_.lastDecayDate);
    const auto current = parseDay(today);
    // A malformed stored date earns no penalty; it is overwritten with today.
    if (!last || !current)
        return setToday();
    // Now lies after today's midnight, so whole days since the stored day's
    // midnight are the difference of the calendar days.
    const int64_t days = (std::chrono::sys_days(*current) - std::chrono::sys_days(*last)).count();
    // The first missed day is free: 2 days idle costs 15, 5 days 60, and 11 or more hit the 150
    // cap. A clock set back gives days below 2 and no penalty. Comparing days - 1 with 10 before
    // multiplying keeps a huge gap from overflowing.
    if (days >= 2) {
        const int64_t penalty = days - 1 >= kDecayMaxPoints / kDecayPointsPerDay
                                    ? kDecayMaxPoints
                                    : kDecayPointsPerDay * (days - 1);
        changeStats([&](ScoreStats& s) {
            // The score never decays below zero.
            s.totalScore = std::max<int64_t>(saturatingAdd(s.totalScore, -penalty), 0);
        });
        syncScore();
    }
    setToday();
    // Saved even without a penalty so the new decay date persists.
    saveScore();
}

void VantorelScoreTracker::changeStats(const std::function<void(ScoreStats&)>& change) {
    // Works on a copy and compares with the defaulted ==, so the stats signal fires only when some
    // field really changed.
    ScoreStats next = stats_;
    change(next);
    if (next == stats_)
        return;
    stats_ = std::move(next);
    statsChanged_.emit(stats_);
}

void VantorelScoreTracker::syncScore() {
    // score_ mirrors stats_.totalScore and is only updated here; the tier is recomputed from it on
    // every call and signalled only when it differs.
    if (score_ != stats_.totalScore) {
        score_ = stats_.totalScore;
        scoreChanged_.emit(score_);
    }
    const RankTier& tier = VantorelRanks::tier(score_);
    if (!(tier == currentTier_)) {
        currentTier_ = tier;
        tierChanged_.emit(currentTier_);
    }
}

std::string VantorelScoreTracker::storePath() const {
    // Resolved on every call, so an empty option always follows the support folder's current path.
    return options_.filePath.empty() ? SupportPaths::rankPath() : options_.filePath;
}

void VantorelScoreTracker::loadScore() {
    // The size cap stops oversized files before decoding; any read or decode failure keeps the
    // current counters.
    const auto bytes = FileIO::readRegularFile(storePath(), kMaxRankFileBytes);
    if (!bytes)
        return;
    auto decoded = decodeStats(*bytes, options_.scrambleKey);
    if (!decoded)
        return;
    // The loaded stats replace everything at once, then the score and tier catch up and signal.
    changeStats([&](ScoreStats& s) { s = *decoded; });
    syncScore();
}

void VantorelScoreTracker::saveScore() const {
    const std::string path = storePath();
    std::string text;
    try {
        // nlohmann's dump throws on strings that are not valid UTF-8, such as edited date fields;
        // saving is then skipped with a log entry.
        text = encodeStats(stats_, options_.scrambleKey);
    } catch (const json::exception& e) {
        VRLog::error(std::string("Failed to save rank score: ") + e.what());
        return;
    }
    std::error_code ec;
    // The folder may not exist yet on a first run; errors come back through ec instead of as
    // exceptions.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) {
        VRLog::error("Failed to save rank score: " + ec.message());
        return;
    }
    if (auto written = FileIO::writeAtomically(path, text, 0600); !written)
        VRLog::error("Failed to save rank score: " + written.error());
}

std::string VantorelScoreTracker::encodeStats(const ScoreStats& s, const std::string& key) {
    // Reserved fields are written back as read, so nothing loaded is dropped on save.
    const json j = {{"totalScore", s.totalScore},
                    {"appLaunches", s.appLaunches},
                    {"sessionsCreated", s.sessionsCreated},
                    {"ccTabsOpened", s.ccTabsOpened},
                    {"ccSessionsCompleted", s.ccSessionsCompleted},
                    {"minutesActive", s.minutesActive},
                    {"lastActive", s.lastActive},
                    {"streak", s.streak},
                    {"lastStreakDate", s.lastStreakDate},
                    {"lastDecayDate", s.lastDecayDate},
                    {"todayChars", s.todayChars},
                    {"yesterdayChars", s.yesterdayChars},
                    {"todayDate", s.todayDate},
                    {"lastCharBonusAt", s.lastCharBonusAt}};
    return encodeBase64(scramble(j.dump(), key));
}

std::optional<VantorelScoreTracker::ScoreStats>
VantorelScoreTracker::decodeStats(const std::string& text, const std::string& key) {
    const auto scrambled = decodeBase64(text);
    if (!scrambled)
        return std::nullopt;
    // With exceptions off, bad text parses to a discarded value that fails the object test; a
    // wrong key produces unreadable bytes and ends the same way.
    const json j = json::parse(scramble(*scrambled, key), nullptr, /*allow_exceptions=*/false);
    if (!j.is_object())
        return std::nullopt;
    ScoreStats s;
    // Every key is required with its exact type; one missing or mistyped field rejects the whole
    // file rather than mixing defaults with stored values.
    const bool ok =
        readInt(j, "totalScore", s.totalScore) && readInt(j, "appLaunches", s.appLaunches) &&
        readInt(j, "sessionsCreated", s.sessionsCreated) &&
        readInt(j, "ccTabsOpened", s.ccTabsOpened) &&
        readInt(j, "ccSessionsCompleted", s.ccSessionsCompleted) &&
        readInt(j, "minutesActive", s.minutesActive) && readNumber(j, "lastActive", s.lastActive) &&
        readInt(j, "streak", s.streak) && readText(j, "lastStreakDate", s.lastStreakDate) &&
        readText(j, "lastDecayDate", s.lastDecayDate) && readInt(j, "todayChars", s.todayChars) &&
        readInt(j, "yesterdayChars", s.yesterdayChars) && readText(j, "todayDate", s.todayDate) &&
        readInt(j, "lastCharBonusAt", s.lastCharBonusAt);
    if (!ok)
        return std::nullopt;
    return s;
}

} // namespace vantorel
