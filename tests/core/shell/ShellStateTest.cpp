/*
 * Tests the shell's layout rules and its state model. ShellLayout is checked as pure width
 * functions. ShellState is checked for its defaults, its change signals and its drawer toggles.
 * Each ShellState test builds its own state, so no test depends on another running first. Signal
 * counts come from lambdas that capture local counters by reference; the counters live in the same
 * scope as the state that calls them.
 */
#include "core/shell/ShellState.h"
#include "core/shell/ShellLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vantorel;
using Mode = BottomDrawerMode;

// An expanded sidebar keeps its width between 182 and 360. For example, 181.9 rises to the floor
// of 182 and 360.5 drops to 360. Minus 5000 also gives 182, infinity gives 360, and NaN falls back
// to 260. A collapsed sidebar is 82 whatever width is passed.
TEST(ShellLayout, SidebarWidthStaysInItsRange) {
    struct Case {
        bool collapsed;
        double width;
        double expected;
    } cases[] = {
        {false, 260, 260},
        {false, 181.9, 182},
        {false, -5000, 182},
        {false, 360.5, 360},
        {false, std::numeric_limits<double>::infinity(), 360},
        {false, std::nan(""), 260},
        {true, 300, 82},
    };
    // On failure the flag and width are streamed so the failing row can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(ShellLayout::sidebarWidth(c.collapsed, c.width), c.expected)
            << c.collapsed << " " << c.width;
    EXPECT_EQ(ShellLayout::infoPanelWidth(true), 44.5);
    EXPECT_EQ(ShellLayout::infoPanelWidth(false), 260.5);
}

TEST(ShellState, StartsExpandedWithTheDrawerClosedAndNoSheet) {
    ShellState state;
    EXPECT_FALSE(state.sidebarCollapsed());
    EXPECT_EQ(state.sidebarWidth(), 260);
    EXPECT_TRUE(state.infoPanelCollapsed());
    EXPECT_EQ(state.drawerMode(), Mode::closed());
    // Casting 0 to kSheetCount-1 to the enum relies on sheets being numbered from zero without
    // gaps.
    for (int i = 0; i < ShellState::kSheetCount; ++i)
        EXPECT_FALSE(state.isPresented(static_cast<ShellState::Sheet>(i)));
}

TEST(ShellState, SignalsOnlyRealChanges) {
    ShellState state;
    int widths = 0, collapses = 0, panels = 0, modes = 0, sheets = 0;
    state.signalSidebarWidthChanged().connect([&](double) { ++widths; });
    state.signalSidebarCollapsedChanged().connect([&](bool) { ++collapses; });
    state.signalInfoPanelCollapsedChanged().connect([&](bool) { ++panels; });
    state.signalDrawerModeChanged().connect([&](const Mode&) { ++modes; });
    state.signalSheetChanged().connect([&](ShellState::Sheet, bool) { ++sheets; });

    // 1000 clamps to 360 and signals once. 2000 clamps to the same 360 and must stay silent, so
    // widths ends at 1.
    state.setSidebarWidth(1000);
    state.setSidebarWidth(2000); // clamps to the same 360
    EXPECT_EQ(state.sidebarWidth(), 360);
    // The sidebar starts expanded, so false is silent and only true counts. The info panel starts
    // collapsed, so true is silent and only false counts.
    state.setSidebarCollapsed(false);
    state.setSidebarCollapsed(true);
    state.setInfoPanelCollapsed(true);
    state.setInfoPanelCollapsed(false);
    // Drawer modes compare by value, server name included, so repeating "a" is silent and "b"
    // signals: modes ends at 2.
    state.setDrawerMode(Mode::mcpDetail("a"));
    state.setDrawerMode(Mode::mcpDetail("a"));
    state.setDrawerMode(Mode::mcpDetail("b")); // another server is a change
    state.setPresented(ShellState::Sheet::about, true);
    state.setPresented(ShellState::Sheet::about, true);

    EXPECT_EQ(widths, 1);
    EXPECT_EQ(collapses, 1);
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(modes, 2);
    EXPECT_EQ(sheets, 1);
}

// Each row sets a starting mode directly, applies one action and checks the result. A toggle
// closes the drawer only when the drawer already shows that toggle's content; otherwise it
// replaces whatever is shown. closeCheatSheet leaves any other content in place.
TEST(ShellState, DrawerTogglesSwitchOrCloseOnlyTheirOwnContent) {
    enum class Action { cheatSheet, addMCP, closeCheatSheet };
    struct Case {
        Mode before;
        Action action;
        Mode after;
    } cases[] = {
        {Mode::closed(), Action::cheatSheet, Mode::cheatSheet()},
        {Mode::cheatSheet(), Action::cheatSheet, Mode::closed()},
        {Mode::addMCP(), Action::cheatSheet, Mode::cheatSheet()},
        {Mode::mcpDetail("fs"), Action::cheatSheet, Mode::cheatSheet()},
        {Mode::closed(), Action::addMCP, Mode::addMCP()},
        {Mode::addMCP(), Action::addMCP, Mode::closed()},
        {Mode::cheatSheet(), Action::addMCP, Mode::addMCP()},
        {Mode::mcpDetail("fs"), Action::addMCP, Mode::addMCP()},
        {Mode::cheatSheet(), Action::closeCheatSheet, Mode::closed()},
        {Mode::addMCP(), Action::closeCheatSheet, Mode::addMCP()},
        {Mode::mcpDetail("fs"), Action::closeCheatSheet, Mode::mcpDetail("fs")},
    };
    for (const auto& c : cases) {
        // A fresh state per row keeps the rows independent of each other.
        ShellState state;
        state.setDrawerMode(c.before);
        switch (c.action) {
        case Action::cheatSheet:
            state.toggleCheatSheet();
            break;
        case Action::addMCP:
            state.toggleAddMCP();
            break;
        case Action::closeCheatSheet:
            state.closeCheatSheet();
            break;
        }
        // The mode's kase and the action are printed as integers, so a failing row can be
        // identified without streaming modes.
        EXPECT_EQ(state.drawerMode(), c.after)
            << static_cast<int>(c.before.kase) << " action " << static_cast<int>(c.action);
    }
}
