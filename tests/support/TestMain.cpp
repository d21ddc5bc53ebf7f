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
    testing::InitGoogleTest(&argc, argv);
    vantorel::test::TempHome home;
    return RUN_ALL_TESTS();
}
