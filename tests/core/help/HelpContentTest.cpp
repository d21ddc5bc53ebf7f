/*
 * Checks the help sheet built while a temporary home is in place: the section titles and their
 * order, the total row count, that each row has a non-empty key unique within its section and free
 * of the three listed symbols, the keys of chosen rows, and the config path shown for that home.
 */
#include "core/help/HelpContent.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace vantorel;

TEST(HelpContent, SectionsShowTheKeysALinuxUserPresses) {
    test::TempHome home;
    const auto sections = HelpContent::sections();
    std::vector<std::string> titles;
    size_t rows = 0;
    // emplace keeps the first key seen for a description, so a later duplicate never replaces it;
    // operator[] on a missing description yields an empty string, which fails the check.
    std::map<std::string, std::string> firstKeyByDescription;
    for (const auto& section : sections) {
        titles.push_back(section.title);
        std::set<std::string> keys;
        for (const auto& row : section.rows) {
            ++rows;
            EXPECT_FALSE(row.key.empty()) << row.description;
            EXPECT_TRUE(keys.insert(row.key).second) << "duplicate key " << row.key;
            // A key holding any of these three symbols fails, whatever section it is in.
            for (const char* mac : {"\u2318", "\u21E7", "\u2303"})
                EXPECT_EQ(row.key.find(mac), std::string::npos) << row.key;
            firstKeyByDescription.emplace(row.description, row.key);
        }
    }
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Sessions", "Tabs", "Terminal", "Claude Code",
                                        "MCP Servers", "Files", "Appearance", "Configuration"}));
    EXPECT_EQ(rows, 34u);
    EXPECT_EQ(firstKeyByDescription["New session"], "Ctrl+Shift+T");
    EXPECT_EQ(firstKeyByDescription["Close all sessions"], "Ctrl+Shift+Alt+W");
    EXPECT_EQ(firstKeyByDescription["Switch to session by number"], "Alt+1-9");
    EXPECT_EQ(firstKeyByDescription["Save current file"], ":w / Ctrl+Shift+S");
    // Ctrl+, opens config.json in the editor; the sidebar's gear opens the
    // preferences panel.
    EXPECT_EQ(firstKeyByDescription["Edit settings in config.json"], "Ctrl+,");
    EXPECT_EQ(firstKeyByDescription["Open config.json in editor"], "Ctrl+,");
    EXPECT_EQ(firstKeyByDescription["Vantorel Settings (preferences panel)"], "Gear icon");
    EXPECT_EQ(firstKeyByDescription["Clear terminal"], "Ctrl+Shift+K");
    EXPECT_EQ(firstKeyByDescription["Managed by Claude (claude.ai)"], "cloud");
}

TEST(HelpContent, ConfigPathIsTheSupportFolderOfThisHome) {
    test::TempHome home;
    const auto sections = HelpContent::sections();
    // Relies on the last section being Configuration with at least three rows; index 2 is its
    // third row.
    const auto& configuration = sections.back().rows;
    EXPECT_EQ(configuration[2].key, "Config path");
    EXPECT_EQ(configuration[2].description, "~/.local/share/dev.vantorel/config.json");
}
