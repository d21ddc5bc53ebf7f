#include "core/config/VantorelConfigManager.h"
#include "core/ConnectionHolder.h"
#include "core/NotificationCenter.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vantorel;

namespace {

struct Editor {
    test::TempHome home;
    VantorelConfigManager manager;
    int themeChanges = 0, dirtyChanges = 0, configChanges = 0;
    ConnectionHolder connections;

    Editor() {
        connections += NotificationCenter::defaultCenter().observe(
            Notifications::themeChanged, [this](const auto&) { ++themeChanges; });
        connections += manager.signalIsDirtyChanged().connect([this](bool) { ++dirtyChanges; });
        connections +=
            manager.signalConfigChanged().connect([this](const auto&) { ++configChanges; });
    }
    void setFontSize(double size) {
        manager.edit([&](VantorelConfig& c) { c.terminalFontSize = size; });
        manager.markDirty();
    }
};

} // namespace

TEST(VantorelConfigManager, SaveWritesTheWholeWorkingCopyAndTellsTheTerminals) {
    Editor e;
    EXPECT_FALSE(e.manager.isDirty());
    e.setFontSize(15);
    e.manager.markDirty();
    EXPECT_TRUE(e.manager.isDirty());
    EXPECT_EQ(e.dirtyChanges, 1);
    e.manager.save();
    EXPECT_FALSE(e.manager.isDirty());
    EXPECT_EQ(VantorelConfig::load().terminalFontSize, 15);
    EXPECT_EQ(e.themeChanges, 1);

    // Another writer picks a skin; saving without edits writes back what the
    // editor holds, and still tells the terminals.
    VantorelConfig other = VantorelConfig::load();
    other.activeSkinID = "neon";
    ASSERT_TRUE(other.save().ok());
    e.manager.save();
    EXPECT_FALSE(VantorelConfig::load().activeSkinID);
    EXPECT_EQ(e.themeChanges, 2);
    EXPECT_FALSE(e.manager.lastError());
}

TEST(VantorelConfigManager, RevertReturnsToTheLastLoadOrSaveWithoutReadingTheFile) {
    Editor e;
    e.setFontSize(15);
    e.manager.save();
    e.manager.revert();
    EXPECT_EQ(e.manager.config().terminalFontSize, 15);

    VantorelConfig other = VantorelConfig::load();
    other.terminalFontSize = 20;
    ASSERT_TRUE(other.save().ok());
    e.setFontSize(9);
    const int configChanges = e.configChanges;
    e.manager.revert();
    EXPECT_EQ(e.manager.config().terminalFontSize, 15);
    EXPECT_FALSE(e.manager.isDirty());
    EXPECT_EQ(e.configChanges, configChanges + 1);
    e.manager.revert();
    EXPECT_EQ(e.configChanges, configChanges + 1) << "the same value notifies nobody";

    e.manager.load();
    EXPECT_EQ(e.manager.config().terminalFontSize, 20);
    test::writeFile(VantorelConfig::configURL(), "{ not json");
    e.manager.load();
    EXPECT_EQ(e.manager.config(), VantorelConfig{});
    EXPECT_FALSE(e.manager.isDirty());
    EXPECT_EQ(e.themeChanges, 1) << "only saving notifies";
}

TEST(VantorelConfigManager, FailedSaveStaysDirtyAndReportsTheError) {
    Editor e;
    e.setFontSize(15);
    const std::string path = VantorelConfig::configURL();
    std::filesystem::remove(path);
    std::filesystem::create_directory(path); // nothing can replace a folder
    test::LogCapture logs;
    e.manager.save();
    ASSERT_TRUE(e.manager.lastError());
    EXPECT_EQ(e.manager.lastError()->rfind("Failed to save config: ", 0), 0u);
    EXPECT_TRUE(e.manager.isDirty());
    EXPECT_EQ(e.themeChanges, 0);
    EXPECT_FALSE(logs.messages().empty());

    std::filesystem::remove(path);
    e.manager.save();
    EXPECT_FALSE(e.manager.lastError());
    EXPECT_FALSE(e.manager.isDirty());
    EXPECT_EQ(VantorelConfig::load().terminalFontSize, 15);
}
