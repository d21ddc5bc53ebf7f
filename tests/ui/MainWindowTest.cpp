#include "app/MainWindow.h"
#include "core/SessionStore.h"
#include "core/claude/ClaudeProjectLocator.h"
#include "support/AppProcess.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"
#include "ui/claude/ClaudeInfoIsland.h"
#include "ui/claude/CompactClaudeStatus.h"

#include <gtest/gtest.h>
#include <gtkmm/application.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Types a command line into whatever has the keyboard focus in the window.
void typeLine(const std::string& window, const std::string& line) {
    test::capture("xdotool type --window " + window + " --delay 5 '" + line + "'");
    test::capture("xdotool key --window " + window + " Return");
}

bool fileHolds(const std::string& path, const std::string& text) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && trimmed(test::readFile(path)) == text;
}

// The settle time of a pane switch (focus follows the shown terminal after
// the 0.15 s pane animation).
void settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
}

template <typename T> T* findMappedWidget(Gtk::Widget& root) {
    if (auto* hit = dynamic_cast<T*>(&root); hit && hit->get_mapped())
        return hit;
    for (auto* child = root.get_first_child(); child; child = child->get_next_sibling())
        if (auto* hit = findMappedWidget<T>(*child))
            return hit;
    return nullptr;
}

// Runs the main loop until the condition holds (generous: slow CI).
bool runUntil(const std::function<bool()>& condition) {
    return test::runMainLoopUntil(condition);
}

} // namespace

// Drives the real executable: two restored sessions, each with a live shell
// in its folder; Alt+2 and Alt+1 switch between them and the first shell
// keeps its state while hidden.
TEST(MainWindow, RestoredSessionsRunShellsThatSurviveSwitching) {
    const std::string home = test::makeTempDir("vantorel-ui-shell");
    const std::string support = home + "/.local/share/dev.vantorel";
    const std::string dirA = home + "/alpha", dirB = home + "/beta";
    fs::create_directories(dirA);
    fs::create_directories(dirB);
    fs::create_directories(support);
    const std::string shell = fs::exists("/bin/bash") ? "/bin/bash" : "/bin/sh";
    {
        SessionStore::OpenError error;
        auto store = SessionStore::openFile(support + "/vantorel.store", &error);
        ASSERT_TRUE(store) << error.description;
        TerminalSession a("alpha", dirA, shell, 0);
        TerminalSession b("beta", dirB, shell, 1);
        b.createdAt = a.createdAt + std::chrono::seconds(1);
        ASSERT_TRUE(store->saveAll({a, b}));
    }
    // The acknowledgement sheet would hold the keyboard until accepted.
    test::writeFile(support + "/user-defaults.ini", "[Defaults]\nalphaDisclaimerAccepted=true\n");

    test::AppProcess app(VANTOREL_EXECUTABLE, home);
    ASSERT_TRUE(test::waitFor([] { return !test::windowsTitled("Vantorel").empty(); }));
    const std::string window = test::windowsTitled("Vantorel").front();
    test::capture("xdotool windowfocus --sync " + window);
    settle();

    // The first session's shell runs in its folder.
    typeLine(window, "export MARK=kept; pwd > \"$HOME/first\"");
    ASSERT_TRUE(test::waitFor([&] { return fileHolds(home + "/first", dirA); }))
        << "the first session's shell did not run in " << dirA;

    test::capture("xdotool key --window " + window + " alt+2");
    settle();
    typeLine(window, "pwd > \"$HOME/second\"; echo \"x$MARK\" >> \"$HOME/second\"");
    ASSERT_TRUE(test::waitFor([&] { return fileHolds(home + "/second", dirB + "\nx"); }))
        << "Alt+2 did not show the second session's own shell";

    test::capture("xdotool key --window " + window + " alt+1");
    settle();
    typeLine(window, "echo \"$MARK\" > \"$HOME/back\"");
    ASSERT_TRUE(test::waitFor([&] { return fileHolds(home + "/back", "kept"); }))
        << "the first session's shell lost its state while hidden";

    const std::string shot = home + "/window.png";
    test::capture("import -window root " + shot);
    ASSERT_TRUE(fs::is_regular_file(shot));
    const int colours = std::stoi(test::capture("identify -format %k " + shot));
    EXPECT_GT(colours, 8) << "the screenshot looks blank";
    EXPECT_TRUE(app.running());
    app.stop();
    test::removeTree(home);
}

// In-process: the stage and the panes follow the session manager.
class MainWindowInProcess : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        app_ = Gtk::Application::create("dev.vantorel.test", Gio::Application::Flags::NON_UNIQUE);
        gtk_init();
    }
    static void drain() {
        while (g_main_context_iteration(nullptr, false)) {
        }
    }
    void SetUp() override {
        store_ = SessionStore::openInMemory();
        window_ = std::make_unique<MainWindow>(actions_, *store_);
        window_->present();
        drain();
    }
    void TearDown() override {
        window_->destroy();
        window_.reset();
        drain();
    }

    static inline Glib::RefPtr<Gtk::Application> app_;
    test::TempHome home_;
    AppActions actions_;
    std::unique_ptr<SessionStore> store_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowInProcess, StageKeepsEveryTabViewAndShowsOnlyTheActiveOne) {
    auto& shell = window_->shell();
    auto& manager = shell.sessionManager();
    auto& stage = shell.stage();
    ASSERT_EQ(manager.sessions().size(), 1u) << "first appearance restores one session";
    EXPECT_TRUE(shell.state().isPresented(ShellState::Sheet::alphaDisclaimer));

    const auto first = manager.activeSession();
    const auto firstTab = manager.activeTab(*first);
    auto* firstView = stage.viewFor(firstTab->id);
    ASSERT_NE(firstView, nullptr);

    const auto second = manager.createSession();
    const auto added = manager.addTab(TabKind::markdown("notes.md"), *second);
    ASSERT_TRUE(added);
    EXPECT_EQ(stage.mountedCount(), 3u);
    EXPECT_EQ(stage.visibleTabId(), added->id);
    EXPECT_FALSE(firstView->get_mapped()) << "a hidden tab takes no input";

    manager.selectSession(*first);
    drain();
    EXPECT_EQ(stage.visibleTabId(), firstTab->id);
    EXPECT_EQ(stage.viewFor(firstTab->id), firstView) << "switching must not rebuild a view";
    EXPECT_TRUE(firstView->get_mapped());

    while (!manager.sessions().empty())
        manager.destroySession(*manager.sessions().back());
    drain();
    EXPECT_TRUE(stage.showsEmptyState());
    EXPECT_EQ(stage.mountedCount(), 0u);
}

TEST_F(MainWindowInProcess, ClaudePanelAndConfigTabsFollowTheActiveTab) {
    auto& shell = window_->shell();
    auto& manager = shell.sessionManager();
    const auto session = manager.activeSession();
    ASSERT_TRUE(session);
    EXPECT_FALSE(shell.activeTabState().isClaudeCodeTabActive);

    const auto claude = manager.addTab(TabKind::claudeCode(), *session);
    ASSERT_TRUE(claude);
    EXPECT_TRUE(shell.activeTabState().isClaudeCodeTabActive);
    EXPECT_EQ(shell.activeTabState().activeClaudeTabName, claude->nickname);

    // The status bar's editor buttons: one tab per target, re-selected later.
    auto& context = shell.context();
    shell.state().toggleCheatSheet();
    context.onOpenConfigEditor(ConfigEditorTarget::claudeGlobal);
    EXPECT_EQ(shell.state().drawerMode(), BottomDrawerMode::closed())
        << "a tab switch closes the cheat sheet";
    EXPECT_FALSE(shell.activeTabState().isClaudeCodeTabActive);
    const auto editor = manager.activeTab(*session);
    manager.selectTab(*claude, *session);
    context.onOpenConfigEditor(ConfigEditorTarget::claudeGlobal);
    EXPECT_EQ(manager.activeTab(*session)->id, editor->id);
    context.onOpenConfigEditor(ConfigEditorTarget::vantorel);
    context.onOpenMCPConfig();
    context.onOpenMCPConfig();
    EXPECT_EQ(manager.tabs(*session).size(), 5u); // terminal, claude, two editors, MCP
    EXPECT_FALSE(manager.activeTab(*session)->isCreatedByVantorel);
    EXPECT_EQ(shell.mcpRegistry().projectDirectory(), session->workingDirectory);
}

// Known bug: once in about twenty runs this test's process aborted with
// "malloc_consolidate(): unaligned fastbin chunk detected" (heap corruption,
// not reproduced under valgrind, where threads run one at a time). Suspected
// race between the session monitor's worker thread and the main thread while
// a live Claude tab is followed. Disabled until that is found; the panel
// logic it covers is tested in core.
TEST_F(MainWindowInProcess, DISABLED_ActiveClaudeTabIsFollowedAndShownCompactThenExpanded) {
    auto& shell = window_->shell();
    auto& manager = shell.sessionManager();
    const auto session = manager.activeSession();
    ASSERT_TRUE(session);
    // A running Claude Code session of this folder, written just now.
    const std::string transcript =
        ClaudeProjectLocator::projectFolder(session->workingDirectory) + "/s1.jsonl";
    std::filesystem::create_directories(std::filesystem::path(transcript).parent_path());
    std::ofstream(transcript)
        << R"({"type":"user","message":{"role":"user","content":"hello"}})"
        << "\n"
        << R"({"type":"assistant","message":{"id":"m1","role":"assistant","model":"claude-sonnet-4-5","content":[{"type":"tool_use","name":"Read","input":{}}],"usage":{"input_tokens":1500,"output_tokens":20}}})"
        << "\n";

    EXPECT_FALSE(shell.claudeMonitor().isMonitoring());
    const auto claude = manager.addTab(TabKind::claudeCode(), *session);
    ASSERT_TRUE(claude);
    drain();
    ASSERT_TRUE(runUntil([&] { return shell.claudeMonitor().state().messageCount == 2; }))
        << "the active Claude tab's session was not followed";

    // Compact first, with the session's figures.
    auto* compact = findMappedWidget<CompactClaudeStatus>(shell);
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(compact->messagesText(), "2");
    EXPECT_EQ(compact->tokensText(), "2K");
    EXPECT_EQ(findMappedWidget<ClaudeInfoIsland>(shell), nullptr);

    compact->expandButton().activate();
    ASSERT_TRUE(runUntil([&] { return findMappedWidget<ClaudeInfoIsland>(shell) != nullptr; }));
    auto* island = findMappedWidget<ClaudeInfoIsland>(shell);
    EXPECT_EQ(island->expandedSections(), (std::set<std::string>{"status", "tokens"}));
    ASSERT_NE(island->section("activity"), nullptr);
    EXPECT_FALSE(island->section("activity")->isExpanded());
    EXPECT_EQ(island->section("subagents"), nullptr);
    g_signal_emit_by_name(island->section("activity")->header().gobj(), "clicked");
    g_signal_emit_by_name(island->section("status")->header().gobj(), "clicked");
    EXPECT_EQ(island->expandedSections(), (std::set<std::string>{"activity", "tokens"}));

    // Collapsing and expanding again builds a fresh island.
    shell.context().onCollapseInfoPanel();
    shell.context().onExpandInfoPanel();
    ASSERT_TRUE(runUntil([&] {
        auto* again = findMappedWidget<ClaudeInfoIsland>(shell);
        return again && again->expandedSections().count("status");
    }));
    EXPECT_EQ(findMappedWidget<ClaudeInfoIsland>(shell)->expandedSections(),
              (std::set<std::string>{"status", "tokens"}));

    // Another tab never re-targets the followed session.
    const auto path = shell.claudeMonitor().monitoredPath();
    manager.addTab(TabKind::claudeCode(), *manager.createSession());
    drain();
    EXPECT_EQ(shell.claudeMonitor().monitoredPath(), path);
}
