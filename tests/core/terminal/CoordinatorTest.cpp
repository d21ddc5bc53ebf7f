// The decisions behind terminal and Claude Code tab callbacks.
#include "core/terminal/ClaudeCodeCoordinator.h"
#include "core/terminal/TerminalCoordinator.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <glib.h>
#include <sys/stat.h>

namespace vantorel {
namespace {

// Runs every source that is ready on the default GLib main context without blocking, and stops at
// the first pass that dispatches nothing. The tests call it to run work the coordinators queue
// instead of doing it inside the signal handler.
void drainMainLoop() {
    while (g_main_context_iteration(nullptr, false)) {
    }
}

// Collects what the coordinator callbacks report, in call order, so a test can compare whole
// sequences after the calls.
struct Recorder {
    std::vector<std::pair<std::string, bool>> detections;
    std::vector<std::pair<std::string, std::string>> tabDirectories;
    std::vector<std::string> closed;
    int sessionChanges = 0;
};

// Builds a coordinator over a fresh session that starts in /tmp with /bin/sh, gives it the tab
// "tab-1", and points its callbacks at the recorder by reference, so the recorder must outlive the
// coordinator.
std::shared_ptr<TerminalCoordinator> terminalCoordinator(const std::string& name, Recorder& r) {
    auto session = std::make_shared<TerminalSession>(name, "/tmp", "/bin/sh", 0);
    auto c = std::make_shared<TerminalCoordinator>(session);
    c->tabID = "tab-1";
    c->onClaudeDetected = [&r](const std::string& id, bool d) { r.detections.emplace_back(id, d); };
    c->onTabWorkingDirectory = [&r](const std::string& id, const std::string& dir) {
        r.tabDirectories.emplace_back(id, dir);
    };
    c->onSessionChanged = [&r](const TerminalSession&) { ++r.sessionChanges; };
    return c;
}

TEST(TerminalCoordinatorTest, TitlesRenameOnlyTerminalNamedSessions) {
    struct Case {
        std::string name;
        std::vector<std::string> titles;
        std::string finalName;
    };
    // Only a name spelled "Terminal" with a capital T is replaced by titles, and the last title
    // wins. The title "Terminal app" still leads to "htop". "Session 3" keeps its name even when a
    // title is "Terminal", and the lower-case "terminal" is never renamed.
    const std::vector<Case> cases{
        {"Terminal 2", {"vim", "zsh"}, "vim"},
        {"Terminal 2", {"Terminal app", "htop"}, "htop"},
        {"Session 3", {"vim", "Terminal"}, "Session 3"},
        {"terminal", {"vim"}, "terminal"},
    };
    for (const auto& c : cases) {
        Recorder r;
        auto coordinator = terminalCoordinator(c.name, r);
        for (const auto& t : c.titles)
            coordinator->applyTitle(t);
        EXPECT_EQ(coordinator->session->name, c.finalName) << c.name;
    }
}

// Each title sends one detection, true for both "✳ Claude Code" and the upper-case "CLAUDE", false
// for "zsh".
TEST(TerminalCoordinatorTest, DetectionFollowsEveryTitle) {
    Recorder r;
    auto c = terminalCoordinator("Session 1", r);
    for (const auto* t : {"zsh", "✳ Claude Code", "CLAUDE", "zsh"})
        c->applyTitle(t);
    const std::vector<std::pair<std::string, bool>> expected{
        {"tab-1", false}, {"tab-1", true}, {"tab-1", true}, {"tab-1", false}};
    EXPECT_EQ(r.detections, expected);
    // Without a tab ID, a Claude title sends no detection at all.
    c->tabID.reset();
    c->applyTitle("claude");
    EXPECT_EQ(r.detections.size(), 4u) << "no tab, no detection";
}

TEST(TerminalCoordinatorTest, AcceptedDirectoryMovesSessionAndTab) {
    test::TempHome home;
    const std::string dir = home.path() + "/My Docs";
    ::mkdir(dir.c_str(), 0700);
    Recorder r;
    auto c = terminalCoordinator("Session 1", r);
    const auto before = c->session->lastActivity;

    // Both reports are refused: /etc fails the location test and the home folder "gone" does not
    // exist. The session stays in /tmp and the tab callback never fires.
    c->applyDirectory("/etc");
    c->applyDirectory(home.path() + "/gone");
    EXPECT_EQ(c->session->workingDirectory, "/tmp");
    EXPECT_TRUE(r.tabDirectories.empty());

    // The file URL is decoded, with %20 becoming a space, to the folder made above. Only this
    // accepted report moves the session, updates lastActivity and reaches the tab, which gives
    // exactly one session change.
    c->applyDirectory("file://" + home.path() + "/My%20Docs");
    EXPECT_EQ(c->session->workingDirectory, dir);
    EXPECT_GE(c->session->lastActivity, before);
    EXPECT_EQ(r.tabDirectories, (std::vector<std::pair<std::string, std::string>>{{"tab-1", dir}}));
    EXPECT_EQ(r.sessionChanges, 1);
}

TEST(TerminalCoordinatorTest, CallbacksRunLaterFromTheMainLoopAndNotAfterTeardown) {
    Recorder r;
    auto c = terminalCoordinator("Terminal", r);
    // Both calls only queue work. The nullopt directory report changes nothing even after
    // draining, so the single detection comes from the title.
    c->titleChanged("claude");
    c->directoryReported(std::nullopt);
    EXPECT_EQ(c->session->name, "Terminal") << "nothing happens inside the signal";
    drainMainLoop();
    EXPECT_EQ(c->session->name, "claude");
    EXPECT_EQ(r.detections.size(), 1u);

    c->titleChanged("later");
    // Dropping the test's coordinator before draining: the queued "later" title must not reach the
    // recorder, so the detection count stays at 1.
    c.reset();
    drainMainLoop();
    EXPECT_EQ(r.detections.size(), 1u);
}

TEST(ClaudeCodeCoordinatorTest, ClosesAfterClaudeTitleEnds) {
    struct Case {
        std::vector<std::string> titles;
        bool stillForeground;
        int closes;
    };
    // A close fires for each non-Claude title that follows a Claude title. Two plain titles after
    // "✳ Claude Code" close twice. A title that still names Claude keeps the tab open. Plain
    // titles with no Claude title before them never close. When the foreground check reports
    // Claude still running, nothing closes.
    const std::vector<Case> cases{
        {{"bash", "zsh"}, false, 0},
        {{"bash", "✳ Claude Code", "Claude: thinking"}, false, 0},
        {{"bash", "✳ Claude Code", "bash"}, false, 1},
        {{"✳ Claude Code", "bash", "zsh"}, false, 2},
        {{"✳ Claude Code", "Compacting…"}, true, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> closed;
        // No session is given, since the title handling here uses only the tab ID and the
        // callbacks.
        auto coordinator = std::make_shared<ClaudeCodeCoordinator>(nullptr);
        coordinator->tabID = "tab-c";
        coordinator->onClaudeExited = [&](const std::string& id) { closed.push_back(id); };
        // The foreground check answers from the case, so no real process is inspected.
        coordinator->isClaudeStillRunning = [&] { return c.stillForeground; };
        for (const auto& t : c.titles)
            coordinator->applyTitle(t);
        EXPECT_EQ(static_cast<int>(closed.size()), c.closes) << c.titles.back();
    }
}

TEST(ClaudeCodeCoordinatorTest, ProcessEndClosesAndDirectoriesStayOnTheTab) {
    test::TempHome home;
    Recorder r;
    auto session = std::make_shared<TerminalSession>("Terminal", "/tmp", "/bin/sh", 0);
    auto c = std::make_shared<ClaudeCodeCoordinator>(session);
    c->tabID = "tab-c";
    c->onClaudeExited = [&](const std::string& id) { r.closed.push_back(id); };
    c->onTabWorkingDirectory = [&](const std::string& id, const std::string& dir) {
        r.tabDirectories.emplace_back(id, dir);
    };
    c->directoryReported("file://" + home.path());
    // The close is queued like the title work and arrives only after the main loop runs. The
    // reported home directory goes to the tab callback, while the session keeps /tmp and its
    // "Terminal" name.
    c->processEnded(0);
    EXPECT_TRUE(r.closed.empty());
    drainMainLoop();
    EXPECT_EQ(r.closed, std::vector<std::string>{"tab-c"});
    EXPECT_EQ(r.tabDirectories.size(), 1u);
    EXPECT_EQ(session->workingDirectory, "/tmp");
    EXPECT_EQ(session->name, "Terminal");
}

} // namespace
} // namespace vantorel
