#include "core/VRLog.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace vantorel;

TEST(VRLog, PassesMessagesLiterallyAtTheirLevels) {
    test::LogCapture logs;
    VRLog::error("100%s %n done");
    VRLog::info("");
    VRLog::debug("detail");
    const auto entries = logs.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], std::make_pair(VRLog::Level::Error, std::string("100%s %n done")));
    EXPECT_EQ(entries[1], std::make_pair(VRLog::Level::Info, std::string()));
    EXPECT_EQ(entries[2], std::make_pair(VRLog::Level::Debug, std::string("detail")));
}

TEST(VRLog, ErrorLevelDoesNotAbortTheProcess) {
    // Through the real GLib writer: a format-looking message and the error
    // level must neither crash nor abort.
    EXPECT_EXIT(
        {
            VRLog::error("100%s %n done");
            VRLog::info("info kept");
            std::exit(7);
        },
        testing::ExitedWithCode(7), "100%s %n done");
}
