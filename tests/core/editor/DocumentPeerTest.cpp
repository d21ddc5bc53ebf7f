// The real Claude Code CLI changes ~/.claude.json while it is open in a
// document tab: the tab's next save must not bring back the old text.
#include "core/FileTabRules.h"
#include "core/editor/MarkdownTextCoordinator.h"
#include "support/GuardedWriteHook.h"
#include "support/ManualTimerScheduler.h"
#include "support/Peers.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

// The CLI adds a server right before the rename of each of several saves of
// the tab: each save gives way, the user reloads and types on, and every
// server the CLI added is still there at the end.
TEST(DocumentPeerTest, CliAddsRightBeforeTheRenameAreNeverLost) {
    if (access(test::peerBinary("claude").c_str(), X_OK) != 0)
        GTEST_SKIP() << "the Claude Code CLI is not installed (scripts/peers.sh)";
    constexpr int kAdds = 4;
    ClaudeJsonTab open;
    auto& [home, timers, center, path, text, shown, tab] = open;

    int add = 0;
    bool armed = false;
    test::GuardedWriteHook hook([&](const std::string& target) {
        if (target != path || !std::exchange(armed, false))
            return;
        test::runClaudeCli({"mcp", "add-json", "--scope", "user", "cli" + std::to_string(add),
                            R"({"command":"echo","args":["hi"]})"});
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
        EXPECT_FALSE(tab.lastSaveSucceeded());
        EXPECT_TRUE(tab.hasConflict());
        ASSERT_TRUE(tab.reloadFromDisk());
        text = shown;
    }
    const auto onDisk = nlohmann::json::parse(test::readFile(path));
    for (int i = 0; i < kAdds; ++i)
        EXPECT_TRUE(onDisk["mcpServers"].contains("cli" + std::to_string(i))) << i;
    EXPECT_NE(test::runClaudeCli({"mcp", "get", "cli0"}).find("echo"), std::string::npos);
}
