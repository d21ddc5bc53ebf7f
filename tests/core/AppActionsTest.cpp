#include "core/AppActions.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vantorel;

TEST(AppActions, FlagsSignalOnlyRealChanges) {
    AppActions actions;
    int changes = 0;
    actions.signalFlagChanged().connect([&](AppActions::Flag, bool) { ++changes; });
    // The second identical set is no change, so the count stays at 1. Setting false afterwards is
    // a change and brings it to 2.
    actions.set(AppActions::Flag::newSession, true);
    actions.set(AppActions::Flag::newSession, true);
    EXPECT_EQ(changes, 1) << "a second New Session before handling must do nothing";
    actions.set(AppActions::Flag::newSession, false);
    EXPECT_EQ(changes, 2);
    int pathChanges = 0;
    actions.signalOpenAtPathChanged().connect([&](const auto&) { ++pathChanges; });
    // "/a" twice, then nullopt twice: only the first of each pair changes the value, so exactly 2
    // signals.
    actions.setOpenAtPath("/a");
    actions.setOpenAtPath("/a");
    actions.setOpenAtPath(std::nullopt);
    actions.setOpenAtPath(std::nullopt);
    EXPECT_EQ(pathChanges, 2);
}

TEST(VantorelURL, OpensExistingDirectoriesOnly) {
    test::TempHome home;
    std::filesystem::create_directories(home.file("projects/demo dir"));
    test::writeFile(home.file("file.txt"), "x");
    const std::string demo = home.file("projects/demo dir");
    struct Case {
        std::string url;
        std::optional<std::string> expected;
        bool logs;
    } cases[] = {
        {"vantorel://open?path=~/projects/demo%20dir", demo, false},
        {"vantorel://open?path=" + demo, demo, false},
        {"vantorel://open?path=~%2Fprojects%2Fdemo%20dir", demo, false},
        {"vantorel://open?path=" + demo + "&path=/nonexistent", demo, false},
        {"vantorel://open?other=" + demo, std::nullopt, false},
        {"vantorel://open?path=", std::nullopt, false},
        {"vantorel://open?path", std::nullopt, false},
        {"vantorel://OPEN?path=" + demo, std::nullopt, false},
        {"Vantorel://open?path=" + demo, std::nullopt, false},
        {"https://open?path=" + demo, std::nullopt, false},
        {"vantorel:open", std::nullopt, false},
        {"vantorel://open?path=" + home.file("file.txt"), std::nullopt, true},
        {"vantorel://open?path=/tmp%0aclear", std::nullopt, true},
        {"vantorel://open?path=/tmp%15", std::nullopt, true},
    };
    // Each case gets fresh actions and its own log capture, so no result or message carries over
    // between cases.
    for (const auto& c : cases) {
        AppActions actions;
        test::LogCapture logs;
        handleVantorelURL(c.url, actions);
        EXPECT_EQ(actions.openAtPath(), c.expected) << c.url;
        EXPECT_EQ(!logs.messages().empty(), c.logs) << c.url;
    }
    // The exact wording is checked only for the not-a-directory rejection. The loop above checks
    // only whether anything was logged.
    AppActions actions;
    test::LogCapture logs;
    handleVantorelURL("vantorel://open?path=" + home.file("file.txt"), actions);
    EXPECT_EQ(logs.messages().at(0),
              "vantorel://open path is not a directory: " + home.file("file.txt"));
}
