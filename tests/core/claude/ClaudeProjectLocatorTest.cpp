// Project folder names and the choice of the transcript to follow.
#include "core/claude/ClaudeProjectLocator.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

// Two deep folders that differ only past the cut share their first 200
// characters; the one whose transcripts record the folder is chosen,
// whichever the listing gives first, and none while no transcript says so.
TEST(ClaudeProjectLocatorTest, LongFolderNamesAreChosenByTheRecordedFolder) {
    TempHome home;
    const std::string stem = "/work/" + std::string(200, 'a') + "/";
    const std::string dddd = stem + "dddd", eeee = stem + "eeee", ffff = stem + "ffff";
    const std::string cut = ClaudeProjectLocator::claudeProjectDirName(dddd).substr(0, 200);
    ASSERT_EQ(cut, ClaudeProjectLocator::claudeProjectDirName(eeee).substr(0, 200));
    auto transcript = [](const std::string& cwd) {
        return std::string(R"({"type":"mode","sessionId":"s"})") + "\n" +
               nlohmann::json{{"type", "user"}, {"cwd", cwd}}.dump() + "\n";
    };
    const std::string projects = home.file(".claude/projects/");
    writeFile(projects + cut + "-1x2y3z/e.jsonl", transcript(eeee));
    writeFile(projects + cut + "-9q8r7s/d.jsonl", transcript(dddd));
    // Not yet written: nothing tells whose it is.
    writeFile(projects + cut + "-0a0a0a/f.jsonl", R"({"type":"mode","sessionId":"f"})" "\n");
    struct Case {
        std::string dir, folder;
    } cases[] = {
        {dddd, projects + cut + "-9q8r7s"},
        {eeee, projects + cut + "-1x2y3z"},
        {ffff, projects + cut},
        {"/short", projects + "-short"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClaudeProjectLocator::projectFolder(c.dir), c.folder) << c.dir;
    // Once its transcript records the folder, it is found.
    writeFile(projects + cut + "-0a0a0a/f.jsonl", transcript(ffff));
    EXPECT_EQ(ClaudeProjectLocator::projectFolder(ffff), projects + cut + "-0a0a0a");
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
