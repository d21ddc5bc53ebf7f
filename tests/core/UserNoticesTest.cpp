#include "core/UserNotices.h"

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
