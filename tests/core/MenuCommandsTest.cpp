/*
 * Checks the menu command table from three sides: the key text shown for each title, what
 * performing a command does, and whether keys shown on the help and cheat sheets are bound.
 * `keyText` formats an accelerator for display. `perform` sets a flag in `AppActions`, posts an
 * `openFile` notification or calls the supplied URL opener. `find`, `findByTitle` and `keyTextFor`
 * look commands up by action or title.
 */
#include "core/MenuCommands.h"
#include "core/help/HelpContent.h"
#include "core/panels/CheatSheet.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace vantorel;

// Titles with no accelerator must show an empty string.
TEST(MenuCommands, KeysAreTheLinuxBindingsWrittenAsPressed) {
    const std::map<std::string, std::string> expected = {
        {"New Session", "Ctrl+Shift+T"},
        {"Open File...", "Ctrl+Shift+O"},
        {"Save", "Ctrl+Shift+S"},
        {"Rename...", ""},
        {"Close Session", "Ctrl+Shift+W"},
        {"Close All Sessions", "Ctrl+Shift+Alt+W"},
        {"Save All Sessions", "Ctrl+Shift+Alt+S"},
        {"Copy", "Ctrl+Shift+C"},
        {"Paste", "Ctrl+Shift+V"},
        {"Select All", "Ctrl+Shift+A"},
        {"Clear Screen", "Ctrl+Shift+K"},
        {"Command Palette", "Ctrl+Shift+P"},
        {"Activity Log", "Ctrl+Shift+L"},
        {"Skills", "Ctrl+Shift+Alt+K"},
        {"Quit Vantorel", "Ctrl+Shift+Q"},
        {"About Vantorel", ""},
        {"Vantorel Settings...", "Ctrl+,"},
        {"Settings...", ""},
        {"Claude Code Config...", ""},
        {"Vantorel Help", "F1"},
        {"Send Feedback...", ""},
        {"Visit Website", ""},
    };
    std::map<std::string, std::string> actual;
    // Collects every primary and extra accelerator. `insert(...).second` is false for one already
    // seen, so any key bound twice fails the test.
    std::set<std::string> accelerators;
    for (const auto& c : MenuCommands::all()) {
        // An empty accelerator maps straight to "" without going through `keyText`.
        actual[c.title] = c.accelerator.empty() ? "" : MenuCommands::keyText(c.accelerator);
        if (!c.accelerator.empty()) {
            EXPECT_TRUE(accelerators.insert(c.accelerator).second) << c.accelerator;
        }
        for (const auto& more : c.moreAccelerators) {
            EXPECT_TRUE(accelerators.insert(more).second) << more;
        }
    }
    // Comparing whole maps also catches titles that are added or missing, not only wrong keys.
    EXPECT_EQ(actual, expected);
}

TEST(MenuCommands, PerformingSetsAFlagPostsAPathOrOpensAWebPage) {
    AppActions actions;
    NotificationCenter center;
    std::vector<std::string> posted, opened;
    // Records the object of each `openFile` post. An absent object is stored as "", so it would
    // show up as a wrong entry rather than being skipped.
    auto c = center.observe(Notifications::openFile,
                            [&](const auto& object) { posted.push_back(object.value_or("")); });
    const auto open = [&](const std::string& url) { opened.push_back(url); };
    // Five actions: `new-session` sets a flag, `settings` and `claude-config` post file paths in
    // that order, and `feedback` and `website` open web pages.
    for (const char* action : {"new-session", "settings", "claude-config", "feedback", "website"})
        MenuCommands::perform(*MenuCommands::find(action), actions, open, center);
    EXPECT_TRUE(actions.get(AppActions::Flag::newSession));
    EXPECT_EQ(posted, (std::vector<std::string>{"config.json", "~/.claude.json"}));
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://vantorel.dev/feedback", "https://vantorel.dev"}));

    // A copy of the website command whose address is not a URL; the count staying at 2 shows that
    // `perform` opens nothing for it.
    auto broken = *MenuCommands::find("website");
    broken.webAddress = "not a url";
    MenuCommands::perform(broken, actions, open, center);
    EXPECT_EQ(opened.size(), 2u);
}

// The cheat sheet and the help sheet show no application key of their own:
// every Ctrl+Shift, Ctrl+comma or function key they show is a bound command
// key, so a shown key always does what the menu does.
TEST(MenuCommands, EveryApplicationKeyShownElsewhereIsABoundCommandKey) {
    // Runs with a temporary home folder in place.
    test::TempHome home;
    std::set<std::string> bound;
    for (const auto& c : MenuCommands::all())
        if (!c.accelerator.empty())
            bound.insert(MenuCommands::keyText(c.accelerator));
    std::vector<std::string> shown;
    for (const auto& section : HelpContent::sections())
        for (const auto& row : section.rows)
            shown.push_back(row.key);
    // Walks both cheat sheet group lists through pointers, so one loop body handles both.
    for (const auto* groups : {&CheatSheet::claudeGroups(), &CheatSheet::otherGroups()})
        for (const auto& group : *groups)
            for (const auto& item : group.items)
                shown.push_back(item.key);
    int applicationKeys = 0;
    for (std::string key : shown) {
        // Keeps only the text after " / "; `slash + 3` skips the three characters of the separator
        // itself.
        if (const auto slash = key.find(" / "); slash != std::string::npos)
            key = key.substr(slash + 3); // ":w / Ctrl+Shift+S"
        // A key counts as an application key if it starts with Ctrl+Shift (`rfind` at 0 is a
        // prefix test), is exactly "Ctrl+,", or is a short F key such as "F1" or "F12".
        const bool application = key.rfind("Ctrl+Shift", 0) == 0 || key == "Ctrl+," ||
                                 (key.size() <= 3 && key[0] == 'F');
        if (!application)
            continue;
        ++applicationKeys;
        EXPECT_TRUE(bound.count(key)) << key << " is shown but bound to nothing";
    }
    // A lower bound, so a filter that matched nothing could not pass by checking no keys.
    EXPECT_GE(applicationKeys, 12);
    EXPECT_EQ(MenuCommands::keyTextFor("clear-screen"), "Ctrl+Shift+K");
    // Both a command with no accelerator and an unknown action give "".
    EXPECT_EQ(MenuCommands::keyTextFor("rename-file"), "");
    EXPECT_EQ(MenuCommands::keyTextFor("no-such-command"), "");
    ASSERT_TRUE(MenuCommands::findByTitle("Clear Screen"));
    EXPECT_EQ(MenuCommands::findByTitle("Clear Screen")->action, "clear-screen");
}
