// Test entry: a fixed locale and time zone, and a private home for the whole
// run, so no test ever touches the real user's files.
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char** argv) {
    setenv("TZ", "UTC", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    // Tests leave threads behind (GLib's workers, thread pools): a child
    // forked from them may inherit a lock no thread of its own will release,
    // and GLib refuses some calls once a thread was made. A death test's
    // child starts the binary afresh instead; --gtest_death_test_style=fast
    // on the command line still forks.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleTest(&argc, argv);
    // Static, so that a death test's child, which ends with exit(), removes
    // the home it made.
    static vantorel::test::TempHome home;
    return RUN_ALL_TESTS();
}
