#include "base/VRLog.h"

#include "base/MarkedPaths.h"
#include "base/Result.h"
#include "core/PathText.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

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

// Through the real GLib writer: debug entries only when G_MESSAGES_DEBUG asks.
TEST(VRLog, DebugEntriesOnlyWhenGMessagesDebugAsks) {
    const auto run = [](const char* messagesDebug) {
        if (messagesDebug)
            g_setenv("G_MESSAGES_DEBUG", messagesDebug, TRUE);
        else
            g_unsetenv("G_MESSAGES_DEBUG");
        // Info and debug go to stdout, which the death test does not see.
        // GLib's own switch to stderr refuses once any thread has been made,
        // so the stream is joined to stderr underneath it instead.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        VRLog::debug("debug detail");
        VRLog::info("info kept");
        VRLog::error("error kept");
        std::exit(0);
    };
    using testing::AllOf;
    using testing::HasSubstr;
    using testing::Not;
    // "info kept" shows that entries bound for stdout are seen: a missing
    // debug entry is then one the writer dropped.
    const auto kept = AllOf(HasSubstr("error kept"), HasSubstr("info kept"));
    EXPECT_EXIT(run(nullptr), testing::ExitedWithCode(0),
                AllOf(kept, Not(HasSubstr("debug detail"))));
    EXPECT_EXIT(run("other.domain"), testing::ExitedWithCode(0),
                AllOf(kept, Not(HasSubstr("debug detail"))));
    EXPECT_EXIT(run("dev.vantorel.app"), testing::ExitedWithCode(0),
                AllOf(kept, HasSubstr("debug detail")));
    EXPECT_EXIT(run("all"), testing::ExitedWithCode(0), AllOf(kept, HasSubstr("debug detail")));
}

// An error text naming a path (a store that could not be saved) reaches the
// log with the path whole and plain, at every level and through the real
// writer too: no mark of ours and no direction mark rides along.
TEST(VRLog, PathsNamedInAMessageAreLoggedWholeAndPlain) {
    test::TempHome home;
    const std::string HEBREW = "\u05e9\u05dc\u05d5\u05dd";
    const std::string name = std::string(120, 'a') + "/" + HEBREW + "\x1b" + std::string(120, 'z');
    const Result<void> failed =
        makeError(pathInSentence(home.file(name), 30) + " is in use by another program");
    const std::string logged = "~/" + std::string(120, 'a') + "/" + HEBREW + "<U+001B>" +
                               std::string(120, 'z') + " is in use by another program";
    {
        test::LogCapture logs;
        VRLog::error("Failed to save sessions: " + failed.error());
        VRLog::info(failed.error());
        VRLog::debug(failed.error());
        EXPECT_EQ(logs.messages(),
                  (std::vector<std::string>{"Failed to save sessions: " + logged, logged, logged}));
    }
    using testing::AllOf;
    using testing::HasSubstr;
    using testing::Not;
    EXPECT_EXIT(
        {
            VRLog::error("Failed to save sessions: " + failed.error());
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        AllOf(HasSubstr("Failed to save sessions: " + logged),
              Not(HasSubstr(std::string(MarkedPaths::kOpen))),
              Not(HasSubstr(std::string(MarkedPaths::kClose))), Not(HasSubstr("\u2068")),
              Not(HasSubstr("\u200e"))));
}
