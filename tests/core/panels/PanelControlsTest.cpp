/*
 * Tests three small panel helpers. SidebarResizeDrag turns pointer offsets after a press into a
 * sidebar width. CheatSheet picks the shortcut groups for a tab kind, and DrawerHeader gives a
 * symbol and a title per drawer mode. The drag runs in the order press, move, release, and every
 * offset is measured from the press point.
 */
#include "core/panels/CheatSheet.h"
#include "core/panels/DrawerHeader.h"
#include "core/panels/SidebarResizeDrag.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vantorel;

TEST(SidebarResizeDrag, FollowsThePointerFromThePressWithinRange) {
    SidebarResizeDrag drag;
    drag.press(260);
    EXPECT_EQ(drag.move(0.5, 0.5), std::nullopt); // under one point: no drag yet
    EXPECT_FALSE(drag.isDragging());
    // 260 + 10 = 270: the width is the pressed width plus the horizontal offset, and the vertical
    // offset plays no part.
    EXPECT_EQ(drag.move(10, 0), 270);
    EXPECT_TRUE(drag.isDragging());
    // Moves are measured from the press, so they never compound.
    EXPECT_EQ(drag.move(20, 0), 280);
    EXPECT_EQ(drag.move(20, 0), 280);
    EXPECT_EQ(drag.move(0.2, 0), 260.2); // once begun, small moves count
    EXPECT_EQ(drag.move(-500, 3), 182);
    EXPECT_EQ(drag.move(5000, 0), 360);
    // A NaN offset yields no width at all instead of a clamped one.
    EXPECT_EQ(drag.move(std::nan(""), 0), std::nullopt);
    drag.release();
    EXPECT_FALSE(drag.isDragging());
    EXPECT_EQ(drag.move(10, 0), std::nullopt); // no press, no drag
}

// With detected false, only a claudeCode tab gets the claude groups; a terminal tab needs detected
// true, and every other kind, or no tab, gets the other groups.
TEST(CheatSheet, ClaudeGroupsForClaudeCodeTabsAndDetectedTerminals) {
    const auto titles = [](const std::vector<CheatSheet::Group>& groups) {
        std::vector<std::string> out;
        for (const auto& g : groups) {
            // Every group must hold exactly three items.
            EXPECT_EQ(g.items.size(), 3u) << g.title;
            out.push_back(g.title);
        }
        return out;
    };
    const std::vector<std::string> claude{"Navigation", "Session", "Workflow"};
    const std::vector<std::string> other{"Tabs", "Terminal", "Files"};
    struct Case {
        std::optional<TabKind> kind;
        bool detected;
        std::vector<std::string> expected;
    } cases[] = {
        {TabKind::claudeCode(), false, claude},
        {TabKind::terminal(), true, claude},
        {TabKind::terminal(), false, other},
        {TabKind::markdown("a.md"), false, other},
        {TabKind::configEditor(ConfigEditorTarget::claudeGlobal), false, other},
        {std::nullopt, false, other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titles(CheatSheet::groups(c.kind, c.detected)), c.expected);
}

TEST(CheatSheet, KeysAreTheLinuxKeysAndAgreeWithTheMenu) {
    // Groups and items are reached by index, so reordering either changes these expectations.
    const auto& tabs = CheatSheet::otherGroups()[0].items;
    EXPECT_EQ(tabs[0].key, "Ctrl+Shift+T");
    EXPECT_EQ(tabs[1].key, "Ctrl+Shift+W");
    EXPECT_EQ(tabs[2].key, "Alt+1-9");
    // A key is bound to one command: the command palette has its own.
    EXPECT_EQ(CheatSheet::claudeGroups()[0].items[0].key, "Ctrl+Shift+P");
    EXPECT_EQ(CheatSheet::claudeGroups()[0].items[0].description, "Command palette");
    // Ctrl+Shift+Alt+K in the claude groups and Ctrl+Shift+K, clear screen, in the other groups
    // are kept as separate keys.
    EXPECT_EQ(CheatSheet::claudeGroups()[0].items[2].key, "Ctrl+Shift+Alt+K");
    EXPECT_EQ(CheatSheet::otherGroups()[1].items[0].key, "Ctrl+Shift+K");
    EXPECT_EQ(CheatSheet::otherGroups()[1].items[0].description, "Clear screen");
    // Walks every item of both sets and fails on any key that holds the byte 0xE2.
    for (const auto* set : {&CheatSheet::claudeGroups(), &CheatSheet::otherGroups()})
        for (const auto& group : *set)
            for (const auto& item : group.items)
                EXPECT_EQ(item.key.find_first_of("\xE2"), std::string::npos)
                    << item.key << ": no macOS key symbols";
}

// The mcpDetail title is the mode's own text, passed on even for a name that is not known; closed
// keeps the server.rack symbol with an empty title.
TEST(DrawerHeader, SymbolAndTitlePerMode) {
    using Mode = BottomDrawerMode;
    EXPECT_EQ(DrawerHeader::forMode(Mode::cheatSheet()), (DrawerHeader{"keyboard", "Shortcuts"}));
    EXPECT_EQ(DrawerHeader::forMode(Mode::addMCP()),
              (DrawerHeader{"server.rack", "Add MCP Server"}));
    EXPECT_EQ(DrawerHeader::forMode(Mode::mcpDetail("not known")),
              (DrawerHeader{"server.rack", "not known"}));
    EXPECT_EQ(DrawerHeader::forMode(Mode::closed()), (DrawerHeader{"server.rack", ""}));
}
