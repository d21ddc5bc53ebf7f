#include "app/MainWindow.h"
#include "core/PathText.h"
#include "core/SessionStore.h"
#include "core/TerminalRegistry.h"
#include "core/UserNotices.h"
#include "core/claude/ClaudeProjectLocator.h"
#include "core/claude/TabTranscriptFinder.h"
#include "core/config/VantorelConfig.h"
#include "core/shell/ShellLayout.h"
#include "support/AppProcess.h"
#include "support/DesktopDriver.h"
#include "support/GtkWarnings.h"
#include "support/LoginPathClaude.h"
#include "support/PointerDriver.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"
#include "ui/claude/ClaudeCodeStatusItem.h"
#include "ui/claude/ClaudeInfoIsland.h"
#include "ui/claude/CompactClaudeStatus.h"
#include "ui/mcp/MCPConfigView.h"
#include "ui/mcp/MCPPanel.h"
#include "ui/mcp/MCPServerCard.h"
#include "ui/sheets/SheetWindow.h"
#include "ui/shell/NoticeLineRow.h"
#include "ui/sidebar/SessionRowView.h"
#include "ui/tabbar/TabBar.h"
#include "ui/tabbar/TabPill.h"
#include "ui/terminal/VteTerminalView.h"

#include <gtest/gtest.h>
#include <gtkmm/application.h>
#include <gtkmm/entry.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Real key presses through the X server to the window, focused first:
// events sent to a window directly are synthetic, and a window manager's
// focus handling lets a sanitized build drop them.
void pressKeys(const std::string& window, const std::string& keys) {
    test::capture("xdotool windowfocus --sync " + window + " key --clearmodifiers " + keys);
}

// Types a command line into whatever has the keyboard focus in the window.
void typeLine(const std::string& window, const std::string& line) {
    test::capture("xdotool windowfocus --sync " + window + " type --delay 5 " +
                  test::shellWord(line));
    pressKeys(window, "Return");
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
    ASSERT_TRUE(test::focusWindow(window));
    settle();

    // The first session's shell runs in its folder.
    typeLine(window, "export MARK=kept; pwd > \"$HOME/first\"");
    ASSERT_TRUE(test::waitFor([&] { return fileHolds(home + "/first", dirA); }))
        << "the first session's shell did not run in " << dirA;

    pressKeys(window, "alt+2");
    settle();
    typeLine(window, "pwd > \"$HOME/second\"; echo \"x$MARK\" >> \"$HOME/second\"");
    ASSERT_TRUE(test::waitFor([&] { return fileHolds(home + "/second", dirB + "\nx"); }))
        << "Alt+2 did not show the second session's own shell";

    pressKeys(window, "alt+1");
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

// A page of many server cards goes a few cards per turn once its tab is
// closed, hidden at once and never shown again, following the registry no
// more meanwhile.
TEST_F(MainWindowInProcess, AClosedServerPageIsTakenApartAFewCardsATurn) {
    auto& shell = window_->shell();
    auto& manager = shell.sessionManager();
    auto& registry = shell.mcpRegistry();
    nlohmann::json doc;
    for (int i = 0; i < 30; ++i)
        doc["mcpServers"]["server-" + std::to_string(i)] = {{"command", "npx"}};
    test::writeFile(home_.file(".claude.json"), doc.dump());
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::waitFor([&] {
        drain();
        return registry.servers().size() == 30 && !registry.hasPendingFileWork();
    }));
    const auto session = manager.activeSession();
    const auto tab = manager.addTab(TabKind::mcpConfig(), *session);
    ASSERT_TRUE(tab);
    auto* page = dynamic_cast<MCPConfigView*>(shell.stage().viewFor(tab->id));
    ASSERT_NE(page, nullptr);
    page->rebuildNow();
    drain();
    ASSERT_NE(page->card("server-29"), nullptr);
    const auto cards = [&] {
        int n = 0;
        test::walk(*window_,
                   [&](Gtk::Widget& w) { n += dynamic_cast<MCPServerCard*>(&w) ? 1 : 0; });
        return n;
    };
    ASSERT_EQ(cards(), 30);

    manager.forceCloseTab(*tab, *session, std::nullopt);
    EXPECT_EQ(shell.stage().viewFor(tab->id), nullptr);
    EXPECT_EQ(cards(), 30) << "nothing is destroyed in the closing turn";
    const auto shownPages = [&] {
        int n = 0;
        test::walk(*window_, [&](Gtk::Widget& w) {
            n += dynamic_cast<MCPConfigView*>(&w) && w.get_mapped() ? 1 : 0;
        });
        return n;
    };
    // A change the page would have followed adds nothing to it now.
    registry.updateServerStatus("server-3", MCPStatus::connected(), std::nullopt, std::nullopt);
    int turns = 0, last = cards();
    while (last > 0 && turns < 1000) {
        g_main_context_iteration(nullptr, false);
        const int now = cards();
        EXPECT_LE(now, last);
        EXPECT_GE(now, last - 4) << "a few cards a turn";
        EXPECT_EQ(shownPages(), 0);
        last = now;
        ++turns;
    }
    EXPECT_EQ(last, 0);
    drain();
    int pages = 0;
    test::walk(*window_,
               [&](Gtk::Widget& w) { pages += dynamic_cast<MCPConfigView*>(&w) ? 1 : 0; });
    EXPECT_EQ(pages, 0) << "the page itself goes once it is empty";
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

// The followed Claude Code session in the info panel, compact then expanded.
TEST_F(MainWindowInProcess, ActiveClaudeTabIsFollowedAndShownCompactThenExpanded) {
    auto& shell = window_->shell();
    auto& manager = shell.sessionManager();
    const auto session = manager.activeSession();
    ASSERT_TRUE(session);
    // The folder exists: a Claude tab's shell starts in it, not at home.
    std::filesystem::create_directories(session->workingDirectory);
    EXPECT_FALSE(shell.claudeMonitor().isMonitoring());
    const auto claude = manager.addTab(TabKind::claudeCode(), *session);
    ASSERT_TRUE(claude);
    drain();
    // The session Claude Code runs in the tab, by the id the tab gave it;
    // another session of the folder, written later, is not the tab's.
    const std::string folder = ClaudeProjectLocator::projectFolder(session->workingDirectory);
    const std::string transcript =
        folder + "/" + *TabTranscriptFinder::sessionIdForTab(claude->id) + ".jsonl";
    std::filesystem::create_directories(folder);
    std::ofstream(transcript)
        << R"({"type":"user","message":{"role":"user","content":"hello"}})"
        << "\n"
        << R"({"type":"assistant","message":{"id":"m1","role":"assistant","model":"claude-sonnet-4-5","content":[{"type":"tool_use","name":"Read","input":{}}],"usage":{"input_tokens":1500,"output_tokens":20}}})"
        << "\n";
    std::ofstream(folder + "/someone-else.jsonl")
        << R"({"type":"user","message":{"role":"user","content":"not this tab"}})"
        << "\n";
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

    // So does a panel that was away while another tab was in front: its
    // sections and its server list open as a new one's do.
    island = findMappedWidget<ClaudeInfoIsland>(shell);
    g_signal_emit_by_name(island->section("activity")->header().gobj(), "clicked");
    auto* servers = findMappedWidget<MCPPanel>(shell);
    ASSERT_NE(servers, nullptr);
    servers->setExpanded(false);
    const auto terminal = manager.tabs(*session).front();
    manager.selectTab(terminal, *session);
    drain();
    EXPECT_EQ(findMappedWidget<ClaudeInfoIsland>(shell), nullptr);
    manager.selectTab(*claude, *session);
    ASSERT_TRUE(runUntil([&] { return findMappedWidget<ClaudeInfoIsland>(shell) != nullptr; }));
    EXPECT_EQ(findMappedWidget<ClaudeInfoIsland>(shell)->expandedSections(),
              (std::set<std::string>{"status", "tokens"}));
    EXPECT_TRUE(findMappedWidget<ClaudeInfoIsland>(shell)->section("status")->isExpanded());
    EXPECT_FALSE(findMappedWidget<ClaudeInfoIsland>(shell)->section("activity")->isExpanded());
    EXPECT_TRUE(findMappedWidget<MCPPanel>(shell)->isExpanded());

    // Another Claude tab that becomes active is followed instead: its
    // session, not this one, shows (none yet, before its first prompt).
    const std::string other = home_.file("other-project");
    std::filesystem::create_directories(other);
    manager.addTab(TabKind::claudeCode(), *manager.createSession("other", other));
    drain();
    EXPECT_TRUE(shell.claudeMonitor().isWaitingForSession());
    EXPECT_EQ(shell.claudeMonitor().state().messageCount, 0);
}

// The window driven by hand: the X pointer and keyboard on the real window,
// its sheets and its popovers, over a store on disk that a restart reads.
class MainWindowByHand : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        app_ = Gtk::Application::create("dev.vantorel.byhand", Gio::Application::Flags::NON_UNIQUE);
        gtk_init();
    }
    void SetUp() override {
        support_ = home_.path() + "/.local/share/dev.vantorel";
        // New sessions start in this folder; documents and shells need it.
        fs::create_directories(home_.path() + "/development");
        // The acknowledgement sheet would hold the window until accepted.
        test::writeFile(support_ + "/user-defaults.ini",
                        "[Defaults]\nalphaDisclaimerAccepted=true\n");
        open();
    }
    void TearDown() override { close(); }

    void open() {
        SessionStore::OpenError error;
        store_ = startUpRules_ ? SessionStore::openAtStartup()
                               : SessionStore::openFile(support_ + "/vantorel.store", &error);
        ASSERT_TRUE(store_) << error.description;
        window_ = std::make_unique<MainWindow>(actions_, *store_);
        window_->set_default_size(1200, 800);
        window_->present();
        ASSERT_TRUE(test::pumpUntil([&] {
            return window_->get_mapped() && !test::xWindowOf(*window_).empty() &&
                   test::isViewable(test::xWindowOf(*window_));
        }));
        test::pumpFor(std::chrono::milliseconds(100));
    }
    void close() {
        if (!window_)
            return;
        window_->close();
        window_->destroy();
        window_.reset();
        store_.reset();
        test::pumpFor(std::chrono::milliseconds(50));
    }
    // Quits and starts again on the same store.
    void restart() {
        close();
        open();
    }
    SessionManager& manager() { return window_->shell().sessionManager(); }

    SessionRowView* row(const std::string& sessionID) {
        SessionRowView* found = nullptr;
        test::walk(*window_, [&](Gtk::Widget& w) {
            if (auto* r = dynamic_cast<SessionRowView*>(&w); r && r->sessionID() == sessionID)
                found = r;
        });
        return found;
    }
    size_t rowCount() {
        size_t n = 0;
        test::walk(*window_,
                   [&](Gtk::Widget& w) { n += dynamic_cast<SessionRowView*>(&w) != nullptr; });
        return n;
    }
    // Clicks a tab's pill in the tab bar with the pointer and waits until
    // that tab is the session's active one.
    void clickTabPill(const TerminalSession& session, const std::string& id) {
        TabPill* pill = nullptr;
        test::walk(*withClass<TabBar>(*window_, "vr-tab-bar"), [&](Gtk::Widget& w) {
            if (auto* p = dynamic_cast<TabPill*>(&w); p && p->tabID() == id && p->get_parent())
                pill = p;
        });
        ASSERT_NE(pill, nullptr);
        ASSERT_TRUE(test::clickOn(*pill, 1));
        ASSERT_TRUE(test::pumpUntil([&] {
            const auto active = manager().activeTab(session);
            return active && active->id == id;
        }));
    }
    template <class T = Gtk::Widget> T* withClass(Gtk::Widget& root, const char* cssClass) {
        T* found = nullptr;
        test::walk(root, [&](Gtk::Widget& w) {
            if (auto* t = dynamic_cast<T*>(&w); t && !found && w.has_css_class(cssClass))
                found = t;
        });
        return found;
    }
    // The shown sheet holding the text, if any.
    Gtk::Window* sheetShowing(const std::string& text) {
        for (auto* w : Gtk::Window::list_toplevels()) {
            if (w == window_.get() || !w->get_visible())
                continue;
            const auto texts = test::labelTexts(*w);
            if (std::find(texts.begin(), texts.end(), text) != texts.end())
                return w;
        }
        return nullptr;
    }
    // Answers the session-close question with its "Close" button.
    void confirmClose() {
        Gtk::Window* sheet = nullptr;
        ASSERT_TRUE(test::pumpUntil([&] { return (sheet = sheetShowing("Close Session?")); }));
        auto* close = test::buttonLabelled(*sheet, "Close");
        ASSERT_NE(close, nullptr);
        ASSERT_TRUE(test::pumpUntil([&] { return close->get_mapped(); }));
        ASSERT_TRUE(test::clickOn(*close));
        ASSERT_TRUE(test::pumpUntil([&] { return !sheetShowing("Close Session?"); }));
    }
    // Opens the session's menu with a right click.
    SessionRowView* openMenu(const std::string& sessionID) {
        auto* r = row(sessionID);
        EXPECT_NE(r, nullptr);
        if (!r)
            return nullptr;
        EXPECT_TRUE(test::clickOn(*r, 3));
        EXPECT_TRUE(test::pumpUntil([&] { return r->showsMenu(); })) << "no menu on right click";
        return r;
    }
    Gtk::Button* menuButton(SessionRowView& r, const std::string& label) {
        Gtk::Button* found = nullptr;
        test::walk(r, [&](Gtk::Widget& w) {
            if (auto* popover = dynamic_cast<Gtk::Popover*>(&w))
                found = test::buttonLabelled(*popover, label);
        });
        return found;
    }
    void addSessionWithThePlusButton() {
        const size_t before = manager().sessions().size();
        auto* plus = withClass<Gtk::Button>(*window_, "vr-new-session");
        ASSERT_NE(plus, nullptr);
        ASSERT_TRUE(test::clickOn(*plus));
        ASSERT_TRUE(test::pumpUntil(
            [&] { return manager().sessions().size() == before + 1 && rowCount() == before + 1; }));
    }

    static inline Glib::RefPtr<Gtk::Application> app_;
    test::TempHome home_;
    std::string support_;
    AppActions actions_;
    std::unique_ptr<SessionStore> store_;
    std::unique_ptr<MainWindow> window_;
    // Opens the store as the application's start-up does.
    bool startUpRules_ = false;
};

// A damaged settings file is told at the top of the window, where the user
// reads and dismisses it: a value of the wrong type when the window opens,
// then a file grown too large when a new session reads it; the grown file
// stays as it is.
TEST_F(MainWindowByHand, SettingsFileProblemsAreToldUntilDismissed) {
    (void)UserNotices::shared().take();
    const std::string config = support_ + "/config.json";
    close();
    nlohmann::json file = VantorelConfig{}.encode();
    file["terminalFontSize"] = "big";
    file["defaultShell"] = "/bin/sh";
    test::writeFile(config, file.dump(2));
    open();

    auto& bar = window_->shell().noticeBar();
    const auto shown = [&]() -> std::string {
        return bar.isShown() && bar.get_mapped() ? bar.text() : std::string();
    };
    ASSERT_TRUE(test::pumpUntil([&] {
        return shown().find("terminalFontSize (was not a number)") != std::string::npos;
    })) << "shown: "
        << shown();
    EXPECT_EQ(nlohmann::json::parse(test::readFile(config))["defaultShell"], "/bin/sh");
    ASSERT_TRUE(test::clickOn(bar.dismissButton()));
    ASSERT_TRUE(test::pumpUntil([&] { return !bar.isShown(); })) << "still shown: " << shown();

    // An unknown key nested a million deep: 2 MB.
    std::string grown = file.dump();
    grown.pop_back();
    grown += ",\"x\":" + std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}";
    test::writeFile(config, grown);
    addSessionWithThePlusButton();
    ASSERT_TRUE(test::pumpUntil([&] {
        return shown().find("is larger than 1 MB") != std::string::npos;
    })) << "shown: "
        << shown();
    EXPECT_EQ(test::readFile(config), grown);
    ASSERT_TRUE(test::clickOn(bar.dismissButton()));
    ASSERT_TRUE(test::pumpUntil([&] { return !bar.isShown(); }));
    addSessionWithThePlusButton();
    test::pumpFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(bar.isShown()) << "told once for the same file: " << shown();
    EXPECT_EQ(test::readFile(config), grown);
}

// The session menu opened and dismissed, then sessions added and closed, a
// session renamed and one closed from the menu; after a restart the closed
// sessions stay closed and the new name stays.
TEST_F(MainWindowByHand, SessionMenuThenSessionsAddedRenamedAndClosedSurviveARestart) {
    ASSERT_EQ(manager().sessions().size(), 1u);
    const std::string first = manager().sessions()[0]->id;
    ASSERT_TRUE(test::pumpUntil([&] { return row(first) && row(first)->get_mapped(); }));

    // Open, Escape, then the list changes under the row that held the menu.
    auto* r = openMenu(first);
    ASSERT_TRUE(r);
    ASSERT_TRUE(test::pressKey("Escape"));
    ASSERT_TRUE(test::pumpUntil([&] { return !r->showsMenu(); }));
    addSessionWithThePlusButton();
    addSessionWithThePlusButton();
    ASSERT_EQ(manager().sessions().size(), 3u);
    EXPECT_EQ(row(first), r) << "rows follow the list in place";

    // The newest one closed with its row's close button, which shows on hover.
    const std::string third = manager().sessions()[2]->id;
    auto* thirdRow = row(third);
    ASSERT_TRUE(thirdRow && test::pointAt(*thirdRow));
    Gtk::Button* x = nullptr;
    ASSERT_TRUE(test::pumpUntil([&] {
        x = withClass<Gtk::Button>(*row(third), "vr-close-session");
        return x && x->get_mapped();
    }));
    ASSERT_TRUE(test::clickOn(*x));
    confirmClose();
    ASSERT_TRUE(
        test::pumpUntil([&] { return manager().sessions().size() == 2 && rowCount() == 2; }));

    // Rename from the menu: the name becomes a field, the card keeps its
    // size and look.
    const std::string second = manager().sessions()[1]->id;
    const int cardHeight = row(second)->get_height();
    const int cardWidth = row(second)->get_width();
    auto* secondRow = openMenu(second);
    ASSERT_TRUE(secondRow);
    auto* rename = menuButton(*secondRow, "Rename");
    ASSERT_NE(rename, nullptr);
    ASSERT_TRUE(test::clickOn(*rename));
    Gtk::Entry* field = nullptr;
    ASSERT_TRUE(test::pumpUntil([&] {
        field = withClass<Gtk::Entry>(*row(second), "vr-rename");
        return field && field->get_mapped();
    }));
    test::pumpFor(std::chrono::milliseconds(100)); // laid out at the next frame
    EXPECT_TRUE(row(second)->has_css_class("vr-card"));
    EXPECT_EQ(row(second)->get_height(), cardHeight);
    EXPECT_EQ(row(second)->get_width(), cardWidth);
    const auto shown = test::labelTexts(*row(second));
    const std::string folder = shortenedWithTilde(manager().session(second)->workingDirectory);
    EXPECT_NE(std::find(shown.begin(), shown.end(), folder), shown.end()) << "the folder line went";
    ASSERT_TRUE(test::focusWindowOf(*field));
    ASSERT_TRUE(test::clickOn(*field));
    ASSERT_TRUE(test::pressKey("ctrl+a"));
    ASSERT_TRUE(test::typeText("Renamed by hand"));
    ASSERT_TRUE(test::pressKey("Return"));
    ASSERT_TRUE(test::pumpUntil([&] {
        auto s = manager().session(second);
        return s && s->name == "Renamed by hand";
    }));

    // Close from the menu, then the other row opens its menu again.
    auto* firstRow = openMenu(first);
    ASSERT_TRUE(firstRow);
    auto* closeItem = menuButton(*firstRow, "Close");
    ASSERT_NE(closeItem, nullptr);
    ASSERT_TRUE(test::clickOn(*closeItem));
    confirmClose();
    ASSERT_TRUE(
        test::pumpUntil([&] { return manager().sessions().size() == 1 && rowCount() == 1; }));
    ASSERT_TRUE(openMenu(second));
    ASSERT_TRUE(test::pressKey("Escape"));
    test::pumpFor(std::chrono::milliseconds(100));

    restart();
    ASSERT_EQ(manager().sessions().size(), 1u) << "a closed session came back";
    EXPECT_EQ(manager().sessions()[0]->id, second);
    EXPECT_EQ(manager().sessions()[0]->name, "Renamed by hand");
}

// A store that cannot be read is moved aside, not lost, and the window says
// where it went; the user reads the line, puts it away, and the next start
// is quiet.
TEST_F(MainWindowByHand, AMovedAsideStoreIsNamedInTheWindowUntilDismissed) {
    (void)UserNotices::shared().take();
    close();
    const std::string damaged = "SQLite format 3" + std::string(4096, '\x5a');
    test::writeFile(support_ + "/vantorel.store", damaged);
    // A second problem at the same start: the strip holds both, a line each.
    nlohmann::json config = VantorelConfig{}.encode();
    config["terminalFontSize"] = "big";
    test::writeFile(support_ + "/config.json", config.dump(2));
    test::WarningsAreFatal strict;
    startUpRules_ = true;
    open();
    auto& bar = window_->shell().noticeBar();
    ASSERT_TRUE(test::pumpUntil([&] {
        return bar.isShown() && bar.get_mapped() && bar.text().find('\n') != std::string::npos;
    }));
    const std::string lines = bar.text();
    const std::string text = lines.substr(0, lines.find('\n'));
    EXPECT_NE(lines.find("\nSettings file config.json: set back to the default: terminalFontSize"),
              std::string::npos)
        << lines;
    const std::string prefix =
        "The session store could not be read. It was moved to ~/.local/share/dev.vantorel/";
    const std::string suffix = ", and a new store was started.";
    ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
    ASSERT_GT(text.size(), prefix.size() + suffix.size());
    ASSERT_EQ(text.substr(text.size() - suffix.size()), suffix) << text;
    const std::string aside =
        text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    EXPECT_EQ(aside.rfind("vantorel.store.damaged-", 0), 0u) << aside;
    EXPECT_EQ(test::readFile(support_ + "/" + aside), damaged);
    // The window goes on with a new session beside the line.
    ASSERT_EQ(manager().sessions().size(), 1u);
    EXPECT_TRUE(test::pumpUntil([&] {
        return row(manager().sessions()[0]->id) && row(manager().sessions()[0]->id)->get_mapped();
    }));

    ASSERT_TRUE(test::clickWidget(bar.dismissButton()));
    ASSERT_TRUE(test::pumpUntil([&] { return !bar.isShown() && !bar.get_mapped(); }));

    restart();
    test::pumpFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(window_->shell().noticeBar().isShown());
    EXPECT_EQ(manager().sessions().size(), 1u) << "the new store kept the new session";
    EXPECT_EQ(test::readFile(support_ + "/" + aside), damaged);
}

// Another program renames 100 KB of garbage over the store while the window
// runs, and sessions are added with the plus button after: the strip says
// so once, the garbage is kept aside, and a restart restores every session.
TEST_F(MainWindowByHand, AStoreReplacedWhileTheWindowRunsIsToldOnceAndLosesNothing) {
    (void)UserNotices::shared().take();
    addSessionWithThePlusButton();
    const std::string path = support_ + "/vantorel.store";
    const std::string garbage(100 * 1024, 'G');
    test::writeFile(path + ".new", garbage);
    fs::rename(path + ".new", path);

    auto& bar = window_->shell().noticeBar();
    const std::string told = "was replaced while the app ran";
    ASSERT_TRUE(test::pumpUntil([&] {
        return bar.isShown() && bar.get_mapped() && bar.text().find(told) != std::string::npos;
    })) << "the window said nothing";
    for (int i = 0; i < 4; ++i) {
        // Off the button between clicks, as a hand moves: a pointer moved to
        // where it already is makes xdotool wait for motion that never comes.
        ASSERT_TRUE(test::pointAt(bar, 0.2, 0.5));
        addSessionWithThePlusButton();
    }
    test::pumpFor(std::chrono::milliseconds(300));
    const std::string text = bar.text();
    // A repeat would be folded into the line with its count.
    EXPECT_EQ(text.find(told), text.rfind(told)) << "told more than once: " << text;
    EXPECT_EQ(text.find("(\u00d7"), std::string::npos) << "told more than once: " << text;
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(support_))
        kept =
            kept || (entry.path().filename().string().find(".damaged-") != std::string::npos &&
                     entry.is_regular_file() && test::readFile(entry.path().string()) == garbage);
    EXPECT_TRUE(kept) << "the garbage was not kept aside";

    restart();
    EXPECT_EQ(manager().sessions().size(), 6u);
}

// Twenty notices reach the window one after the other, then two of them
// again: the strip shows the newest three, a repeat once with its count, and
// says how many more it holds. A click shows them all within a bounded
// height, the oldest reached with the wheel and selected with the pointer;
// a click puts them back, and Dismiss puts everything away.
TEST_F(MainWindowByHand, TwentyNoticesShowTheNewestFewFoldedAndTheRestOnAClick) {
    (void)UserNotices::shared().take();
    test::WarningsAreFatal strict;
    auto& bar = window_->shell().noticeBar();
    // Long enough to wrap, as a notice naming two paths does.
    const auto notice = [](int n) {
        return "Notice " + std::to_string(n) +
               ": the session store ~/.local/share/dev.vantorel/vantorel.store was "
               "replaced while the app ran. What replaced it was moved to "
               "~/.local/share/dev.vantorel/vantorel.store.damaged-2024-05-01T10:00:0" +
               std::to_string(n) + ", and the open sessions were saved into a new store.";
    };
    // The rows on screen, top to bottom.
    const auto rows = [&] {
        std::vector<NoticeLineRow*> shown;
        test::walk(bar, [&](Gtk::Widget& w) {
            if (auto* row = dynamic_cast<NoticeLineRow*>(&w); row && row->get_mapped())
                shown.push_back(row);
        });
        return shown;
    };
    const auto shownTexts = [&] {
        std::vector<std::string> texts;
        for (auto* row : rows())
            texts.push_back(row->shownText());
        return texts;
    };
    const auto newestIs = [&](const std::string& text) {
        return test::pumpUntil([&] {
            const auto shown = shownTexts();
            return !shown.empty() && shown.front() == text;
        });
    };
    for (int n = 1; n <= 20; ++n) {
        UserNotices::shared().post(notice(n));
        ASSERT_TRUE(newestIs(notice(n))) << "notice " << n << " is not the newest shown";
    }
    UserNotices::shared().post(notice(7));
    ASSERT_TRUE(newestIs(notice(7) + " (\u00d72)"));
    UserNotices::shared().post(notice(7));
    ASSERT_TRUE(newestIs(notice(7) + " (\u00d73)"));
    UserNotices::shared().post(notice(20));
    ASSERT_TRUE(newestIs(notice(20) + " (\u00d72)"));
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{notice(20) + " (\u00d72)",
                                                      notice(7) + " (\u00d73)", notice(19)}));
    const std::string held = bar.text();
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(held.find(notice(n)), held.rfind(notice(n))) << "notice " << n << " stacked";
    ASSERT_TRUE(bar.moreButton().get_mapped());
    EXPECT_EQ(bar.moreButton().get_label(), "Show 17 more");
    Gtk::ScrolledWindow* scroller = nullptr;
    test::walk(bar, [&](Gtk::Widget& w) {
        if (auto* s = dynamic_cast<Gtk::ScrolledWindow*>(&w))
            scroller = s;
    });
    ASSERT_NE(scroller, nullptr);
    EXPECT_LE(scroller->get_height(), WindowNoticeBar::kMaxLinesHeight);
    const auto wholeInView = [&](Gtk::Widget& row) {
        double x = 0, y = 0;
        return row.translate_coordinates(*scroller, 0, 0, x, y) && y >= 0 &&
               y + row.get_height() <= scroller->get_height();
    };
    // The strip as tall as the lines it shows up to its bound: the newest
    // three wholly shown at this width; at the narrowest the lines wrap
    // further and the strip grows with them, the newest still whole.
    const auto fits = [&] {
        Gtk::Widget* lines = rows().front()->get_parent();
        return lines->get_height() > 0 &&
               scroller->get_height() ==
                   std::min(lines->get_height(), WindowNoticeBar::kMaxLinesHeight) &&
               wholeInView(*rows().front());
    };
    ASSERT_TRUE(test::pumpUntil(fits)) << "the strip does not fit its lines";
    for (auto* row : rows())
        EXPECT_TRUE(wholeInView(*row)) << "the newest three need scrolling: " << row->shownText();
    const int wideHeight = rows().front()->get_height();
    EXPECT_GT(wideHeight, 25) << "the notice did not wrap";
    const int wideWidth = scroller->get_width();
    test::capture("xdotool windowsize --sync " + test::xWindowOf(*window_) + " " +
                  std::to_string(ShellLayout::kMinWindowWidth) + " 800");
    ASSERT_TRUE(test::pumpUntil([&] { return scroller->get_width() < wideWidth && fits(); }))
        << "narrower, the strip does not fit its lines";
    EXPECT_GT(rows().front()->get_height(), wideHeight) << "narrower, the notice wraps no more";

    // All of them, the strip no taller.
    ASSERT_TRUE(test::clickOn(bar.moreButton()));
    ASSERT_TRUE(test::pumpUntil([&] { return rows().size() == 20; }));
    EXPECT_EQ(bar.moreButton().get_label(), WindowNoticeBar::kFewerLabel);
    test::pumpFor(std::chrono::milliseconds(100));
    EXPECT_LE(scroller->get_height(), WindowNoticeBar::kMaxLinesHeight);
    NoticeLineRow* oldest = rows().back();
    ASSERT_EQ(oldest->shownText(), notice(1));
    const auto inView = [&] { return wholeInView(*oldest); };
    EXPECT_FALSE(inView()) << "twenty lines fit in the bounded height";
    ASSERT_TRUE(test::pointAt(*scroller));
    ASSERT_TRUE(test::pumpUntil([&] {
        test::capture("xdotool click 5");
        test::pumpFor(std::chrono::milliseconds(50));
        return inView();
    })) << "the wheel did not reach the oldest line";
    auto* oldestText = withClass<Gtk::Label>(*oldest, "vr-notice-text");
    ASSERT_NE(oldestText, nullptr);
    ASSERT_TRUE(test::pointAt(*oldestText, 0.9, 0.5));
    test::capture("xdotool click --repeat 3 --delay 80 1");
    int start = 0, end = 0;
    EXPECT_TRUE(test::pumpUntil([&] { return oldestText->get_selection_bounds(start, end); }))
        << "the moved-aside path cannot be selected";

    ASSERT_TRUE(test::clickOn(bar.moreButton()));
    ASSERT_TRUE(test::pumpUntil([&] { return rows().size() == 3; }));
    EXPECT_EQ(bar.moreButton().get_label(), "Show 17 more");

    ASSERT_TRUE(test::clickOn(bar.dismissButton()));
    ASSERT_TRUE(test::pumpUntil([&] { return !bar.isShown(); }));
    UserNotices::shared().post(notice(7));
    ASSERT_TRUE(test::pumpUntil([&] { return bar.isShown() && bar.get_mapped(); }));
    ASSERT_TRUE(newestIs(notice(7)));
    EXPECT_EQ(rows().size(), 1u) << "dismissed lines came back";
    EXPECT_FALSE(bar.moreButton().get_visible());
}

// A notice naming a path with right-to-left letters and an override keeps
// the path's direction with invisible marks. The whole line selected with
// the pointer (past the path's ends) is the line as it reads, whether
// another program pastes it with the middle button or it is copied with
// Ctrl+C: no invisible mark, the override's visible code kept.
TEST_F(MainWindowByHand, TextCopiedFromANoticeIsTheTextAsItReads) {
    (void)UserNotices::shared().take();
    auto& bar = window_->shell().noticeBar();
    const std::string named =
        pathInSentence(home_.path() + "/\u05e9\u05dc\u05d5\u05dd/evil\u202egnp.md");
    ASSERT_NE(textOnScreen(named).find("\u2068"), std::string::npos) << "the path is not set apart";
    UserNotices::shared().post("The file " + named + " was moved aside.");
    const std::string asRead =
        "The file ~/\u05e9\u05dc\u05d5\u05dd/evil<U+202E>gnp.md was moved aside.";
    NoticeLineRow* row = nullptr;
    ASSERT_TRUE(test::pumpUntil([&] {
        test::walk(bar, [&](Gtk::Widget& w) {
            if (auto* r = dynamic_cast<NoticeLineRow*>(&w); r && r->get_mapped())
                row = r;
        });
        return row != nullptr;
    }));
    auto* text = withClass<Gtk::Label>(*row, "vr-notice-text");
    ASSERT_NE(text, nullptr);
    const auto read = [](GdkClipboard* clipboard) {
        std::optional<std::string> got;
        gdk_clipboard_read_text_async(
            clipboard, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                char* value =
                    gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
                *static_cast<std::optional<std::string>*>(data) = value ? value : "";
                g_free(value);
            },
            &got);
        test::pumpUntil([&] { return got.has_value(); });
        return got.value_or("(nothing read)");
    };
    GdkDisplay* display = gdk_display_get_default();
    gdk_clipboard_set_text(gdk_display_get_clipboard(display), "before");

    // From the line's first letter to past its end.
    ASSERT_TRUE(test::pointAt(*text, 0.002, 0.5));
    test::capture("xdotool mousedown 1");
    ASSERT_TRUE(test::pointAt(*text, 0.98, 0.5));
    test::capture("xdotool mouseup 1");
    int start = 0, end = 0;
    ASSERT_TRUE(test::pumpUntil([&] {
        return text->get_selection_bounds(start, end) &&
               std::abs(end - start) == static_cast<int>(text->get_text().size());
    })) << "the line was not selected whole: "
        << start << ".." << end;
    // Another connection to the display asks as another program does.
    GdkDisplay* other = gdk_display_open(gdk_display_get_name(display));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(read(gdk_display_get_primary_clipboard(other)), asRead);
    EXPECT_EQ(read(gdk_display_get_primary_clipboard(display)), asRead);
    pressKeys(test::xWindowOf(*window_), "ctrl+c");
    EXPECT_TRUE(test::pumpUntil([&] { return read(gdk_display_get_clipboard(other)) == asRead; }))
        << read(gdk_display_get_clipboard(other));

    // The next selection, the first word taken with the keys, is what is
    // pasted next.
    ASSERT_TRUE(test::pointAt(*text, 0.002, 0.5));
    test::capture("xdotool click 1");
    ASSERT_TRUE(test::pumpUntil([&] { return !text->get_selection_bounds(start, end); }));
    pressKeys(test::xWindowOf(*window_), "ctrl+shift+Right");
    ASSERT_TRUE(test::pumpUntil([&] {
        return text->get_selection_bounds(start, end) && std::abs(end - start) == 3;
    })) << start
        << ".." << end;
    EXPECT_EQ(read(gdk_display_get_primary_clipboard(other)), "The");
    gdk_display_close(other);
}

// Pills clicked and hovered while tabs are added from the add menu and
// closed with the pills' own close buttons, the pointer left on the strip.
TEST_F(MainWindowByHand, TabsClickedAndHoveredWhileTabsComeAndGo) {
    auto& bar = *withClass<TabBar>(*window_, "vr-tab-bar");
    const auto session = manager().activeSession();
    ASSERT_TRUE(session);
    const auto tabs = [&] { return manager().tabs(*session); };
    const auto pill = [&](const std::string& id) {
        TabPill* found = nullptr;
        test::walk(bar, [&](Gtk::Widget& w) {
            if (auto* p = dynamic_cast<TabPill*>(&w); p && p->tabID() == id && p->get_parent())
                found = p;
        });
        return found;
    };
    const auto active = [&] {
        const auto tab = manager().activeTab(*session);
        return tab ? tab->id : std::string();
    };
    const auto addMarkdown = [&] {
        const size_t before = tabs().size();
        auto* add = withClass<Gtk::MenuButton>(bar, "vr-add-menu");
        ASSERT_NE(add, nullptr);
        ASSERT_TRUE(test::clickOn(*add));
        Gtk::Button* item = nullptr;
        ASSERT_TRUE(test::pumpUntil([&] {
            auto* popover = add->get_popover();
            item = nullptr;
            if (!popover || !popover->get_mapped())
                return false;
            test::walk(*popover, [&](Gtk::Widget& w) {
                auto* b = dynamic_cast<Gtk::Button*>(&w);
                if (!b)
                    return;
                const auto texts = test::labelTexts(*b);
                if (std::find(texts.begin(), texts.end(), "New Markdown") != texts.end())
                    item = b;
            });
            return item && item->get_mapped();
        }));
        ASSERT_TRUE(test::clickOn(*item));
        ASSERT_TRUE(test::pumpUntil([&] {
            return tabs().size() == before + 1 && pill(tabs().back().id) &&
                   pill(tabs().back().id)->get_mapped() && !add->get_popover()->get_mapped();
        }));
    };
    const auto clickPill = [&](const std::string& id) {
        auto* p = pill(id);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(test::clickOn(*p, 1));
        ASSERT_TRUE(test::pumpUntil([&] { return active() == id; }));
    };

    addMarkdown();
    for (int round = 0; round < 2; ++round) {
        const auto now = tabs();
        ASSERT_GE(now.size(), 2u);
        clickPill(now[0].id);
        clickPill(now[1].id);
        // The pointer stays on the second pill while the strip changes.
        test::pumpFor(std::chrono::milliseconds(50));
        addMarkdown();
        addMarkdown();
        clickPill(tabs().back().id);
        // Close the hovered, active pill with its own button.
        const std::string closing = tabs().back().id;
        auto* p = pill(closing);
        ASSERT_TRUE(p && test::pointAt(*p));
        ASSERT_TRUE(test::pumpUntil([&] { return p->closeButton().get_mapped(); }));
        ASSERT_TRUE(test::clickOn(p->closeButton()));
        ASSERT_TRUE(test::pumpUntil([&] {
            const auto left = tabs();
            return std::none_of(left.begin(), left.end(),
                                [&](const SessionTab& t) { return t.id == closing; });
        }));
        // The pill that slides under the pointer is hovered next; then the
        // middle one goes while the pointer rests on the strip.
        const std::string middle = tabs()[1].id;
        auto* m = pill(middle);
        ASSERT_TRUE(m && test::pointAt(*m));
        ASSERT_TRUE(test::pumpUntil([&] { return m->closeButton().get_mapped(); }));
        ASSERT_TRUE(test::clickOn(m->closeButton()));
        ASSERT_TRUE(test::pumpUntil([&] {
            const auto left = tabs();
            return std::none_of(left.begin(), left.end(),
                                [&](const SessionTab& t) { return t.id == middle; });
        }));
        test::pumpFor(std::chrono::milliseconds(50));
    }
    std::vector<std::string> ids;
    for (const auto& t : tabs())
        ids.push_back(t.id);
    ASSERT_TRUE(test::pumpUntil([&] { return bar.pillTabIDs() == ids; }));
}

namespace {
// Whether the process has ended (gone, or a zombie nobody reaped yet).
bool processEnded(pid_t pid) {
    if (pid <= 0 || kill(pid, 0) != 0)
        return true;
    const std::string stat = test::readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}
} // namespace

// Closing the window with a Claude Code tab and a terminal tab open: their
// terminals leave the registry, their shells end, and the Claude Code tab's
// later exit reaches nothing of the closed window while the loop runs on.
TEST_F(MainWindowByHand, ClosingTheWindowWithClaudeAndTerminalTabsLeavesNothingRunning) {
    // A fake claude first on PATH: it shows its title, then ends a moment
    // later, which closes its tab.
    test::putClaudeOnLoginPath(home_.path(), home_.path() + "/bin",
                               "#!/bin/sh\n"
                               "touch \"$HOME/claude-started\"\n"
                               "printf '\\033]0;Claude Code\\007'\n"
                               "sleep 1\n"
                               "printf '\\033]0;done\\007'\n");

    const auto session = manager().activeSession();
    ASSERT_TRUE(session);
    const auto terminalTab = manager().activeTab(*session);
    ASSERT_TRUE(terminalTab);
    const auto claude = manager().addTab(TabKind::claudeCode(), *session);
    ASSERT_TRUE(claude);
    ASSERT_TRUE(test::pumpUntil([&] { return fs::exists(home_.path() + "/claude-started"); },
                                std::chrono::seconds(30)))
        << "claude did not start in its tab";

    auto& registry = TerminalRegistry::shared();
    const std::vector<std::string> ids{session->id, terminalTab->id, claude->id};
    std::vector<pid_t> shells;
    for (const auto& id : {terminalTab->id, claude->id}) {
        auto view = std::dynamic_pointer_cast<VteTerminalView>(registry.terminal(id));
        ASSERT_TRUE(view) << id;
        ASSERT_TRUE(test::pumpUntil([&] { return view->childRunning(); }));
        shells.push_back(view->childPid());
    }

    close();
    for (const auto& id : ids)
        EXPECT_EQ(registry.terminal(id), nullptr) << "still registered: " << id;
    // Past the fake claude's end: nothing of the closed window may answer.
    test::pumpFor(std::chrono::milliseconds(1500));
    for (pid_t pid : shells)
        EXPECT_TRUE(test::pumpUntil([&] { return processEnded(pid); }, std::chrono::seconds(10)))
            << "shell " << pid << " outlived its window";

    // The sessions were not harmed: the next start has both tabs' session.
    open();
    ASSERT_EQ(manager().sessions().size(), 1u);
    EXPECT_EQ(manager().sessions()[0]->id, session->id);
}

// The info panel by pointer: opened, its sections and server list changed,
// then away behind a terminal tab and back, it opens as a new one does.
TEST_F(MainWindowByHand, AnInfoPanelThatWasAwayOpensAsANewOne) {
    const auto session = manager().activeSession();
    ASSERT_TRUE(session);
    fs::create_directories(session->workingDirectory);
    const std::string terminal = manager().tabs(*session).front().id;
    const auto claude = manager().addTab(TabKind::claudeCode(), *session);
    ASSERT_TRUE(claude);
    const auto clickThrough = [](Gtk::Widget& w) {
        ASSERT_TRUE(test::clickOn(w, 1));
        test::pumpFor(std::chrono::milliseconds(250)); // past the slides
    };

    ClaudeInfoIsland* island = findMappedWidget<ClaudeInfoIsland>(*window_);
    if (!island) {
        CompactClaudeStatus* compact = nullptr;
        ASSERT_TRUE(test::pumpUntil(
            [&] { return (compact = findMappedWidget<CompactClaudeStatus>(*window_)); }));
        clickThrough(compact->expandButton());
        ASSERT_TRUE(test::pumpUntil(
            [&] { return (island = findMappedWidget<ClaudeInfoIsland>(*window_)); }));
    }
    clickThrough(island->section("activity")->header());
    clickThrough(island->section("status")->header());
    auto* servers = findMappedWidget<MCPPanel>(*window_);
    ASSERT_NE(servers, nullptr);
    Gtk::Widget* toggle = nullptr;
    test::walk(*servers, [&](Gtk::Widget& w) {
        if (w.get_tooltip_text() == "Toggle MCP servers panel")
            toggle = &w;
    });
    ASSERT_NE(toggle, nullptr);
    clickThrough(*toggle);
    ASSERT_EQ(island->expandedSections(), (std::set<std::string>{"activity", "tokens"}));
    ASSERT_FALSE(servers->isExpanded());

    clickTabPill(*session, terminal);
    EXPECT_TRUE(test::pumpUntil([&] { return !findMappedWidget<ClaudeInfoIsland>(*window_); }));
    clickTabPill(*session, claude->id);
    ASSERT_TRUE(test::pumpUntil([&] { return findMappedWidget<ClaudeInfoIsland>(*window_); }));
    island = findMappedWidget<ClaudeInfoIsland>(*window_);
    EXPECT_EQ(island->expandedSections(), (std::set<std::string>{"status", "tokens"}));
    EXPECT_TRUE(island->section("status")->isExpanded());
    EXPECT_FALSE(island->section("activity")->isExpanded());
    EXPECT_TRUE(findMappedWidget<MCPPanel>(*window_)->isExpanded());
}

// Two Claude Code tabs in one session's folder, switched by clicking their
// pills: the panel shows each tab's own session the moment it is active,
// and the session's row shows each tab's own status whichever is active.
// The stand-in claude writes a transcript under the session id it was
// started with, with more messages for each later tab; the second one is
// left running a tool.
TEST_F(MainWindowByHand, ClaudeTabsClickedShowTheirOwnSessionsFigures) {
    test::putClaudeOnLoginPath(
        home_.path(), home_.path() + "/bin",
        "#!/bin/sh\n"
        "id=''\n"
        "while [ $# -gt 0 ]; do [ \"$1\" = --session-id ] && id=$2; shift; done\n"
        "runs=\"$HOME/claude-runs\"; mkdir -p \"$runs\"\n"
        "n=$(( $(ls \"$runs\" | wc -l) + 1 ))\n"
        "dir=\"$HOME/.claude/projects/$(pwd | sed 's/[^A-Za-z0-9]/-/g')\"; mkdir -p \"$dir\"\n"
        "i=0; while [ $i -lt $n ]; do i=$((i + 1))\n"
        "  echo '{\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":\"hi\"}}'\n"
        "  echo '{\"type\":\"assistant\",\"message\":{\"id\":\"m'$i'\",\"role\":\"assistant\","
        "\"model\":\"claude-x\",\"stop_reason\":\"end_turn\",\"content\":[{\"type\":\"text\","
        "\"text\":\"ok\"}],\"usage\":{\"input_tokens\":1,\"output_tokens\":1}}}'\n"
        "done >> \"$dir/$id.jsonl\"\n"
        "[ $n = 2 ] && echo '{\"type\":\"assistant\",\"message\":{\"id\":\"t2\","
        "\"role\":\"assistant\",\"model\":\"claude-x\",\"content\":[{\"type\":\"tool_use\","
        "\"name\":\"Bash\",\"input\":{}}],\"usage\":{\"input_tokens\":1,\"output_tokens\":1}}}'"
        " >> \"$dir/$id.jsonl\"\n"
        "echo \"$id\" > \"$runs/$n\"\n"
        "printf '\\033]0;Claude Code\\007'\n"
        "sleep 300\n");
    const auto session = manager().activeSession();
    ASSERT_TRUE(session);
    fs::create_directories(session->workingDirectory);
    auto& shell = window_->shell();
    const auto compactMessages = [&] {
        auto* compact = findMappedWidget<CompactClaudeStatus>(*window_);
        return compact ? compact->messagesText() : std::string("none");
    };
    std::vector<std::string> claudeTabs;
    const std::vector<std::string> messages{"2", "5"};
    for (int n = 1; n <= 2; ++n) {
        const auto tab = manager().addTab(TabKind::claudeCode(), *session);
        ASSERT_TRUE(tab);
        claudeTabs.push_back(tab->id);
        const std::string run = home_.path() + "/claude-runs/" + std::to_string(n);
        ASSERT_TRUE(test::pumpUntil([&] { return fs::exists(run); }, std::chrono::seconds(30)))
            << "claude did not start in its tab";
        // Started under the session id the tab gave it.
        EXPECT_EQ(test::readFile(run), *TabTranscriptFinder::sessionIdForTab(tab->id) + "\n");
        ASSERT_TRUE(test::pumpUntil([&] { return compactMessages() == messages[n - 1]; },
                                    std::chrono::seconds(20)))
            << "tab " << n << " shows " << compactMessages();
    }

    // The status words of the row's Claude Code items, in tab order.
    const auto rowStatuses = [&] {
        std::vector<std::string> words;
        test::walk(*row(session->id), [&](Gtk::Widget& w) {
            if (auto* item = dynamic_cast<ClaudeCodeStatusItem*>(&w)) {
                const auto texts = test::labelTexts(*item);
                words.push_back(texts.empty() ? "" : texts.back());
            }
        });
        return words;
    };
    const std::vector<std::string> ownStatuses{"Done", "Working"};
    for (int round = 0; round < 2; ++round)
        for (size_t i : {0u, 1u}) {
            clickTabPill(*session, claudeTabs[i]);
            // At once: no look at the files lies between the click and the figures.
            EXPECT_EQ(compactMessages(), messages[i]) << "round " << round;
            EXPECT_EQ(shell.claudeMonitor().followedTab(), claudeTabs[i]);
            EXPECT_TRUE(test::pumpUntil([&] { return rowStatuses() == ownStatuses; }))
                << "round " << round << ": " << testing::PrintToString(rowStatuses());
        }
}
