/*
 * Tests the display-free layout rules. ActiveTabState::from turns an optional active tab into
 * panel and drawer flags. ShellRegions::compute combines those flags with ShellState and a flag
 * for whether a session exists into visible panes and widths. TabSelection::selectOrAdd chooses
 * between selecting an existing tab of a kind, adding one, or doing nothing.
 */
#include "core/shell/ShellRegions.h"
#include "core/shell/ActiveTabState.h"
#include "core/shell/TabSelection.h"

#include <gtest/gtest.h>

using namespace vantorel;

namespace {
// Builds a tab of the given kind with its Claude detection flag set.
SessionTab tab(TabKind kind, bool detected = false) {
    SessionTab t(kind);
    t.isClaudeDetected = detected;
    return t;
}
} // namespace

TEST(ActiveTabState, ClaudePanelFollowsClaudeTabsAndDetectedTerminals) {
    struct Case {
        std::optional<SessionTab> tab;
        bool panel;
        bool drawerDetected;
    } cases[] = {
        {std::nullopt, false, false},
        {tab(TabKind::terminal()), false, false},
        {tab(TabKind::terminal(), true), true, true},
        {tab(TabKind::claudeCode()), true, false},
        {tab(TabKind::markdown("notes.md")), false, false},
        {tab(TabKind::mcpConfig(), true), true, false},
    };
    for (const auto& c : cases) {
        // A null tab pointer stands for no active tab.
        const auto state = ActiveTabState::from(c.tab ? &*c.tab : nullptr);
        const std::string what = c.tab ? c.tab->kind.icon() : "no tab";
        EXPECT_EQ(state.activeTabKind.has_value(), c.tab.has_value()) << what;
        EXPECT_EQ(state.isClaudeCodeTabActive, c.panel) << what;
        EXPECT_EQ(state.drawerClaudeDetected, c.drawerDetected) << what;
        // When no Claude panel shows, the name falls back to "Claude Code"; otherwise it is the
        // tab's nickname.
        EXPECT_EQ(state.activeClaudeTabName, c.panel ? c.tab->nickname : "Claude Code") << what;
    }
}

TEST(ShellRegions, PanesShowForTheirState) {
    ShellState state;
    const auto claude = tab(TabKind::claudeCode());
    const auto terminal = tab(TabKind::terminal());

    // With no session and no tab, only the empty state shows, the sidebar has its full width of
    // 260, and the info panel takes no width.
    auto r = ShellRegions::compute(state, false, ActiveTabState::from(nullptr));
    EXPECT_TRUE(r.showEmptyState);
    EXPECT_FALSE(r.showDrawer);
    EXPECT_FALSE(r.showInfoPanel);
    EXPECT_EQ(r.infoPanelWidth, 0);
    EXPECT_EQ(r.sidebarWidth, 260);

    r = ShellRegions::compute(state, true, ActiveTabState::from(&claude));
    EXPECT_FALSE(r.showEmptyState);
    EXPECT_TRUE(r.showInfoPanel);
    EXPECT_TRUE(r.infoPanelCompact) << "the panel first shows its compact form";
    EXPECT_EQ(r.infoPanelWidth, 44.5);

    // Expanding the panel widens it to 260.5, collapsing the sidebar narrows it to 82, and
    // toggling the cheat sheet shows the drawer.
    state.setInfoPanelCollapsed(false);
    state.setSidebarCollapsed(true);
    state.toggleCheatSheet();
    r = ShellRegions::compute(state, true, ActiveTabState::from(&claude));
    EXPECT_EQ(r.infoPanelWidth, 260.5);
    EXPECT_EQ(r.sidebarWidth, 82);
    EXPECT_TRUE(r.showDrawer);

    // Leaving the Claude tab removes the panel but keeps its form for later.
    r = ShellRegions::compute(state, true, ActiveTabState::from(&terminal));
    // The panel is hidden and its width is 0 for a non-Claude tab.
    EXPECT_FALSE(r.showInfoPanel);
    EXPECT_EQ(r.infoPanelWidth, 0);
    // The expanded form lives in ShellState, so returning to a Claude tab brings back the 260.5
    // width.
    r = ShellRegions::compute(state, true, ActiveTabState::from(&claude));
    EXPECT_EQ(r.infoPanelWidth, 260.5);
}

TEST(TabSelection, SelectsTheFirstMatchingTabOrAddsOne) {
    const auto term = tab(TabKind::terminal());
    const auto global1 = tab(TabKind::configEditor(ConfigEditorTarget::claudeGlobal));
    const auto global2 = tab(TabKind::configEditor(ConfigEditorTarget::claudeGlobal));
    const auto mcp = tab(TabKind::mcpConfig());
    // Two editor tabs of the same kind, so the first in order must be the one selected.
    const std::vector<SessionTab> tabs = {term, global1, mcp, global2};
    using A = TabSelection::Action;
    struct Case {
        bool hasSession;
        std::vector<SessionTab> tabs;
        TabKind kind;
        TabSelection expected;
    } cases[] = {
        {false, tabs, TabKind::mcpConfig(), {A::nothing, {}}},
        {true, tabs, TabKind::mcpConfig(), {A::select, mcp.id}},
        {true,
         tabs,
         TabKind::configEditor(ConfigEditorTarget::claudeGlobal),
         {A::select, global1.id}},
        {true, tabs, TabKind::configEditor(ConfigEditorTarget::vantorel), {A::add, {}}},
        {true, {term}, TabKind::mcpConfig(), {A::add, {}}},
    };
    // Without a session nothing happens, and the kind comparison includes the editor target, so a
    // vantorel editor is added even though global editors exist.
    for (const auto& c : cases)
        EXPECT_EQ(TabSelection::selectOrAdd(c.hasSession, c.tabs, c.kind), c.expected)
            << c.kind.icon();
}
