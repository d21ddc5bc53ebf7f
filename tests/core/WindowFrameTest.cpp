// Window frame autosave in the user defaults.
#include "platform/WindowFrame.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace vantorel;

TEST(WindowFrame, SavedFrameComesBackAndKeepsTheOtherDefaults) {
    test::TempHome home;
    EXPECT_FALSE(WindowFrame::load(900, 600)) << "nothing stored: the default size";
    ASSERT_TRUE(UserDefaults::setBool(UserDefaults::kAlphaDisclaimerAccepted, true));
    ASSERT_TRUE((WindowFrame{1400, 900, true}.save()));
    const auto frame = WindowFrame::load(900, 600);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 1400);
    EXPECT_EQ(frame->height, 900);
    EXPECT_TRUE(frame->maximized);
    EXPECT_EQ(UserDefaults::boolValue(UserDefaults::kAlphaDisclaimerAccepted), true);
}

TEST(WindowFrame, UnusableStoredSizesGiveTheDefaultSize) {
    const std::pair<const char*, const char*> cases[] = {
        {"100", "800"},   // narrower than the window may be
        {"1200", "-5"},   // negative
        {"99999", "800"}, // past any screen
        {"wide", "800"},  // not a number
        {"1200", ""},     // empty
    };
    for (const auto& [width, height] : cases) {
        test::TempHome home;
        test::writeFile(home.file(".local/share/dev.vantorel/user-defaults.ini"),
                        std::string("[Defaults]\nwindowWidth=") + width +
                            "\nwindowHeight=" + height + "\n");
        EXPECT_FALSE(WindowFrame::load(900, 600)) << width << "x" << height;
    }
}
