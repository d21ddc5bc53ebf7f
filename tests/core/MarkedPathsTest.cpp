// Paths marked inside messages: each place writes them its own way, and no
// mark character ever leaves a message, whole mark or broken.
#include "base/MarkedPaths.h"

#include <gtest/gtest.h>

#include <string>

using namespace vantorel;

namespace {
const std::string OPEN(MarkedPaths::kOpen), CLOSE(MarkedPaths::kClose);

// What a window might make of a path: its bound, then the path in brackets.
std::string bracketed(std::string_view path, size_t maxCharacters) {
    return std::to_string(maxCharacters) + "[" + std::string(path) + "]";
}
} // namespace

TEST(MarkedPaths, EachPlaceWritesEachMarkedPathItsOwnWay) {
    const std::string text = "Moved " + MarkedPaths::marked("~/a b:1.md", 0) + " to " +
                             MarkedPaths::marked("/tmp/x", 200) + ".";
    EXPECT_TRUE(MarkedPaths::holdsMarks(text));
    EXPECT_EQ(MarkedPaths::forLog(text), "Moved ~/a b:1.md to /tmp/x.");
    EXPECT_EQ(MarkedPaths::rendered(text, bracketed), "Moved 0[~/a b:1.md] to 200[/tmp/x].");
    EXPECT_EQ(MarkedPaths::forLog(MarkedPaths::marked("", 7)), "");

    const std::string plain = "nothing marked: \u00e9\uFDD2\uFFFD";
    EXPECT_FALSE(MarkedPaths::holdsMarks(plain));
    EXPECT_EQ(MarkedPaths::rendered(plain, bracketed), plain);
}

// A name holding a mark character of its own cannot end its mark early or
// open another: the character is written as its code, in every form.
TEST(MarkedPaths, AMarkCharacterInAPathIsWrittenAsItsCode) {
    const std::string path = "~/x" + CLOSE + "y" + OPEN + "3:z";
    const std::string text = "The file " + MarkedPaths::marked(path, 5) + " was kept.";
    EXPECT_EQ(MarkedPaths::forLog(text), "The file ~/x<U+FDD1>y<U+FDD0>3:z was kept.");
    EXPECT_EQ(MarkedPaths::rendered(text, bracketed),
              "The file 5[~/x<U+FDD1>y<U+FDD0>3:z] was kept.");
}

// Text that reached a message some other way (a raw name in an error) may
// hold mark characters that make no whole mark: each is written as its
// code and the rest stays as it was.
TEST(MarkedPaths, MarkCharactersOutsideAWholeMarkAreWrittenAsCodes) {
    const struct Case {
        const char* what;
        std::string text;
        std::string logged;
    } cases[] = {
        {"a close alone", "a" + CLOSE + "b", "a<U+FDD1>b"},
        {"an open alone", "a" + OPEN + "b", "a<U+FDD0>b"},
        {"an open never closed", "a" + OPEN + "0:b", "a<U+FDD0>0:b"},
        {"no bound", "a" + OPEN + ":b" + CLOSE, "a<U+FDD0>:b<U+FDD1>"},
        {"no colon", "a" + OPEN + "12b" + CLOSE, "a<U+FDD0>12b<U+FDD1>"},
        {"a bound past any window's", OPEN + "1234567890:b" + CLOSE,
         "<U+FDD0>1234567890:b<U+FDD1>"},
        {"an open inside a mark", OPEN + "0:a" + OPEN + "0:b" + CLOSE, "<U+FDD0>0:ab"},
        {"a whole mark after a broken one", CLOSE + OPEN + "0:~/x" + CLOSE, "<U+FDD1>~/x"},
        {"cut in a mark's character", "a\xEF\xB7" + OPEN + "0:x" + CLOSE, "a\xEF\xB7x"},
    };
    for (const auto& c : cases) {
        const std::string logged = MarkedPaths::forLog(c.text);
        EXPECT_EQ(logged, c.logged) << c.what;
        EXPECT_FALSE(MarkedPaths::holdsMarks(logged)) << c.what;
        EXPECT_FALSE(MarkedPaths::holdsMarks(MarkedPaths::rendered(c.text, bracketed))) << c.what;
    }
}
