/*
 * Tests the helpers behind one sidebar row. RelativeAge turns the time since the last activity
 * into now, minutes, hours or days. SessionRowModel takes initials from a name, counts tab badges,
 * lists each claudeCode tab with its own status and maps a status to a tint. Statuses reach
 * claudeItems only through a lookup callback keyed by tab id. The active tab and session only set
 * each item's isActiveTab flag.
 */
#include "core/panels/SessionRowModel.h"
#include "core/panels/RelativeAge.h"

#include <gtest/gtest.h>

#include <map>

using namespace vantorel;
using namespace std::chrono_literals;
using Status = ClaudeSessionState::Status;
using SessionRowModel::Tint;

TEST(RelativeAge, TruncatesToWholeUnitsAndCallsTheFutureNow) {
    const TimePoint now = Clock::now();
    // Units truncate: 59.9s is still now, 3599s is 59m and 86399s is 23h; a negative age, meaning
    // activity ahead of now, also reads now.
    struct Case {
        std::chrono::duration<double> age;
        const char* expected;
    } cases[] = {
        {0s, "now"},     {59.9s, "now"}, {60s, "1m"},          {3599s, "59m"},  {3600s, "1h"},
        {86399s, "23h"}, {86400s, "1d"}, {45 * 86400s, "45d"}, {-3600s, "now"}, // last activity
                                                                                // ahead of the
                                                                                // clock
    };
    // The double age is cast to the clock's own duration, so that now minus it is again a clock
    // TimePoint.
    for (const auto& c : cases)
        EXPECT_EQ(RelativeAge::text(now - std::chrono::duration_cast<Clock::duration>(c.age), now),
                  c.expected)
            << c.age.count();
}

// Two user-perceived characters are taken and upper-cased, and direction controls are skipped:
// "straße" gives "ST" because only s and t are taken, and the flag counts as one character.
TEST(SessionRowModel, InitialsAreTheFirstTwoCharactersUpperCased) {
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"session 1", "SE"},      {"x", "X"},       {"", ""},
        {"élan", "ÉL"},           {"straße", "ST"}, {"🇫🇷paris", "🇫🇷P"}, // a flag is one character
        {"e\u0301t", "E\u0301T"},                                       // a combining accent stays
        {"\u202eevil", "EV"}, {"a\u200fb", "AB"}, // direction controls show nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(SessionRowModel::initials(c.name), c.expected) << c.name;
}

TEST(SessionRowModel, BadgesCountTerminalsClaudeAndFilesInThatOrder) {
    // Builds one SessionTab per kind; settings and MCP config tabs fall under no badge, so a list
    // of only those yields none.
    const auto tabs = [](std::initializer_list<TabKind> kinds) {
        std::vector<SessionTab> out;
        for (const auto& kind : kinds)
            out.emplace_back(kind);
        return out;
    };
    using B = SessionRowModel::TabBadge;
    EXPECT_TRUE(
        SessionRowModel::tabBadges(
            tabs({TabKind::configEditor(ConfigEditorTarget::vantorel), TabKind::mcpConfig()}))
            .empty());
    // The badge order is fixed at SH, CC, FI whatever the tab order: the claudeCode tab comes
    // first here, yet SH leads, and CC counts 2.
    EXPECT_EQ(SessionRowModel::tabBadges(
                  tabs({TabKind::claudeCode(), TabKind::terminal(), TabKind::claudeCode()})),
              (std::vector<B>{{"SH", 1, Tint::session}, {"CC", 2, Tint::teal}}));
    // json and markdown tabs both count under FI, giving 2.
    EXPECT_EQ(SessionRowModel::tabBadges(
                  tabs({TabKind::json("a.json"), TabKind::markdown("b.md"), TabKind::terminal()})),
              (std::vector<B>{{"SH", 1, Tint::session}, {"FI", 2, Tint::purple}}));
}

// Each Claude Code tab shows its own last known status, whichever tab is
// active and whichever session is; a tab never followed is idle.
TEST(SessionRowModel, EachClaudeTabShowsItsOwnStatus) {
    // The middle tab is a terminal, and claudeItems must skip it even though the lookup knows a
    // status for it.
    std::vector<SessionTab> tabs{SessionTab(TabKind::claudeCode()), SessionTab(TabKind::terminal()),
                                 SessionTab(TabKind::claudeCode())};
    const Status thinking = Status::thinking(), done = Status::done();
    std::map<std::string, Status> known{{tabs[0].id, done}, {tabs[1].id, thinking},
                                        {tabs[2].id, thinking}};
    const SessionRowModel::TabStatusLookup lookup =
        [&](const std::string& id) -> std::optional<Status> {
        if (auto it = known.find(id); it != known.end())
            return it->second;
        return std::nullopt;
    };
    // A tab is marked active only when its session is active and it is the active tab; a terminal
    // as the active tab, or no active tab, marks neither item.
    struct Case {
        std::optional<std::string> activeTab;
        bool sessionIsActive;
        bool firstActive, secondActive;
    } cases[] = {
        {tabs[2].id, false, false, false},
        {tabs[2].id, true, false, true},
        {tabs[0].id, true, true, false},
        {tabs[1].id, true, false, false},
        {std::nullopt, true, false, false},
    };
    for (const auto& c : cases) {
        // The statuses stay done and thinking in every case, because they come from the lookup by
        // id and not from which tab or session is active.
        const auto items = SessionRowModel::claudeItems(tabs, c.activeTab, c.sessionIsActive, lookup);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].tab.id, tabs[0].id);
        EXPECT_EQ(items[1].tab.id, tabs[2].id);
        EXPECT_EQ(items[0].status, done);
        EXPECT_EQ(items[1].status, thinking);
        EXPECT_EQ(items[0].isActiveTab, c.firstActive);
        EXPECT_EQ(items[1].isActiveTab, c.secondActive);
    }
    // Once tab 0 is gone from the map, the lookup returns nullopt for it, and the model shows that
    // as idle.
    known.erase(tabs[0].id);
    const auto items = SessionRowModel::claudeItems(tabs, tabs[0].id, true, lookup);
    EXPECT_EQ(items[0].status, Status::idle());
}

// idle and done share text2, toolCall and writing share the session tint, and waitingForInput
// alone is amber.
TEST(SessionRowModel, StatusTint) {
    EXPECT_EQ(SessionRowModel::statusTint(Status::idle()), Tint::text2);
    EXPECT_EQ(SessionRowModel::statusTint(Status::done()), Tint::text2);
    EXPECT_EQ(SessionRowModel::statusTint(Status::waitingForInput()), Tint::amber);
    EXPECT_EQ(SessionRowModel::statusTint(Status::toolCall("Bash")), Tint::session);
    EXPECT_EQ(SessionRowModel::statusTint(Status::writing()), Tint::session);
}
