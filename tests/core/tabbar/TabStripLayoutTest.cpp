// Pills that fit the strip, the overflow split and each pill's look.
#include "core/tabbar/TabStripLayout.h"

#include <gtest/gtest.h>

using namespace vantorel;

namespace {
std::vector<SessionTab> terminals(size_t count) {
    std::vector<SessionTab> tabs;
    for (size_t i = 0; i < count; ++i)
        tabs.emplace_back(TabKind::terminal());
    return tabs;
}
std::vector<std::string> ids(const std::vector<SessionTab>& tabs) {
    std::vector<std::string> out;
    for (const auto& t : tabs)
        out.push_back(t.id);
    return out;
}
} // namespace

TEST(TabStripLayout, MaxVisibleCountsWholePillsAndNeverFallsBelowOne) {
    // Widths up to 339 px give one pill, and the minimum of one holds even for negative widths.
    // From 220 px each further 120 px adds a pill: 340 gives two, 460 three, 579 is still three,
    // and 700 gives five.
    const std::pair<int, int> cases[] = {{-50, 1}, {0, 1},   {99, 1},  {219, 1}, {220, 1},
                                         {339, 1}, {340, 2}, {460, 3}, {579, 3}, {700, 5}};
    for (const auto& [width, expected] : cases)
        EXPECT_EQ(TabStripLayout::maxVisible(width), expected) << "width " << width;
}

TEST(TabStripLayout, OverflowShowsOnlyTheActivePillAndCountsEveryTab) {
    // 460 px holds three pills.
    auto tabs = terminals(3);
    // Three tabs fit in three pills, so every tab gets a pill in order, there is no overflow menu,
    // and the add menu shows.
    auto plan = TabStripLayout::plan(tabs, tabs[1].id, 460);
    EXPECT_EQ(plan.pillTabIDs, ids(tabs));
    EXPECT_FALSE(plan.showsOverflowMenu);
    EXPECT_TRUE(plan.showsAddMenu);

    tabs = terminals(4);
    plan = TabStripLayout::plan(tabs, tabs[2].id, 460);
    // Four tabs in a strip that fits three switch to overflow mode. Only the active tab keeps a
    // pill, and the count covers all four tabs, not just the hidden three.
    EXPECT_EQ(plan.pillTabIDs, std::vector<std::string>{tabs[2].id});
    EXPECT_TRUE(plan.showsOverflowMenu);
    EXPECT_EQ(plan.overflowCount, 4u);

    // An active id that matches no tab leaves only the two menus.
    plan = TabStripLayout::plan(tabs, std::string("gone"), 460);
    EXPECT_TRUE(plan.pillTabIDs.empty());
    EXPECT_TRUE(plan.showsOverflowMenu);
    EXPECT_TRUE(plan.showsAddMenu);

    // A strip narrower than 220 px holds one pill: two tabs overflow.
    tabs = terminals(2);
    // At 200 px only one pill fits, so even two tabs go to overflow.
    plan = TabStripLayout::plan(tabs, tabs[0].id, 200);
    EXPECT_EQ(plan.pillTabIDs, std::vector<std::string>{tabs[0].id});
    EXPECT_TRUE(plan.showsOverflowMenu);

    // With no tabs at all, even the add menu is hidden.
    plan = TabStripLayout::plan({}, std::nullopt, 900);
    EXPECT_TRUE(plan.pillTabIDs.empty());
    EXPECT_FALSE(plan.showsAddMenu);
    EXPECT_FALSE(plan.showsOverflowMenu);
}

TEST(TabStripLayout, PillLookFollowsKindActivityHoverAndTabCount) {
    SessionTab markdown(TabKind::markdown("a.md"));
    SessionTab detected(TabKind::terminal());
    detected.isClaudeDetected = true;
    const SessionTab claude(TabKind::claudeCode());
    const SessionTab project(TabKind::configEditor(ConfigEditorTarget::claudeProject));

    struct Case {
        const SessionTab* tab;
        bool active, hovered;
        size_t count;
        std::string icon;
        TabBarColor iconColor;
        double opacity;
        TabBarColor nameColor;
        bool medium, hasClose, closeVisible;
    };
    // Claude Code tabs, whether by kind or by detection, get the teal sparkles icon, and other
    // icons are text0 when active and text2 otherwise. The inactive Claude Code kind row draws its
    // icon at half opacity. Name colour is text0 when active, text1 when hovered only, and text2
    // otherwise, and it is medium only when active. There is a close button only with two or more
    // tabs, and it shows when active or hovered.
    const Case cases[] = {
        {&markdown, true, false, 1, "doc.text", TabBarColor::text0, 1, TabBarColor::text0, true,
         false, false},
        {&markdown, false, false, 2, "doc.text", TabBarColor::text2, 1, TabBarColor::text2, false,
         true, false},
        {&markdown, false, true, 2, "doc.text", TabBarColor::text2, 1, TabBarColor::text1, false,
         true, true},
        {&markdown, true, true, 3, "doc.text", TabBarColor::text0, 1, TabBarColor::text0, true,
         true, true},
        {&detected, true, false, 2, "sparkles", TabBarColor::teal, 1, TabBarColor::text0, true,
         true, true},
        {&claude, false, false, 2, "sparkles", TabBarColor::teal, 0.5, TabBarColor::text2, false,
         true, false},
        {&project, false, false, 2, "doc.badge.gearshape", TabBarColor::text2, 1,
         TabBarColor::text2, false, true, false},
    };
    for (const auto& c : cases) {
        const auto look = TabStripLayout::pillLook(*c.tab, c.active, c.hovered, c.count);
        // Failures are labelled with the tab's nickname and its active and hover flags.
        SCOPED_TRACE(c.tab->nickname + (c.active ? " active" : "") + (c.hovered ? " hovered" : ""));
        EXPECT_EQ(look.icon, c.icon);
        EXPECT_EQ(look.iconColor, c.iconColor);
        EXPECT_DOUBLE_EQ(look.iconOpacity, c.opacity);
        EXPECT_EQ(look.nameColor, c.nameColor);
        EXPECT_EQ(look.nameMedium, c.medium);
        EXPECT_EQ(look.hasCloseButton, c.hasClose);
        EXPECT_EQ(look.closeButtonVisible, c.closeVisible);
    }
}
