#include "core/config/VantorelConfig.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <thread>

using namespace vantorel;
using nlohmann::json;

namespace {
json defaultsJson() { return VantorelConfig{}.encode(); }
} // namespace

TEST(VantorelConfig, MissingFileIsCreatedWithSortedDefaults) {
    test::TempHome home;
    const auto config = VantorelConfig::load();
    EXPECT_EQ(config, VantorelConfig{});
    const auto text = test::readFile(VantorelConfig::configURL());
    const auto written = json::parse(text);
    EXPECT_FALSE(written.contains("activeSkinID"));
    EXPECT_EQ(written["homeDirectory"], "~/development");
    EXPECT_LT(text.find("allowedDirectories"), text.find("terminalFontSize"));
    EXPECT_NE(text.find("\n  \""), std::string::npos) << "pretty-printed";
    EXPECT_EQ(home.file(".local/share/dev.vantorel/config.json"), VantorelConfig::configURL());
}

TEST(VantorelConfig, DecodingIsStrictAboutEveryType) {
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        bool readable;
    } cases[] = {
        {"int for float", [](json& j) { j["terminalFontSize"] = 14; }, true},
        {"bool for bool", [](json& j) { j["autoSaveMarkdown"] = false; }, true},
        {"null optional", [](json& j) { j["activeSkinID"] = nullptr; }, true},
        {"unknown key", [](json& j) { j["//comment"] = "x"; }, true},
        {"int for bool", [](json& j) { j["autoSaveMarkdown"] = 1; }, false},
        {"bool for number", [](json& j) { j["terminalFontSize"] = true; }, false},
        {"string for number", [](json& j) { j["autoSaveDelaySeconds"] = "2"; }, false},
        {"non-string in list", [](json& j) { j["blockedCommands"].push_back(3); }, false},
        {"null required", [](json& j) { j["defaultShell"] = nullptr; }, false},
        {"missing required", [](json& j) { j.erase("claudeConfigPath"); }, false},
        {"number optional", [](json& j) { j["activeSkinID"] = 5; }, false},
        {"not an object", [](json& j) { j = json::array(); }, false},
    };
    for (const auto& c : cases) {
        json j = defaultsJson();
        c.edit(j);
        EXPECT_EQ(VantorelConfig::decode(j).has_value(), c.readable) << c.name;
    }
    json j = defaultsJson();
    j["terminalFontSize"] = 14;
    EXPECT_EQ(VantorelConfig::decode(j)->terminalFontSize, 14.0);
}

TEST(VantorelConfig, UnreadableFilesAreReplacedAndMissingHomeIsRepaired) {
    test::TempHome home;
    const auto path = VantorelConfig::configURL();

    json older = defaultsJson();
    older.erase("blockedCommands");
    older["activeSkinID"] = "neon";
    test::writeFile(path, older.dump());
    EXPECT_EQ(VantorelConfig::load(), VantorelConfig{});
    EXPECT_FALSE(json::parse(test::readFile(path)).contains("activeSkinID"));

    for (const char* junk : {"", "{", "\xff\xfe garbage", "[1,2]"}) {
        test::writeFile(path, junk);
        EXPECT_EQ(VantorelConfig::load(), VantorelConfig{}) << junk;
    }

    json noHome = defaultsJson();
    noHome.erase("homeDirectory");
    noHome["activeSkinID"] = "neon";
    noHome["terminalFontSize"] = 15.5;
    test::writeFile(path, noHome.dump());
    const auto repaired = VantorelConfig::load();
    EXPECT_EQ(repaired.homeDirectory, "~/development");
    EXPECT_EQ(repaired.activeSkinID, "neon");
    const auto onDisk = json::parse(test::readFile(path));
    EXPECT_EQ(onDisk["homeDirectory"], "~/development");
    EXPECT_EQ(onDisk["terminalFontSize"], 15.5);
}

TEST(VantorelConfig, SaveFailureIsLoggedAndReported) {
    test::TempHome home;
    // The support folder's place is taken by a plain file.
    test::writeFile(home.file(".local/share/dev.vantorel"), "not a folder");
    test::LogCapture logs;
    const auto config = VantorelConfig::load();
    EXPECT_EQ(config, VantorelConfig{});
    EXPECT_FALSE(config.save().ok());
    const auto messages = logs.messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("Failed to create config directory: ", 0), 0u) << messages[0];
    EXPECT_EQ(messages.back().rfind("Failed to save config: ", 0), 0u) << messages.back();
    EXPECT_EQ(test::readFile(home.file(".local/share/dev.vantorel")), "not a folder");
}

TEST(VantorelConfig, ConcurrentLoadsWriteTheDefaultsOnce) {
    test::TempHome home;
    std::vector<VantorelConfig> results(8);
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back([&r] { r = VantorelConfig::load(); });
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r, VantorelConfig{});
    struct stat st {};
    ASSERT_EQ(stat(VantorelConfig::configURL().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
