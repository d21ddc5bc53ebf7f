// The real Claude Code CLI changes ~/.claude.json while it is open in a
// document tab: the tab's next save must not bring back the old text.
#include "core/FileTabRules.h"
#include "core/editor/MarkdownTextCoordinator.h"
#include "support/FolderWatch.h"
#include "support/GuardedWriteHook.h"
#include "support/ManualTimerScheduler.h"
#include "support/Peers.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

using namespace vantorel;
using namespace std::chrono_literals;

namespace {

// ~/.claude.json open in a JSON document tab, in a sealed home.
struct ClaudeJsonTab {
    test::TempHome home;
    test::ManualTimerScheduler timers;
    NotificationCenter center;
    std::string path = FileTabRules::openRequest("~/.claude.json").kind.filePath;
    std::string text;
    std::string shown; // what a reload put into the view
    MarkdownTextCoordinator tab{path, timers, center};

    ClaudeJsonTab() {
        test::writeFile(path, "{\n  \"numStartups\": 1\n}\n");
        tab.setJsonDocument(true);
        text = tab.load("{\n}\n").text;
        tab.setTextSource([this] { return text; });
        tab.setTextSink([this](const std::string& reloaded) { shown = reloaded; });
    }
};

} // namespace

TEST(DocumentPeerTest, ClaudeCodeConfigTabNeverWritesOverTheCliChange) {
    if (access(test::peerBinary("claude").c_str(), X_OK) != 0)
        GTEST_SKIP() << "the Claude Code CLI is not installed (scripts/peers.sh)";
    ClaudeJsonTab open;
    auto& [home, timers, center, path, text, shown, tab] = open;

    const std::string added = test::runClaudeCli(
        {"mcp", "add-json", "--scope", "user", "theirs", R"({"command":"echo","args":["hi"]})"});
    const auto byCli = nlohmann::json::parse(test::readFile(path));
    ASSERT_TRUE(byCli.contains("mcpServers") && byCli["mcpServers"].contains("theirs")) << added;
    const std::string cliText = test::readFile(path);

    text += " "; // one space typed after the CLI's write
    tab.textDidChange();
    timers.advance(2s);
    tab.saveCommand();
    tab.flushPending();
    EXPECT_EQ(test::readFile(path), cliText);
    EXPECT_TRUE(tab.hasConflict());

    ASSERT_TRUE(tab.reloadFromDisk());
    EXPECT_EQ(shown, cliText);
    text = shown;

    // Half-typed JSON is never written: the CLI would refuse the file.
    text.insert(text.find('{') + 1, "\n  \"editing\": ");
    tab.textDidChange();
    timers.advance(2s);
    EXPECT_EQ(test::readFile(path), cliText);
    EXPECT_NE(test::runClaudeCli({"mcp", "get", "theirs"}).find("echo"), std::string::npos);
}

// The CLI starts adding a server right before the rename of each of several
// saves of the tab: it waits for Claude Code's lock, which the save holds,
// and lands after it; the user reloads and types on, and every server the
// CLI added and every key the user typed is there at the end.
TEST(DocumentPeerTest, CliAddsBegunDuringASaveWaitForItAndAreNeverLost) {
    if (access(test::peerBinary("claude").c_str(), X_OK) != 0)
        GTEST_SKIP() << "the Claude Code CLI is not installed (scripts/peers.sh)";
    constexpr int kAdds = 3;
    ClaudeJsonTab open;
    auto& [home, timers, center, path, text, shown, tab] = open;

    int add = 0;
    bool armed = false;
    GPid cli = 0;
    test::GuardedWriteHook hook([&](const std::string& target) {
        if (target != path || !std::exchange(armed, false))
            return;
        test::FolderWatch watch(home.path(), IN_OPEN);
        cli =
            test::spawnQuietly({test::peerBinary("claude"), "mcp", "add-json", "--scope", "user",
                                "cli" + std::to_string(add), R"({"command":"echo","args":["hi"]})"},
                               {}, home.path());
        // It has read the file; not waiting for the lock, it would have
        // written within milliseconds.
        EXPECT_TRUE(watch.awaits(".claude.json", 60s));
        std::this_thread::sleep_for(300ms);
    });
    for (add = 0; add < kAdds; ++add) {
        SCOPED_TRACE(add);
        auto doc = nlohmann::json::parse(text);
        doc["mine" + std::to_string(add)] = add;
        text = doc.dump(2);
        tab.textDidChange();
        armed = true;
        tab.saveCommand();
        ASSERT_FALSE(armed);
        ASSERT_NE(cli, 0);
        EXPECT_TRUE(tab.lastSaveSucceeded()) << tab.problem();
        int status = -1;
        waitpid(cli, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const auto onDisk = nlohmann::json::parse(test::readFile(path));
        EXPECT_EQ(onDisk.value("mine" + std::to_string(add), -1), add);
        EXPECT_TRUE(onDisk["mcpServers"].contains("cli" + std::to_string(add)));
        // The CLI's change since the save: the user takes it before typing on.
        ASSERT_TRUE(tab.reloadFromDisk());
        text = shown;
    }
    const auto onDisk = nlohmann::json::parse(test::readFile(path));
    for (int i = 0; i < kAdds; ++i) {
        EXPECT_TRUE(onDisk["mcpServers"].contains("cli" + std::to_string(i))) << i;
        EXPECT_EQ(onDisk.value("mine" + std::to_string(i), -1), i);
    }
    EXPECT_NE(test::runClaudeCli({"mcp", "get", "cli0"}).find("echo"), std::string::npos);
}
