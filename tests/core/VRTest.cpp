/*
 * Checks the VR palette against the shared SkinManager: the fixture writes a skin "three" into a
 * temporary folder and makes it discoverable, and each test switches mode or skin before reading
 * colours. Every VR member is expected to consult the manager when called, so a change made
 * through shared() shows at the next read. TearDown puts the manager back to dark mode, no active
 * skin and no application folder, so state does not leak between tests.
 */
#include "core/VR.h"
#include "core/skins/SkinManager.h"
#include "support/SkinFixtures.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace vantorel;

// VR reads the shared manager, so these tests drive it and put it back.
class VRTest : public ::testing::Test {
  protected:
    void SetUp() override {
        appFolder = test::makeTempDir("vantorel-vr-skins");
        auto skin = test::minimalSkin("three", "Three");
        // Three session colours make the wrap arithmetic in SessionColoursWrapAround easy to
        // trace.
        skin["sessionColors"] = {"#000001", "#000002", "#000003"};
        skin["colors"] = {{"bg1", "#102030"}};
        test::writeSkin(appFolder, "three", skin);
        // Discovery runs after the folder is set, so "three" can be activated by ID in the tests.
        shared().setApplicationSkinsDirectory(appFolder);
        shared().discoverSkins();
    }
    void TearDown() override {
        shared().setIsDark(true);
        shared().setActiveSkinID(std::nullopt);
        shared().setApplicationSkinsDirectory(std::nullopt);
        test::removeTree(appFolder);
    }
    // The manager is process-wide; tests change it only through this accessor and TearDown undoes
    // those changes.
    static SkinManager& shared() { return SkinManager::shared(); }

    test::TempHome home;
    std::string appFolder;
};

TEST_F(VRTest, OverlaysFollowTheMode) {
    struct Case {
        const char* name;
        RGBA (*member)();
        double dark;
        double light;
    } cases[] = {
        {"overlay6", VR::overlay6, 0.06, 0.05},
        {"statusBarBg", VR::statusBarBg, 0.015, 0.03},
        {"monitorBg", VR::monitorBg, 0.025, 0.025},
        {"overlay3", VR::overlay3, 0.03, 0.03},
        {"sidebarHover", VR::sidebarHover, 0.05, 0.05},
        {"dotIdle", VR::dotIdle, 0.2, 0.15},
    };
    // The checks start in the dark mode: a white overlay at the dark alpha.
    for (const auto& c : cases)
        EXPECT_EQ(c.member(), (RGBA{1, 1, 1, c.dark})) << c.name;
    // toggle switches to light, where the same members become black at the light alpha.
    shared().toggle();
    for (const auto& c : cases)
        EXPECT_EQ(c.member(), (RGBA{0, 0, 0, c.light})) << c.name;
}

TEST_F(VRTest, MembersReadTheSkinAtTheMomentOfTheCall) {
    const RGBA before = VR::bg1();
    // With no skin active, bg1 is the built-in dark default.
    EXPECT_EQ(before, ResolvedSkin::builtinDefault(true).bg1);
    shared().setActiveSkinID("three");
    EXPECT_EQ(VR::bg1(), colorFromHex("102030"));
    EXPECT_EQ(VR::dotRunning(), VR::amber());
    EXPECT_EQ(VR::dotClaude(), VR::teal());
    EXPECT_EQ(shared().sessionColorCount(), 3);
}

TEST_F(VRTest, SessionColoursWrapAround) {
    // With no skin active, index 10 lands where 0 does and 13 lands where 3 does.
    EXPECT_EQ(VR::sessionColor(0), VR::sessionColor(10));
    EXPECT_EQ(VR::sessionColor(13), VR::sessionColors()[3]);
    shared().setActiveSkinID("three");
    struct Case {
        int index;
        int expected;
    } cases[] = {{4, 2}, {0, 1}, {2, 3}, {-1, 3}, {-4, 3}, {2147483647, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(VR::sessionColor(c.index), colorFromHex("00000" + std::to_string(c.expected)))
            << c.index;
}
