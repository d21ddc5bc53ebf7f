// The window's badge: the badge text in front of the title, replaced by a
// later stop, and the plain title back once cleared.
#include "ui/shell/WindowBadge.h"
#include "support/AppProcess.h"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

using namespace vantorel;

TEST(WindowBadge, TitleCarriesTheLatestBadgeUntilCleared) {
    gtk_init();
    Gtk::Window window;
    window.set_title("Vantorel");
    WindowBadge badge(window, "dev.vantorel.test");
    badge.clear(); // nothing shown: nothing changes
    EXPECT_EQ(window.get_title(), "Vantorel");

    badge.show(DockBadge::question);
    EXPECT_EQ(window.get_title(), "? Vantorel");
    badge.show(DockBadge::done);
    EXPECT_EQ(window.get_title(), "\u2713 Vantorel");
    badge.clear();
    EXPECT_EQ(window.get_title(), "Vantorel");
    EXPECT_FALSE(badge.badge().has_value());
}

// The user is at the window: a stop shows nothing there, and nothing waits
// for focus to leave and come back.
TEST(WindowBadge, ActiveWindowGetsNoBadge) {
    gtk_init();
    Gtk::Window window;
    window.set_title("Vantorel badge check");
    window.set_default_size(200, 100);
    WindowBadge badge(window, "dev.vantorel.test");
    window.present();
    auto pump = [] {
        while (g_main_context_iteration(nullptr, false)) {
        }
    };
    ASSERT_TRUE(test::waitFor([&] {
        pump();
        return !test::windowsTitled("Vantorel badge check").empty();
    }));
    test::capture("xdotool windowfocus --sync " +
                  test::windowsTitled("Vantorel badge check").front());
    const bool active = test::waitFor(
        [&] {
            pump();
            return window.is_active();
        },
        std::chrono::seconds(10));
    if (!active)
        GTEST_SKIP() << "the X server gave the window no focus";
    badge.show(DockBadge::done);
    badge.show(DockBadge::question);
    EXPECT_EQ(window.get_title(), "Vantorel badge check");
    EXPECT_FALSE(badge.badge().has_value());
}
