// The application settings editor's edits and saves against a real config.json.
#include "core/settings/VantorelSettingsModel.h"

#include "core/NotificationCenter.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantorel;
using json = nlohmann::json;

TEST(VantorelSettingsModel, EditsMarkDirtyRevertRestoresWithoutWriting) {
    test::TempHome home;
    VantorelSettingsModel model;
    model.load();
    const std::string before = test::readFile(VantorelConfig::configURL());
    // The font size ends at the value it had before the edits.
    model.edit([](VantorelConfig& c) { c.terminalFontSize = 20; });
    model.edit([](VantorelConfig& c) { c.terminalFontSize = 13; }); // back to the first value
    // Dirtiness still holds after the value returns, so it records that edits happened rather than
    // comparing against the loaded config.
    EXPECT_TRUE(model.manager().isDirty());
    model.revert();
    EXPECT_FALSE(model.manager().isDirty());
    // Revert leaves the file byte for byte as it was loaded.
    EXPECT_EQ(test::readFile(VantorelConfig::configURL()), before);
    EXPECT_EQ(VantorelSettingsModel::configPathText(), "~/.local/share/dev.vantorel/config.json");
}

TEST(VantorelSettingsModel, HomeDirectoryEmptyLeavesTheKeyOutBlanksStayAsTyped) {
    test::TempHome home;
    VantorelSettingsModel model;
    // No load is called first; editing and saving still work on the fresh home.
    model.editHomeDirectory("");
    EXPECT_EQ(model.homeDirectoryText(), "");
    int themeChanges = 0;
    auto c = NotificationCenter::defaultCenter().observe(Notifications::themeChanged,
                                                         [&](const auto&) { ++themeChanges; });
    model.save();
    // Each save posts themeChanged exactly once.
    EXPECT_EQ(themeChanges, 1);
    EXPECT_FALSE(
        json::parse(test::readFile(VantorelConfig::configURL())).contains("homeDirectory"));
    model.editHomeDirectory("  ");
    model.save();
    // A whitespace-only directory is saved as typed, not trimmed or dropped.
    EXPECT_EQ(json::parse(test::readFile(VantorelConfig::configURL()))["homeDirectory"], "  ");
    // Disconnected before themeChanges goes out of scope, so a later post cannot reach the dead
    // capture.
    c.disconnect();
}

TEST(VantorelSettingsModel, SaveKeepsKeysWrittenElsewhereSinceTheLoad) {
    test::TempHome home;
    VantorelSettingsModel model;
    model.load();
    // The skin selector and the status bar write the file themselves.
    VantorelConfig outside = VantorelConfig::load();
    outside.activeSkinID = "neon";
    outside.homeDirectory = "~/work";
    ASSERT_TRUE(outside.save());
    model.edit([](VantorelConfig& c) { c.blockedCommands = {"shutdown"}; });
    // Save merges into the file as it is now, keeping the skin and home folder written outside
    // since the load.
    model.save();
    const VantorelConfig saved = VantorelConfig::load();
    EXPECT_EQ(saved.activeSkinID, "neon");
    EXPECT_EQ(saved.homeDirectory, "~/work");
    EXPECT_EQ(saved.blockedCommands, std::vector<std::string>{"shutdown"});
    // After saving, the model's own config also holds the outside keys, and it is clean.
    EXPECT_EQ(model.config().activeSkinID, "neon");
    EXPECT_FALSE(model.manager().isDirty());
}
