#include "core/panels/HomeDirectoryToggle.h"
#include "core/config/VantorelConfig.h"
#include "support/GuardedWriteHook.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <utility>

using namespace vantorel;
using std::nullopt;
using std::optional;
using std::string;

TEST(HomeDirectoryToggle, ComparesTheTildeFormExactly) {
    test::TempHome home;
    const string h = home.path();
    struct Case {
        optional<string> stored;
        optional<string> active;
        bool expected;
    } cases[] = {
        {"~/dev", h + "/dev", true},
        {"~/dev", h + "/dev/", false},    // no trailing-slash normalising
        {"~/Dev", h + "/dev", false},     // case counts
        {h + "/dev", h + "/dev", false},  // absolute under home never matches
        {"/srv/work", "/srv/work", true}, // outside home: the absolute path
        {nullopt, h + "/dev", false},
        {"~/dev", nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HomeDirectoryToggle::isActive(c.stored, c.active), c.expected)
            << c.stored.value_or("-") << " " << c.active.value_or("-");

    EXPECT_EQ(HomeDirectoryToggle::toggled("~/dev", h + "/dev"), nullopt);
    EXPECT_EQ(HomeDirectoryToggle::toggled(h + "/dev", h + "/dev"), "~/dev");
    EXPECT_EQ(HomeDirectoryToggle::toggled(nullopt, "/srv/work"), "/srv/work");
}

TEST(HomeDirectoryToggle, SetsAndClearsTheStoredHomeDirectory) {
    test::TempHome home;
    const string dir = home.path() + "/projects/x";
    EXPECT_FALSE(HomeDirectoryToggle::check(dir)); // the default "~/development"

    EXPECT_TRUE(HomeDirectoryToggle::toggle(dir));
    EXPECT_EQ(VantorelConfig::load().homeDirectory, "~/projects/x");
    EXPECT_TRUE(HomeDirectoryToggle::check(dir));

    // Clearing lasts until the next load, which stores the default again.
    EXPECT_FALSE(HomeDirectoryToggle::toggle(dir));
    EXPECT_EQ(VantorelConfig::load().homeDirectory, VantorelConfig::kDefaultHomeDirectory);
    EXPECT_FALSE(HomeDirectoryToggle::check(dir));
    EXPECT_TRUE(HomeDirectoryToggle::check(home.path() + "/development"));

    // A file too large to read is not written: the button stays off.
    const std::string large = "{\"pad\": \"" + std::string(2 * 1024 * 1024, 'x') + "\"}";
    test::writeFile(VantorelConfig::configURL(), large);
    EXPECT_FALSE(HomeDirectoryToggle::toggle(dir));
    EXPECT_EQ(test::readFile(VantorelConfig::configURL()), large);
}

// The settings editor (or another window) writes config.json right before
// the toggle's rename: its key survives and the toggle still lands.
TEST(HomeDirectoryToggle, AWriteRightBeforeTheRenameIsKept) {
    test::TempHome home;
    const string dir = home.path() + "/projects/x";
    const string path = VantorelConfig::configURL();
    (void)VantorelConfig::load();
    bool armed = true;
    test::GuardedWriteHook hook([&](const string& target) {
        if (target != path || !std::exchange(armed, false))
            return;
        VantorelConfig other = VantorelConfig::load();
        other.terminalFontSize = 21;
        ASSERT_TRUE(other.save().ok());
    });
    EXPECT_TRUE(HomeDirectoryToggle::toggle(dir));
    EXPECT_FALSE(armed);
    const VantorelConfig now = VantorelConfig::load();
    EXPECT_EQ(now.terminalFontSize, 21);
    EXPECT_TRUE(HomeDirectoryToggle::isActive(now.homeDirectory, dir));
}
