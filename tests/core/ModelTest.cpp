/*
 * Checks the tab and session models. `TabKind` values carry a case, a name and an optional path,
 * and supply an icon. `SessionTab` takes a nickname from its kind: either a fixed name or a random
 * pick from a per-case list. `TerminalSession` records an id, timestamps and a colour index.
 */
#include "models/TerminalSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace vantorel;

// Fixed nicknames: config.json gives "Config", each config editor target has its own name, and the
// MCP page gives "MCP".
TEST(TabModel, NicknamesFollowTheKindRules) {
    EXPECT_EQ(SessionTab(TabKind::json("config.json")).nickname, "Config");
    EXPECT_EQ(SessionTab(TabKind::configEditor(ConfigEditorTarget::vantorel)).nickname,
              "Settings");
    EXPECT_EQ(SessionTab(TabKind::configEditor(ConfigEditorTarget::claudeGlobal)).nickname,
              "Claude");
    EXPECT_EQ(SessionTab(TabKind::configEditor(ConfigEditorTarget::claudeProject)).nickname,
              "Project");
    EXPECT_EQ(SessionTab(TabKind::mcpConfig()).nickname, "MCP");
    // Exact, case-sensitive: these draw from the JSON list.
    for (const char* name : {"Config.json", "config.JSON"}) {
        const auto& list = SessionTab::nicknames(TabKind::Case::json);
        const auto nick = SessionTab(TabKind::json(name)).nickname;
        EXPECT_NE(std::find(list.begin(), list.end(), nick), list.end()) << name;
    }
    // Pins the size of each list, so adding or removing a name fails here.
    EXPECT_EQ(SessionTab::nicknames(TabKind::Case::markdown).size(), 12u);
    EXPECT_EQ(SessionTab::nicknames(TabKind::Case::json).size(), 8u);
    EXPECT_EQ(SessionTab::nicknames(TabKind::Case::terminal).size(), 28u);
    EXPECT_EQ(SessionTab::nicknames(TabKind::Case::claudeCode).size(), 21u);
    EXPECT_EQ(SessionTab::nicknames(TabKind::Case::claudeCode).back(), "Ionelle");
}

TEST(TabModel, RandomNicknamesReachEveryEntry) {
    const auto& list = SessionTab::nicknames(TabKind::Case::terminal);
    std::set<std::string> seen;
    // Stops as soon as every name has been seen, with at most 3000 draws; a name never drawn in
    // that many tries fails the test.
    for (int i = 0; i < 3000 && seen.size() < list.size(); ++i)
        seen.insert(SessionTab(TabKind::terminal()).nickname);
    EXPECT_EQ(seen.size(), list.size());
}

TEST(TabModel, KindEqualityAndIcons) {
    EXPECT_NE(TabKind::markdown("a.md"), TabKind::json("a.md"));
    EXPECT_EQ(TabKind::markdown("a.md"), TabKind::markdown("a.md"));
    // Kind equality includes the path, so the same name at two paths is two different kinds.
    EXPECT_NE(TabKind::markdown("a.md", "/x/a.md"), TabKind::markdown("a.md", "/y/a.md"));
    SessionTab a(TabKind::markdown("a.md")), b(TabKind::markdown("a.md"));
    // Two tabs of the same kind are still unequal.
    EXPECT_NE(a, b);
    SessionTab copy = a;
    copy.isClaudeDetected = true;
    // Changing `isClaudeDetected` alone makes a copy unequal, so that flag takes part in tab
    // equality.
    EXPECT_NE(copy, a);
    EXPECT_EQ(TabKind::configEditor(ConfigEditorTarget::claudeGlobal).icon(), "sparkles");
    EXPECT_EQ(TabKind::claudeCode().icon(), "sparkles");
    EXPECT_EQ(TabKind::terminal().icon(), "apple.terminal");
    EXPECT_EQ(TabKind::mcpConfig().icon(), "server.rack");
    EXPECT_EQ(label(ConfigEditorTarget::claudeProject), "Project Settings");
}

TEST(TabModel, NewRecordsHaveOrderedDatesAndDistinctIds) {
    TerminalSession a("One", "/tmp", "/bin/sh", 3), b("Two", "/tmp", "/bin/sh", 0);
    EXPECT_NE(a.id, b.id);
    // Ids are 36 characters long, and two new sessions never share one.
    EXPECT_EQ(a.id.size(), 36u);
    EXPECT_LE(a.createdAt, a.lastActivity);
    EXPECT_EQ(a.colorIndex, 3);
}
