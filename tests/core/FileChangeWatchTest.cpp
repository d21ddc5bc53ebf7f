// The file watch on real folders: the writes other programs make to the
// watched files are reported, whatever else happens in their folders is not.
#include "platform/FileChangeWatch.h"
#include "core/mcp/MCPTestSupport.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

// As Claude Code writes its files: a temporary file beside, renamed over.
void replaceByRename(const std::string& path, const std::string& text, const std::string& tmp) {
    test::writeFile(tmp, text);
    ASSERT_EQ(std::rename(tmp.c_str(), path.c_str()), 0) << path;
}

} // namespace

class FileChangeWatchTest : public testing::Test {
  protected:
    std::string dir = test::makeTempDir("vantorel-watch");
    std::vector<std::string> reported;
    FileChangeWatch watch{[this](const std::string& path) { reported.push_back(path); }};

    ~FileChangeWatchTest() override { test::removeTree(dir); }

    std::string file(const std::string& relative) const { return dir + "/" + relative; }
    bool waitReported(const std::string& path, int seconds = 20) {
        return test::runMainLoopUntil(
            [&] { return std::count(reported.begin(), reported.end(), path) > 0; }, seconds);
    }
};

TEST_F(FileChangeWatchTest, ReportsRenamesOverAndWritesInPlaceOfItsFilesAndNothingElse) {
    const std::string global = file(".claude.json");
    const std::string project = file("project/.mcp.json");
    const std::string cache = file(".claude/mcp-needs-auth-cache.json");
    test::writeFile(global, "{}");
    test::writeFile(project, "{}");
    test::writeFile(cache, "{}");
    watch.setFiles({global, project, cache});

    // What a busy home folder sees, beside the files and under their names.
    test::writeFile(file(".bash_history"), "ls\n");
    test::writeFile(file(".claude.json.backup-1700000000"), "{}");
    fs::create_directory(file(".claude.json.lock"));
    fs::remove(file(".claude.json.lock"));
    replaceByRename(file("other.json"), "{}", file(".claude.json.tmp.7.ab12"));
    test::writeFile(file(".claude/settings.json"), "{}");
    test::writeFile(file(".claude/projects/x/.mcp.json"), "{}");
    test::writeFile(file("project/.mcp.json.orig"), "{}");
    test::writeFile(file("project/sub/.mcp.json"), "{}");

    // Events arrive in order within a folder: once each watched file's write
    // is seen, everything before it in its folder has been seen too.
    replaceByRename(global, R"({"mcpServers": {}})", file(".claude.json.tmp.4242.9f3c"));
    test::writeFile(project, R"({"mcpServers": {}})");
    replaceByRename(cache, R"({"x": {}})", file(".claude/mcp-needs-auth-cache.json.tmp"));
    for (const auto& path : {global, project, cache})
        EXPECT_TRUE(waitReported(path)) << path;
    for (const auto& path : reported)
        EXPECT_TRUE(path == global || path == project || path == cache) << path;
}

TEST_F(FileChangeWatchTest, FollowsALinkToItsTargetAndToTheNextTarget) {
    const std::string link = file("home/.claude.json");
    const std::string first = file("dotfiles/claude.json");
    const std::string second = file("elsewhere/claude.json");
    test::writeFile(first, "{}");
    test::writeFile(second, "{}");
    fs::create_directories(file("home"));
    fs::create_symlink(first, link);
    watch.setFiles({link});

    // Written in place through the link, as an editor or our writer does.
    test::writeFile(link, R"({"a": 1})");
    EXPECT_TRUE(waitReported(first));

    // The link replaced by one to another file, by a rename.
    fs::create_symlink(second, file("home/.claude.json.tmp"));
    fs::rename(file("home/.claude.json.tmp"), link);
    EXPECT_TRUE(waitReported(link));
    reported.clear();
    test::writeFile(first, R"({"old": 1})");
    test::writeFile(second, R"({"b": 2})");
    EXPECT_TRUE(waitReported(second));
    EXPECT_EQ(std::count(reported.begin(), reported.end(), first), 0)
        << "the old target is still watched";
}

// A project folder or ~/.claude that does not exist yet is watched once it
// appears (GIO looks for missing folders every few seconds).
TEST_F(FileChangeWatchTest, AFolderThatAppearsLaterIsWatchedFromThen) {
    const std::string later = file("later/.mcp.json");
    watch.setFiles({later});
    test::writeFile(later, "{}");
    EXPECT_TRUE(waitReported(later, 30));
    reported.clear();
    test::writeFile(later, R"({"mcpServers": {}})");
    EXPECT_TRUE(waitReported(later));
}
