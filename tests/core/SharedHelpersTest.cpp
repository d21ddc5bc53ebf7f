#include "core/Color.h"
#include "core/NotificationCenter.h"
#include "core/PathText.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vantorel;

TEST(ColorFromHex, ReadsTheLow24BitsOfTheTrimmedNumber) {
    const RGBA orange{1.0, 0x88 / 255.0, 0.0, 1.0};
    struct Case {
        const char* text;
        RGBA expected;
    } cases[] = {
        {"ff8800", orange},
        {"#ff8800", orange},
        {"  #FF8800  ", orange},
        {"0xff8800", orange},
        {"abc", {0, 0x0a / 255.0, 0xbc / 255.0, 1}},
        {"", {0, 0, 0, 1}},
        {"zz", {0, 0, 0, 1}},
        {"11223344", {0x22 / 255.0, 0x33 / 255.0, 0x44 / 255.0, 1}},
        {"ff 00 00", {0, 0, 1, 1}},
        {"«#00ff00»", {0, 1, 0, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(colorFromHex(c.text), c.expected) << c.text;
}

TEST(PathText, ShortensByTextPrefix) {
    const std::string saved = std::getenv("HOME");
    setenv("HOME", "/Users/demo", 1);
    EXPECT_EQ(shortenedWithTilde("/Users/demo/src"), "~/src");
    EXPECT_EQ(shortenedWithTilde("/Users/demo"), "~");
    EXPECT_EQ(shortenedWithTilde("/tmp/x"), "/tmp/x");
    EXPECT_EQ(shortenedWithTilde("/Users/demoX/y"), "~X/y");
    EXPECT_EQ(expandTilde("~/a"), "/Users/demo/a");
    EXPECT_EQ(expandTilde("~x"), "~x");
    setenv("HOME", saved.c_str(), 1);
}

TEST(NotificationCenter, DeliversToObserversOfTheName) {
    auto& center = NotificationCenter::defaultCenter();
    std::vector<std::string> got;
    auto c = center.observe(Notifications::openFile, [&](const NotificationCenter::Object& o) {
        got.push_back(o.value_or("<none>"));
    });
    center.post(Notifications::openFile, std::string("config.json"));
    center.post(Notifications::themeChanged);
    c.disconnect();
    center.post(Notifications::openFile, std::string("late"));
    EXPECT_EQ(got, std::vector<std::string>{"config.json"});
}

#include "platform/UserDefaults.h"
#include "support/TempHome.h"

TEST(UserDefaults, AbsentUntilSetThenPersisted) {
    test::TempHome home;
    EXPECT_FALSE(UserDefaults::boolValue(UserDefaults::kAlphaDisclaimerAccepted));
    EXPECT_TRUE(UserDefaults::setBool(UserDefaults::kAlphaDisclaimerAccepted, true));
    EXPECT_EQ(UserDefaults::boolValue(UserDefaults::kAlphaDisclaimerAccepted), true);
    test::writeFile(home.file(".local/share/dev.vantorel/user-defaults.ini"), "\x01garbage[");
    EXPECT_FALSE(UserDefaults::boolValue(UserDefaults::kAlphaDisclaimerAccepted));
}
