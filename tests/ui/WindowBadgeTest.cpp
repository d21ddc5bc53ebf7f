// The window's badge: the badge text in front of the title, replaced by a
// later stop, and the plain title back once cleared.
#include "ui/shell/WindowBadge.h"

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
