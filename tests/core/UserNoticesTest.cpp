#include "core/UserNotices.h"

#include "core/BidiIsolation.h"
#include "core/PathText.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <thread>

using namespace vantorel;

namespace {
void drain() {
    while (g_main_context_iteration(nullptr, false)) {
    }
}
} // namespace

// Notices wait in order until a window takes them; one already waiting is
// not added twice; a post from a worker thread reaches the window's signal on
// the main loop; a runaway text is cut at a character before it reaches a
// label.
TEST(UserNotices, WaitInOrderOnceEachAndAreBounded) {
    UserNotices notices;
    int posts = 0;
    notices.signalPosted().connect([&] { ++posts; });

    notices.post("first");
    notices.post("second");
    notices.post("first");
    EXPECT_EQ(notices.pending(), (std::vector<std::string>{"first", "second"}));
    std::thread([&] { notices.post("from a worker"); }).join();
    drain();
    EXPECT_EQ(posts, 3);
    EXPECT_EQ(notices.take(), (std::vector<std::string>{"first", "second", "from a worker"}));
    EXPECT_TRUE(notices.pending().empty());
    EXPECT_TRUE(notices.take().empty());
    notices.post("first");
    EXPECT_EQ(notices.pending(), std::vector<std::string>{"first"}) << "shown before, posted anew";
    (void)notices.take();

    // Two-byte characters across the bound: the cut keeps whole characters.
    std::string longText;
    while (longText.size() < UserNotices::kMaxTextBytes + 50)
        longText += "é";
    notices.post("x" + longText);
    const auto shown = notices.pending().front();
    EXPECT_LE(shown.size(), UserNotices::kMaxTextBytes + 3);
    EXPECT_TRUE(g_utf8_validate(shown.data(), static_cast<gssize>(shown.size()), nullptr));
    EXPECT_EQ(shown.substr(shown.size() - 3), "…");
}

// A notice naming paths waits as the window shows it (a long name shortened
// in its middle, a right-to-left one set apart) and is logged with each path
// whole and plain, its control written as its code: what is copied from
// the log or searched for in it is the file's real name. Two long names
// that read the same once shortened are both told.
TEST(UserNotices, PathsAreShownShortenedAndSetApartAndLoggedWholeAndPlain) {
    test::TempHome home;
    const std::string HEBREW = "\u05e9\u05dc\u05d5\u05dd";
    const std::string middle(100, 'm');
    const std::string first = home.file(HEBREW + "\x1b/start" + middle + "1" + middle + "end.md");
    const std::string second = home.file(HEBREW + "\x1b/start" + middle + "2" + middle + "end.md");
    UserNotices notices;
    test::LogCapture logs;
    notices.post("Could not open " + pathInSentence(first, 40) + ".");
    notices.post("Could not open " + pathInSentence(second, 40) + ".");

    const std::string shown = "Could not open \u2068\u200e~/\u2068" + HEBREW +
                              "\u2066<U+001B>\u2069\u2069/star\u2026" + std::string(14, 'm') +
                              "end.md\u2069.";
    EXPECT_EQ(notices.pending(), (std::vector<std::string>{shown, shown}));
    const auto logged = [&](const std::string& path) {
        return "Could not open ~/" + HEBREW + "<U+001B>" +
               path.substr(path.find('/', home.path().size() + 1)) + ".";
    };
    EXPECT_EQ(logs.messages(), (std::vector<std::string>{logged(first), logged(second)}));
    for (const auto& message : logs.messages())
        EXPECT_EQ(BidiIsolation::withoutControls(message), message) << "a direction mark logged";

    notices.post("Could not open " + pathInSentence(first, 40) + ".");
    EXPECT_EQ(notices.take().size(), 2u) << "one still waiting is not added again";
    EXPECT_EQ(logs.messages().size(), 2u);
}
