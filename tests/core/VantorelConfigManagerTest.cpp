/*
 * Tests the config editor: a VantorelConfigManager holds an edited copy, tracks dirtiness, and on
 * save writes the file and notifies the terminals through themeChanged. Editor bundles a temporary
 * home, the manager and counters for its dirty and config signals and the theme notification, so
 * each test can check what was announced and how often. The tests interleave the manager with
 * other writers (plain VantorelConfig saves, or raw writes injected by GuardedWriteHook right
 * before the rename). They check that the file ends up with both sides' keys, that revert uses
 * memory rather than the file, and that a failed save stays dirty.
 */
#include "core/config/VantorelConfigManager.h"
#include "core/ConnectionHolder.h"
#include "core/NotificationCenter.h"
#include "support/GuardedWriteHook.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <utility>

using namespace vantorel;

namespace {

struct Editor {
    test::TempHome home;
    VantorelConfigManager manager;
    int themeChanges = 0, dirtyChanges = 0, configChanges = 0;
    // Holding the connections here ends the observers together with the Editor, before its
    // counters go away.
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
        // setFontSize already marks the editor dirty, so a later markDirty call changes nothing.
        manager.markDirty();
    }
};

} // namespace

TEST(VantorelConfigManager, SaveWritesTheEditedKeysAndTellsTheTerminals) {
    Editor e;
    EXPECT_FALSE(e.manager.isDirty());
    e.setFontSize(15);
    // A second markDirty while already dirty; dirtyChanges staying at 1 shows the signal fires
    // only on a change of state.
    e.manager.markDirty();
    EXPECT_TRUE(e.manager.isDirty());
    EXPECT_EQ(e.dirtyChanges, 1);
    e.manager.save();
    EXPECT_FALSE(e.manager.isDirty());
    EXPECT_EQ(VantorelConfig::load().terminalFontSize, 15);
    EXPECT_EQ(e.themeChanges, 1);

    // Another writer picks a skin; saving without edits keeps its choice,
    // shows it in the editor, and still tells the terminals.
    VantorelConfig other = VantorelConfig::load();
    other.activeSkinID = "neon";
    ASSERT_TRUE(other.save().ok());
    e.manager.save();
    EXPECT_EQ(VantorelConfig::load().activeSkinID, "neon");
    EXPECT_EQ(e.manager.config().activeSkinID, "neon");
    // A save without edits still counts as a second theme change.
    EXPECT_EQ(e.themeChanges, 2);
    EXPECT_FALSE(e.manager.lastError());
}

// Other writers (the skin selector, the status bar's home button) change
// keys between the editor's load and its save, and again right before its
// rename, on every one of many saves: each of their values survives, and
// so does each of the editor's.
TEST(VantorelConfigManager, SavesNeverWriteOverAnotherWritersKeys) {
    Editor e;
    const std::string path = VantorelConfig::configURL();
    constexpr int kSaves = 40;
    bool armed = false;
    int save = 0;
    test::GuardedWriteHook hook([&](const std::string& target) {
        // std::exchange consumes the flag, so the raw write runs at most once per save and only
        // for the config file.
        if (target != path || !std::exchange(armed, false))
            return;
        // A raw write of its own keys, as another version of the app would.
        auto j = nlohmann::json::parse(test::readFile(path));
        j["homeDirectory"] = "~/h" + std::to_string(save);
        j["x-other-" + std::to_string(save)] = save;
        test::writeFile(path, j.dump());
    });
    for (save = 0; save < kSaves; ++save) {
        SCOPED_TRACE(save);
        // Between the load (or the last save) and this save.
        VantorelConfig other = VantorelConfig::load();
        other.activeSkinID = "skin" + std::to_string(save);
        ASSERT_TRUE(other.save().ok());
        // Sizes step by 0.5 from 9, e.g. save 7 gives 12.5, so each save in a row writes a value
        // that differs from the last.
        const double size = 9 + (save % 30) * 0.5;
        e.setFontSize(size);
        armed = true;
        e.manager.save();
        ASSERT_FALSE(e.manager.lastError()) << *e.manager.lastError();
        // Still armed would mean the hook never ran, and the test would prove nothing.
        EXPECT_FALSE(armed) << "the other writer came right before the rename";
        const auto j = nlohmann::json::parse(test::readFile(path));
        EXPECT_EQ(j["terminalFontSize"], size);
        EXPECT_EQ(j["activeSkinID"], "skin" + std::to_string(save));
        EXPECT_EQ(j["homeDirectory"], "~/h" + std::to_string(save));
        EXPECT_EQ(j["x-other-" + std::to_string(save)], save);
        // The other writer's home directory also reaches the editor's copy, not only the file.
        EXPECT_EQ(e.manager.config().homeDirectory, "~/h" + std::to_string(save));
    }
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
    // The file now holds 20, but revert returns to 15, the value of the last save.
    e.manager.revert();
    EXPECT_EQ(e.manager.config().terminalFontSize, 15);
    EXPECT_FALSE(e.manager.isDirty());
    EXPECT_EQ(e.configChanges, configChanges + 1);
    e.manager.revert();
    // Reverting to a value already held sends no configChanged.
    EXPECT_EQ(e.configChanges, configChanges + 1) << "the same value notifies nobody";

    e.manager.load();
    EXPECT_EQ(e.manager.config().terminalFontSize, 20);
    test::writeFile(VantorelConfig::configURL(), "{ not json");
    e.manager.load();
    // Unreadable JSON makes load fall back to the defaults.
    EXPECT_EQ(e.manager.config(), VantorelConfig{});
    EXPECT_FALSE(e.manager.isDirty());
    // The one theme change comes from the save at the start; loads and reverts send none.
    EXPECT_EQ(e.themeChanges, 1) << "only saving notifies";
}

TEST(VantorelConfigManager, FailedSaveStaysDirtyAndReportsTheError) {
    Editor e;
    e.setFontSize(15);
    const std::string path = VantorelConfig::configURL();
    std::filesystem::remove(path);
    // A folder at the config path makes the write fail.
    std::filesystem::create_directory(path); // nothing can replace a folder
    test::LogCapture logs;
    e.manager.save();
    ASSERT_TRUE(e.manager.lastError());
    EXPECT_EQ(e.manager.lastError()->rfind("Failed to save config: ", 0), 0u);
    EXPECT_TRUE(e.manager.isDirty());
    EXPECT_EQ(e.themeChanges, 0);
    EXPECT_FALSE(logs.messages().empty());

    // With the folder removed, the same dirty edit saves and clears both the error and the dirty
    // state.
    std::filesystem::remove(path);
    e.manager.save();
    EXPECT_FALSE(e.manager.lastError());
    EXPECT_FALSE(e.manager.isDirty());
    EXPECT_EQ(VantorelConfig::load().terminalFontSize, 15);
}
