/*
 * Tests StagePlan, which turns a list of sessions and an optional active session id into three
 * things: the tab views to keep mounted, the one visible tab, and whether to show the empty state.
 * changesFrom compares a plan with a map of mounted tab ids to kinds and yields the views to add
 * and to remove. Switching sessions or tabs should therefore never rebuild a view. The fixture
 * holds sessions A and B, each with two tabs and its first tab active.
 */
#include "core/shell/StagePlan.h"

#include <gtest/gtest.h>

using namespace vantorel;

namespace {
// Reduces entries to tab ids in plan order, so plans and changes can be compared as plain vectors.
std::vector<std::string> ids(const std::vector<StagePlan::Entry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.tab.id);
    return out;
}
// Builds the id-to-kind map that changesFrom takes as the current mounts; emplace keeps the first
// kind if an id repeats.
std::map<std::string, TabKind> mountedFrom(const StagePlan& plan) {
    std::map<std::string, TabKind> mounted;
    for (const auto& e : plan.entries)
        mounted.emplace(e.tab.id, e.tab.kind);
    return mounted;
}
} // namespace

class StagePlanTest : public ::testing::Test {
  protected:
    SessionTab a1{TabKind::terminal()}, a2{TabKind::claudeCode()};
    SessionTab b1{TabKind::terminal()}, b2{TabKind::markdown("notes.md")};
    std::vector<StagePlan::Session> sessions{{"A", {a1, a2}, a1.id}, {"B", {b1, b2}, b1.id}};
};

// Every tab of every session is an entry, in session order and then tab order. Only the active
// session's active tab is visible.
TEST_F(StagePlanTest, MountsEveryTabAndShowsOnlyTheActiveSessionsActiveTab) {
    auto plan = StagePlan::make(sessions, "A");
    EXPECT_FALSE(plan.showEmptyState);
    EXPECT_EQ(ids(plan.entries), (std::vector{a1.id, a2.id, b1.id, b2.id}));
    EXPECT_EQ(plan.visibleTabId, a1.id);

    sessions[1].activeTabId = b2.id;
    plan = StagePlan::make(sessions, "B");
    EXPECT_EQ(plan.visibleTabId, b2.id);
    EXPECT_EQ(plan.entries.size(), 4u);
}

TEST_F(StagePlanTest, BlankOrEmptyWhenNothingCanShow) {
    // No visible tab results from no active session, an unknown session, a session with no active
    // tab, or an active tab id that belongs to another session. Sessions that have tabs still
    // suppress the empty state.
    EXPECT_FALSE(StagePlan::make(sessions, std::nullopt).visibleTabId);
    EXPECT_FALSE(StagePlan::make(sessions, "gone").visibleTabId);
    sessions[0].activeTabId.reset();
    EXPECT_FALSE(StagePlan::make(sessions, "A").visibleTabId);
    sessions[0].activeTabId = b1.id; // another session's tab is not A's
    EXPECT_FALSE(StagePlan::make(sessions, "A").visibleTabId);
    EXPECT_FALSE(StagePlan::make(sessions, "A").showEmptyState);

    // Only a plan with no sessions at all shows the empty state and mounts nothing.
    const auto empty = StagePlan::make({}, std::nullopt);
    EXPECT_TRUE(empty.showEmptyState);
    EXPECT_TRUE(empty.entries.empty());
}

TEST_F(StagePlanTest, ChangesLeaveExistingViewsInPlace) {
    const auto before = StagePlan::make(sessions, "A");
    auto mounted = mountedFrom(before);
    // Starting from an empty mount map, every entry is added in plan order.
    auto changes = before.changesFrom({});
    EXPECT_EQ(ids(changes.add), ids(before.entries));
    EXPECT_TRUE(changes.remove.empty());

    // Switching session or tab changes nothing mounted.
    sessions[1].activeTabId = b2.id;
    changes = StagePlan::make(sessions, "B").changesFrom(mounted);
    EXPECT_TRUE(changes.add.empty());
    EXPECT_TRUE(changes.remove.empty());

    // Close A's first tab, add a tab to B, destroy nothing else.
    SessionTab b3{TabKind::json("config.json")};
    sessions[0].tabs.erase(sessions[0].tabs.begin());
    sessions[1].tabs.push_back(b3);
    // With a1 erased from A and b3 pushed onto B, only b3 is added and only a1 is removed.
    changes = StagePlan::make(sessions, "B").changesFrom(mounted);
    EXPECT_EQ(ids(changes.add), std::vector{b3.id});
    EXPECT_EQ(changes.remove, std::vector{a1.id});

    // Destroying session B removes exactly its views.
    sessions.pop_back();
    // Compared with the original four mounts, A now holds only a2 and B is gone. So a1, b1 and b2
    // are removed and nothing is added.
    changes = StagePlan::make(sessions, "A").changesFrom(mountedFrom(before));
    EXPECT_TRUE(changes.add.empty());
    EXPECT_EQ(changes.remove.size(), 3u);

    // A tab whose kind changed under the same id gets a new view.
    mounted = mountedFrom(before);
    sessions = {{"A", {a1, a2}, a1.id}};
    sessions[0].tabs[1].kind = TabKind::terminal();
    // changesFrom matches a mounted view on id and kind together. a2, now a terminal, is therefore
    // re-added even though its id is still mounted.
    changes = StagePlan::make(sessions, "A").changesFrom(mounted);
    EXPECT_EQ(ids(changes.add), std::vector{a2.id});
    EXPECT_EQ(changes.remove.size(), 3u); // a2 (rebuilt), b1, b2
}
