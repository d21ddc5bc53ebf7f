// The title row: short directory forms, the directory a tab shows and its
// process label.
#include "core/tabbar/TitleBreadcrumb.h"

#include "core/FileTabRules.h"
#include "core/SessionManager.h"
#include "core/TerminalRegistry.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace vantorel;

TEST(TitleBreadcrumb, ShortBreadcrumbKeepsTheLastTwoPiecesFromThreeOn) {
    test::TempHome home;
    const std::string h = home.path();
    // The home prefix becomes "~" first, then three or more pieces shrink to the last two. For
    // example, "~/dev" has two pieces and stays, while home + "/dev/app" still has three or more,
    // so it becomes "dev/app". A trailing slash is ignored, and "/", "/tmp" and "" come back
    // unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {h + "/dev/app", "dev/app"},
        {h + "/dev", "~/dev"},
        {h, "~"},
        {"/opt/tools/bin/", "tools/bin"},
        {"/tmp", "/tmp"},
        {"/", "/"},
        {"", ""},
        // A plain prefix test: a longer folder name still loses the home part.
        {h + "g/x", "~g/x"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(TitleBreadcrumb::shortBreadcrumb(path), expected) << path;
}

TEST(ProcessLabel, ClaudeTabsFollowTheMonitorOtherTabsTheirKind) {
    using Status = ClaudeSessionState::Status;
    using Reading = ProcessLabel::MonitorReading;
    SessionTab detected(TabKind::terminal());
    detected.isClaudeDetected = true;
    const SessionTab claude(TabKind::claudeCode());
    const std::optional<TabBarColor> none;
    // Each expected label is the text, its colour, and a third, optional colour.
    struct Case {
        const char* what;
        SessionTab tab;
        std::optional<Reading> monitor;
        ProcessLabel expected;
    };
    // A reading whose first field is false counts as no monitor. Ready readings of idle, waiting
    // and done keep "claude" and add text3. Thinking and writing show the word in teal, and any
    // tool call shows "Working" without the tool's name. A plain terminal ignores the monitor.
    const Case cases[] = {
        {"no monitor", claude, std::nullopt, {"claude", TabBarColor::text2, none}},
        {"waiting",
         claude,
         Reading{false, Status::thinking()},
         {"claude", TabBarColor::text2, none}},
        {"idle",
         claude,
         Reading{true, Status::idle()},
         {"claude", TabBarColor::text2, TabBarColor::text3}},
        {"question",
         detected,
         Reading{true, Status::waitingForInput()},
         {"claude", TabBarColor::text2, TabBarColor::text3}},
        {"done",
         claude,
         Reading{true, Status::done()},
         {"claude", TabBarColor::text2, TabBarColor::text3}},
        {"thinking",
         claude,
         Reading{true, Status::thinking()},
         {"Thinking", TabBarColor::teal, TabBarColor::teal}},
        {"writing",
         detected,
         Reading{true, Status::writing()},
         {"Writing", TabBarColor::teal, TabBarColor::teal}},
        {"tool",
         claude,
         Reading{true, Status::toolCall("Bash")},
         {"Working", TabBarColor::teal, TabBarColor::teal}},
        {"terminal",
         SessionTab(TabKind::terminal()),
         Reading{true, Status::thinking()},
         {"shell", TabBarColor::text2, none}},
        {"settings",
         SessionTab(TabKind::configEditor(ConfigEditorTarget::vantorel)),
         std::nullopt,
         {"Vantorel Settings", TabBarColor::text2, none}},
        {"global",
         SessionTab(TabKind::configEditor(ConfigEditorTarget::claudeGlobal)),
         std::nullopt,
         {"Claude Settings", TabBarColor::text2, none}},
        {"project",
         SessionTab(TabKind::configEditor(ConfigEditorTarget::claudeProject)),
         std::nullopt,
         {"Project Settings", TabBarColor::text2, none}},
        {"mcp",
         SessionTab(TabKind::mcpConfig()),
         std::nullopt,
         {"MCP Config", TabBarColor::text2, none}},
        {"json",
         SessionTab(TabKind::json("config.json")),
         std::nullopt,
         {"config.json", TabBarColor::text2, none}},
        {"unnamed",
         SessionTab(TabKind::markdown("")),
         std::nullopt,
         {"new file", TabBarColor::text2, none}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProcessLabel::forTab(c.tab, c.monitor), c.expected) << c.what;
}

TEST(TitleBreadcrumb, TerminalsShowTheirReportedFolderDocumentsTheSessionFolder) {
    test::TempHome home;
    TerminalRegistry registry;
    SessionManager::Dependencies deps;
    deps.registry = &registry;
    deps.shellPath = [] { return std::string("/bin/sh"); };
    SessionManager manager(deps);
    EXPECT_FALSE(TitleBreadcrumb::content(manager, std::nullopt));

    // The session starts with a shell tab, which is the active one.
    const auto session = manager.createSession("work", home.path() + "/dev");
    const SessionTab shell = *manager.activeTab(*session);
    // A terminal shows the folder it reported. For example, home + "/dev/app/src" has three or
    // more pieces, so it shortens to "app/src".
    manager.setTabWorkingDirectory(shell.id, home.path() + "/dev/app/src");
    auto content = TitleBreadcrumb::content(manager, std::nullopt);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->breadcrumb, "app/src");
    // With no running process known, the label is the last piece of the session's shell path, so
    // "/bin/sh" gives "sh".
    EXPECT_EQ(content->label.text, "sh") << "no terminal yet: the session's shell";
    // The callback names the process only for the shell tab, so its label becomes "vim".
    const auto running = [&](const std::string& tabID) -> std::optional<std::string> {
        return tabID == shell.id ? std::optional<std::string>("vim") : std::nullopt;
    };
    EXPECT_EQ(TitleBreadcrumb::content(manager, std::nullopt, running)->label.text, "vim");

    // A document without a path shows the session folder, "~/dev", and its file name as the label.
    // The test relies on each added tab becoming the active one.
    manager.addTab(TabKind::markdown("notes.md"), *session);
    content = TitleBreadcrumb::content(manager, std::nullopt);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->breadcrumb, "~/dev");
    EXPECT_EQ(content->label.text, "notes.md");

    // A document tied to a file names the file's own folder, shortened.
    const struct {
        std::string path;
        std::string breadcrumb;
    } files[] = {
        {home.path() + "/docs/plan.md", "~/docs"},
        {home.path() + "/.local/share/dev.vantorel/config.json", "share/dev.vantorel"},
        {home.path() + "/.claude.json", "~"},
        {"/etc/motd.md", "/etc"},
        {"/top.json", "/"},
    };
    // A document tied to a file shows that file's folder, shortened like any path. For example,
    // "/top.json" gives "/", and home + "/.claude.json" gives "~".
    for (const auto& file : files) {
        manager.addTab(FileTabRules::documentTab(file.path), *session);
        content = TitleBreadcrumb::content(manager, std::nullopt);
        ASSERT_TRUE(content) << file.path;
        EXPECT_EQ(content->breadcrumb, file.breadcrumb) << file.path;
    }
}
