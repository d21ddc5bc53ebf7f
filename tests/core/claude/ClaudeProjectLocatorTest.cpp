// Project folder names and the choice of the transcript to follow.
#include "core/claude/ClaudeProjectLocator.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using vantorel::ClaudeProjectLocator;
using vantorel::test::TempHome;
using vantorel::test::writeFile;

TEST(ClaudeProjectLocatorTest, FolderNameUsesClaudeCodesRule) {
    struct Case {
        const char* dir;
        const char* name;
    } cases[] = {
        {"/Users/ann/dev/site.io", "-Users-ann-dev-site-io"},
        {"/tmp/a b", "-tmp-a-b"},
        {"/Users/ann/my_app.old", "-Users-ann-my-app-old"},
        // One "-" per UTF-16 unit, as JavaScript strings count.
        {"/home/zoë/x--y", "-home-zo--x--y"},
        {"/tmp/\U0001F600", "-tmp---"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClaudeProjectLocator::claudeProjectDirName(c.dir), c.name) << c.dir;
}

TEST(ClaudeProjectLocatorTest, LongFolderNamesAreFoundByTheirFirst200Characters) {
    TempHome home;
    std::string dir = "/work/" + std::string(250, 'a');
    std::string cut = ClaudeProjectLocator::claudeProjectDirName(dir).substr(0, 200);
    std::string real = cut + "-1x2y3z";
    writeFile(home.file(".claude/projects/" + real + "/s.jsonl"), "{}\n");
    EXPECT_EQ(ClaudeProjectLocator::projectFolder(dir), home.file(".claude/projects/" + real));
    EXPECT_EQ(ClaudeProjectLocator::projectFolder("/short"), home.file(".claude/projects/-short"));
}

TEST(ClaudeProjectLocatorTest, NewestTranscriptCreatedAroundTheTab) {
    TempHome home;
    std::string folder = home.file("p");
    EXPECT_EQ(ClaudeProjectLocator::findLatestJSONL(folder, std::nullopt), std::nullopt);
    writeFile(folder + "/older.jsonl", "{}\n");
    auto created = std::chrono::system_clock::now();
    writeFile(folder + "/notes.txt", "x");
    ASSERT_EQ(::mkfifo((folder + "/fifo.jsonl").c_str(), 0600), 0);
    EXPECT_EQ(ClaudeProjectLocator::findLatestJSONL(folder, std::nullopt), folder + "/older.jsonl");
    // Created 4 s before the tab: still its transcript; 6 s before: not.
    EXPECT_EQ(ClaudeProjectLocator::findLatestJSONL(folder, created + std::chrono::seconds(4)),
              folder + "/older.jsonl");
    EXPECT_EQ(ClaudeProjectLocator::findLatestJSONL(folder, created + std::chrono::seconds(6)),
              std::nullopt);
    // An old transcript written after the tab started (a resumed session) is the tab's.
    const auto tab = created + std::chrono::seconds(60);
    const auto written = std::chrono::system_clock::to_time_t(tab) + 1;
    struct timespec times[2] = {{written, 0}, {written, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder + "/older.jsonl").c_str(), times, 0), 0);
    EXPECT_EQ(ClaudeProjectLocator::findLatestJSONL(folder, tab), folder + "/older.jsonl");
}
