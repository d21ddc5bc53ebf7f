#include "core/MenuCommands.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace vantorel;

TEST(MenuCommands, KeysAreTheLinuxBindingsWrittenAsPressed) {
    const std::map<std::string, std::string> expected = {
        {"New Session", "Ctrl+Shift+T"},
        {"Open File...", "Ctrl+Shift+O"},
        {"Save", "Ctrl+Shift+S"},
        {"Rename...", ""},
        {"Close Session", "Ctrl+Shift+W"},
        {"Close All Sessions", "Ctrl+Shift+Alt+W"},
        {"Save All Sessions", "Ctrl+Shift+Alt+S"},
        {"About Vantorel", ""},
        {"Vantorel Settings...", "Ctrl+,"},
        {"Claude Code Config...", ""},
        {"Vantorel Help", "F1"},
        {"Send Feedback...", ""},
        {"Visit Website", ""},
    };
    std::map<std::string, std::string> actual;
    std::set<std::string> accelerators;
    for (const auto& c : MenuCommands::all()) {
        actual[c.title] = c.accelerator.empty() ? "" : MenuCommands::keyText(c.accelerator);
        if (!c.accelerator.empty())
            EXPECT_TRUE(accelerators.insert(c.accelerator).second) << c.accelerator;
    }
    EXPECT_EQ(actual, expected);
}

TEST(MenuCommands, PerformingSetsAFlagPostsAPathOrOpensAWebPage) {
    AppActions actions;
    NotificationCenter center;
    std::vector<std::string> posted, opened;
    auto c = center.observe(Notifications::openFile,
                            [&](const auto& object) { posted.push_back(object.value_or("")); });
    const auto open = [&](const std::string& url) { opened.push_back(url); };
    for (const char* action : {"new-session", "settings", "claude-config", "feedback", "website"})
        MenuCommands::perform(*MenuCommands::find(action), actions, open, center);
    EXPECT_TRUE(actions.get(AppActions::Flag::newSession));
    EXPECT_EQ(posted, (std::vector<std::string>{"config.json", "~/.claude.json"}));
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://vantorel.dev/feedback", "https://vantorel.dev"}));

    auto broken = *MenuCommands::find("website");
    broken.webAddress = "not a url";
    MenuCommands::perform(broken, actions, open, center);
    EXPECT_EQ(opened.size(), 2u);
}
