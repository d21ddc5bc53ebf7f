// The launcher entry's D-Bus body names our desktop file and carries the
// count and urgent mark the docks read.
#include "platform/LauncherEntry.h"

#include <gtest/gtest.h>

using vantorel::LauncherEntry;

TEST(LauncherEntryTest, BodyCarriesDesktopFileCountAndUrgency) {
    const auto body = LauncherEntry::parameters("dev.vantorel", {1, false});
    EXPECT_EQ(body.get_type_string(), "(sa{sv})");
    EXPECT_EQ(body.print(), "('application://dev.vantorel.desktop', {'count': <int64 1>, "
                            "'count-visible': <true>, 'urgent': <false>})");
    EXPECT_EQ(LauncherEntry::parameters("dev.vantorel", {std::nullopt, true}).print(),
              "('application://dev.vantorel.desktop', {'count': <int64 0>, "
              "'count-visible': <false>, 'urgent': <true>})");
}
