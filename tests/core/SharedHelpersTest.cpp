/*
 * Tests of small shared helpers: hex colour parsing, shortening paths under home, how a path
 * placed in a sentence reads on screen and in the log, notification delivery to observers, and a
 * persisted boolean default. Each test sets up its own state: the path and defaults tests work in
 * a TempHome, and the tilde test swaps HOME and puts it back.
 */
#include "base/MarkedPaths.h"
#include "core/BidiIsolation.h"
#include "core/Color.h"
#include "core/NotificationCenter.h"
#include "core/PathText.h"
#include "core/terminal/TypedText.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vantorel;

// Only the low 24 bits count, so "11223344" gives 0x223344 and the 0x11 is dropped. "abc" reads as
// 0x000abc, giving green 0x0a and blue 0xbc. Empty or non-hex text gives opaque black. In "ff 00
// 00" the number ends at the space, so 0xff is all blue. Alpha is 1 in every case.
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
    // The match is on the text prefix, not on a whole path component, so "/Users/demoX" still
    // becomes "~X".
    EXPECT_EQ(shortenedWithTilde("/Users/demoX/y"), "~X/y");
    EXPECT_EQ(expandTilde("~/a"), "/Users/demo/a");
    // Only a leading "~/" expands; "~x" is left as it is.
    EXPECT_EQ(expandTilde("~x"), "~x");
    // HOME is restored so later tests in the same process see the real home.
    setenv("HOME", saved.c_str(), 1);
}

// A path named in a sentence reads in a window shortened past its bound and
// set apart when it could move the words around it; in the log it is whole,
// without an invisible mark, every control written as its code. No mark
// character reaches either.
TEST(PathText, APathInASentenceIsShortenedAndSetApartOnScreenAndWholeInTheLog) {
    test::TempHome home;
    const std::string LRM = "\u200e", FSI = "\u2068", PDI = "\u2069", LRI = "\u2066";
    const std::string HEBREW = "\u05e9\u05dc\u05d5\u05dd";
    const std::string longName = std::string(150, 'a') + "/" + std::string(150, 'z') + ".md";
    const struct Case {
        const char* what;
        std::string path;
        size_t maxCharacters;
        std::string onScreen;
        // With a bound of 40 the shortened path is "~/", 17 a's, one ellipsis, 17 z's and ".md": 2
        // + 17 + 1 + 17 + 3 = 40 characters.
        std::string inLog;
    } cases[] = {
        {"plain, under home", home.file("notes.md"), 0, "~/notes.md", "~/notes.md"},
        {"outside home", "/tmp/x y.md", 0, "/tmp/x y.md", "/tmp/x y.md"},
        {"long, bounded", home.file(longName), 40,
         "~/" + std::string(17, 'a') + "\u2026" + std::string(17, 'z') + ".md", "~/" + longName},
        {"long, never bounded", home.file(longName), 0, "~/" + longName, "~/" + longName},
        {"escape and override", home.file("esc\x1b]0;t\x07-\u202egnp.md"), 0,
         "~/esc<U+001B>]0;t<U+0007>-<U+202E>gnp.md", "~/esc<U+001B>]0;t<U+0007>-<U+202E>gnp.md"},
        {"not UTF-8", "/tmp/caf\xe9", 0, "/tmp/caf<0xE9>", "/tmp/caf<0xE9>"},
        {"right-to-left letters and an escape", home.file(HEBREW + "\x1b/x.md"), 0,
         FSI + LRM + "~/" + FSI + HEBREW + LRI + "<U+001B>" + PDI + PDI + "/x.md" + PDI,
         "~/" + HEBREW + "<U+001B>/x.md"},
    };
    // Each case builds one sentence and renders it twice, once for the window and once for the
    // log, so both renderings must come from the same marked text.
    for (const auto& c : cases) {
        const std::string sentence =
            "The file " + pathInSentence(c.path, c.maxCharacters) + " moved.";
        const std::string onScreen = textOnScreen(sentence);
        const std::string inLog = MarkedPaths::forLog(sentence);
        EXPECT_EQ(onScreen, "The file " + c.onScreen + " moved.") << c.what;
        EXPECT_EQ(inLog, "The file " + c.inLog + " moved.") << c.what;
        // The internal marks that pathInSentence adds must be gone from the screen text, even
        // where direction isolates were added.
        EXPECT_FALSE(MarkedPaths::holdsMarks(onScreen)) << c.what;
        EXPECT_EQ(BidiIsolation::withoutControls(inLog), inLog) << c.what << ": a mark in the log";
        EXPECT_TRUE(TypedText::isSafe(inLog)) << c.what;
    }
    // A sentence with no marked path passes through unchanged.
    EXPECT_EQ(textOnScreen("no path named"), "no path named");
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
    // Only the openFile post made before disconnect arrives; themeChanged has no observer here,
    // and "late" comes after the disconnect.
    EXPECT_EQ(got, std::vector<std::string>{"config.json"});
}

#include "platform/UserDefaults.h"

TEST(UserDefaults, AbsentUntilSetThenPersisted) {
    test::TempHome home;
    EXPECT_FALSE(UserDefaults::boolValue(UserDefaults::kAlphaDisclaimerAccepted));
    EXPECT_TRUE(UserDefaults::setBool(UserDefaults::kAlphaDisclaimerAccepted, true));
    EXPECT_EQ(UserDefaults::boolValue(UserDefaults::kAlphaDisclaimerAccepted), true);
    // Garbage written over the defaults file makes the value read as absent (false) again, rather
    // than keeping the earlier true.
    test::writeFile(home.file(".local/share/dev.vantorel/user-defaults.ini"), "\x01garbage[");
    EXPECT_FALSE(UserDefaults::boolValue(UserDefaults::kAlphaDisclaimerAccepted));
}
